// The GSI preview: discs, their ranges, the meshes taken up once, rectangles and classes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "forms/exceptions.h"
#include "support.h"
#include "vistamap/FileUtil.h"
#include "vistamap/GSIDisc.h"
#include "vistamap/MEMUnit.h"

using namespace vmtest;
using forms::Click;
using forms::mrCancel;
using forms::mrOk;
using forms::TMsgDlgType;
using forms::Type;

TEST(MeshRect, WorkedExample) {
  struct Case {
    int p, u, x0, y0, x1, y1;
  } cases[] = {
      {53, 39, 1807, 1862, 1928, 1986}, {68, 49, 3012, 0, 3132, 124}, {36, 24, 0, 3972, 120, 4095}};
  for (const Case &c : cases) {
    TMeshRect r = MeshRect(c.p, c.u);
    EXPECT_EQ((std::vector<int>{r.x0, r.y0, r.x1, r.y1}),
              (std::vector<int>{c.x0, c.y0, c.x1, c.y1}))
        << c.p << c.u;
  }
  EXPECT_GE(MeshRect(35, 30).y0, 4096);  // south of the image: read, not drawn
}

TEST(DrawMesh, TakesTheCellOfTheExactProductOfOffsetAndFactor) {
  // Mesh 5324 spans 120 columns: fx is the float nearest 1599 / 120, a hair below 13.325, so
  // offsets 20, 60 and 100 land a hair below 266.5, 799.5 and 1332.5 and take the cell west
  // of the half. Each cell east of those halves holds 5000 (class 43), each west 118 (2).
  TMeshRect r = MeshRect(53, 24);
  ASSERT_EQ(r.x1 - r.x0, 120);
  std::vector<int32_t> grid(static_cast<size_t>(MeshGridSide) * MeshGridSide, 0);
  for (int col : {266, 799, 1332})
    for (int row = 0; row < MeshGridSide; ++row) {
      grid[static_cast<size_t>(row) * MeshGridSide + col] = 118;
      grid[static_cast<size_t>(row) * MeshGridSide + col + 1] = 5000;
    }
  std::vector<uint8_t> image(16777216, 0);
  DrawMesh(image.data(), grid.data(), r);
  for (int offset : {20, 60, 100})
    EXPECT_EQ(image[static_cast<size_t>(r.y0) * 4096 + r.x0 + offset], 2) << "offset " << offset;
}

class GsiBuild : public ::testing::Test {
 protected:
  GsiBuild() : drive(dir / "drive") {
    for (int n = 1; n <= 3; ++n) make_dirs(disc(n) + "/DATA");
    drive.insert(disc(1), "50M1");
    Type(*s.form->edtDEM, drive.drive() + "/DATA");
    s.choose_output(dir / "out.raw");
  }

  std::string disc(int n) const { return dir / ("disc" + std::to_string(n)); }

  // Answers the prompts in turn: a label to put in the drive with its disc, or "" to cancel.
  void answer(std::vector<std::pair<std::string, int>> answers) {
    s.user.on_message = [this, answers](const forms::MessageRequest &m) mutable {
      if (m.type != TMsgDlgType::mtConfirmation) return;
      if (answers.empty()) {
        s.user.message_answers.push_back(mrCancel);
        return;
      }
      auto [label, n] = answers.front();
      answers.erase(answers.begin());
      if (label.empty()) {
        s.user.message_answers.push_back(mrCancel);
      } else {
        drive.insert(disc(n), label);
        s.user.message_answers.push_back(mrOk);
      }
    };
  }

  // A first-order mesh whose 64 files all hold one value.
  void write_mesh(int n, int code, int value) {
    std::string folder = disc(n) + "/DATA/" + std::to_string(code);
    make_dirs(folder);
    std::string text = mem_text([value](int, int) { return value; });
    for (int a = 0; a < 8; ++a)
      for (int b = 0; b < 8; ++b)
        write_file(folder + "/" + std::to_string(code) + Format("%d%d.MEM", a, b), text);
  }

  // One file of a first-order mesh, its other 63 missing.
  void write_one(int n, int code, int value) {
    std::string folder = disc(n) + "/DATA/" + std::to_string(code);
    make_dirs(folder);
    write_mem(folder + "/" + std::to_string(code) + "00.MEM", [value](int, int) { return value; });
  }

  std::vector<uint8_t> image() { return read_bytes(dir / "out.raw"); }
  static int pixel(const std::vector<uint8_t> &image, int p, int u) {
    TMeshRect r = MeshRect(p, u);
    return image[static_cast<size_t>((r.y0 + r.y1) / 2) * 4096 + (r.x0 + r.x1) / 2];
  }

  TempDir dir;
  Session s{16};  // pumps often enough to press "Abort" inside one mesh file
  DriveDouble drive;
};

TEST_F(GsiBuild, EachDiscStepsTheBarThroughItsRangeToOneHundred) {
  ProgressRecorder &progress = s.record_progress();
  write_one(3, 3624, 100);
  answer({{"50M1", 1}, {"50M2", 2}, {"50M3", 3}});
  s.make();
  ASSERT_EQ(s.closing().size(), 1u);
  EXPECT_EQ(s.closing()[0].text, "Completed.");
  EXPECT_EQ(s.form->edtDEM->Text(), drive.drive() + "/DATA/");
  // Per disc, under its caption: a 0, then one step per first-order mesh of its ranges.
  const int totals[] = {121, 272, 330};
  for (int d = 1; d <= 3; ++d) {
    std::vector<int> steps;
    for (size_t i = 0; i < progress.positions.size(); ++i)
      if (progress.captions[i] == Format("Vistamap (%d / 3)", d))
        steps.push_back(progress.positions[i]);
    ASSERT_EQ(steps.size(), static_cast<size_t>(totals[d - 1]) + 1) << "disc " << d;
    EXPECT_EQ(steps.front(), 0);
    EXPECT_EQ(steps.back(), 100);
    EXPECT_LT(steps[steps.size() - 2], 100);
  }
  EXPECT_EQ(image()[4095 * 4096 + MeshRect(36, 24).x0], 1);  // in block (0, 0) of mesh 3624
}

TEST_F(GsiBuild, AMeshInTwoDiscsIsTakenUpByTheFirstDiscThatReachesIt) {
  // 6040 lies in the ranges of discs 1 and 2; only disc 2 has it.
  write_mesh(2, 6040, 5000);
  write_one(1, 6545, 100);  // so that the first build makes an image
  answer({{"50M1", 1}, {"50M2", 2}});
  s.make();
  EXPECT_EQ(pixel(image(), 60, 40), 0) << "disc 1 marked it, so disc 2 must not read it";

  answer({{"", 0}, {"50M2", 2}});
  s.make();
  EXPECT_EQ(pixel(image(), 60, 40), 1 + 42) << "with disc 1 skipped, disc 2 reads it";  // 500 m
}

TEST_F(GsiBuild, ALowerCaseLabelOrAFixedDriveIsAskedForAgain) {
  s.user.on_message = [this](const forms::MessageRequest &m) {
    if (m.type != TMsgDlgType::mtConfirmation) return;
    int asked = s.prompts_for("50M1");
    if (asked == 1) drive.insert(disc(1), "50m1");
    if (asked == 2) drive.insert(disc(1), "50M1", PLATFORM_DRIVE_FIXED);
    s.user.message_answers.push_back(asked <= 2 ? mrOk : mrCancel);
  };
  write_file(dir / "out.raw", "kept");
  s.form->PreviewMade = true;  // left from an earlier build: the GSI build starts afresh
  s.make();
  EXPECT_EQ(s.prompts_for("50M1"), 3);
  EXPECT_EQ(s.prompts_for("50M2"), 1);
  EXPECT_EQ(s.prompts_for("50M3"), 1);
  ASSERT_EQ(s.closing().size(), 1u);
  EXPECT_EQ(s.closing()[0].type, TMsgDlgType::mtWarning);
  EXPECT_NE(s.closing()[0].text.find("No mesh file was read"), std::string::npos);
  std::vector<uint8_t> kept = image();
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "kept") << "every disc skipped: nothing written";
  EXPECT_EQ(s.form->edtDEM->Text(), drive.drive() + "/DATA");
  EXPECT_EQ(s.user.messages[0].text,
            "Press [OK] when 50M1 is into the CD-ROM drive.\rPress [Cancel] if you want skip this "
            "CD-ROM.");
}

TEST_F(GsiBuild, ValuesAndMissingFilesGiveTheirClasses) {
  // Mesh 5339 on disc 2, one value per second-order mesh (a, b) of row a = 3; b = 7 missing.
  const int values[] = {-9999, -5, 0, 117, 118, 14765, 14766};
  const int classes[] = {0, 1, 1, 1, 2, 126, 127, 0};
  std::string folder = disc(2) + "/DATA/5339";
  make_dirs(folder);
  for (int b = 0; b < 7; ++b)
    write_mem(folder + Format("/5339%d%d.MEM", 3, b), [&](int, int) { return values[b]; });
  answer({{"", 0}, {"50M2", 2}});
  s.make();
  std::vector<uint8_t> img = image();
  ASSERT_EQ(img.size(), 16777216u);
  TMeshRect r = MeshRect(53, 39);
  // The middle of block (3, b): grid row (7 - 3) * 200 + 100, column b * 200 + 100.
  int y = r.y0 + static_cast<int>((4 * 200 + 100) * (r.y1 - r.y0) / 1599.0 + 0.5);
  for (int b = 0; b < 8; ++b) {
    int x = r.x0 + static_cast<int>((b * 200 + 100) * (r.x1 - r.x0) / 1599.0 + 0.5);
    EXPECT_EQ(img[static_cast<size_t>(y) * 4096 + x], classes[b]) << "block " << b;
  }
  for (int row = 0; row < 4096; ++row)
    for (int col : {r.x0 - 1, r.x1 + 1}) ASSERT_EQ(img[static_cast<size_t>(row) * 4096 + col], 0);
}

TEST_F(GsiBuild, AbortOnTheFirstDiscAsksForNoOtherDisc) {
  write_mesh(1, 6040, 100);
  answer({{"50M1", 1}, {"50M2", 2}, {"50M3", 3}});
  s.user.on_pump = [](long pump) {
    if (pump == 10) Click(*frmProgress->Button1);
  };
  s.make();
  EXPECT_EQ(s.prompts_for("50M2"), 0);
  ASSERT_EQ(s.closing().size(), 1u);
  EXPECT_EQ(s.closing()[0].text, "Interrupted.");
  EXPECT_FALSE(FileExists(dir / "out.raw"));
}

TEST_F(GsiBuild, AMalformedFileEndsTheBuildWithAnErrorAndSavesNothing) {
  std::string good = mem_text([](int i, int j) { return i + j; });
  struct Case {
    const char *what;
    std::string text;
  } cases[] = {
      {"a field that is not a number", std::string(good).replace(1011 + 9 + 5 * 3, 5, "  1a2")},
      {"five blanks", std::string(good).replace(1011 * 7 + 9, 5, "     ")},
      {"a short line", std::string(good).erase(1011 * 3 + 1000, 5)},
      {"too few lines", good.substr(0, 1011 * 150)},
      {"a NUL and an escape in a field",
       std::string(good).replace(1011 + 9, 5, std::string("\xff\0\x1b[2J", 5))},
  };
  for (const Case &c : cases) {
    std::string folder = disc(2) + "/DATA/5339";
    make_dirs(folder);
    write_file(folder + "/533900.MEM", c.text);
    answer({{"", 0}, {"50M2", 2}});
    size_t before = s.closing().size();
    s.make();
    ASSERT_EQ(s.closing().size(), before + 1) << c.what;
    EXPECT_EQ(s.closing().back().type, TMsgDlgType::mtError) << c.what;
    const std::string text = s.closing().back().text;
    EXPECT_NE(text.find("533900.MEM"), std::string::npos) << text;
    // Whatever bytes the file holds, the message shows them escaped, whole to its end.
    for (char ch : text)
      EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 && ch != '\r') << c.what << ": " << text;
    EXPECT_FALSE(FileExists(dir / "out.raw")) << c.what;
    EXPECT_FALSE(frmProgress->Visible());
    EXPECT_TRUE(s.form->btnVistamap->Enabled());
  }
}

TEST(ReadMEMText, LinesGoNorthToSouthAndFieldsWestToEast) {
  Session s;  // the reader pumps the message loop
  std::vector<int32_t> grid(static_cast<size_t>(MeshGridSide) * MeshGridSide, GSINoData);
  const std::string text = mem_text([](int i, int j) { return i * 200 + j; });
  ReadMEMText(text.data(), text.size(), "x.MEM", grid.data(), 2, 5);
  for (int i : {0, 1, 137, 199})
    for (int j : {0, 1, 42, 199})
      EXPECT_EQ(grid[static_cast<size_t>(5 * 200 + i) * MeshGridSide + 5 * 200 + j], i * 200 + j)
          << "line " << i << ", field " << j;
  EXPECT_EQ(grid[static_cast<size_t>(5 * 200 - 1) * MeshGridSide + 5 * 200], GSINoData);
  EXPECT_EQ(grid[static_cast<size_t>(5 * 200) * MeshGridSide + 5 * 200 - 1], GSINoData);
}

// The pixel the resampling takes from grid cell (row, col) of mesh (p, u), give or take the
// few cells one pixel spans.
static size_t pixel_of(int p, int u, int row, int col) {
  TMeshRect r = MeshRect(p, u);
  int y = r.y0 + static_cast<int>(row * (r.y1 - r.y0) / 1599.0 + 0.5);
  int x = r.x0 + static_cast<int>(col * (r.x1 - r.x0) / 1599.0 + 0.5);
  return static_cast<size_t>(y) * 4096 + x;
}

// The quarters of file (a, b) of mesh (p, u), in the image: north-west, north-east,
// south-west, south-east.
static std::vector<int> quarters(const std::vector<uint8_t> &img, int p, int u, int a, int b) {
  std::vector<int> out;
  for (int i : {50, 150})
    for (int j : {50, 150}) out.push_back(img.at(pixel_of(p, u, (7 - a) * 200 + i, b * 200 + j)));
  return out;
}

TEST_F(GsiBuild, NamesOnADiscAreFoundInAnyLetterCase) {
  // Written without long-name extensions: everything in lower case.
  make_dirs(disc(2) + "/data/5339");
  fs::remove(disc(2) + "/DATA");
  write_mem(disc(2) + "/data/5339/533945.mem", quartered);
  answer({{"", 0}, {"50M2", 2}});
  s.make();
  ASSERT_EQ(s.closing().size(), 1u);
  EXPECT_EQ(s.closing()[0].text, "Completed.");
  EXPECT_EQ(s.form->edtDEM->Text(), drive.drive() + "/data/");
  EXPECT_EQ(quarters(image(), 53, 39, 4, 5), (std::vector<int>{9, 94, 43, 127}));
}

TEST_F(GsiBuild, AMeshFileLargerThanAnyValidOneIsRefusedUnread) {
  std::string folder = disc(2) + "/DATA/5339";
  make_dirs(folder);
  write_file(folder + "/533900.MEM", "");
  fs::resize_file(folder + "/533900.MEM", 3000000000ull);  // sparse: costs no space
  answer({{"", 0}, {"50M2", 2}});
  s.make();
  ASSERT_EQ(s.closing().size(), 1u);
  EXPECT_EQ(s.closing()[0].type, TMsgDlgType::mtError);
  EXPECT_NE(s.closing()[0].text.find("533900.MEM is not a mesh file"), std::string::npos)
      << s.closing()[0].text;
  EXPECT_FALSE(FileExists(dir / "out.raw"));
}

// A desktop mounts each disc at a place of its own; the data folder points into none of them.
TEST(GsiDiscs, AreFoundWhereverTheyAreMountedAndAMissingOneIsNamed) {
  TempDir dir;
  const std::string media = dir / "media/u";
  make_dirs(media + "/50M1/DATA/6545");
  write_mem(media + "/50M1/DATA/6545/654500.MEM", [](int, int) { return 1000; });
  make_dirs(media + "/50M2/DATA/5339");
  write_mem(media + "/50M2/DATA/5339/533945.MEM", quartered);
  make_dirs(media + "/odd");
  MountTableDouble mounts(
      {{media + "/50M1", "50M1"}, {media + "/50M2", "50M2"}, {media + "/odd", "50M9\n\x1b[2J"}});
  Session s;
  Type(*s.form->edtDEM, dir / "elsewhere");
  s.choose_output(dir / "out.raw");
  s.user.on_message = [&](const forms::MessageRequest &m) {
    if (m.type == TMsgDlgType::mtConfirmation)
      s.user.message_answers.push_back(s.prompts_for("when 50M3") < 2 ? mrOk : mrCancel);
  };
  s.make();
  EXPECT_EQ(s.prompts_for("when 50M1"), 1);
  EXPECT_EQ(s.prompts_for("when 50M2"), 1);
  ASSERT_EQ(s.prompts_for("when 50M3"), 2);
  const std::string again = s.user.messages[3].text;
  EXPECT_NE(again.find("No disc labelled 50M3"), std::string::npos) << again;
  EXPECT_NE(again.find("50M1 at " + media + "/50M1/"), std::string::npos) << again;
  EXPECT_NE(again.find("50M2 at " + media + "/50M2/"), std::string::npos) << again;
  EXPECT_NE(again.find("50M9\\x0A\\x1B[2J at "), std::string::npos)
      << "a label's control bytes are shown escaped: " << again;
  EXPECT_EQ(s.form->edtDEM->Text(), media + "/50M2/DATA/");
  ASSERT_EQ(s.closing().size(), 1u);
  EXPECT_EQ(s.closing()[0].text, "Completed.");
  std::vector<uint8_t> img = read_bytes(dir / "out.raw");
  EXPECT_EQ(quarters(img, 53, 39, 4, 5), (std::vector<int>{9, 94, 43, 127}));
  EXPECT_EQ(quarters(img, 65, 45, 0, 0), (std::vector<int>{9, 9, 9, 9}));
}

// A damaged directory record of a disc image (a name longer than its record, a folder that
// claims more bytes than the image holds) is read no further than its bytes: the folders it
// hides are not there, and nothing is read beyond a record or the image.
TEST(DiscImage, ADamagedDirectoryRecordHidesWhatItNamesAndReadsNothingBeyond) {
  if (system("command -v xorriso >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xorriso";
  TempDir dir;
  make_dirs(dir / "disc/DATA/5339");
  write_mem(dir / "disc/DATA/5339/533945.MEM", [](int, int) { return 1000; });
  const test_support::ProcessResult made =
      run_process("xorriso -report_about SORRY -outdev '" + dir / "good.iso" +
                  "' -volid 50M2 -map '" + dir / "disc" + "' / 2>&1");
  ASSERT_EQ(made.status, 0) << made.out;
  const std::vector<uint8_t> good = read_bytes(dir / "good.iso");
  ASSERT_GT(good.size(), 17u * 2048);
  const auto little32 = [&](size_t at) {
    return static_cast<uint32_t>(good[at]) | static_cast<uint32_t>(good[at + 1]) << 8 |
           static_cast<uint32_t>(good[at + 2]) << 16 | static_cast<uint32_t>(good[at + 3]) << 24;
  };
  // The root folder's records, and in them the one of DATA.
  const size_t root = static_cast<size_t>(little32(16 * 2048 + 156 + 2)) * 2048;
  size_t data = 0;
  for (size_t at = root; at + 33 < root + 2048 && good[at] != 0; at += good[at])
    if (good[at + 32] == 4 && std::memcmp(&good[at + 33], "DATA", 4) == 0) data = at;
  ASSERT_NE(data, 0u) << "no DATA record in the root folder";
  {
    std::unique_ptr<TGSIDisc> disc = OpenDiscImage(dir / "good.iso", dir / "");
    EXPECT_TRUE(disc->HasMeshFolder("5339")) << "the undamaged image";
  }
  struct Damage {
    const char *what;
    size_t at;
    std::vector<uint8_t> bytes;
    bool hides_data;  // the damaged record is DATA's own: the folder is not there
  } damages[] = {
      {"a name longer than its record", data + 32, {0xff}, true},
      {"a record length running into the next record", data, {0xff}, false},
      {"a folder larger than the image", data + 10, {0xff, 0xff, 0xff, 0x7f}, false},
      {"a folder beyond the image", data + 2, {0xff, 0xff, 0xff, 0x00}, false},
  };
  for (const Damage &d : damages) {
    SCOPED_TRACE(d.what);
    std::vector<uint8_t> bad = good;
    std::copy(d.bytes.begin(), d.bytes.end(), bad.begin() + static_cast<long>(d.at));
    write_file(dir / "bad.iso", std::string(bad.begin(), bad.end()));
    Session s;  // a mesh file read pumps the message loop
    try {
      std::unique_ptr<TGSIDisc> disc = OpenDiscImage(dir / "bad.iso", dir / "");
      std::vector<int32_t> grid(static_cast<size_t>(MeshGridSide) * MeshGridSide);
      const bool has = disc->HasMeshFolder("5339");
      if (d.hides_data) {
        EXPECT_FALSE(has);
      }
      if (has) disc->ReadMeshFile("5339", "533945.MEM", grid.data(), 4, 5);
    } catch (const forms::Exception &) {
    }
  }
}
