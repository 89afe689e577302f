#include "platform/replace_file.h"

#ifndef _GNU_SOURCE
#define _GNU_SOURCE 1 /* fopencookie */
#endif
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

/* ---- Staged files a signal should remove -------------------------------------------------- */

// A fixed table, since the signal handler may touch nothing that allocates or locks.
#define LIVE_SLOTS 32
static char g_live_path[LIVE_SLOTS][PLATFORM_PATH_SIZE];
static std::atomic<int> g_live_used[LIVE_SLOTS];

static int register_live(const char *path) {
  for (int i = 0; i < LIVE_SLOTS; i++) {
    int expected = 0;
    if (g_live_used[i].compare_exchange_strong(expected, 2)) {  // 2: being written
      memcpy(g_live_path[i], path, strlen(path) + 1);
      g_live_used[i].store(1);
      return i;
    }
  }
  return -1;  // not tracked: a kill then leaves this one behind
}

static void unregister_live(const char *path) {
  for (int i = 0; i < LIVE_SLOTS; i++) {
    if (g_live_used[i].load() == 1 && strcmp(g_live_path[i], path) == 0) {
      g_live_used[i].store(0);
      return;
    }
  }
}

// The signals sent from outside that end a process by default: held while a set of files
// is put in place.
static const int g_held_signals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,   SIGUSR1, SIGUSR2,
                                     SIGALRM, SIGPOLL, SIGPROF, SIGVTALRM, SIGPWR};

static void remove_live_and_reraise(int sig) {
  for (int i = 0; i < LIVE_SLOTS; i++) {
    if (g_live_used[i].load() == 1) unlink(g_live_path[i]);
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

void platform_replace_clean_up_on_signals(void) {
  // Every signal whose default ends the process and that a handler may catch.
  const int signals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,   SIGUSR1,   SIGUSR2, SIGALRM,
                         SIGPIPE, SIGPOLL, SIGPROF, SIGVTALRM, SIGABRT,   SIGBUS,  SIGFPE,
                         SIGILL,  SIGSEGV, SIGSYS,  SIGTRAP,   SIGSTKFLT, SIGPWR};
  for (int sig : signals) {
    struct sigaction old;
    // A signal the caller ignores (nohup) or handles itself is left as it is.
    if (sigaction(sig, NULL, &old) != 0 || old.sa_handler != SIG_DFL) continue;
    struct sigaction act;
    memset(&act, 0, sizeof act);
    act.sa_handler = remove_live_and_reraise;
    sigemptyset(&act.sa_mask);
    sigaction(sig, &act, NULL);
  }
  // Past a file-size limit the write then fails with EFBIG, which the save reports, instead
  // of the process dying in the middle of it without a word.
  struct sigaction old;
  if (sigaction(SIGXFSZ, NULL, &old) == 0 && old.sa_handler == SIG_DFL) signal(SIGXFSZ, SIG_IGN);
}

/* ---- Finding the target ------------------------------------------------------------------- */

static int copy_text(char *to, size_t size, const char *from) {
  size_t n = strlen(from);
  if (n >= size) return ENAMETOOLONG;
  memcpy(to, from, n + 1);
  return 0;
}

// Follows symbolic links from PATH to the file a plain open would write, which need not
// exist yet. TARGET_STAT is filled when it does (*exists = 1).
static int resolve_target(const char *path, char *target, struct stat *target_stat, int *exists) {
  int err = copy_text(target, PLATFORM_PATH_SIZE, path);
  if (err != 0) return err;
  for (int hops = 0; hops < 40; hops++) {
    if (lstat(target, target_stat) != 0) {
      if (errno != ENOENT) return errno;
      *exists = 0;
      return 0;
    }
    if (!S_ISLNK(target_stat->st_mode)) {
      *exists = 1;
      return 0;
    }
    char link[PLATFORM_PATH_SIZE];
    ssize_t n = readlink(target, link, sizeof link - 1);
    if (n < 0) return errno;
    if ((size_t)n >= sizeof link - 1) return ENAMETOOLONG;
    link[n] = '\0';
    if (link[0] == '/') {
      memcpy(target, link, (size_t)n + 1);
    } else {
      // Relative to the folder that holds the link.
      char *slash = strrchr(target, '/');
      size_t keep = slash == NULL ? 0 : (size_t)(slash - target) + 1;
      if (keep + (size_t)n >= PLATFORM_PATH_SIZE) return ENAMETOOLONG;
      memcpy(target + keep, link, (size_t)n + 1);
    }
  }
  return ELOOP;
}

/* ---- Opening ------------------------------------------------------------------------------ */

static std::atomic<unsigned> g_serial{0};

static void clear(PlatformReplace *file) {
  file->stream = NULL;
  file->staged[0] = '\0';
  file->mode = PLATFORM_REPLACE_RENAME;
  file->ready = 0;
  file->sink = NULL;
}

// The stream writes through a sink of our own, so that the errno of a failed write is kept
// for finish: a stdio stream remembers only that some write failed.
typedef struct Sink {
  int fd;
  int error;
} Sink;

static ssize_t sink_write(void *cookie, const char *bytes, size_t size) {
  Sink *sink = (Sink *)cookie;
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(sink->fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (sink->error == 0) sink->error = n < 0 ? errno : EIO;
      return done > 0 ? (ssize_t)done : -1;
    }
    done += (size_t)n;
  }
  return (ssize_t)done;
}

static ssize_t sink_read(void *cookie, char *bytes, size_t size) {
  return read(((Sink *)cookie)->fd, bytes, size);
}

static int sink_seek(void *cookie, off64_t *offset, int whence) {
  off_t at = lseek(((Sink *)cookie)->fd, (off_t)*offset, whence);
  if (at < 0) return -1;
  *offset = at;
  return 0;
}

static int sink_close(void *cookie) {
  Sink *sink = (Sink *)cookie;
  int rc = close(sink->fd);
  free(sink);
  return rc;
}

static int sink_fd(const PlatformReplace *file) {
  return ((const Sink *)file->sink)->fd;
}

static int fail_with(PlatformReplace *file, int fd, int err) {
  if (fd >= 0) close(fd);
  if (file->staged[0] != '\0') {
    unlink(file->staged);
    unregister_live(file->staged);
  }
  clear(file);
  return err;
}

static int open_stream(PlatformReplace *file, int fd, const char *how) {
  Sink *sink = (Sink *)malloc(sizeof(Sink));
  if (sink == NULL) return fail_with(file, fd, ENOMEM);
  sink->fd = fd;
  sink->error = 0;
  cookie_io_functions_t io = {sink_read, sink_write, sink_seek, sink_close};
  file->stream = fopencookie(sink, how, io);
  if (file->stream == NULL) {
    free(sink);
    return fail_with(file, fd, errno);
  }
  file->sink = sink;
  return 0;
}

// Where the target's folder takes no new file, or a new file could not keep the owner: the
// bytes wait in an unnamed file of the temporary folder, so nothing is left after a kill.
static int begin_copy(PlatformReplace *file) {
  const char *dir = getenv("TMPDIR");
  if (dir == NULL || dir[0] == '\0') dir = "/tmp";
  int fd = open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) {
    char name[PLATFORM_PATH_SIZE];
    int n = snprintf(name, sizeof name, "%s/.replace-XXXXXX", dir);
    if (n < 0 || (size_t)n >= sizeof name) return fail_with(file, -1, ENAMETOOLONG);
    fd = mkostemp(name, O_CLOEXEC);
    if (fd < 0) return fail_with(file, -1, errno);
    unlink(name);
  }
  file->mode = PLATFORM_REPLACE_COPY;
  return open_stream(file, fd, "w+b");
}

/* ---- Leftovers of processes that died while saving ---------------------------------------- */

// The name a staged file of NAME gets with SUFFIX: as much of NAME as the name limit leaves.
static size_t staged_name_keep(const char *name, const char *suffix) {
  size_t room = NAME_MAX - 1 - strlen(suffix);
  return strlen(name) < room ? strlen(name) : room;
}

// ".NAME.part-PID-N" where NAME is (the kept part of) the target's name; the PID, or 0.
static long leftover_pid(const char *entry, const char *name) {
  if (entry[0] != '.') return 0;
  const char *part = strstr(entry + 1, ".part-");
  for (const char *next = part; next != NULL; next = strstr(next + 1, ".part-")) part = next;
  if (part == NULL) return 0;
  const char *at = part + 6;
  char *end = NULL;
  errno = 0;
  long pid = strtol(at, &end, 10);
  if (errno != 0 || end == at || pid <= 0 || *end != '-' || end[1] < '0' || end[1] > '9') return 0;
  for (const char *d = end + 1; *d != '\0'; d++)
    if (*d < '0' || *d > '9') return 0;
  size_t kept = (size_t)(part - (entry + 1));
  if (kept != staged_name_keep(name, part) || strncmp(entry + 1, name, kept) != 0) return 0;
  return pid;
}

// A save killed outright (SIGKILL, a power cut) leaves its staged file; the next save to the
// same target removes those whose process is gone. Files of live processes stay: they may be
// saving right now.
static void remove_dead_leftovers(const char *target, size_t dir_length) {
  char folder[PLATFORM_PATH_SIZE];
  if (dir_length == 0) {
    memcpy(folder, ".", 2);
  } else {
    memcpy(folder, target, dir_length);
    folder[dir_length] = '\0';
  }
  const char *name = target + dir_length;
  int dir_fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return;
  DIR *dir = fdopendir(dir_fd);
  if (dir == NULL) {
    close(dir_fd);
    return;
  }
  while (struct dirent *entry = readdir(dir)) {
    long pid = leftover_pid(entry->d_name, name);
    if (pid == 0 || pid == (long)getpid()) continue;
    if (kill((pid_t)pid, 0) == 0 || errno != ESRCH) continue;
    struct stat st;
    if (fstatat(dir_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      unlinkat(dir_fd, entry->d_name, 0);
  }
  closedir(dir);
}

int platform_replace_begin(PlatformReplace *file, const char *path) {
  clear(file);
  file->target[0] = '\0';
  if (path == NULL || path[0] == '\0') return ENOENT;
  struct stat old;
  int exists = 0;
  int err = resolve_target(path, file->target, &old, &exists);
  if (err != 0) return fail_with(file, -1, err);

  if (exists && S_ISDIR(old.st_mode)) return fail_with(file, -1, EISDIR);
  if (exists && !S_ISREG(old.st_mode)) {
    // Nothing can be renamed over a device; a pipe without a reader must not block us.
    int fd = open(file->target, O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_TRUNC);
    if (fd < 0) return fail_with(file, -1, errno);
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) (void)fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    file->mode = PLATFORM_REPLACE_DIRECT;
    return open_stream(file, fd, "wb");
  }
  if (exists && faccessat(AT_FDCWD, file->target, W_OK, AT_EACCESS) != 0) {
    return fail_with(file, -1, errno);
  }

  const char *slash = strrchr(file->target, '/');
  size_t dir_length = slash == NULL ? 0 : (size_t)(slash - file->target) + 1;
  const char *name = file->target + dir_length;
  if (name[0] == '\0') return fail_with(file, -1, EISDIR);
  remove_dead_leftovers(file->target, dir_length);

  for (int attempt = 0; attempt < 100; attempt++) {
    char suffix[64];
    snprintf(suffix, sizeof suffix, ".part-%ld-%u", (long)getpid(), g_serial.fetch_add(1));
    // The hidden name keeps as much of the target's name as the name limit leaves room for.
    size_t keep = staged_name_keep(name, suffix);
    if (dir_length + 1 + keep + strlen(suffix) >= PLATFORM_PATH_SIZE) {
      return fail_with(file, -1, ENAMETOOLONG);
    }
    char *out = file->staged;
    memcpy(out, file->target, dir_length);
    out += dir_length;
    *out++ = '.';
    memcpy(out, name, keep);
    out += keep;
    memcpy(out, suffix, strlen(suffix) + 1);

    // Known to the signal handler before it exists: a signal between the open and the
    // registration would leave the file behind. The name holds our process number, so an
    // unlink before the open removes nobody else's file.
    register_live(file->staged);
    int fd = open(file->staged, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      err = errno;
      unregister_live(file->staged);
      file->staged[0] = '\0';
      if (err == EEXIST) continue;
      // A folder that takes no new file, where the file itself may be written.
      if (exists && (err == EACCES || err == EPERM || err == EROFS)) return begin_copy(file);
      return fail_with(file, -1, err);
    }
    if (exists) {
      struct stat now;
      int owner_kept =
          fstat(fd, &now) == 0 && ((now.st_uid == old.st_uid && now.st_gid == old.st_gid) ||
                                   fchown(fd, old.st_uid, old.st_gid) == 0);
      // After the owner: a change of owner clears the set-id bits.
      if (!owner_kept || fchmod(fd, old.st_mode & 07777) != 0) {
        unregister_live(file->staged);
        close(fd);
        unlink(file->staged);
        file->staged[0] = '\0';
        return begin_copy(file);
      }
    }
    return open_stream(file, fd, "wb");
  }
  return fail_with(file, -1, EEXIST);
}

/* ---- Finishing ---------------------------------------------------------------------------- */

void platform_replace_abandon(PlatformReplace *file) {
  if (file->stream != NULL) fclose(file->stream);
  if (file->staged[0] != '\0') {
    unlink(file->staged);
    unregister_live(file->staged);
  }
  clear(file);
}

int platform_replace_finish(PlatformReplace *file) {
  if (file->ready) return 0;
  if (file->stream == NULL) return EBADF;
  int err = 0;
  const Sink *sink = (const Sink *)file->sink;
  if (fflush(file->stream) != 0 || ferror(file->stream)) err = sink->error != 0 ? sink->error : EIO;
  if (err == 0 && fsync(sink->fd) != 0 && errno != EINVAL && errno != EROFS) {
    err = errno;  // a device or pipe cannot be synced, and need not be
  }
  if (file->mode != PLATFORM_REPLACE_COPY) {
    FILE *stream = file->stream;
    file->stream = NULL;
    file->sink = NULL;  // the close frees it
    if (fclose(stream) != 0 && err == 0) err = errno;
  }
  if (err != 0) {
    platform_replace_abandon(file);
    return err;
  }
  file->ready = 1;
  return 0;
}

// Copies the staged bytes over the target only once the space for them is reserved, so a full
// disk is found before the first byte of the old file is overwritten.
static int copy_over_target(PlatformReplace *file) {
  int from = sink_fd(file);
  struct stat st;
  if (fstat(from, &st) != 0) return errno;
  int to = open(file->target, O_WRONLY | O_CLOEXEC);
  if (to < 0) return errno;
  int err = posix_fallocate(to, 0, st.st_size);
  if (err == EOPNOTSUPP || err == EINVAL) err = 0;  // file systems without reservations
  char buffer[65536];
  off_t done = 0;
  while (err == 0 && done < st.st_size) {
    ssize_t got = pread(from, buffer, sizeof buffer, done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      err = got < 0 ? errno : EIO;
      break;
    }
    for (ssize_t put = 0; put < got && err == 0;) {
      ssize_t n = pwrite(to, buffer + put, (size_t)(got - put), done + put);
      if (n < 0 && errno != EINTR) err = errno;
      if (n > 0) put += n;
    }
    done += got;
  }
  if (err == 0 && ftruncate(to, st.st_size) != 0) err = errno;
  if (err == 0 && fsync(to) != 0) err = errno;
  if (close(to) != 0 && err == 0) err = errno;
  return err;
}

int platform_replace_commit(PlatformReplace *file) {
  int err = platform_replace_finish(file);
  if (err != 0) return err;
  if (file->mode == PLATFORM_REPLACE_RENAME) {
    if (rename(file->staged, file->target) != 0) err = errno;
  } else if (file->mode == PLATFORM_REPLACE_COPY) {
    err = copy_over_target(file);
  }
  if (err == 0 && file->mode == PLATFORM_REPLACE_RENAME) {
    unregister_live(file->staged);
    file->staged[0] = '\0';
  }
  platform_replace_abandon(file);
  return err;
}

/* ---- Groups ------------------------------------------------------------------------------ */

// The folders of a group's targets, each locked once, in the order of their inode numbers so
// that two groups never wait on each other.
#define GROUP_LOCKS 8
typedef struct GroupLock {
  int fd[GROUP_LOCKS];
  int count;
} GroupLock;

static void open_folder_of(const char *target, int *fd, struct stat *st) {
  char folder[PLATFORM_PATH_SIZE];
  const char *slash = strrchr(target, '/');
  if (slash == NULL) {
    memcpy(folder, ".", 2);
  } else {
    size_t n = slash == target ? 1 : (size_t)(slash - target);
    memcpy(folder, target, n);
    folder[n] = '\0';
  }
  *fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (*fd >= 0 && fstat(*fd, st) != 0) {
    close(*fd);
    *fd = -1;
  }
}

// Two saves of the same group at once (a mesh and its library) each put their files in place
// under the lock, so the last to commit wins every file of the group and no pair is mixed.
// Without a folder to lock (no permission to read it) the group is committed unlocked.
static void lock_group(GroupLock *lock, PlatformReplace *const *files, int count) {
  struct stat st[GROUP_LOCKS];
  lock->count = 0;
  for (int i = 0; i < count && lock->count < GROUP_LOCKS; i++) {
    if (files[i]->mode == PLATFORM_REPLACE_DIRECT) continue;
    int fd;
    struct stat now;
    open_folder_of(files[i]->target, &fd, &now);
    if (fd < 0) continue;
    int at = 0;
    while (at < lock->count && (st[at].st_dev < now.st_dev ||
                                (st[at].st_dev == now.st_dev && st[at].st_ino < now.st_ino)))
      at++;
    if (at < lock->count && st[at].st_dev == now.st_dev && st[at].st_ino == now.st_ino) {
      close(fd);
      continue;
    }
    memmove(&st[at + 1], &st[at], sizeof st[0] * (size_t)(lock->count - at));
    memmove(&lock->fd[at + 1], &lock->fd[at], sizeof lock->fd[0] * (size_t)(lock->count - at));
    st[at] = now;
    lock->fd[at] = fd;
    lock->count++;
  }
  for (int i = 0; i < lock->count; i++) {
    while (flock(lock->fd[i], LOCK_EX) != 0 && errno == EINTR) {
    }
  }
}

static void unlock_group(GroupLock *lock) {
  for (int i = lock->count - 1; i >= 0; i--) close(lock->fd[i]);  // the close unlocks
  lock->count = 0;
}

int platform_replace_commit_all(PlatformReplace *const *files, int count) {
  int err = 0;
  for (int i = 0; i < count && err == 0; i++) err = platform_replace_finish(files[i]);
  // A signal between two renames would leave the new half of a pair beside the old half:
  // one sent from outside waits until every file of the set is in place, then takes its
  // course. (Faults of our own, such as SIGSEGV, cannot wait and are not held.)
  sigset_t held, before;
  sigemptyset(&held);
  for (int sig : g_held_signals) sigaddset(&held, sig);
  GroupLock lock;
  lock.count = 0;
  if (err == 0) lock_group(&lock, files, count);
  pthread_sigmask(SIG_BLOCK, &held, &before);
  for (int i = 0; i < count && err == 0; i++) err = platform_replace_commit(files[i]);
  pthread_sigmask(SIG_SETMASK, &before, NULL);
  unlock_group(&lock);
  if (err != 0) {
    for (int i = 0; i < count; i++) platform_replace_abandon(files[i]);
  }
  return err;
}
