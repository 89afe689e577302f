// Write beside, then replace: a save is whole or leaves the earlier file as it was, and the
// replace respects what a plain open of the path would (links, permissions, owner, mode).
#include "platform/replace_file.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/limits.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged.h"

namespace {

using test_support::read_file;
using test_support::TempDir;

// The customary id of user nobody; the owner test uses it as the group id too.
const uid_t kNobody = 65534;

void write_plain(const std::string &path, const std::string &text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Hidden names are included, since a staged file starts with a dot and a leftover one has to show.
// A folder that cannot be opened gives an empty set.
std::set<std::string> names_in(const std::string &dir) {
  std::set<std::string> names;
  DIR *d = opendir(dir.c_str());
  if (d == nullptr) return names;
  while (struct dirent *e = readdir(d))
    if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.insert(e->d_name);
  closedir(d);
  return names;
}

// A folder that user nobody can reach and write in; the test's own folder stays private.
struct OpenDir {
  TempDir dir{"replace-file"};
  // chmod is used because, unlike the mode given to mkdir, it is not cut down by the umask.
  OpenDir() { chmod(dir.path().c_str(), 0777); }
  std::string file(const std::string &name) const { return dir.file(name); }
  const std::string &path() const { return dir.path(); }
};

// Writes `text` through a replace of `path`; the errno value of the first step that failed.
int save(const std::string &path, const std::string &text) {
  PlatformReplace out;
  int err = platform_replace_begin(&out, path.c_str());
  if (err != 0) return err;
  // The result of fwrite is not looked at here: a failed write has to come back as the errno value
  // from the commit, which is what the tests check.
  fwrite(text.data(), 1, text.size(), out.stream);
  return platform_replace_commit(&out);
}

using test_support::FileSizeLimit;

/* ---- Whole or nothing ---------------------------------------------------------------- */

TEST(ReplaceFile, ANewFileGetsTheBytesAndTheUsualMode) {
  TempDir dir;
  // The umask is pinned so that the expected mode does not depend on who runs the test: 0666
  // without 022 is 0644.
  const mode_t mask = umask(022);
  EXPECT_EQ(save(dir.file("new.bin"), "abc"), 0);
  umask(mask);
  EXPECT_EQ(read_file(dir.file("new.bin")), "abc");
  struct stat st;
  ASSERT_EQ(stat(dir.file("new.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"new.bin"});
}

TEST(ReplaceFile, AFailedWriteOrAnAbandonKeepsTheOldFileAndLeavesNothing) {
  TempDir dir;
  const std::string path = dir.file("keep.bin");
  write_plain(path, "good");
  {
    // 5000 bytes against a limit of 1000. The limit ends with this block, so the later steps run
    // without it.
    FileSizeLimit limit(1000);
    EXPECT_EQ(save(path, std::string(5000, 'x')), EFBIG);
  }
  PlatformReplace out;
  ASSERT_EQ(platform_replace_begin(&out, path.c_str()), 0);
  fputs("half", out.stream);
  platform_replace_abandon(&out);
  platform_replace_abandon(&out);  // harmless twice
  EXPECT_EQ(out.stream, nullptr);
  EXPECT_EQ(read_file(path), "good");
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"keep.bin"});
}

TEST(ReplaceFile, StagedNamesAreHiddenUniqueAndFitTheNameLimit) {
  TempDir dir;
  // The name already has the full length allowed, so a staged name made by adding to it would not
  // fit; it has to be shortened.
  const std::string longest = dir.file(std::string(NAME_MAX, 'n'));
  PlatformReplace a, b;
  ASSERT_EQ(platform_replace_begin(&a, longest.c_str()), 0);
  ASSERT_EQ(platform_replace_begin(&b, longest.c_str()), 0);
  // Both saves of one path are open at once; with equal staged names they would write into the
  // same file.
  EXPECT_NE(std::string(a.staged), std::string(b.staged));
  for (const PlatformReplace *p : {&a, &b}) {
    const std::string staged = p->staged;
    const std::string name = staged.substr(staged.rfind('/') + 1);
    EXPECT_EQ(name[0], '.');
    EXPECT_LE(name.size(), static_cast<size_t>(NAME_MAX));
  }
  fputs("first", a.stream);
  fputs("second", b.stream);
  // The order of the commits decides, not that of the begins: b commits last, so its text is what
  // remains.
  EXPECT_EQ(platform_replace_commit(&a), 0);
  EXPECT_EQ(platform_replace_commit(&b), 0);
  EXPECT_EQ(read_file(longest), "second");
  EXPECT_EQ(names_in(dir.path()).size(), 1u);
}

TEST(ReplaceFile, ThePathsThatCannotBeSavedTo) {
  TempDir dir;
  mkdir(dir.file("folder").c_str(), 0755);
  // A link that names itself, so resolving it never ends and gives ELOOP.
  symlink("loop", dir.file("loop").c_str());
  struct {
    std::string path;
    // The errno value expected from begin. The two ENAMETOOLONG rows differ: one has a single name
    // one byte too long, the other a whole path that exceeds PLATFORM_PATH_SIZE.
    int err;
  } cases[] = {{"", ENOENT},
               {dir.file("folder"), EISDIR},
               {dir.file("no-such-folder/x"), ENOENT},
               {dir.file("loop"), ELOOP},
               {dir.file(std::string(NAME_MAX + 1, 'n')), ENAMETOOLONG},
               {"/" + std::string(PLATFORM_PATH_SIZE, 'p'), ENAMETOOLONG}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.path.substr(0, 80));
    PlatformReplace out;
    EXPECT_EQ(platform_replace_begin(&out, c.path.c_str()), c.err);
    EXPECT_EQ(out.stream, nullptr);
  }
  // A begin that fails must not leave a staged file, nor make the missing folder.
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"folder", "loop"}));
}

TEST(ReplaceFile, ADeviceIsWrittenAsItIs) {
  PlatformReplace out;
  ASSERT_EQ(platform_replace_begin(&out, "/dev/null"), 0);
  // Renaming a file over a device would put a regular file in its place, so the bytes go straight
  // to the device.
  EXPECT_EQ(out.mode, PLATFORM_REPLACE_DIRECT);
  fputs("gone", out.stream);
  EXPECT_EQ(platform_replace_commit(&out), 0);
  ASSERT_EQ(platform_replace_begin(&out, "/dev/full"), 0);
  // /dev/full refuses each write with ENOSPC, but this short text waits in the stream's buffer, so
  // the error comes up only at the commit.
  fputs("no room", out.stream);
  EXPECT_EQ(platform_replace_commit(&out), ENOSPC);
}

/* ---- Links, mode and owner ----------------------------------------------------------- */

TEST(ReplaceFile, ALinkStaysAndItsTargetIsReplacedSafely) {
  TempDir dir;
  mkdir(dir.file("real").c_str(), 0755);
  const std::string target = dir.file("real/terrain.bmp"), link = dir.file("link.bmp");
  write_plain(target, "good image");
  ASSERT_EQ(symlink("real/terrain.bmp", link.c_str()), 0);  // relative to the link's folder
  {
    FileSizeLimit limit(1000);
    EXPECT_EQ(save(link, std::string(5000, 'x')), EFBIG);
  }
  EXPECT_EQ(read_file(target), "good image") << "a full disk cuts nothing";
  EXPECT_EQ(save(link, "new image"), 0);
  struct stat st;
  // lstat looks at the link itself; stat would follow it and report the target.
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(read_file(target), "new image");
  EXPECT_EQ(names_in(dir.file("real")), std::set<std::string>{"terrain.bmp"});
  // A link to a file that is not there yet makes it, as an open would.
  ASSERT_EQ(symlink("real/later.bmp", dir.file("dangling").c_str()), 0);
  EXPECT_EQ(save(dir.file("dangling"), "made"), 0);
  EXPECT_EQ(read_file(dir.file("real/later.bmp")), "made");
}

TEST(ReplaceFile, AReplacedFileKeepsItsModeAndOwner) {
  OpenDir dir;
  const std::string path = dir.file("shared.bin");
  write_plain(path, "old");
  // 0640 differs from the 0644 that a new file gets under the usual umask, so a mode that was not
  // carried over shows.
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  // Giving a file away takes root. For other users the owner check below compares their own ids.
  if (geteuid() == 0) {
    ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
  }
  struct stat before;
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  EXPECT_EQ(save(path, "new"), 0);
  struct stat after;
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(read_file(path), "new");
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
}

TEST(ReplaceFile, AFileTheUserMayNotWriteIsNotReplaced) {
  OpenDir dir;
  const std::string path = dir.file("protected.bin");
  write_plain(path, "theirs");
  // The folder is writable by everyone, so a rename over the file would succeed despite its mode
  // 0444. EACCES therefore has to come from a check of the file itself.
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  const bool ran = test_support::run_unprivileged([&] {
    EXPECT_EQ(save(path, "mine"), EACCES);
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"protected.bin"});
  });
  if (!ran) GTEST_SKIP() << "cannot play a user whom permissions stop";
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(read_file(path), "theirs");
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  // A file replaced by the unprivileged user would belong to that user.
  EXPECT_EQ(st.st_uid, geteuid());
}

TEST(ReplaceFile, AReadOnlyFolderWithAWritableFileIsWrittenOver) {
  OpenDir dir;
  const std::string path = dir.file("open.bin");
  // Longer than "short", so a copy that did not cut the file would leave the old tail behind.
  write_plain(path, "a longer old text");
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  // No file can be made or renamed in this folder, so the only way to save is to write into the
  // existing file.
  ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
  const bool ran = test_support::run_unprivileged([&] {
    PlatformReplace out;
    ASSERT_EQ(platform_replace_begin(&out, path.c_str()), 0);
    EXPECT_EQ(out.mode, PLATFORM_REPLACE_COPY);
    fputs("short", out.stream);
    EXPECT_EQ(platform_replace_commit(&out), 0);
    // Too big for the limit: found before the old bytes are touched.
    FileSizeLimit limit(1000);
    EXPECT_EQ(save(path, std::string(5000, 'x')), EFBIG);
  });
  // Restored before the possible skip, so that the folder can be emptied and removed on either way
  // out.
  chmod(dir.path().c_str(), 0777);
  if (!ran) GTEST_SKIP() << "cannot play a user whom permissions stop";
  EXPECT_EQ(read_file(path), "short");
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"open.bin"});
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, geteuid()) << "written over, not replaced";
}

/* ---- Files that belong together ------------------------------------------------------ */

TEST(ReplaceFile, AGroupIsReplacedOnlyWhenEveryFileWasWritten) {
  TempDir dir;
  const std::string obj = dir.file("mesh.obj"), mtl = dir.file("mesh.mtl");
  write_plain(obj, "old obj");
  write_plain(mtl, "old mtl");
  PlatformReplace a, b;
  ASSERT_EQ(platform_replace_begin(&a, mtl.c_str()), 0);
  ASSERT_EQ(platform_replace_begin(&b, obj.c_str()), 0);
  fputs("new mtl", a.stream);
  // The limit is set only after these writes, so the failure falls in the group's commit. The
  // oversized file is second: the first is fine by itself and must still not be replaced.
  fwrite(std::string(5000, 'v').data(), 1, 5000, b.stream);
  PlatformReplace *group[] = {&a, &b};
  {
    FileSizeLimit limit(1000);
    EXPECT_EQ(platform_replace_commit_all(group, 2), EFBIG);
  }
  EXPECT_EQ(read_file(mtl), "old mtl") << "the first file stays as it was";
  EXPECT_EQ(read_file(obj), "old obj");
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"mesh.obj", "mesh.mtl"}));
  EXPECT_EQ(a.stream, nullptr);
  EXPECT_EQ(b.stream, nullptr);

  // Both structs are used again after the failed commit; begin sets them up anew.
  ASSERT_EQ(platform_replace_begin(&a, mtl.c_str()), 0);
  ASSERT_EQ(platform_replace_begin(&b, obj.c_str()), 0);
  fputs("new mtl", a.stream);
  fputs("new obj", b.stream);
  EXPECT_EQ(platform_replace_commit_all(group, 2), 0);
  EXPECT_EQ(read_file(mtl), "new mtl");
  EXPECT_EQ(read_file(obj), "new obj");
}

/* ---- Signals ------------------------------------------------------------------------- */

TEST(ReplaceFile, ASignalDuringASaveLeavesNoStagedFile) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM}) {
    SCOPED_TRACE(strsignal(sig));
    TempDir dir;
    const std::string path = dir.file("saved.bin");
    write_plain(path, "good");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    fflush(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      signal(sig, SIG_DFL);
      platform_replace_clean_up_on_signals();
      PlatformReplace out;
      if (platform_replace_begin(&out, path.c_str()) != 0) _exit(2);
      fputs("half a save", out.stream);
      fflush(out.stream);
      if (write(ready[1], "r", 1) != 1) _exit(2);
      for (;;) pause();
    }
    close(ready[1]);
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    EXPECT_EQ(names_in(dir.path()).size(), 2u) << "the staged file is there while saving";
    kill(pid, sig);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "the signal took its course";
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"saved.bin"});
    EXPECT_EQ(read_file(path), "good");
  }
}

TEST(ReplaceFile, AFileSizeLimitIsAFailedWriteNotASignal) {
  TempDir dir;
  const std::string path = dir.file("saved.bin");
  write_plain(path, "good");
  fflush(nullptr);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    signal(SIGXFSZ, SIG_DFL);
    platform_replace_clean_up_on_signals();
    struct rlimit small = {1000, 1000};
    setrlimit(RLIMIT_FSIZE, &small);
    PlatformReplace out;
    if (platform_replace_begin(&out, path.c_str()) != 0) _exit(2);
    fwrite(std::string(5000, 'v').data(), 1, 5000, out.stream);
    _exit(platform_replace_commit(&out) == EFBIG ? 4 : 3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 4) << "the commit reports EFBIG";
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"saved.bin"});
  EXPECT_EQ(read_file(path), "good");
}

TEST(ReplaceFile, TheNextSaveRemovesWhatADeadProcessLeft) {
  TempDir dir;
  const std::string path = dir.file("saved.bin");
  write_plain(path, "good");
  // A process that is surely gone: a child that has exited and been reaped.
  const pid_t dead = fork();
  ASSERT_GE(dead, 0);
  if (dead == 0) _exit(0);
  ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
  const std::string gone = ".saved.bin.part-" + std::to_string(dead) + "-3";
  const std::string alive = ".saved.bin.part-" + std::to_string(getppid()) + "-0";
  const std::string other = ".other.bin.part-" + std::to_string(dead) + "-0";
  const std::string unlike = ".saved.bin.part-" + std::to_string(dead) + "-x";
  for (const std::string &name : {gone, alive, other, unlike}) write_plain(dir.file(name), "x");

  ASSERT_EQ(save(path, "new"), 0);
  EXPECT_EQ(read_file(path), "new");
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"saved.bin", alive, other, unlike}))
      << "only the dead process's file of this target goes";
}

// True once the process PID waits for a lock (a "->" line of /proc/locks); false if it ended.
bool waits_for_lock(pid_t pid) {
  for (;;) {
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
      std::istringstream words(line);
      std::string word;
      bool waiting = false;
      while (words >> word) {
        if (word == "->") waiting = true;
        if (waiting && word == std::to_string(pid)) return true;
      }
    }
    int status;
    if (waitpid(pid, &status, WNOHANG) == pid) return false;
    sched_yield();
  }
}

TEST(ReplaceFile, AGroupIsPutInPlaceUnderALockOnItsFolder) {
  TempDir dir;
  const std::string obj = dir.file("mesh.obj"), mtl = dir.file("mesh.mtl");
  write_plain(obj, "old obj");
  write_plain(mtl, "old mtl");
  // Another save holds the folder: this one's pair waits, then goes in whole.
  const int held = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  fflush(nullptr);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(held);
    PlatformReplace a, b;
    if (platform_replace_begin(&a, mtl.c_str()) != 0 || platform_replace_begin(&b, obj.c_str()))
      _exit(2);
    fputs("new mtl", a.stream);
    fputs("new obj", b.stream);
    PlatformReplace *group[] = {&a, &b};
    _exit(platform_replace_commit_all(group, 2) == 0 ? 0 : 3);
  }
  const bool waited = waits_for_lock(pid);
  EXPECT_TRUE(waited) << "the group was committed without the lock";
  EXPECT_EQ(read_file(mtl), "old mtl");
  EXPECT_EQ(read_file(obj), "old obj");
  close(held);
  int status = 0;
  if (waited) {
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
  }
  EXPECT_EQ(read_file(mtl), "new mtl");
  EXPECT_EQ(read_file(obj), "new obj");
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"mesh.obj", "mesh.mtl"}));
}

}  // namespace
