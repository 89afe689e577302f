// The main window and the run control around a build, in the headless backend.
#include <gtest/gtest.h>

#include "support.h"
#include "tests/support/limits.h"
#include "vistamap/FileUtil.h"

using namespace vmtest;
using forms::Click;
using forms::TMsgDlgType;
using forms::Type;

namespace {

// A GTOPO30 build of one flat Antarctic tile in dir/tiles, to be saved as dir/out.raw.
void set_up_gtopo30_build(Session &s, const TempDir &dir) {
  // Order matters here. The folder has to exist before the tile is written into it, and a click on
  // a radio button puts a default name into PreviewPath, so choose_output comes last; placed
  // earlier, its path would be replaced.
  make_dirs(dir / "tiles");
  write_flat_tile(dir / "tiles/W000S60.DEM", true, 1000);
  Type(*s.form->edtDEM, dir / "tiles");
  Click(*s.form->RadioGTOPO30);
  s.choose_output(dir / "out.raw");
}

}  // namespace

TEST(MainWindow, StartsWithItsOwnFolderAndTheGsiName) {
  Session s;
  // The edit holds the folder without its trailing separator, so the separator is taken off here
  // and the "/" before the file name is added back by hand in the checks below.
  const std::string bin = StripTrailingBackslash(ExecutableFolder());
  EXPECT_EQ(s.form->edtDEM->Text(), bin);
  EXPECT_EQ(s.form->edtPreview->Text(), bin + "/DEMPrev_MEM50.raw");
  EXPECT_EQ(s.form->PreviewPath, bin + "/DEMPrev_MEM50.raw");
  EXPECT_TRUE(s.form->RadioDEM->Checked());
  EXPECT_FALSE(s.form->RadioGTOPO30->Checked());
  EXPECT_FALSE(frmProgress->Visible());
}

TEST(MainWindow, RadioButtonsTakeTheTypedFolderAndReplaceTheName) {
  Session s;
  Type(*s.form->edtPreview, "/out/x.raw");
  // The click reads the folder part of the typed text and swaps the file name, so typed text
  // reaches PreviewPath this way without the save dialog.
  Click(*s.form->RadioGTOPO30);
  EXPECT_EQ(s.form->edtPreview->Text(), "/out/DEMPrev_GTOPO30.raw");
  EXPECT_EQ(s.form->PreviewPath, "/out/DEMPrev_GTOPO30.raw");
  EXPECT_FALSE(s.form->RadioDEM->Checked());
  // A name without a slash has no folder part: the result must be the bare default name, not one
  // with a "/" in front.
  Type(*s.form->edtPreview, "bare.raw");
  Click(*s.form->RadioDEM);
  EXPECT_EQ(s.form->PreviewPath, "DEMPrev_MEM50.raw");
}

TEST(MainWindow, SaveDialogProposesThePathAndAddsTheExtension) {
  Session s;
  TempDir dir;
  s.form->PreviewPath = dir / "old.raw";
  // One answer per click, in order: nullopt cancels, then a name with neither folder nor
  // extension, which must come back with the proposed folder in front and ".raw" behind.
  s.user.save_answers = {std::nullopt, std::string("chosen")};
  Click(*s.form->btnBrowse);  // Cancel
  EXPECT_EQ(s.form->PreviewPath, dir / "old.raw");
  Click(*s.form->btnBrowse);
  ASSERT_EQ(s.user.save_dialog_proposals.size(), 2u);
  // A proposal is recorded as folder, "|", file name. The cancelled dialog counts too, hence two
  // entries, and the second still proposes old.raw because Cancel changed nothing.
  EXPECT_EQ(s.user.save_dialog_proposals[1], dir.path() + "/|old.raw");
  EXPECT_EQ(s.form->PreviewPath, dir / "chosen.raw");
  EXPECT_EQ(s.form->edtPreview->Text(), dir / "chosen.raw");
}

TEST(MainWindow, FolderBrowserCancelKeepsTheFolderAndTheRootLosesItsSeparator) {
  Session s;
  Type(*s.form->edtDEM, "/data/gtopo30");
  // Three clicks take these in turn: a cancel, a folder whose last separator is cut, and the root,
  // which is nothing but a separator and so ends up as an empty text.
  s.user.folder_answers = {std::nullopt, std::string("/tiles/"), std::string("/")};
  Click(*s.form->btnBrowseLoad);
  EXPECT_EQ(s.form->edtDEM->Text(), "/data/gtopo30");
  Click(*s.form->btnBrowseLoad);
  EXPECT_EQ(s.form->edtDEM->Text(), "/tiles");
  Click(*s.form->btnBrowseLoad);
  EXPECT_EQ(s.form->edtDEM->Text(), "");
}

// The path shown is the one written, also when it was typed after the last browse: a build
// that wrote to the browsed path would replace a file the window no longer shows.
TEST(MainWindow, MakeSavesToThePathTheWindowShows) {
  Session s;
  TempDir dir;
  s.choose_one_sample_tile(dir.path());
  s.choose_output(dir / "chosen.raw");
  Type(*s.form->edtPreview, dir / "typed.raw");
  s.make();
  ASSERT_EQ(s.closing().size(), 1u);
  EXPECT_EQ(s.closing()[0].text, "Completed.");
  EXPECT_EQ(s.closing()[0].type, TMsgDlgType::mtCustom);
  EXPECT_EQ(read_bytes(dir / "typed.raw").size(), 16777216u);
  EXPECT_FALSE(FileExists(dir / "chosen.raw"));
  EXPECT_EQ(s.form->PreviewPath, dir / "typed.raw");

  // Nothing shown, nothing written: Make says so and builds nothing.
  Type(*s.form->edtPreview, "");
  s.make();
  ASSERT_EQ(s.closing().size(), 2u);
  EXPECT_EQ(s.closing()[1].type, TMsgDlgType::mtWarning);
  EXPECT_NE(s.closing()[1].text.find("No output file"), std::string::npos) << s.closing()[1].text;
}

TEST(MainWindow, ABuildThatFoundNothingKeepsTheEarlierPreviewAndSaysWhy) {
  Session s;
  TempDir dir;
  make_dirs(dir / "empty/a");
  // A short, recognisable text: a build that truncated or overwrote the file, even with an
  // all-zero image, would show in the comparison at the end.
  write_file(dir / "out.raw", "the preview of yesterday");
  Type(*s.form->edtDEM, dir / "empty");
  Click(*s.form->RadioGTOPO30);
  s.choose_output(dir / "out.raw");
  s.make();
  ASSERT_EQ(s.closing().size(), 1u);
  EXPECT_EQ(s.closing()[0].type, TMsgDlgType::mtWarning);
  EXPECT_NE(s.closing()[0].text.find("No GTOPO30 tile"), std::string::npos);
  EXPECT_NE(s.closing()[0].text.find(dir / "empty"), std::string::npos) << s.closing()[0].text;
  std::vector<uint8_t> kept = read_bytes(dir / "out.raw");
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "the preview of yesterday");
}

TEST(MainWindow, InputsAreDisabledWhileBuildingAndRestoredAfter) {
  Session s(1);
  TempDir dir;
  make_dirs(dir / "tiles/a/b");  // something to walk, so that the build pumps
  Type(*s.form->edtDEM, dir / "tiles");
  Click(*s.form->RadioGTOPO30);
  s.choose_output(dir / "out.raw");
  std::vector<std::string> seen;
  s.user.on_pump = [&](long) {
    // Only the first pump is recorded. Later ones return here, so the list keeps its nine entries
    // and the refused typing is tried once.
    if (!seen.empty()) return;
    // A braced list in a range-for needs one element type, and these pointers differ in type, so
    // each is cast to the common base.
    for (forms::TControl *c :
         {static_cast<forms::TControl *>(s.form->btnVistamap), (forms::TControl *)s.form->edtDEM,
          (forms::TControl *)s.form->edtPreview, (forms::TControl *)s.form->btnBrowse,
          (forms::TControl *)s.form->btnBrowseLoad, (forms::TControl *)s.form->RadioDEM,
          (forms::TControl *)s.form->RadioGTOPO30, (forms::TControl *)s.form->btnQuit})
      seen.push_back(c->Name() + (c->Enabled() ? "+" : "-"));
    seen.push_back(frmProgress->Visible() ? "progress shown" : "progress hidden");
    EXPECT_THROW(Type(*s.form->edtDEM, "/elsewhere"), forms::EUserActionRefused);
  };
  s.make();
  // Quit stays enabled because it must be able to end a running build; the other inputs are
  // locked.
  EXPECT_EQ(seen, (std::vector<std::string>{"btnVistamap-", "edtDEM-", "edtPreview-", "btnBrowse-",
                                            "btnBrowseLoad-", "RadioDEM-", "RadioGTOPO30-",
                                            "btnQuit+", "progress shown"}));
  EXPECT_TRUE(s.form->btnVistamap->Enabled());
  EXPECT_TRUE(s.form->RadioGTOPO30->Enabled());
  EXPECT_FALSE(frmProgress->Visible());
}

TEST(MainWindow, AbortSavesNothingAndTheNextMakeStartsAfresh) {
  Session s(64);
  TempDir dir;
  set_up_gtopo30_build(s, dir);

  long pressed_at = -1;
  // make() returns after the build has ended, so a press during the build has to come from inside
  // the pump callback.
  s.user.on_pump = [&](long pump) {
    if (pressed_at < 0 && pump == 100) {
      pressed_at = pump;
      Click(*frmProgress->Button1);
    }
  };
  s.make();
  ASSERT_EQ(s.closing().size(), 1u);
  EXPECT_EQ(s.closing()[0].text, "Interrupted.");
  EXPECT_EQ(s.closing()[0].type, TMsgDlgType::mtWarning);
  EXPECT_FALSE(FileExists(dir / "out.raw"));
  EXPECT_TRUE(s.form->btnVistamap->Enabled());

  s.user.on_pump = nullptr;
  // An abort request left over from the first run would end this build with "Interrupted." as
  // well. The boxes of both runs add up in closing(), so the new one is at index 1.
  s.make();
  ASSERT_EQ(s.closing().size(), 2u);
  EXPECT_EQ(s.closing()[1].text, "Completed.");
  std::vector<uint8_t> image = read_bytes(dir / "out.raw");
  ASSERT_EQ(image.size(), 16777216u);
  // The block starts at row 2728, column 2046 and is 341 by 682, so it ends at 2728 + 340 = 3068
  // and 2046 + 681 = 2727. The height 1000 gives 1000 * 8 / 125 = 64, plus 1 for land.
  EXPECT_EQ(image[3068 * 4096 + 2727], 1 + 64);  // the last pixel of the tile's block
}

TEST(MainWindow, AFailedSaveKeepsTheFileThatWasThere) {
  Session s;
  TempDir dir;
  s.choose_one_sample_tile(dir / "tiles");
  s.choose_output(dir / "out.raw");
  write_file(dir / "out.raw", "the preview of yesterday");

  // Files may not grow past 1 MiB: the 16 MiB image cannot be written.
  {
    // The limit lives just for this block, so it covers the save and not the checks after it.
    test_support::FileSizeLimit limit(1 << 20);
    s.make();
  }

  ASSERT_EQ(s.closing().size(), 1u);
  EXPECT_EQ(s.closing()[0].type, TMsgDlgType::mtError);
  EXPECT_NE(s.closing()[0].text.find("out.raw"), std::string::npos) << s.closing()[0].text;
  std::vector<uint8_t> kept = read_bytes(dir / "out.raw");
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "the preview of yesterday");
  int entries = 0;
  // The iterator does not descend, and the tiles folder is not a regular file, so out.raw alone
  // makes 1; a leftover partial file would make it 2.
  for (const auto &e : fs::directory_iterator(dir.path())) entries += e.is_regular_file();
  EXPECT_EQ(entries, 1) << "the half-written file is left behind";
  EXPECT_TRUE(s.form->btnVistamap->Enabled());
  EXPECT_FALSE(frmProgress->Visible());
}

TEST(MainWindow, QuitDuringABuildStopsItAndClosesWithoutSaving) {
  Session s(64);
  TempDir dir;
  set_up_gtopo30_build(s, dir);
  s.user.on_pump = [&](long pump) {
    if (pump == 50) Click(*s.form->btnQuit);
  };
  s.make();
  // Unlike Abort, Quit closes the program without a message box.
  EXPECT_TRUE(s.closing().empty());
  EXPECT_FALSE(FileExists(dir / "out.raw"));
  EXPECT_FALSE(s.form->Visible());
  EXPECT_TRUE(s.app->Terminated());
}

TEST(MainWindow, AbortEscAndQuitStopTheFolderWalkAtOnce) {
  TempDir dir;
  // 40 branches of four folders each, 160 in all and no tile among them, keep the first search
  // busy well past the press.
  for (int i = 0; i < 40; ++i) make_dirs(dir / ("tiles/f" + std::to_string(i) + "/a/b/c"));
  enum Press { kAbort, kEscape, kQuit };
  for (Press press : {kAbort, kEscape, kQuit}) {
    // A new session for each press: closing() gathers boxes over a session's life, and Quit
    // terminates the application.
    Session s(1);
    Type(*s.form->edtDEM, dir / "tiles");
    Click(*s.form->RadioGTOPO30);
    s.choose_output(dir / "out.raw");
    long pressed_at = -1, last_pump = 0;
    s.user.on_pump = [&](long pump) {
      // Recorded before the early return, so a pump that comes after the press raises last_pump
      // above 30 and fails the check below.
      last_pump = pump;
      if (pump != 30) return;  // inside the walk for the first tile
      pressed_at = pump;
      if (press == kAbort) Click(*frmProgress->Button1);
      if (press == kEscape) frmProgress->PressCancel();
      if (press == kQuit) Click(*s.form->btnQuit);
    };
    s.make();
    ASSERT_EQ(pressed_at, 30);
    EXPECT_EQ(last_pump, pressed_at) << "press " << press << ": the walk went on";
    EXPECT_FALSE(FileExists(dir / "out.raw"));
    if (press == kQuit) {
      EXPECT_TRUE(s.closing().empty());
      EXPECT_TRUE(s.app->Terminated());
    } else {
      ASSERT_EQ(s.closing().size(), 1u);
      EXPECT_EQ(s.closing()[0].text, "Interrupted.");
    }
  }
}

TEST(MainWindow, TheSaveFollowsALinkKeepsThePermissionsAndTakesALongName) {
  Session s;
  TempDir dir;
  s.choose_one_sample_tile(dir / "tiles");

  write_file(dir / "real.raw", "old");
  // An unusual mode, so that permissions carried over from the old file can be told from those a
  // newly created file would commonly get.
  chmod((dir / "real.raw").c_str(), 0604);
  // The link's target is relative, so it is resolved from the link's own folder, not from the
  // working directory.
  ASSERT_EQ(symlink("real.raw", (dir / "link.raw").c_str()), 0);
  // File names are commonly limited to 255 bytes, so a temporary name made by adding more than
  // five characters to this one would not fit.
  const std::string long_name = dir / (std::string(246, 'n') + ".raw");  // 250 characters
  for (const std::string &target : {dir / "link.raw", long_name}) {
    s.choose_output(target);
    s.make();
    ASSERT_EQ(s.closing().back().text, "Completed.") << target;
  }
  struct stat st;
  // lstat looks at the link itself, while the stat below follows a path to the file behind it;
  // both are needed to tell a kept link from a replaced one.
  ASSERT_EQ(lstat((dir / "link.raw").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
  ASSERT_EQ(stat((dir / "real.raw").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 16777216);
  EXPECT_EQ(st.st_mode & 0777, 0604u);
  EXPECT_EQ(read_bytes(long_name).size(), 16777216u);
}
