/*
 * Runs a shell command in a forked child and gathers its two output streams through separate
 * pipes. The parent polls both pipes until each has ended, and only then reaps the child for its
 * status. If a pipe or the fork fails, the default result comes back, with exited false and status
 * -1.
 */
#include "tests/support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace test_support {

namespace {

// An end still at -1 was never opened, so this also serves when only the first pipe2 succeeded.
void close_both(int fds[2]) {
  for (int i = 0; i < 2; i++)
    if (fds[i] >= 0) close(fds[i]);
}

}  // namespace

ProcessResult run_process(const std::string &command, const std::string &dir) {
  ProcessResult result;
  int out[2] = {-1, -1}, err[2] = {-1, -1};
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    close_both(out);
    close_both(err);
    return result;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    close_both(out);
    close_both(err);
    return result;
  }
  if (pid == 0) {
    const int null_in = open("/dev/null", O_RDONLY);
    // The copies made by dup2 lose O_CLOEXEC and survive execl, while the original pipe ends close
    // there.
    if (null_in < 0 || dup2(null_in, 0) < 0 || dup2(out[1], 1) < 0 || dup2(err[1], 2) < 0)
      _exit(127);
    if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char *>(nullptr));
    _exit(127);
  }
  // While the parent held a write end, read could not report end of file and the loop would not
  // finish.
  close(out[1]);
  close(err[1]);
  // Both pipes are drained together, so that a child filling one cannot stall on it.
  struct pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string *sinks[2] = {&result.out, &result.err};
  int open_pipes = 2;
  while (open_pipes > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; i++) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        // poll skips a negative descriptor, so the other pipe can go on alone.
        fds[i].fd = -1;
        open_pipes--;
      }
    }
  }
  for (const struct pollfd &p : fds)
    if (p.fd >= 0) close(p.fd);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return result;
  result.exited = WIFEXITED(status);
  result.status = result.exited ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace test_support
