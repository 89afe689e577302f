// Vistamap in real windows under the test run's X display: real clicks and keys from
// xdotool, the closing messages checked in screenshots taken with ImageMagick's import.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <chrono>
#include <functional>
#include <iostream>
#include <sstream>
#include <thread>

#include "../support.h"

extern char **environ;

using namespace vmtest;

namespace {

std::string shell(const std::string &command) {
  return run_process(command).out;
}

struct Window {
  std::string id;
  int x = 0, y = 0, w = 0, h = 0;
};

std::vector<Window> visible_windows(const std::string &name) {
  std::vector<Window> windows;
  std::istringstream ids(shell("xdotool search --onlyvisible --name '^" + name + "$'"));
  std::string id;
  while (ids >> id) {
    Window win;
    win.id = id;
    std::istringstream geometry(shell("xdotool getwindowgeometry --shell " + id));
    std::string line;
    while (std::getline(geometry, line)) {
      if (line.rfind("X=", 0) == 0) win.x = std::stoi(line.substr(2));
      if (line.rfind("Y=", 0) == 0) win.y = std::stoi(line.substr(2));
      if (line.rfind("WIDTH=", 0) == 0) win.w = std::stoi(line.substr(6));
      if (line.rfind("HEIGHT=", 0) == 0) win.h = std::stoi(line.substr(7));
    }
    windows.push_back(win);
  }
  return windows;
}

// A visible window of that title that fits, waited for up to the timeout and, when `alive` is
// given, only while it says the program still runs; it must look the same in two looks in a
// row, since a window being mapped can show a passing size.
bool wait_for(const std::string &name, const std::function<bool(const Window &)> &fits,
              Window &found, int seconds = 60, const std::function<bool()> &alive = nullptr) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  Window last;
  while ((!alive || alive()) && std::chrono::steady_clock::now() < deadline) {
    bool seen = false;
    for (const Window &win : visible_windows(name)) {
      if (!fits(win)) continue;
      if (win.id == last.id && win.w == last.w && win.h == last.h && win.x == last.x &&
          win.y == last.y) {
        found = win;
        return true;
      }
      last = win;
      seen = true;
      break;
    }
    if (!seen) last = Window();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

std::function<bool(const Window &)> sized(int w, int h) {
  return [w, h](const Window &win) { return win.w == w && win.h == h; };
}

// Message boxes are smaller than either form: the forms share their title with the plain box.
bool box_sized(const Window &win) {
  return win.w < 300 && win.h < 100;
}

// Presses Return over a message box, once (a second press would reach the main window's
// default button), and waits for the box to go.
bool dismiss(const Window &box, const std::string &name) {
  shell("xdotool mousemove --sync " + std::to_string(box.x + 10) + " " +
        std::to_string(box.y + 10) + " key Return");
  for (int i = 0; i < 100; ++i) {
    bool shown = false;
    for (const Window &win : visible_windows(name)) shown = shown || win.id == box.id;
    if (!shown) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

void click(const Window &win, int x, int y) {
  shell("xdotool mousemove --sync " + std::to_string(win.x + x) + " " + std::to_string(win.y + y) +
        " click 1");
}

// Puts text into an edit: a click into it, select all, type.
void type_into(const Window &win, int x, int y, const std::string &text) {
  click(win, x, y);
  shell("xdotool key ctrl+a");
  shell("xdotool type --delay 2 '" + text + "'");
}

// What a screenshot shows inside a window: how many pixels are dark (text) and how many
// are the warning icon's yellow.
struct Seen {
  int dark = 0, yellow = 0;
};

Seen look_at(const Window &win, const std::string &shot) {
  shell("import -window root " + shot);
  std::string raw =
      shell("convert " + shot + " -crop " + std::to_string(win.w) + "x" + std::to_string(win.h) +
            "+" + std::to_string(win.x) + "+" + std::to_string(win.y) + " -depth 8 rgb:-");
  Seen seen;
  for (size_t i = 0; i + 2 < raw.size(); i += 3) {
    auto r = static_cast<uint8_t>(raw[i]), g = static_cast<uint8_t>(raw[i + 1]),
         b = static_cast<uint8_t>(raw[i + 2]);
    if (r < 60 && g < 60 && b < 60) ++seen.dark;
    if (r > 220 && g > 170 && b < 60) ++seen.yellow;
  }
  return seen;
}

// Dark pixels in a rectangle of a window, in its own coordinates.
int dark_in(const Window &win, int x, int y, int w, int h, const std::string &shot) {
  Window part = win;
  part.x += x;
  part.y += y;
  part.w = w;
  part.h = h;
  return look_at(part, shot).dark;
}

// Vistamap started as a user starts it, its output going to a log file (never to the pipe the
// test runner reads); a program still running when the test ends is stopped.
struct Vistamap {
  pid_t pid = 0;
  std::string log;

  explicit Vistamap(const std::string &log_path) : log(log_path) {
    std::string program = std::string(TEST_BIN_DIR) + "/vistamap";
    char *argv[] = {program.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Vistamap() {
    if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
      kill(pid, SIGTERM);
      kill(pid, SIGCONT);  // a program held still takes its SIGTERM when it goes on
      waitpid(pid, nullptr, 0);
    }
  }
  Vistamap(const Vistamap &) = delete;
  Vistamap &operator=(const Vistamap &) = delete;

  bool running() const { return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0; }
  std::string output() const {
    std::vector<uint8_t> text = read_bytes(log);
    return std::string(text.begin(), text.end());
  }
};

// Presses Abort while the program is held still by SIGSTOP: the click waits in the program's
// X queue and is the first thing it reads when it goes on, so the work it must stop cannot run
// to its end between the look and the click, however fast the machine. False when the work had
// already ended before the program was stopped (its progress window gone or a box shown).
bool abort_while_held(pid_t pid, const Window &progress) {
  int status = 0;
  if (kill(pid, SIGSTOP) != 0 || waitpid(pid, &status, WUNTRACED) != pid) return false;
  // What the program sent before it stopped reaches the screen before the look.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  bool running = visible_windows("Warning").empty();
  bool shown = false;
  for (const Window &win : visible_windows("Vistamap")) shown = shown || win.id == progress.id;
  running = running && shown;
  if (running) click(progress, 163, 80);
  kill(pid, SIGCONT);
  return running;
}

}  // namespace

TEST(VistamapWindows, MakeAbortAndCompleteByRealClicks) {
  if (getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
  TempDir dir;
  // All 33 tiles, real sizes, sparse: a full build that takes long enough to press Abort.
  make_dirs(dir / "tiles/deep");
  for (const sample::TileSpec &tile : sample::tile_specs()) {
    const bool polar = tile.north == -60;
    std::string path = dir / ((polar ? "tiles/" : "tiles/deep/") + sample::gtopo30_tile_name(tile));
    write_file(path, polar ? std::string() : tile_bytes({256}));
    fs::resize_file(path,
                    static_cast<uintmax_t>(tile.rows()) * tile.columns() * GTOPO30_SAMPLE_BYTES);
  }

  Vistamap app(dir / "vistamap.log");
  ASSERT_GT(app.pid, 0);
  const pid_t pid = app.pid;
  // However slowly the program starts (under sanitizers, on a loaded machine), the window is
  // waited for as long as the program runs; only a program that ended fails here.
  Window main_window, progress, box;
  ASSERT_TRUE(
      wait_for("Vistamap", sized(318, 206), main_window, 600, [&] { return app.running(); }))
      << "the main window did not appear: " << app.output();

  /* --- Captions fit their boxes: "Output Filename" ends before its box does --- */
  EXPECT_GT(dark_in(main_window, 16, 56, 84, 12, dir / "label.png"), 20) << "no caption drawn";
  EXPECT_EQ(dark_in(main_window, 97, 56, 3, 12, dir / "label.png"), 0) << "the caption is cut";

  /* --- A walk of a big tree stops at Abort --- */
  // Abort is pressed while the program is held still; a walk that ended before the program
  // could be stopped proves nothing, so it is made again over a tree twice as big.
  make_dirs(dir / "big");
  bool walk_interrupted = false;
  int rows = 0;
  type_into(main_window, 100, 34, dir / "big");
  click(main_window, 176, 128);  // "USGS DEM"
  for (int attempt = 0; attempt < 5 && !walk_interrupted; ++attempt) {
    for (const int grown = 30 << attempt; rows < grown; ++rows)
      for (int j = 0; j < 30; ++j)
        make_dirs(dir / ("big/" + std::to_string(rows) + "/" + std::to_string(j) + "/x/y"));
    click(main_window, 140, 168);
    ASSERT_TRUE(wait_for("Vistamap", sized(326, 101), progress, 20)) << "no progress window";
    const bool held = abort_while_held(pid, progress);
    ASSERT_TRUE(wait_for(
        "Warning", [](const Window &) { return true; }, box, 60))
        << "no box after the walk";
    // "Interrupted.", not the wide box of a walk that ran to its end and found no tile.
    walk_interrupted = held && box.w < 300;
    ASSERT_TRUE(!held || walk_interrupted) << "the walk did not stop at Abort";
    ASSERT_TRUE(dismiss(box, "Warning"));
  }
  ASSERT_TRUE(walk_interrupted) << "every walk ended before the program could be held";

  /* --- The save dialog takes a full path typed into it --- */
  type_into(main_window, 100, 34, dir / "tiles");
  click(main_window, 298, 82);
  Window save;
  ASSERT_TRUE(wait_for(
      "Save As", [](const Window &) { return true; }, save, 20))
      << "no save dialog";
  make_dirs(dir / "typed");
  const std::string output = dir / "typed/chosen.raw";
  shell("xdotool key ctrl+a");
  shell("xdotool type --delay 2 '" + output + "'");
  shell("xdotool key Return");
  for (int i = 0; i < 100 && !visible_windows("Save As").empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

  /* --- Make, then Abort --- */
  // As for the walk: a build that ended before the program could be held ("Completed.") is
  // made again, a few times at most, until Abort lands while it runs.
  bool interrupted_box = false;
  for (int attempt = 0; attempt < 5 && !interrupted_box; ++attempt) {
    fs::remove(output);
    click(main_window, 140, 168);
    ASSERT_TRUE(wait_for("Vistamap", sized(326, 101), progress, 20)) << "no progress window";
    const bool held = abort_while_held(pid, progress);
    bool completed = false;
    for (int i = 0; i < 1200 && !interrupted_box && !completed; ++i) {
      if (!visible_windows("Warning").empty()) {
        interrupted_box = wait_for(
            "Warning", [](const Window &) { return true; }, box, 10);
      } else if (wait_for("Vistamap", box_sized, box, 1)) {
        completed = true;
        ASSERT_TRUE(dismiss(box, "Vistamap"));
      }
    }
    ASSERT_TRUE(interrupted_box || completed) << "neither \"Interrupted.\" nor \"Completed.\"";
    ASSERT_FALSE(held && completed) << "the build did not stop at Abort";
  }
  ASSERT_TRUE(interrupted_box) << "no \"Interrupted.\" box: every build ended before Abort";
  Seen interrupted = look_at(box, dir / "interrupted.png");
  EXPECT_GT(interrupted.yellow, 200) << "the warning icon is not on screen";
  EXPECT_GT(interrupted.dark, 40) << "the message text is not on screen";
  ASSERT_TRUE(dismiss(box, "Warning"));
  EXPECT_FALSE(fs::exists(output)) << "an aborted build saved its image";
  /* --- Make again, to the end --- */
  click(main_window, 140, 168);
  ASSERT_TRUE(wait_for("Vistamap", box_sized, box, 120)) << "no \"Completed.\" box";
  Seen completed = look_at(box, dir / "completed.png");
  EXPECT_EQ(completed.yellow, 0) << "a plain message has no icon";
  EXPECT_GT(completed.dark, 40) << "the message text is not on screen";
  ASSERT_TRUE(dismiss(box, "Vistamap"));
  std::vector<uint8_t> image = read_bytes(output);
  ASSERT_EQ(image.size(), 16777216u);
  EXPECT_EQ(image[1024 * 4096], 17) << "W180N90's first sample is 256 m";

  /* --- Quit --- */
  click(main_window, 252, 168);
  int status = -1;
  pid_t ended = 0;
  for (int i = 0; i < 200 && ended == 0; ++i) {
    ended = waitpid(pid, &status, WNOHANG);
    if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_EQ(ended, pid) << "Quit did not end the program";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "status " << status << ": " << app.output();
}

// A path typed into "Output Filename" is the one Make writes, not the one the edit held
// before; and the captions are drawn at a size that reads.
TEST(VistamapWindows, MakeWritesToTheTypedOutputPath) {
  if (getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
  TempDir dir;
  make_dirs(dir / "tiles");
  const sample::TileSpec tile = sample::tile_specs().front();
  const std::string tile_path = dir / ("tiles/" + sample::gtopo30_tile_name(tile));
  write_file(tile_path, tile_bytes({256}));
  fs::resize_file(tile_path,
                  static_cast<uintmax_t>(tile.rows()) * tile.columns() * GTOPO30_SAMPLE_BYTES);
  // What the edit holds before the typing: the type's name in the program's folder.
  const std::string before = std::string(TEST_BIN_DIR) + "/DEMPrev_GTOPO30.raw";
  const bool existed = fs::exists(before);
  const auto stamp = existed ? fs::last_write_time(before) : fs::file_time_type();

  Vistamap app(dir / "vistamap.log");
  ASSERT_GT(app.pid, 0);
  Window main_window, box;
  ASSERT_TRUE(wait_for("Vistamap", sized(318, 206), main_window, 600, [&] {
    return app.running();
  })) << app.output();

  /* --- The captions: letters as tall as a 10-pixel font draws them, not squeezed smaller --- */
  for (const auto &caption : {std::array<int, 4>{16, 8, 60, 12}, {16, 56, 84, 12}}) {
    int rows = 0;
    for (int y = 0; y < caption[3]; ++y)
      rows += dark_in(main_window, caption[0], caption[1] + y, caption[2], 1, dir / "row.png") > 0;
    EXPECT_GE(rows, 8) << "the caption at (" << caption[0] << ", " << caption[1]
                       << ") is drawn too small to read";
  }

  /* --- Type the folder, switch the type, type the output, Make --- */
  type_into(main_window, 100, 34, dir / "tiles");
  click(main_window, 176, 128);  // "USGS DEM": the edit now shows `before`
  const std::string typed = dir / "typed.raw";
  type_into(main_window, 100, 82, typed);
  click(main_window, 140, 168);
  ASSERT_TRUE(wait_for("Vistamap", box_sized, box, 120)) << "no \"Completed.\" box";
  ASSERT_TRUE(dismiss(box, "Vistamap"));
  std::vector<uint8_t> image = read_bytes(typed);
  ASSERT_EQ(image.size(), 16777216u) << "the preview did not go to the typed path";
  EXPECT_EQ(image[1024 * 4096], 17) << "W180N90's first sample is 256 m";
  EXPECT_EQ(fs::exists(before), existed) << before << " was written";
  if (existed) {
    EXPECT_EQ(fs::last_write_time(before), stamp) << before << " was written";
  }
  click(main_window, 252, 168);  // Quit
}
