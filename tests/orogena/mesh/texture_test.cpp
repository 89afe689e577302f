// write_texture: the BMP layout byte for byte, the colours of the special cases, and failures.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "orogena/mesh/mesh_build.h"
#include "tests/orogena/mesh/mesh_run.h"
#include "tests/support/files.h"
#include "tests/support/limits.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged.h"

namespace {

using test_support::TempDir;

using test_support::read_file;

// A run with an n x n texture grid, written to `path`.
struct TextureRun : MeshRun {
  // Sizes the texture grid to n x n; the 2 x 2 mesh grid is a filler. The path is copied after the
  // base constructor has made ctx, and snprintf cuts it to the field, so a path that is too long
  // would be shortened without an error.
  TextureRun(int n, const std::string &path) : MeshRun(2, 2, true, n) {
    std::snprintf(ctx->texture_path, sizeof ctx->texture_path, "%s", path.c_str());
  }
  int n() const { return ctx->texture_size; }
  void set_cell(int x, int y, double mean) {
    // tex_sum is taken as the mean itself. The count of 3 makes a stray division by the count show
    // up as wrong colours, which a count of 1 would hide.
    ctx->tex_sum[x][y] = mean;
    ctx->tex_count[x][y] = 3;
  }
};

/* ---- The expected file, built from the layout rules ---------------------------------- */

void put_le(std::string *out, uint32_t v, int size) {
  // Writes the lowest byte first whatever the host's byte order: 822 is 0x336 and becomes 36 03 00
  // 00 in four bytes.
  for (int i = 0; i < size; i++) out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Truncates rather than rounds, so a component of 0.5 gives 127, not 128.
unsigned char byte_of(double component) {
  return static_cast<unsigned char>(static_cast<int>(255.0 * component));
}

// The colour of a cell: the ramp over the range of the means above 0; no data by "Sea
// polygon".
std::array<unsigned char, 3> expected_rgb(const ImportContext *ctx, int x, int y, double lo,
                                          double hi) {
  std::array<unsigned char, 3> rgb;
  if (ctx->tex_count[x][y] <= 0) {
    int entry = ctx->make_sea_polygon ? 0 : 1;
    for (int i = 0; i < 3; i++) rgb[i] = byte_of(ctx->ramp_colors[entry][i]);
    return rgb;
  }
  double t = (ctx->tex_sum[x][y] - lo) / (hi - lo) * 4.0;
  // A mean of 0 or less can lie under lo and make t negative, and a range holding a single value
  // gives 0 / 0. Both cases end at entry 1.
  if (t < 0.0 || std::isnan(t)) t = 0.0;
  // Keeps k at 4 or less, so that k + 1 stays within the ramp, whose last entry is 5.
  if (t >= 4.0) t = 3.999999;
  double s = t + 1.0;
  int k = static_cast<int>(s);
  for (int i = 0; i < 3; i++)
    rgb[i] = byte_of(ctx->ramp_colors[k][i] +
                     (s - k) * (ctx->ramp_colors[k + 1][i] - ctx->ramp_colors[k][i]));
  return rgb;
}

std::string expected_bmp(const ImportContext *ctx) {
  const uint32_t n = ctx->texture_size;
  // The outer % 4 turns a padding of 4 into 0 when a row already ends on a multiple of four. For n
  // = 17 a row is 51 bytes plus 1, and 17 x 52 + 54 = 938.
  const uint32_t pad = (4 - (3 * n) % 4) % 4;
  const uint32_t pixels = n * (3 * n + pad);
  std::string out = "BM";
  put_le(&out, pixels + 54, 4);
  put_le(&out, 0, 2);
  put_le(&out, 0, 2);
  put_le(&out, 54, 4);
  put_le(&out, 40, 4);
  put_le(&out, n, 4);
  // A positive height in a BMP means that rows run from the bottom up, which is why the pixel loop
  // starts in the south.
  put_le(&out, n, 4);
  put_le(&out, 1, 2);
  put_le(&out, 24, 2);
  put_le(&out, 0, 4);
  put_le(&out, pixels, 4);
  put_le(&out, 64, 4);
  put_le(&out, 64, 4);
  put_le(&out, 0, 4);
  put_le(&out, 0, 4);
  // Only means above 0 widen the range. If there are none, both bounds keep these start values,
  // and ordinary elevations vanish beside them: (0 - 9.9e30) / -1.98e31 x 4 = 2. Then s is 3 with
  // no remainder, which is entry 3 unmixed.
  double lo = 9.9e30, hi = -9.9e30;
  for (uint32_t x = 0; x < n; x++)
    for (uint32_t y = 0; y < n; y++)
      if (ctx->tex_sum[x][y] > 0)
        lo = std::min(lo, ctx->tex_sum[x][y]), hi = std::max(hi, ctx->tex_sum[x][y]);
  for (uint32_t y = 0; y < n; y++) {  // bottom row (south) first
    for (uint32_t x = 0; x < n; x++) {
      std::array<unsigned char, 3> rgb = expected_rgb(ctx, x, y, lo, hi);
      out.push_back(static_cast<char>(rgb[2]));
      out.push_back(static_cast<char>(rgb[1]));
      out.push_back(static_cast<char>(rgb[0]));
    }
    out.append(pad, '\0');
  }
  return out;
}

// The pixel (x, y) of a written file of side n: blue, green, red.
std::array<unsigned char, 3> pixel(const std::string &file, int n, int x, int y) {
  // For n = 3 a row is 9 + 3 = 12 bytes, so pixel (1, 2) begins at 54 + 24 + 3 = 81. The bytes are
  // stored blue first but returned as red, green, blue, the order ramp_bytes uses.
  std::size_t row = 3 * n + (4 - (3 * n) % 4) % 4;
  std::size_t at = 54 + y * row + 3 * x;
  return {static_cast<unsigned char>(file[at + 2]), static_cast<unsigned char>(file[at + 1]),
          static_cast<unsigned char>(file[at])};
}

std::array<unsigned char, 3> ramp_bytes(const ImportContext *ctx, int entry) {
  return {byte_of(ctx->ramp_colors[entry][0]), byte_of(ctx->ramp_colors[entry][1]),
          byte_of(ctx->ramp_colors[entry][2])};
}

}  // namespace

/* ---- Layout -------------------------------------------------------------------------- */

TEST(Texture, FilesMatchTheLayoutByteForByte) {
  // The sizes cover the four possible row paddings: 0 for 16 and 1024, 1 for 1 and 17, 2 for 18,
  // and 3 for 19 and 1023. N = 0 is a bare header.
  struct Case {
    int n;
    std::size_t size;
  } cases[] = {{0, 54},    {1, 58},    {16, 822},       {17, 938},
               {18, 1062}, {19, 1194}, {1023, 3142710}, {1024, 3145782}};
  TempDir dir;
  for (const Case &k : cases) {
    for (int sea : {1, 0}) {
      if (k.n > 100 && sea == 0) continue;  // the large sizes check the layout only once
      SCOPED_TRACE(testing::Message() << "N " << k.n << " sea " << sea);
      TextureRun run(k.n, dir.file("tex.bmp"));
      run.ctx->make_sea_polygon = sea;
      // An asymmetric picture: means rising east and north at different rates, some at or
      // below 0, and cells without data along a slanted line.
      for (int x = 0; x < k.n; x++)
        for (int y = 0; y < k.n; y++) {
          if ((x + 2 * y) % 7 == 3) continue;
          // Means lie between -10 and 86. At N = 1 the one cell is -10, so the range keeps its
          // start values there.
          run.set_cell(x, y, (x * 3 + y * 5) % 97 - 10.0);
        }
      ASSERT_EQ(write_texture(run.ctx), RESULT_OK);
      EXPECT_EQ(run.ctx->file, nullptr);
      std::string written = read_file(dir.file("tex.bmp"));
      ASSERT_EQ(written.size(), k.size);
      std::string expected = expected_bmp(run.ctx);
      ASSERT_EQ(expected.size(), k.size);
      // Comparing inside EXPECT_TRUE keeps megabytes of pixels out of a failure message. The sizes
      // are asserted equal first because std::mismatch reads the expected bytes over the whole
      // written length.
      EXPECT_TRUE(written == expected)
          << "first difference at byte "
          << std::mismatch(written.begin(), written.end(), expected.begin()).first -
                 written.begin();
    }
  }
}

TEST(Texture, FirstPixelIsTheSouthWestCellBlueFirst) {
  TempDir dir;
  TextureRun run(2, dir.file("tex.bmp"));
  run.set_cell(0, 0, 10.0);  // lowest: "Low"
  run.set_cell(1, 0, 20.0);
  run.set_cell(0, 1, 30.0);
  run.set_cell(1, 1, 40.0);
  ASSERT_EQ(write_texture(run.ctx), RESULT_OK);
  std::string file = read_file(dir.file("tex.bmp"));
  // (140, 205, 38) stored as 38, 205, 140 at offset 54.
  std::array<unsigned char, 3> low = ramp_bytes(run.ctx, RAMP_LOW);
  EXPECT_EQ(static_cast<unsigned char>(file[54]), low[2]);
  EXPECT_EQ(static_cast<unsigned char>(file[55]), low[1]);
  EXPECT_EQ(static_cast<unsigned char>(file[56]), low[0]);
  EXPECT_EQ(low, (std::array<unsigned char, 3>{140, 205, 38}));
}

/* ---- Colours ------------------------------------------------------------------------- */

TEST(Texture, ColoursOfTheSpecialCases) {
  TempDir dir;
  const std::string path = dir.file("tex.bmp");
  using RGB = std::array<unsigned char, 3>;

  {  // After "No data !!": every pixel follows "Sea polygon".
    for (int sea : {1, 0}) {
      TextureRun run(3, path);
      run.ctx->make_sea_polygon = sea;
      ASSERT_EQ(write_texture(run.ctx), RESULT_OK);
      std::string file = read_file(path);
      for (int x = 0; x < 3; x++)
        for (int y = 0; y < 3; y++)
          EXPECT_EQ(pixel(file, 3, x, y), ramp_bytes(run.ctx, sea ? RAMP_SEA : RAMP_LOW));
    }
  }
  {  // Ends of the range; a mean of exactly 0 among cells above 0 is "Low".
    TextureRun run(2, path);
    // The range starts at 100, since 0 does not count towards it. This cell gets t = (0 - 100) /
    // 300 x 4 = -1.33, clamped to 0, and so shares its colour with the cell of 100.
    run.set_cell(0, 0, 0.0);
    run.set_cell(1, 0, 100.0);
    run.set_cell(0, 1, 400.0);
    run.set_cell(1, 1, 300.0);
    ASSERT_EQ(write_texture(run.ctx), RESULT_OK);
    std::string file = read_file(path);
    EXPECT_EQ(pixel(file, 2, 0, 0), ramp_bytes(run.ctx, RAMP_LOW));
    EXPECT_EQ(pixel(file, 2, 1, 0), ramp_bytes(run.ctx, RAMP_LOW));
    // Highest: entry 4 plus 0.999999 of the step to "High" (192, 64, 31): blue one below.
    EXPECT_EQ(pixel(file, 2, 0, 1), (RGB{192, 64, 30}));
    // Two thirds up the range 100..400: t = 8/3, between entries 3 and 4.
    EXPECT_EQ(pixel(file, 2, 1, 1), (RGB{226, 98, 14}));
  }
  {  // Data, but no mean above 0: t comes out as 2 and every such cell is entry 3.
    TextureRun run(2, path);
    run.set_cell(0, 0, 0.0);
    run.set_cell(1, 0, -30.0);
    run.set_cell(0, 1, -400.0);
    ASSERT_EQ(write_texture(run.ctx), RESULT_OK);
    std::string file = read_file(path);
    for (auto xy : {std::array<int, 2>{0, 0}, {1, 0}, {0, 1}})
      EXPECT_EQ(pixel(file, 2, xy[0], xy[1]), ramp_bytes(run.ctx, 3));
    EXPECT_EQ(pixel(file, 2, 1, 1), ramp_bytes(run.ctx, RAMP_SEA)) << "no data, sea on";
  }
  {  // One mean above 0 everywhere: 0/0, so "Low".
    TextureRun run(2, path);
    for (int x = 0; x < 2; x++)
      for (int y = 0; y < 2; y++) run.set_cell(x, y, 777.0);
    ASSERT_EQ(write_texture(run.ctx), RESULT_OK);
    std::string file = read_file(path);
    for (int x = 0; x < 2; x++)
      for (int y = 0; y < 2; y++) EXPECT_EQ(pixel(file, 2, x, y), ramp_bytes(run.ctx, RAMP_LOW));
  }
}

/* ---- Failures ------------------------------------------------------------------------ */

TEST(Texture, UnwritablePathFailsQuietlyAndCreatesNothing) {
  TempDir dir;
  for (std::string path :
       {dir.file("missing-folder/tex.bmp"), dir.path(), dir.file(""), std::string()}) {
    SCOPED_TRACE(path);
    TextureRun run(16, path);
    // Counted before the call, so that a descriptor left open on the failing path would show.
    int fds = test_support::open_descriptors();
    EXPECT_EQ(write_texture(run.ctx), RESULT_CANT_OPEN);
    EXPECT_EQ(run.ctx->file, nullptr);
    EXPECT_EQ(test_support::open_descriptors(), fds);
    EXPECT_TRUE(shown_messages().empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  }
}

TEST(Texture, FullDiskGivesTheFailingCodeAndClosesTheFile) {
  // A small image fails when the stream is flushed at the end, a large one while its pixels
  // are written.
  for (int n : {16, 1024}) {
    SCOPED_TRACE(n);
    // /dev/full can be opened, but writes to it fail for lack of space, so the code is
    // RESULT_CANT_WRITE and not RESULT_CANT_OPEN.
    TextureRun run(n, "/dev/full");
    int fds = test_support::open_descriptors();
    EXPECT_EQ(write_texture(run.ctx), RESULT_CANT_WRITE);
    EXPECT_EQ(run.ctx->file, nullptr);
    EXPECT_EQ(test_support::open_descriptors(), fds);
    EXPECT_TRUE(shown_messages().empty());
  }
}

TEST(Texture, AFailedWriteKeepsTheEarlierImage) {
  TempDir dir;
  const std::string path = dir.file("tex.bmp");
  {
    TextureRun first(16, path);
    ASSERT_EQ(write_texture(first.ctx), RESULT_OK);
  }
  std::string before = read_file(path);
  {
    TextureRun big(1024, path);
    int rc;
    {
      // The 1024 x 1024 image needs 3145782 bytes, so this limit breaks the write off partway,
      // after the file has been opened.
      test_support::FileSizeLimit limit(100000);
      rc = write_texture(big.ctx);
    }
    EXPECT_EQ(rc, RESULT_CANT_WRITE);
  }
  EXPECT_EQ(read_file(path), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1)
      << "nothing left beside it";
  {
    TextureRun again(17, path);
    ASSERT_EQ(write_texture(again.ctx), RESULT_OK);
  }
  EXPECT_EQ(read_file(path).size(), 938u) << "a later run overwrites it";
}

TEST(Texture, ALinkIsFollowedAndItsTargetReplacedSafely) {
  TempDir dir;
  const std::string target = dir.file("real.bmp"), link = dir.file("link.bmp");
  {
    TextureRun first(16, target);
    ASSERT_EQ(write_texture(first.ctx), RESULT_OK);
  }
  const std::string good = read_file(target);
  std::filesystem::create_symlink(target, link);
  {
    TextureRun big(1024, link);
    test_support::FileSizeLimit limit(100000);
    EXPECT_EQ(write_texture(big.ctx), RESULT_CANT_WRITE);
  }
  EXPECT_EQ(read_file(target), good) << "a full disk keeps the image at the link's target";
  TextureRun run(17, link);
  ASSERT_EQ(write_texture(run.ctx), RESULT_OK);
  // Replacing the path itself would turn the link into a plain file and leave its target at the
  // old 822 bytes.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(std::filesystem::file_size(target), 938u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            2);
}

// Writers of one path, each with its own colours, started together; a reader meanwhile. Every
// image anyone sees at the path is one writer's whole image.
TEST(Texture, ConcurrentWritersEachLeaveAWholeImage) {
  const int kWriters = 20, kRounds = 5, kSide = 48;
  TempDir dir;
  const std::string path = dir.file("shared.bmp");
  // 7 and 20 share no factor, so the 20 writers get 20 different values for any one component and
  // their images differ. Means start at 1, so all cells have data and count towards the range.
  auto paint = [&](TextureRun *run, int writer) {
    for (int k = 0; k < 6; k++)
      for (int i = 0; i < 3; i++)
        run->ctx->ramp_colors[k][i] = (writer * 7 + k * 3 + i) % 20 / 20.0;
    for (int x = 0; x < kSide; x++)
      for (int y = 0; y < kSide; y++) run->set_cell(x, y, 1.0 + x + 2 * y);
  };
  // Each writer's image is first made alone. The set then serves as the reference: a file read
  // during the race has to equal one of its members.
  std::set<std::string> images;
  for (int w = 0; w < kWriters; w++) {
    TextureRun run(kSide, dir.file("alone.bmp"));
    paint(&run, w);
    ASSERT_EQ(write_texture(run.ctx), RESULT_OK);
    images.insert(read_file(dir.file("alone.bmp")));
  }
  ASSERT_EQ(images.size(), static_cast<size_t>(kWriters)) << "the writers' images differ";
  std::filesystem::remove(dir.file("alone.bmp"));

  // A gate, to which nothing is written. A child's read returns 0 once all copies of the write end
  // are closed, so the parent releases the children by closing its own. A child has to close its
  // inherited copy first, or its read would not end.
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  // Empties the stdio buffers before the forks, so that no child inherits pending output it could
  // print a second time.
  fflush(nullptr);
  std::vector<pid_t> writers;
  for (int w = 0; w < kWriters; w++) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(go[1]);
      char c;
      if (read(go[0], &c, 1) != 0) _exit(3);  // waits until the parent lets everyone go
      TextureRun run(kSide, path);
      paint(&run, w);
      for (int r = 0; r < kRounds; r++)
        if (write_texture(run.ctx) != RESULT_OK) _exit(1);
      // _exit runs no destructors or exit handlers, so a child neither removes the shared
      // temporary folder nor goes on into the rest of the test.
      _exit(0);
    }
    writers.push_back(pid);
  }
  close(go[0]);
  close(go[1]);
  int seen = 0, mixed = 0;
  // done is counted afresh on each pass from the pids set to -1 once reaped. WNOHANG keeps waitpid
  // from blocking, so the path is read repeatedly while the writers work.
  for (size_t done = 0; done < writers.size();) {
    const std::string now = read_file(path);
    if (!now.empty()) {
      seen++;
      if (images.count(now) == 0) mixed++;
    }
    done = 0;
    for (pid_t &pid : writers) {
      int status = 0;
      if (pid > 0 && waitpid(pid, &status, WNOHANG) == pid) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        pid = -1;
      }
      if (pid < 0) done++;
    }
  }
  EXPECT_EQ(mixed, 0) << "of " << seen << " images read while they wrote";
  EXPECT_EQ(images.count(read_file(path)), 1u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1)
      << "no staged file left";
}

// A path that plain opens would treat in a certain way is saved to in the same way.
TEST(Texture, TheSaveRespectsWhatAnOpenWould) {
  TempDir owner;
  const std::string dir = owner.file("open");
  mkdir(dir.c_str(), 0777);
  chmod(dir.c_str(), 0777);
  // Lets other users pass through the parent folder, which the unprivileged runs need in order to
  // reach dir.
  chmod(owner.path().c_str(), 0755);
  auto made = [&](const std::string &name, mode_t mode) {
    const std::string path = dir + "/" + name;
    // The temporary stream closes at the end of this statement, so "old" is in the file before its
    // final mode is set. The chmod makes that mode exact whatever the umask is.
    std::ofstream(path) << "old";
    chmod(path.c_str(), mode);
    return path;
  };
  const std::string kept_mode = made("mode.bmp", 0604);
  // A name that leaves no room for a staged name's additions; relative, to fit the field.
  const std::string long_name = std::string(250, 'n') + ".bmp";
  made(long_name, 0644);
  const std::filesystem::path here = std::filesystem::current_path();
  // The long name is a bare file name, so it resolves against the current folder until the old one
  // is put back.
  std::filesystem::current_path(dir);
  for (const std::string &path : {kept_mode, long_name}) {
    TextureRun run(16, path);
    EXPECT_EQ(write_texture(run.ctx), RESULT_OK) << path;
    EXPECT_EQ(std::filesystem::file_size(path), 822u);
  }
  std::filesystem::current_path(here);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir),
                          std::filesystem::directory_iterator()),
            2);
  struct stat st;
  ASSERT_EQ(stat(kept_mode.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);

  const std::string theirs = made("theirs.bmp", 0444);  // another user's (root's), read-only
  const std::string writable = made("writable.bmp", 0666);
  const bool ran = test_support::run_unprivileged([&] {
    TextureRun refused(16, theirs);
    // The folder is open to everyone, so this user could replace the file by a rename, yet could
    // not open it for writing. The save has to follow the file's own mode.
    EXPECT_EQ(write_texture(refused.ctx), RESULT_CANT_OPEN);
    chmod(dir.c_str(), 0555);  // fails as nobody: made read-only below
  });
  if (!ran) GTEST_SKIP() << "cannot play a user whom permissions stop";
  EXPECT_EQ(read_file(theirs), "old");
  ASSERT_EQ(stat(theirs.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  EXPECT_EQ(st.st_uid, geteuid());

  chmod(dir.c_str(), 0555);  // a read-only folder, its file writable by everyone
  const bool ran_again = test_support::run_unprivileged([&] {
    // This user can make no second file in a folder of mode 0555, so the image has to go into the
    // existing file, which also keeps its owner.
    TextureRun run(16, writable);
    EXPECT_EQ(write_texture(run.ctx), RESULT_OK);
  });
  // Write permission comes back before the ASSERT can leave the test, because an ordinary user
  // could not delete the folder's contents without it.
  chmod(dir.c_str(), 0777);
  ASSERT_TRUE(ran_again);
  EXPECT_EQ(std::filesystem::file_size(writable), 822u);
  ASSERT_EQ(stat(writable.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, geteuid()) << "the owner stays";
}
