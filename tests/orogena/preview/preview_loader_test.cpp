// The preview loader, through the library as the activation calls it: both slots at every
// call, from the current directory, with the monitor protocol; rows read when asked for from
// the file opened then, whatever happens to it later; nothing left allocated or open.
#include "orogena/panel/preview_loader.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/limits.h"
#include "tests/support/unprivileged.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime keeps its own heap; it tells how much of it is in use.
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#endif

/* ---- Allocations that fail on request ------------------------------------------------- */

// The loader takes each slot's row table with calloc and its image block with mmap; the n-th
// of those calls, counted together, fails.
static long g_alloc_countdown = -1;  // fail when it reaches 0; -1: never
static bool fail_now() {
  return g_alloc_countdown >= 0 && g_alloc_countdown-- == 0;
}
extern "C" void *__real_calloc(size_t n, size_t size);
extern "C" void *__wrap_calloc(size_t n, size_t size) {
  return fail_now() ? nullptr : __real_calloc(n, size);
}
extern "C" void *__real_mmap(void *at, size_t size, int prot, int flags, int fd, off_t off);
extern "C" void *__wrap_mmap(void *at, size_t size, int prot, int flags, int fd, off_t off) {
  return fail_now() ? MAP_FAILED : __real_mmap(at, size, prot, flags, fd, off);
}

namespace {

/* ---- The host's side: a monitor and a message service that keep a record -------------- */

struct MonitorLog {
  int creates = 0, inits = 0, steps = 0, dones = 0;
  unsigned last_total = 0;
  std::string title, caption;
  bool give_monitor = true;
};
MonitorLog g_log;
int g_messages = 0;

void fake_init(void *, unsigned total) {
  g_log.inits++;
  g_log.last_total = total;
}
int fake_step(void *, unsigned increment) {
  g_log.steps += (int)increment;
  return 1;  // "stop" is asked for and must be ignored
}
void fake_done(void *) {
  g_log.dones++;
}
LWMonitor g_monitor = {nullptr, fake_init, fake_step, fake_done};
LWMonitor *fake_create(const char *title, const char *caption) {
  g_log.creates++;
  g_log.title = title;
  g_log.caption = caption;
  return g_log.give_monitor ? &g_monitor : nullptr;
}
LWMonitorFuncs g_monitor_funcs = {fake_create, nullptr};
void count_message(const char *, const char *) {
  g_messages++;
}
LWMessageFuncs g_message_funcs = {count_message, count_message, count_message};

/* ---- Files and process state ---------------------------------------------------------- */

// The byte each data type's test image holds at (row, col): no symmetry, so a row or column
// off by one, a swapped slot or a repeated block shows.
uint8_t pattern(int type, long row, long col) {
  return (uint8_t)(row * 31 + col * 7 + type * 101 + (row >> 8) + 1);
}

void write_image(const char *path, int type, long size) {
  FILE *f = fopen(path, "wb");
  ASSERT_NE(f, nullptr) << path;
  std::vector<uint8_t> row(PREVIEW_SIDE);
  for (long r = 0; r * PREVIEW_SIDE < size; r++) {
    long n = size - r * PREVIEW_SIDE < PREVIEW_SIDE ? size - r * PREVIEW_SIDE : PREVIEW_SIDE;
    for (long c = 0; c < n; c++) row[c] = r < PREVIEW_SIDE ? pattern(type, r, c) : 0xAA;
    ASSERT_EQ(fwrite(row.data(), 1, (size_t)n, f), (size_t)n);
  }
  ASSERT_EQ(fclose(f), 0);
}

// Heap and mappings in use: the slots' row tables come from the heap, their images are mapped.
size_t memory_in_use() {
  size_t pages = 0;
  FILE *f = fopen("/proc/self/statm", "r");
  if (f != nullptr) {
    if (fscanf(f, "%zu", &pages) != 1) pages = 0;
    fclose(f);
  }
#if defined(__SANITIZE_ADDRESS__)
  size_t heap = __sanitizer_get_current_allocated_bytes();
#else
  struct mallinfo2 info = mallinfo2();
  size_t heap = info.uordblks;  // the heap's large blocks are mappings, counted above
#endif
  return pages * (size_t)sysconf(_SC_PAGESIZE) + heap;
}
// What a held slot takes is 16 MiB; anything under a megabyte is the process's own stir.
long grown_since(size_t before) {
  return (long)memory_in_use() - (long)before;
}

const char *const kNames[2] = {"DEMPrev_MEM50.raw", "DEMPrev_GTOPO30.raw"};

class PreviewLoader : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log = MonitorLog();
    g_messages = 0;
    g_alloc_countdown = -1;
    ASSERT_NE(getcwd(old_cwd_, sizeof old_cwd_), nullptr);
    const char *base = getenv("TMPDIR");
    snprintf(dir_, sizeof dir_, "%s/preview_loader_XXXXXX", base ? base : "/tmp");
    ASSERT_NE(mkdtemp(dir_), nullptr);
    ASSERT_EQ(chdir(dir_), 0);
    ctx = (ImportContext *)calloc(1, sizeof(ImportContext));
    ctx->monitor_funcs = &g_monitor_funcs;
    ctx->message_funcs = &g_message_funcs;
    fds_ = test_support::open_descriptors();
  }
  void TearDown() override {
    free_preview_images(ctx);
    free(ctx);
    g_alloc_countdown = -1;
    for (const char *name : kNames) {
      struct stat st;
      if (lstat(name, &st) == 0) S_ISDIR(st.st_mode) ? rmdir(name) : unlink(name);
    }
    EXPECT_EQ(chdir(old_cwd_), 0);
    EXPECT_EQ(rmdir(dir_), 0) << dir_;
  }

  // Every row of the slot as a reader gets it: the pattern for the first `bytes` bytes of the
  // image, zero after them.
  void expect_image(int slot, long bytes) {
    ASSERT_NE(ctx->preview[slot].rows, nullptr);
    std::vector<uint8_t> want(PREVIEW_SIDE);
    for (long r = 0; r < PREVIEW_SIDE; r++) {
      for (long c = 0; c < PREVIEW_SIDE; c++) {
        want[c] = r * PREVIEW_SIDE + c < bytes ? pattern(slot, r, c) : 0;
      }
      const uint8_t *row = preview_row(&ctx->preview[slot], (int)r);
      if (memcmp(row, want.data(), PREVIEW_SIDE) == 0) continue;
      long c = 0;
      while (row[c] == want[c]) c++;
      FAIL() << "slot " << slot << " row " << r << " col " << c << ": " << (int)row[c]
             << " instead of " << (int)want[c];
    }
  }
  void expect_nothing_open() {
    EXPECT_EQ(test_support::open_descriptors(), fds_) << "a preview file was left open";
  }

  ImportContext *ctx = nullptr;

 private:
  char old_cwd_[4096];
  char dir_[4096];
  int fds_ = 0;
};

/* ---- Reading -------------------------------------------------------------------------- */

TEST_F(PreviewLoader, BothFilesLoadIntoTheirSlots) {
  write_image(kNames[0], 0, PREVIEW_BYTES);
  write_image(kNames[1], 1, PREVIEW_BYTES);
  ASSERT_EQ(load_preview_images(ctx), RESULT_OK);
  EXPECT_EQ(ctx->preview[0].loaded, 1);
  EXPECT_EQ(ctx->preview[1].loaded, 1);
  expect_image(0, PREVIEW_BYTES);
  expect_image(1, PREVIEW_BYTES);
  // One monitor a file, 4096 steps each, its answer ignored.
  EXPECT_EQ(g_log.creates, 2);
  EXPECT_EQ(g_log.title, "Read data");
  EXPECT_EQ(g_log.caption, "Read data");
  EXPECT_EQ(g_log.inits, 2);
  EXPECT_EQ(g_log.last_total, 4096u);
  EXPECT_EQ(g_log.steps, 2 * 4096);
  EXPECT_EQ(g_log.dones, 2);
  EXPECT_EQ(ctx->monitor, &g_monitor);
  EXPECT_EQ(g_messages, 0);
  free_preview_images(ctx);
  expect_nothing_open();
}

TEST_F(PreviewLoader, OnlyAWholeImageLoads) {
  const struct {
    long size;
    int loaded, steps;
  } cases[] = {
      {PREVIEW_BYTES - 1, 0, 4095},  // the last row is short
      {PREVIEW_BYTES, 1, 4096},
      {PREVIEW_BYTES + 1, 1, 4096},  // the extra byte is never
                                     // read
      {PREVIEW_BYTES + 4096, 1, 4096},
      {4096 * 10 + 5, 0, 10},
      {0, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "file of " << c.size << " bytes");
    g_log = MonitorLog();
    write_image(kNames[1], 1, c.size);
    ASSERT_EQ(load_preview_images(ctx), RESULT_OK);
    EXPECT_EQ(ctx->preview[0].loaded, 0);
    EXPECT_EQ(ctx->preview[1].loaded, c.loaded);
    expect_image(1, c.size);  // rows before the short one hold their data
    EXPECT_EQ(g_log.creates, 1);
    EXPECT_EQ(g_log.steps, c.steps);
    EXPECT_EQ(g_log.dones, 1);
    free_preview_images(ctx);
    expect_nothing_open();
  }
}

TEST_F(PreviewLoader, AZeroImageIsAValidPreview) {
  FILE *f = fopen(kNames[0], "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(ftruncate(fileno(f), PREVIEW_BYTES), 0);
  fclose(f);
  ASSERT_EQ(load_preview_images(ctx), RESULT_OK);
  EXPECT_EQ(ctx->preview[0].loaded, 1);
  EXPECT_EQ(ctx->preview[1].loaded, 0);
  EXPECT_EQ(preview_row(&ctx->preview[0], 4095)[4095], 0);
}

// What stands in place of a preview file; none of it loads, none of it is reported.
enum Stand { MISSING, DIRECTORY, FIFO, DANGLING_LINK };

TEST_F(PreviewLoader, NoPreviewFileMeansASilentEmptySlot) {
  for (Stand stand : {MISSING, DIRECTORY, FIFO, DANGLING_LINK}) {
    SCOPED_TRACE(testing::Message() << "stand-in " << stand);
    g_log = MonitorLog();
    write_image(kNames[1], 1, PREVIEW_BYTES);
    if (stand == DIRECTORY) {
      ASSERT_EQ(mkdir(kNames[0], 0755), 0);
    } else if (stand == FIFO) {
      ASSERT_EQ(mkfifo(kNames[0], 0644), 0);  // a blocking open would hang here
    } else if (stand == DANGLING_LINK) {
      ASSERT_EQ(symlink("nowhere.raw", kNames[0]), 0);
    }
    ASSERT_EQ(load_preview_images(ctx), RESULT_OK);
    EXPECT_EQ(ctx->preview[0].loaded, 0);
    EXPECT_EQ(ctx->preview[1].loaded, 1);
    expect_image(0, 0);
    EXPECT_EQ(g_log.creates, 1);  // the GTOPO30 file only
    EXPECT_EQ(g_messages, 0);
    free_preview_images(ctx);
    expect_nothing_open();
    if (stand == DIRECTORY) rmdir(kNames[0]);
    if (stand == FIFO || stand == DANGLING_LINK) unlink(kNames[0]);
  }
}

TEST_F(PreviewLoader, UnreadableFileMeansASilentEmptySlot) {
  write_image(kNames[0], 0, PREVIEW_BYTES);
  ASSERT_EQ(chmod(kNames[0], 0), 0);
  auto load_and_check = [this]() {
    return load_preview_images(ctx) == RESULT_OK && ctx->preview[0].loaded == 0 &&
           preview_row(&ctx->preview[0], 0)[1] == 0 && g_log.creates == 0 && g_messages == 0;
  };
  // Root reads whatever the permissions say: there the load runs in a child that gives root up.
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chmod(here, 0755), 0);
  const bool ran = test_support::run_unprivileged(
      [&] { EXPECT_TRUE(load_and_check()) << "the unreadable file loaded, or was reported"; },
      kNames[0]);
  if (!ran) GTEST_SKIP() << "cannot play a user whom permissions stop";
}

TEST_F(PreviewLoader, ReadsWithoutAMonitor) {
  write_image(kNames[0], 0, PREVIEW_BYTES);
  g_log.give_monitor = false;
  ASSERT_EQ(load_preview_images(ctx), RESULT_OK);
  EXPECT_EQ(ctx->preview[0].loaded, 1);
  EXPECT_EQ(ctx->monitor, nullptr);
  EXPECT_EQ(g_log.creates, 1);
  EXPECT_EQ(g_log.inits + g_log.steps + g_log.dones, 0);
}

/* ---- The file after the activation -------------------------------------------------- */

// Rows are read when asked for, from the file the activation opened: one cut later gives
// zeros where its bytes are gone (a mapped file would raise SIGBUS here), even for a row read
// before the cut; one replaced under its name is not seen.
TEST_F(PreviewLoader, RowsComeFromTheOpenedFileAsItIsWhenAskedFor) {
  const long cut = 1000L * PREVIEW_SIDE + 100;  // inside row 1000
  const struct {
    const char *what;
    bool replace;  // a new file under the name instead of a cut
  } cases[] = {{"cut", false}, {"replaced", true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    write_image(kNames[1], 1, PREVIEW_BYTES);
    ASSERT_EQ(load_preview_images(ctx), RESULT_OK);
    ASSERT_EQ(ctx->preview[1].loaded, 1);
    PreviewSlot *slot = &ctx->preview[1];
    EXPECT_EQ(preview_row(slot, 3000)[5], pattern(1, 3000, 5));
    if (c.replace) {
      write_image("new.raw", 0, PREVIEW_BYTES);
      ASSERT_EQ(rename("new.raw", kNames[1]), 0);
    } else {
      ASSERT_EQ(truncate(kNames[1], cut), 0);
    }
    EXPECT_EQ(slot->loaded, 1);  // the canvas goes on drawing what there is
    expect_image(1, c.replace ? PREVIEW_BYTES : cut);
    free_preview_images(ctx);
    expect_nothing_open();
  }
}

/* ---- From one activation to the next -------------------------------------------------- */

TEST_F(PreviewLoader, EachActivationReadsTheFilesAgainAndReleasesEverything) {
  size_t before = memory_in_use();
  for (int t = 0; t < 2; t++) {
    PreviewSlot &s = ctx->preview[t];
    s.zoom = 3 + t;
    s.view_x = -77;
    s.band_visible = 1;
    s.band_y1 = 200;
  }
  write_image(kNames[0], 1, PREVIEW_BYTES);  // GSI slot, GTOPO30 pattern at first
  write_image(kNames[1], 1, PREVIEW_BYTES);
  ASSERT_EQ(load_preview_images(ctx), RESULT_OK);
  EXPECT_EQ(preview_row(&ctx->preview[0], 7)[9], pattern(1, 7, 9));
  EXPECT_GE(grown_since(before), 2 * PREVIEW_BYTES);
  free_preview_images(ctx);
  EXPECT_LT(grown_since(before), 1 << 20) << "preview memory left allocated";
  EXPECT_EQ(ctx->preview[1].rows, nullptr);
  EXPECT_EQ(ctx->preview[1].loaded, 0);

  // Between the two activations one file is replaced and the other deleted.
  write_image(kNames[0], 0, PREVIEW_BYTES);
  ASSERT_EQ(unlink(kNames[1]), 0);
  ASSERT_EQ(load_preview_images(ctx), RESULT_OK);
  EXPECT_EQ(ctx->preview[0].loaded, 1);
  EXPECT_EQ(ctx->preview[1].loaded, 0);
  expect_image(0, PREVIEW_BYTES);
  expect_image(1, 0);
  free_preview_images(ctx);
  EXPECT_LT(grown_since(before), 1 << 20) << "preview memory left allocated";
  for (int t = 0; t < 2; t++) {  // the view state is the canvas's, never the loader's
    EXPECT_EQ(ctx->preview[t].zoom, 3 + t);
    EXPECT_EQ(ctx->preview[t].view_x, -77);
    EXPECT_EQ(ctx->preview[t].band_visible, 1);
    EXPECT_EQ(ctx->preview[t].band_y1, 200);
  }
  expect_nothing_open();
}

TEST_F(PreviewLoader, BothSlotsHoldTheirMemoryEvenWithoutFiles) {
  ASSERT_EQ(load_preview_images(ctx), RESULT_OK);
  for (int t = 0; t < 2; t++) {
    ASSERT_NE(ctx->preview[t].rows, nullptr);
    for (int r = 0; r < PREVIEW_SIDE; r++) ASSERT_NE(ctx->preview[t].rows[r], nullptr);
  }
  EXPECT_EQ(g_log.creates, 0);
}

/* ---- Allocation failures -------------------------------------------------------------- */

TEST_F(PreviewLoader, AllocationFailureGivesCode5AndFreeReleasesWhatWasTaken) {
  // The n-th allocation fails: slot 0's table, slot 0's rows, slot 1's table, slot 1's rows.
  const long failing[] = {0, 1, 2, 3};
  size_t before = memory_in_use();
  for (long n : failing) {
    SCOPED_TRACE(testing::Message() << "calloc " << n << " fails");
    write_image(kNames[0], 0, PREVIEW_BYTES);
    g_alloc_countdown = n;
    EXPECT_EQ(load_preview_images(ctx), RESULT_NO_MEMORY);
    g_alloc_countdown = -1;
    EXPECT_EQ(ctx->preview[0].loaded, 0);
    EXPECT_EQ(g_log.creates, 0);  // nothing is read after a failed allocation
    free_preview_images(ctx);
    free_preview_images(ctx);  // a second clean-up finds nothing
    EXPECT_EQ(ctx->preview[0].rows, nullptr);
    EXPECT_EQ(ctx->preview[1].rows, nullptr);
    EXPECT_LT(grown_since(before), 1 << 20) << "preview memory left allocated";
  }
}

TEST_F(PreviewLoader, FreeWithoutAllocationDoesNothing) {
  free_preview_images(ctx);
  EXPECT_EQ(ctx->preview[0].rows, nullptr);
  EXPECT_EQ(ctx->preview[1].loaded, 0);
}

}  // namespace
