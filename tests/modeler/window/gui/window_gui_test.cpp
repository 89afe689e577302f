// The windowed host in real windows, driven by real X input events (xdotool) and checked by
// screenshot pixels (ImageMagick's import): open the area panel, switch the data type, check
// the map canvas against the palette, drag a rubber band, press OK, and see the import run.
//
// Each test gets an X server of its own (Xvfb -displayfd), so that tests of other windows
// running at the same time cannot take its clicks. Without DISPLAY (no X at all) it skips.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "modeler/services/rasters.h"
#include "orogena/host/lw_host.h"
#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"
#include "tools/gtopo30_writer.h"

namespace {

const std::string kBin = TEST_BIN_DIR;

using Rgb = std::array<int, 3>;

// The main window: the view lies between the command buttons and the status line, and an
// empty view shows this background.
constexpr int kToolbar = 50, kStatus = 48;
const Rgb kBackground = {46, 52, 64};

// The canvas palette, written out here from its table rather than taken from the module.
Rgb palette(int v) {
  if (v == 0) return {0, 0, 255};
  if (v <= 128) return {std::min(64 + 3 * v / 2, 255), 256 - v, 64 - (v + 1) / 2};
  return {255 - (v - 129) / 2, 127 - (v - 129) / 2, (v - 128) / 4};
}

// The GTOPO30 preview: every byte value appears, in stripes across the columns and a slower
// ramp down the rows, so that a shifted, flipped or transposed canvas shows.
int preview_byte(int row, int col) {
  return ((col >> 4) * 7 + (row >> 6) * 3) & 0xFF;
}

using test_support::read_file;

bool have(const char *program) {
  return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

void sleep_ms(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// A binary PPM (P6, maxval 255), as `import ... ppm:FILE` writes it.
struct Picture {
  int w = 0, h = 0;
  std::string rgb;
  Rgb at(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * w + x) * 3;
    return {static_cast<unsigned char>(rgb[i]), static_cast<unsigned char>(rgb[i + 1]),
            static_cast<unsigned char>(rgb[i + 2])};
  }
};

bool read_ppm(const std::string &path, Picture *p) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxval = 0;
  in >> magic >> p->w >> p->h >> maxval;
  in.get();
  if (!in || magic != "P6" || maxval != 255) return false;
  p->rgb.resize(static_cast<size_t>(p->w) * p->h * 3);
  in.read(&p->rgb[0], static_cast<std::streamsize>(p->rgb.size()));
  return static_cast<bool>(in);
}

class WindowedHost : public ::testing::Test {
 protected:
  void SetUp() override {
    const char *display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') GTEST_SKIP() << "no X display";
    for (const char *tool : {"Xvfb", "xdotool", "import"})
      if (!have(tool)) GTEST_SKIP() << tool << " is not installed";
    dir_ = temp_.path();
    ASSERT_FALSE(dir_.empty());
    start_x_server();
  }

  void TearDown() override {
    stop(modeler_pid_);
    stop(x_pid_);
    if (std::getenv("KEEP_GUI_DIR")) temp_.keep();
  }

  static void stop(pid_t &pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status;
    for (int i = 0; i < 50 && waitpid(pid, &status, WNOHANG) == 0; i++) sleep_ms(20);
    if (waitpid(pid, &status, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    pid = -1;
  }

  // A display number away from the low ones that other servers on the machine start from;
  // Xvfb writes it to the pipe once it is ready, or ends at once when the number is taken,
  // and then the next one is tried. -noreset: a server that resets whenever its last client
  // leaves (the readiness check, then the host) refuses connections while it resets.
  void start_x_server() {
    for (int attempt = 0; attempt < 8; attempt++) {
      if (try_x_server(200 + (getpid() * 7 + attempt * 37) % 600)) return;
      stop(x_pid_);
    }
    FAIL() << "no X server of the test's own could be started";
  }

  bool try_x_server(int display) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    x_pid_ = fork();
    if (x_pid_ < 0) return false;
    if (x_pid_ == 0) {
      close(fds[0]);
      int devnull = open("/dev/null", O_WRONLY);
      int log = open((dir_ + "/xvfb.txt").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      dup2(devnull, 1);
      dup2(log, 2);
      const std::string fd = std::to_string(fds[1]);
      const std::string name = ":" + std::to_string(display);
      execlp("Xvfb", "Xvfb", name.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
             "-nolisten", "tcp", "-noreset", static_cast<char *>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return false;
    display_ = ":" + number;
    for (int waited = 0; waited < 3000; waited += 100) {
      if (sh("xdotool getdisplaygeometry >/dev/null 2>&1") == 0) return true;
      sleep_ms(100);
    }
    return false;
  }

  // A shell command on the test's display.
  int sh(const std::string &command) {
    return std::system(("DISPLAY=" + display_ + " " + command).c_str());
  }
  std::string sh_out(const std::string &command) {
    return test_support::run_process("DISPLAY=" + display_ + " " + command).out;
  }

  void start_modeler(const std::string &args) {
    modeler_pid_ = fork();
    ASSERT_GE(modeler_pid_, 0);
    if (modeler_pid_ == 0) {
      if (chdir(dir_.c_str()) != 0) _exit(127);
      setenv("DISPLAY", display_.c_str(), 1);
      // Fontconfig keeps its caches to the end of the process, which a leak check under the
      // sanitizers would take for the host's own leak and turn into its exit status.
      std::ofstream("lsan.supp") << "leak:libfontconfig\n";
      setenv("LSAN_OPTIONS", "suppressions=lsan.supp:print_suppressions=0", 1);
      int out = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int err = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, 1);
      dup2(err, 2);
      const std::string command = "exec '" + kBin + "/modeler' " + args;
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char *>(nullptr));
      _exit(127);
    }
  }

  // The id of the visible window with exactly this title, waiting for it to appear.
  std::string window(const std::string &title, int timeout_ms = 10000) {
    for (int waited = 0; waited < timeout_ms; waited += 100) {
      std::string ids = sh_out("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null");
      if (!ids.empty()) return ids.substr(0, ids.find('\n'));
      sleep_ms(100);
    }
    return "";
  }

  // Polls `condition` until it holds or the time is up.
  static bool wait_until(const std::function<bool()> &condition, int timeout_ms) {
    for (int waited = 0; waited < timeout_ms; waited += 100) {
      if (condition()) return true;
      sleep_ms(100);
    }
    return condition();
  }

  // Waits until stdout holds `text`.
  bool wait_output(const std::string &text, int timeout_ms = 20000) {
    for (int waited = 0; waited < timeout_ms; waited += 100) {
      if (read_file(dir_ + "/out.txt").find(text) != std::string::npos) return true;
      sleep_ms(100);
    }
    return false;
  }

  // Keys go to the window under the pointer; the view draws the whole mesh once it has been
  // still for a moment.
  void press_key(const std::string &win, const char *key) {
    sh("xdotool mousemove --window " + win + " 400 300 key " + key);
    sleep_ms(600);
  }

  void click(const std::string &win, int x, int y) {
    sh("xdotool mousemove --window " + win + " " + std::to_string(x) + " " + std::to_string(y) +
       " click 1");
    sleep_ms(200);
  }

  bool screenshot(const std::string &win, Picture *p) {
    const std::string path = dir_ + "/shot.ppm";
    if (sh("import -window " + win + " -depth 8 ppm:'" + path + "' 2>/dev/null") != 0) return false;
    return read_ppm(path, p);
  }

  // A screenshot of a picture that has stopped changing (two in a row alike) and, when
  // `unlike` is given, differs from it: so that neither a frame still on its way on a busy
  // machine nor the picture from before an input not yet handled is taken for the answer.
  bool settled_screenshot(const std::string &win, Picture *p, const Picture *unlike = nullptr) {
    Picture last;
    return wait_until(
        [&] {
          if (!screenshot(win, p)) return false;
          const bool still = !last.rgb.empty() && p->rgb == last.rgb;
          last = *p;
          return still && (unlike == nullptr || p->rgb != unlike->rgb);
        },
        8000);
  }

  void write_data(const std::function<float(double lon, double lat)> &elevation) {
    std::vector<char> image(4096 * 4096);
    for (int r = 0; r < 4096; r++)
      for (int c = 0; c < 4096; c++) image[r * 4096 + c] = static_cast<char>(preview_byte(r, c));
    std::ofstream(dir_ + "/DEMPrev_GTOPO30.raw", std::ios::binary)
        .write(image.data(), image.size());
    // One tile under the area the band will select, from a relief of quarter degrees.
    sample::Relief relief;
    relief.cols = 1441;
    relief.rows = 721;
    relief.lon0 = -180.0;
    relief.lat0 = -90.0;
    relief.lon_step = relief.lat_step = 0.25;
    for (int r = 0; r < relief.rows; r++)
      for (int c = 0; c < relief.cols; c++)
        relief.z.push_back(elevation(relief.lon0 + 0.25 * c, relief.lat0 + 0.25 * r));
    sample::TileSpec tile;
    ASSERT_TRUE(sample::find_gtopo30_tile("W020N90", &tile));
    std::string why;
    ASSERT_EQ(std::system(("mkdir -p '" + dir_ + "/tiles'").c_str()), 0);
    ASSERT_TRUE(sample::write_gtopo30_tile(dir_ + "/tiles", tile, relief, nullptr, &why)) << why;
  }

  // Opens Orogena's panel from the main window, switches to "USGS DEM", checks the map
  // canvas against the palette, types the tile folder, drags a band over the world map from
  // canvas (2, 70) to (10, 90), inside tile W020N90 (2.8125 E to 14.0625 E, 81.5625 N to
  // 53.4375 N), and presses OK.
  void import_band(const std::string &main_window, bool geocentric = false) {
    /* --- Open the panel and switch to "USGS DEM" --- */
    click(main_window, 70, 25);
    const std::string panel = window("Orogena");
    ASSERT_FALSE(panel.empty());
    /* --- Row texts keep clear of the fields they name --- */
    // Left edges of fields with a row text before them: those the module ends at the field's
    // edge (Data Type ... Scale X), and those it starts at a fixed place ("Lat.", "Y", "Z").
    const int fields[][2] = {{120, 14},  {120, 38},  {120, 62},  {120, 86},
                             {120, 110}, {120, 134}, {120, 182}, {120, 206},
                             {220, 206}, {120, 230}, {220, 230}, {320, 230}};
    uint8_t bg[3];
    modeler::background_rgb(bg);
    const Rgb panel_bg = {bg[0], bg[1], bg[2]};
    Picture look;
    // The whole panel, drawn to its end: a half-drawn panel shows other pixels.
    ASSERT_TRUE(settled_screenshot(panel, &look) && look.w >= 540);
    for (const auto &f : fields)
      for (int x = f[0] + 1; x <= f[0] + 2; x++)
        for (int y = f[1] + 3; y < f[1] + 17; y++)
          ASSERT_EQ(look.at(x, y), panel_bg) << "a row text touches the field at (" << f[0] << ", "
                                             << f[1] << "): pixel (" << x << ", " << y << ")";
    /* --- The canvas shows the preview through the palette --- */
    // Zoom 0 and the starting scroll: canvas column i shows preview column 2048 + 16 i (round
    // the globe), canvas row j preview row 16 j. The canvas is blitted at panel (120, 300).
    Picture shot;
    int checked = 0, wrong = -1;
    auto check_canvas = [&] {
      checked = 0;
      wrong = 0;
      if (!screenshot(panel, &shot) || shot.w < 540 || shot.h < 560) return false;
      for (int j = 0; j < 256; j += 5) {
        for (int i = 0; i < 256; i += 3) {
          const Rgb want = palette(preview_byte(16 * j, (2048 + 16 * i) % 4096));
          if (shot.at(120 + i, 300 + j) != want) wrong++;
          checked++;
        }
      }
      return wrong == 0;
    };
    // A busy machine may show the popup's menu late: a person who sees the old map tries again.
    for (int attempt = 0; attempt < 3 && !check_canvas(); attempt++) {
      click(panel, 200, 18);  // the "Data Type" popup opens its menu on the current item
      sleep_ms(300 + 400 * attempt);
      sh("xdotool key Down Return");
      wait_until([&] { return check_canvas(); }, 3000);
    }
    EXPECT_EQ(wrong, 0) << "of " << checked << " canvas pixels";

    click(panel, 300, 42);  // "Data Directory"
    sh("xdotool type --delay 5 '" + dir_ + "/tiles/'");
    sh("xdotool key Return");

    /* --- Drag a band from canvas (2, 70) to (10, 90), inside tile W020N90 --- */
    sh("xdotool mousemove --window " + panel + " 122 370 mousedown 1");
    for (int k = 1; k <= 4; k++) {
      sh("xdotool mousemove --window " + panel + " " + std::to_string(122 + 2 * k) + " " +
         std::to_string(370 + 5 * k));
      sleep_ms(50);
    }
    uint8_t band[3];
    modeler::palette_rgb(LWP_TEXT, band);
    const Rgb band_rgb = {band[0], band[1], band[2]};
    EXPECT_TRUE(wait_until(
        [&] { return screenshot(panel, &shot) && shot.at(120 + 6, 300 + 70) == band_rgb; }, 5000))
        << "the band's top side is not drawn";
    sh("xdotool mouseup 1");
    sleep_ms(300);
    if (geocentric) {
      click(panel, 200, 186);  // the "Coordinate" popup, on "PROJECTION"
      sleep_ms(300);
      sh("xdotool key Down Return");
      sleep_ms(300);
    }
    click(panel, 392, 580);  // OK
  }

  // Runs the command again with what the panel kept from the last run, optionally switching
  // "Coordinate" from PROJECTION to GEOCENTRIC first.
  void import_again(const std::string &main_window, bool geocentric) {
    click(main_window, 70, 25);
    const std::string panel = window("Orogena");
    ASSERT_FALSE(panel.empty());
    Picture look;
    ASSERT_TRUE(settled_screenshot(panel, &look));
    if (geocentric) {
      click(panel, 200, 186);
      sleep_ms(300);
      sh("xdotool key Down Return");
      sleep_ms(300);
    }
    click(panel, 392, 580);  // OK
  }

  // Waits for the host to end by itself; its exit status, or -1 when it did not end.
  int wait_exit() {
    int status = 0;
    pid_t done = 0;
    for (int i = 0; i < 200 && done == 0; i++) {
      done = waitpid(modeler_pid_, &status, WNOHANG);
      if (done == 0) sleep_ms(50);
    }
    if (done != modeler_pid_) return -1;
    modeler_pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  void write_preview(const char *name) {
    std::ofstream(dir_ + "/" + name, std::ios::binary)
        .write(std::string(4096 * 4096, '\0').data(), 4096 * 4096);
  }

  test_support::TempDir temp_{"window_gui"};
  std::string dir_, display_;
  pid_t x_pid_ = -1, modeler_pid_ = -1;
};

TEST_F(WindowedHost, BandOnTheWorldMapImportsTheArea) {
  // A gentle slope up to the north-east.
  write_data([](double lon, double lat) {
    return static_cast<float>(100.0 + 10.0 * (lon + 180.0) + 10.0 * (lat + 90.0));
  });
  start_modeler("--save mesh.obj");
  const std::string main_window = window("Modeler");
  ASSERT_FALSE(main_window.empty())
      << "display " << display_ << ", host "
      << (waitpid(modeler_pid_, nullptr, WNOHANG) == 0 ? "running" : "ended") << ": "
      << read_file(dir_ + "/err.txt") << read_file(dir_ + "/xvfb.txt");

  import_band(main_window);

  /* --- The panel showed the new area, and the import ran --- */
  ASSERT_TRUE(wait_output("run 1:"))
      << read_file(dir_ + "/out.txt") << read_file(dir_ + "/err.txt");
  const std::string out = read_file(dir_ + "/out.txt");
  // 2.8125 E to 14.0625 E, 81.5625 N to 53.4375 N.
  for (const char *line :
       {"panel \"Orogena\" OK\n", "#1 \"Data Type\" = \"USGS DEM\"\n",
        "#5 \"Center Longitude\" \"(deg)\" = 8\n", "#6 \"Center Longitude\" \"(min)\" = 26\n",
        "#7 \"Center Longitude\" \"(sec)\" = 15\n", "#9 \"Center Latitude\" \"(deg)\" = 67\n",
        "#10 \"Center Latitude\" \"(min)\" = 30\n", "#12 \"Longitude Width\" \"(deg)\" = 11\n",
        "#13 \"Longitude Width\" \"(min)\" = 15\n", "#16 \"Latitude Width\" \"(deg)\" = 28\n",
        "#17 \"Latitude Width\" \"(min)\" = 7\n", "run 1: 2500 points, "})
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;

  /* --- Quit: the mesh is saved, and the host says what it saved --- */
  click(main_window, 350, 25);
  ASSERT_EQ(wait_exit(), 0) << "the host did not quit";
  EXPECT_NE(read_file(dir_ + "/out.txt").find("saved " + dir_ + "/mesh.obj: 2,500 points, "),
            std::string::npos)
      << read_file(dir_ + "/out.txt");
  const std::string obj = read_file(dir_ + "/mesh.obj");
  size_t vertices = 0;
  for (size_t at = obj.find("\nv "); at != std::string::npos; at = obj.find("\nv ", at + 1))
    vertices++;
  EXPECT_EQ(vertices, 2500u);
}

// Pixels of the 3D view in a screenshot of the main window, sorted by what they show.
struct ViewPixels {
  int x0 = 0, y0 = 0, w = 0, h = 0;  // the view's box in the screenshot
  long background = 0, land = 0, sea = 0;
  long land_in_quadrant[4] = {0, 0, 0, 0};  // upper left, upper right, lower left, lower right
  double land_x = 0, land_y = 0;            // the land's centroid, in view pixels
  int mesh_left = 1 << 30, mesh_right = -1, mesh_top = 1 << 30, mesh_bottom = -1;
};

// Land is drawn greenish, sea blue (shaded, so told apart by their hue); anything else that
// is not the background counts to neither but to the mesh's box.
ViewPixels sort_view(const Picture &p) {
  ViewPixels v;
  v.x0 = 0;
  v.y0 = kToolbar;
  v.w = p.w;
  v.h = p.h - kToolbar - kStatus;
  for (int y = 0; y < v.h; y++) {
    for (int x = 0; x < v.w; x++) {
      const Rgb c = p.at(v.x0 + x, v.y0 + y);
      if (c == kBackground) {
        v.background++;
        continue;
      }
      v.mesh_left = std::min(v.mesh_left, x);
      v.mesh_right = std::max(v.mesh_right, x);
      v.mesh_top = std::min(v.mesh_top, y);
      v.mesh_bottom = std::max(v.mesh_bottom, y);
      if (c[2] > c[1] + 20 && c[2] > c[0] + 40) {
        v.sea++;
      } else if (c[1] > c[2] + 20) {
        v.land++;
        v.land_in_quadrant[(y < v.h / 2 ? 0 : 2) + (x < v.w / 2 ? 0 : 1)]++;
        v.land_x += x;
        v.land_y += y;
      }
    }
  }
  if (v.land > 0) {
    v.land_x /= static_cast<double>(v.land);
    v.land_y /= static_cast<double>(v.land);
  }
  return v;
}

// Sea everywhere but a high plateau in the north-east quarter of the band's area
// (centre 8.4375 E, 67.5 N).
float plateau_in_the_north_east(double lon, double lat) {
  return lon > 9.0 && lat > 69.0 && lon < 40.0 && lat < 89.0 ? 2500.0f : 0.0f;
}

// The plateau fixture in the top view: sea round it, its land in the upper-right quadrant.
void expect_plateau_upper_right(const Picture &shot) {
  const ViewPixels top = sort_view(shot);
  EXPECT_GT(top.sea, 2000) << "the sea is not drawn as water";
  EXPECT_GT(top.land, 500) << "the plateau is not drawn as land";
  EXPECT_GT(top.land_in_quadrant[1], top.land * 95 / 100)
      << "land: upper left " << top.land_in_quadrant[0] << ", upper right "
      << top.land_in_quadrant[1] << ", lower left " << top.land_in_quadrant[2] << ", lower right "
      << top.land_in_quadrant[3];
}

TEST_F(WindowedHost, TheViewShowsTheImportedAreaAndFollowsTheMouse) {
  write_data(plateau_in_the_north_east);
  start_modeler("");
  const std::string main_window = window("Modeler");
  ASSERT_FALSE(main_window.empty()) << read_file(dir_ + "/err.txt");
  import_band(main_window);
  ASSERT_TRUE(wait_output("run 1:"))
      << read_file(dir_ + "/out.txt") << read_file(dir_ + "/err.txt");

  /* --- Top view: the plateau's land lies in the upper-right quadrant --- */
  Picture shot, oblique;
  const auto key = [&](const char *k) { press_key(main_window, k); };
  ASSERT_TRUE(settled_screenshot(main_window, &oblique));
  key("t");
  ASSERT_TRUE(settled_screenshot(main_window, &shot, &oblique)) << "the top view is not drawn";
  expect_plateau_upper_right(shot);

  /* --- Shift-drag pans; the wheel zooms about the pointer --- */
  // The pan first, down and right, so that the zoom after it keeps all the land in view.
  const ViewPixels top = sort_view(shot);
  sh("xdotool mousemove --window " + main_window + " 300 250 keydown shift mousedown 1");
  for (int k = 1; k <= 4; k++) {
    sh("xdotool mousemove --window " + main_window + " " + std::to_string(300 + 15 * k) + " " +
       std::to_string(250 + 10 * k));
    sleep_ms(40);
  }
  sh("xdotool mouseup 1 keyup shift");
  Picture moved;
  ASSERT_TRUE(settled_screenshot(main_window, &moved, &shot)) << "the shift-drag changed nothing";
  const ViewPixels panned = sort_view(moved);
  EXPECT_NEAR(panned.land_x - top.land_x, 60.0, 3.0) << "the land did not follow the pan";
  EXPECT_NEAR(panned.land_y - top.land_y, 40.0, 3.0) << "the land did not follow the pan";
  const int px = static_cast<int>(panned.land_x), py = kToolbar + static_cast<int>(panned.land_y);
  sh("xdotool mousemove --window " + main_window + " " + std::to_string(px) + " " +
     std::to_string(py) + " click 4 click 4 click 4");
  Picture zoomed;
  ASSERT_TRUE(settled_screenshot(main_window, &zoomed, &moved)) << "the wheel changed nothing";
  const ViewPixels near = sort_view(zoomed);
  EXPECT_GT(near.land, panned.land * 3 / 2) << "the wheel did not zoom in";
  EXPECT_NEAR(near.land_x, panned.land_x, 4.0) << "the land under the pointer moved";
  EXPECT_NEAR(near.land_y, panned.land_y, 4.0) << "the land under the pointer moved";
  key("r");
  key("t");
  ASSERT_TRUE(settled_screenshot(main_window, &shot));

  /* --- Wireframe, and heights x2: the status line says so --- */
  key("w");
  EXPECT_TRUE(wait_output("   wireframe\n")) << read_file(dir_ + "/out.txt");
  Picture wire;
  ASSERT_TRUE(settled_screenshot(main_window, &wire, &shot)) << "the wireframe is not drawn";
  EXPECT_GT(sort_view(wire).background, sort_view(shot).background + 1000)
      << "the wireframe hides no less than the filled mesh";
  key("w");
  key("e");
  EXPECT_TRUE(wait_output("heights x2\n")) << read_file(dir_ + "/out.txt");
  ASSERT_TRUE(settled_screenshot(main_window, &shot));  // still the top view

  /* --- An orbit drag changes the picture --- */
  sh("xdotool mousemove --window " + main_window + " 400 300 mousedown 1");
  for (int k = 1; k <= 6; k++) {
    sh("xdotool mousemove --window " + main_window + " " + std::to_string(400 + 20 * k) + " " +
       std::to_string(300 + 8 * k));
    sleep_ms(40);
  }
  sh("xdotool mouseup 1");
  sleep_ms(600);
  Picture turned;
  EXPECT_TRUE(settled_screenshot(main_window, &turned, &shot)) << "the orbit drag changed nothing";
  ASSERT_EQ(turned.rgb.size(), shot.rgb.size());
  long changed = 0;
  for (int y = kToolbar; y < shot.h - kStatus; y++)
    for (int x = 0; x < shot.w; x++) changed += turned.at(x, y) != shot.at(x, y);
  EXPECT_GT(changed, static_cast<long>(shot.w) * (shot.h - kToolbar - kStatus) / 20)
      << "pixels changed by the orbit drag";

  /* --- Narrower than tall, and wider: the mesh stays whole in view --- */
  for (const std::array<int, 2> size : {std::array<int, 2>{460, 700}, {900, 360}}) {
    key("r");
    sh("xdotool windowsize " + main_window + " " + std::to_string(size[0]) + " " +
       std::to_string(size[1]));
    // The window, then the view, take the new size: the picture that stops changing counts.
    ViewPixels v;
    Picture last;
    EXPECT_TRUE(wait_until(
        [&] {
          if (!screenshot(main_window, &shot) || shot.w != size[0] || shot.h != size[1])
            return false;
          const bool still = shot.rgb == last.rgb;
          last = shot;
          v = sort_view(shot);
          return still && v.land + v.sea > 1000;
        },
        8000))
        << "window " << size[0] << " x " << size[1] << ": the mesh is not in view";
    EXPECT_GT(v.mesh_left, 0) << size[0] << " x " << size[1];
    EXPECT_GT(v.mesh_top, 0) << size[0] << " x " << size[1];
    EXPECT_LT(v.mesh_right, v.w - 1) << size[0] << " x " << size[1];
    EXPECT_LT(v.mesh_bottom, v.h - 1) << size[0] << " x " << size[1];
  }

  /* --- Squeezed to one pixel and back: the view still takes the mesh, without a word --- */
  sh("xdotool windowsize " + main_window + " 1 1");
  // The toolkit may put its least size back at once; a frame at one pixel is then never drawn
  // and the check below only weakens.
  wait_until([&] { return screenshot(main_window, &shot) && shot.w < 440; }, 3000);
  sleep_ms(300);
  sh("xdotool windowsize " + main_window + " 900 600");
  ASSERT_TRUE(settled_screenshot(main_window, &shot));
  const size_t before_e = read_file(dir_ + "/out.txt").size();
  key("e");
  EXPECT_TRUE(wait_until(
      [&] { return read_file(dir_ + "/out.txt").find("heights x", before_e) != std::string::npos; },
      20000))
      << read_file(dir_ + "/out.txt");
  ASSERT_TRUE(settled_screenshot(main_window, &shot));
  EXPECT_EQ(read_file(dir_ + "/out.txt").find("could not take the mesh"), std::string::npos)
      << read_file(dir_ + "/out.txt");

  /* --- Save... to a typed full path; the status line names it --- */
  const std::string saved = dir_ + "/meshes/terrain.obj";
  ASSERT_EQ(std::system(("mkdir -p '" + dir_ + "/meshes'").c_str()), 0);
  const auto save_as = [&](const std::string &path) {
    click(main_window, 215, 25);
    const std::string dialog = window("Save the mesh");
    ASSERT_FALSE(dialog.empty()) << "no save dialog";
    // Real key presses, to the window under the pointer.
    sh("xdotool mousemove --window " + dialog + " 200 80 type --delay 5 '" + path + "'");
    sh("xdotool key Return");
  };
  save_as(saved);
  EXPECT_TRUE(wait_output("status: ")) << read_file(dir_ + "/out.txt");
  EXPECT_TRUE(wait_output("saved " + saved + " (", 10000)) << read_file(dir_ + "/out.txt");
  EXPECT_NE(read_file(saved).find("\nf "), std::string::npos) << "no faces in " << saved;

  /* --- A save that fails says so in a message box; the status line keeps the last save --- */
  save_as(dir_ + "/no-such-folder/terrain.obj");
  const std::string error_box = window("Error");
  EXPECT_FALSE(error_box.empty()) << "no message box for a failed save";
  if (!error_box.empty()) sh("xdotool mousemove --window " + error_box + " 20 20 key Return");
  // The box is modal: a click on the main window before it has gone does nothing.
  EXPECT_TRUE(wait_until([&] { return window("Error", 100).empty(); }, 10000))
      << "Return does not close the message box";
  /* --- A cancelled dialog changes nothing --- */
  click(main_window, 215, 25);
  const std::string dialog = window("Save the mesh");
  ASSERT_FALSE(dialog.empty()) << "no save dialog";
  sh("xdotool mousemove --window " + dialog + " 200 80 type --delay 5 '" + dir_ +
     "/cancelled.obj'");
  sh("xdotool key Escape");
  EXPECT_TRUE(wait_until([&] { return window("Save the mesh", 100).empty(); }, 3000))
      << "Escape does not close the save dialog";
  EXPECT_NE(access((dir_ + "/cancelled.obj").c_str(), F_OK), 0) << "a cancelled save wrote";

  const std::string out = read_file(dir_ + "/out.txt");
  EXPECT_EQ(out.find("saved " + dir_ + "/no-such-folder"), std::string::npos) << out;
  const size_t saved_line = out.find("\nsaved " + saved + "\n");
  ASSERT_NE(saved_line, std::string::npos) << out;
  EXPECT_EQ(out.rfind("status: "), out.find("status: ", saved_line)) << out;

  /* --- A .3mf with print settings typed under the path (Tab: Browse..., then the fields) --- */
  const std::string printed = dir_ + "/meshes/terrain.3mf";
  click(main_window, 215, 25);
  const std::string print_dialog = window("Save the mesh");
  ASSERT_FALSE(print_dialog.empty()) << "no save dialog";
  sh("xdotool mousemove --window " + print_dialog + " 200 40 type --delay 5 '" + printed + "'");
  sh("xdotool key Tab Tab type --delay 5 150");
  sh("xdotool key Tab Tab type --delay 5 3");
  sh("xdotool key Return");
  EXPECT_TRUE(wait_output("saved " + printed + " (", 10000)) << read_file(dir_ + "/out.txt");
  const auto model = test_support::run_process("unzip -p '" + printed + "' 3D/3dmodel.model");
  EXPECT_NE(model.out.find("unit=\"millimeter\""), std::string::npos);
  EXPECT_NE(model.out.find("band 3 of 3"), std::string::npos);
}

// A geocentric cap lies 6,400 km from the host's origin: the view turns it so that its own up
// is up and north is at the top of the top view.
TEST_F(WindowedHost, TheTopViewOfACapOnTheGlobeHasNorthUp) {
  write_data(plateau_in_the_north_east);
  start_modeler("");
  const std::string main_window = window("Modeler");
  ASSERT_FALSE(main_window.empty()) << read_file(dir_ + "/err.txt");
  import_band(main_window, /*geocentric=*/true);
  ASSERT_TRUE(wait_output("run 1:"))
      << read_file(dir_ + "/out.txt") << read_file(dir_ + "/err.txt");
  ASSERT_TRUE(wait_output("#3 \"Coordinate\" = \"GEOCENTRIC\"")) << read_file(dir_ + "/out.txt");
  Picture oblique, shot;
  ASSERT_TRUE(settled_screenshot(main_window, &oblique));
  press_key(main_window, "t");
  ASSERT_TRUE(settled_screenshot(main_window, &shot, &oblique)) << "the top view is not drawn";
  expect_plateau_upper_right(shot);
}

// "GDAL RASTER": Vistamap's preview of an Esri ASCII grid (10..16 E, 40..43 N) and its
// geo-reference, made by vistamap-batch in the host's folder, fill the canvas at the window's
// place (6 degrees square, centred on the grid); a band from canvas (64, 96) to (192, 160)
// gives 11.5..14.5 E, 40.75..42.25 N.
TEST_F(WindowedHost, BandOnTheRasterMapSetsTheAreaByItsGeoReference) {
#ifndef VISTAMAP_WITH_GDAL
  GTEST_SKIP() << "vistamap-batch is built without GDAL";
#endif
  /* --- The data set and its preview --- */
  ASSERT_EQ(std::system(("mkdir -p '" + dir_ + "/rasters'").c_str()), 0);
  {
    std::ofstream grid(dir_ + "/rasters/relief.asc");
    grid << "ncols 120\nnrows 60\nxllcorner 10\nyllcorner 40\ncellsize 0.05\n"
            "NODATA_value -9999\n";
    for (int r = 0; r < 60; r++) {
      for (int c = 0; c < 120; c++) grid << (c < 8 && r < 4 ? -9999 : c * 10 + r * 3) << ' ';
      grid << '\n';
    }
    std::ofstream(dir_ + "/rasters/relief.prj") << "GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\","
                                                   "SPHEROID[\"WGS 84\",6378137,298.257223563]],"
                                                   "PRIMEM[\"Greenwich\",0],UNIT[\"degree\","
                                                   "0.0174532925199433]]";
  }
  const test_support::ProcessResult built = test_support::run_process(
      "'" + kBin + "/vistamap-batch' -q --type raster --folder rasters", dir_);
  ASSERT_EQ(built.status, 0) << built.err;
  const std::string preview = read_file(dir_ + "/DEMPrev_GDAL.raw");
  ASSERT_EQ(preview.size(), 4096u * 4096u);

  start_modeler("");
  const std::string main_window = window("Modeler");
  ASSERT_FALSE(main_window.empty()) << read_file(dir_ + "/err.txt");
  click(main_window, 70, 25);
  const std::string panel = window("Orogena");
  ASSERT_FALSE(panel.empty());

  /* --- "GDAL RASTER" shows the preview through the palette, zoom 0: 16 pixels a pixel --- */
  Picture shot;
  int checked = 0, wrong = -1, land = 0;
  auto check_canvas = [&] {
    checked = wrong = land = 0;
    if (!screenshot(panel, &shot) || shot.w < 540 || shot.h < 560) return false;
    for (int j = 0; j < 256; j += 5) {
      for (int i = 0; i < 256; i += 3) {
        const int v = static_cast<unsigned char>(preview[(16 * j) * 4096 + 16 * i]);
        if (shot.at(120 + i, 300 + j) != palette(v)) wrong++;
        land += v != 0;
        checked++;
      }
    }
    return wrong == 0;
  };
  for (int attempt = 0; attempt < 3 && !check_canvas(); attempt++) {
    click(panel, 200, 18);  // the "Data Type" popup, on "GSI MEM"
    sleep_ms(300 + 400 * attempt);
    sh("xdotool key Down Down Return");
    wait_until([&] { return check_canvas(); }, 3000);
  }
  EXPECT_EQ(wrong, 0) << "of " << checked << " canvas pixels";
  // The grid fills the middle third of the rows: the map is placed, not blank.
  EXPECT_GT(land, checked / 4);
  EXPECT_LT(land, checked / 2);
  EXPECT_EQ(shot.at(120 + 128, 300 + 30), palette(0));
  EXPECT_NE(shot.at(120 + 128, 300 + 128), palette(0));

  click(panel, 300, 42);  // "Data Directory"
  sh("xdotool type --delay 5 '" + dir_ + "/rasters/'");
  sh("xdotool key Return");

  /* --- The band --- */
  sh("xdotool mousemove --window " + panel + " 184 396 mousedown 1");
  for (int k = 1; k <= 8; k++) {
    sh("xdotool mousemove --window " + panel + " " + std::to_string(184 + 16 * k) + " " +
       std::to_string(396 + 8 * k));
    sleep_ms(50);
  }
  uint8_t band[3];
  modeler::palette_rgb(LWP_TEXT, band);
  const Rgb band_rgb = {band[0], band[1], band[2]};
  EXPECT_TRUE(wait_until(
      [&] { return screenshot(panel, &shot) && shot.at(120 + 100, 300 + 96) == band_rgb; }, 5000))
      << "the band's top side is not drawn";
  sh("xdotool mouseup 1");
  sleep_ms(300);
  click(panel, 392, 580);  // OK

  ASSERT_TRUE(wait_output("panel \"Orogena\" OK"))
      << read_file(dir_ + "/out.txt") << read_file(dir_ + "/err.txt");
  ASSERT_TRUE(wait_output("#17 "));
  const std::string out = read_file(dir_ + "/out.txt");
  for (const char *line :
       {"#1 \"Data Type\" = \"GDAL RASTER\"\n", "#5 \"Center Longitude\" \"(deg)\" = 13\n",
        "#6 \"Center Longitude\" \"(min)\" = 0\n", "#9 \"Center Latitude\" \"(deg)\" = 41\n",
        "#10 \"Center Latitude\" \"(min)\" = 30\n", "#12 \"Longitude Width\" \"(deg)\" = 3\n",
        "#13 \"Longitude Width\" \"(min)\" = 0\n", "#16 \"Latitude Width\" \"(deg)\" = 1\n",
        "#17 \"Latitude Width\" \"(min)\" = 30\n"})
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
  // The band's area is read from the rasters below the folder.
  EXPECT_TRUE(wait_output("run 1:"))
      << read_file(dir_ + "/out.txt") << read_file(dir_ + "/err.txt");
}

TEST_F(WindowedHost, AnEmptyMeshDrawsTheEmptyBackground) {
  start_modeler("");
  const std::string main_window = window("Modeler");
  ASSERT_FALSE(main_window.empty()) << read_file(dir_ + "/err.txt");
  Picture shot;
  ViewPixels v;
  EXPECT_TRUE(wait_until(
      [&] {
        if (!screenshot(main_window, &shot)) return false;
        v = sort_view(shot);
        return v.background == static_cast<long>(v.w) * v.h;
      },
      5000))
      << v.background << " of " << v.w * v.h << " view pixels are the background";
  EXPECT_TRUE(wait_output("status: points 0   polygons 0")) << read_file(dir_ + "/out.txt");
}

// Every run adds to the host's one mesh; New empties it, so that the next run is the only
// terrain in view.
TEST_F(WindowedHost, TwoImportsAndNewLeaveOneTerrain) {
  write_data(plateau_in_the_north_east);
  start_modeler("");
  const std::string main_window = window("Modeler");
  ASSERT_FALSE(main_window.empty()) << read_file(dir_ + "/err.txt");
  import_band(main_window);
  ASSERT_TRUE(wait_output("run 1: 2500 points")) << read_file(dir_ + "/out.txt");
  Picture one, two, empty, again;
  press_key(main_window, "t");
  ASSERT_TRUE(settled_screenshot(main_window, &one));
  expect_plateau_upper_right(one);

  /* --- A second run, the same area on the globe: two terrains, far apart --- */
  import_again(main_window, /*geocentric=*/true);
  ASSERT_TRUE(wait_output("run 2: 5000 points")) << read_file(dir_ + "/out.txt");
  EXPECT_TRUE(wait_output("   from 2 runs   ")) << read_file(dir_ + "/out.txt");
  press_key(main_window, "t");
  ASSERT_TRUE(settled_screenshot(main_window, &two, &one));
  EXPECT_LT(sort_view(two).land + sort_view(two).sea,
            (sort_view(one).land + sort_view(one).sea) / 4)
      << "two terrains 6,400 km apart should each be small in the view that fits both";

  /* --- New: the view is empty and the status line says so --- */
  click(main_window, 165, 25);
  ASSERT_TRUE(wait_output("new: the mesh is empty")) << read_file(dir_ + "/out.txt");
  EXPECT_TRUE(wait_output("status: points 0   polygons 0   surfaces none"))
      << read_file(dir_ + "/out.txt");
  ViewPixels v;
  EXPECT_TRUE(wait_until(
      [&] {
        if (!screenshot(main_window, &empty)) return false;
        v = sort_view(empty);
        return v.background == static_cast<long>(v.w) * v.h;
      },
      5000))
      << v.background << " of " << v.w * v.h << " view pixels are the background after New";

  /* --- The next run is the one terrain: the cap alone, its plateau upper right --- */
  import_again(main_window, /*geocentric=*/false);
  ASSERT_TRUE(wait_output("run 3: 2500 points")) << read_file(dir_ + "/out.txt");
  press_key(main_window, "t");
  ASSERT_TRUE(settled_screenshot(main_window, &again, &empty));
  expect_plateau_upper_right(again);
  EXPECT_NE(read_file(dir_ + "/out.txt").find("   from 1 run   "), std::string::npos);
}

// The status line's text: its lines (bands of rows holding text pixels, darker than its grey
// box) and the rightmost text pixel.
struct StatusText {
  int rightmost = -1;
  int lines = 0;
};
StatusText status_text(const Picture &p) {
  StatusText t;
  bool in_line = false;
  for (int y = p.h - kStatus + 2; y < p.h - 2; y++) {
    bool text = false;
    for (int x = 2; x < p.w - 2; x++) {
      const Rgb c = p.at(x, y);
      if (c[0] + c[1] + c[2] > 3 * 100) continue;
      t.rightmost = std::max(t.rightmost, x);
      text = true;
    }
    if (text && !in_line) t.lines++;
    in_line = text;
  }
  return t;
}

// Quit with --save saves only a mesh that is not empty and not already in the file; Save...
// starts from the --save path; a long path in the status line is shortened, not cut off.
TEST_F(WindowedHost, QuitSavesOnlyANewMeshAndSaysWhat) {
  write_data(plateau_in_the_north_east);
  write_preview("DEMPrev_MEM50.raw");
  const std::string folder = dir_ + "/meshes-of-the-first-hour-kept-in-a-folder-with-a-long-name/" +
                             "and-a-second-folder-level-below-it-with-another-long-name";
  ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
  const std::string target = folder + "/terrain-of-the-plateau.obj";
  const std::string kept = "# the user's own mesh\nv 1 2 3\n";
  std::ofstream(target) << kept;

  /* --- Quit at once: the empty mesh is not written over the file --- */
  start_modeler("--save '" + target + "'");
  std::string main_window = window("Modeler");
  ASSERT_FALSE(main_window.empty()) << read_file(dir_ + "/err.txt");
  Picture shot;
  ASSERT_TRUE(settled_screenshot(main_window, &shot));
  EXPECT_EQ(status_text(shot).lines, 2) << "a note under the status line with every preview here";
  click(main_window, 350, 25);
  ASSERT_EQ(wait_exit(), 0) << "the host did not quit";
  EXPECT_EQ(read_file(target), kept);
  EXPECT_NE(read_file(dir_ + "/out.txt").find("not saved: the mesh is empty; " + target),
            std::string::npos)
      << read_file(dir_ + "/out.txt");
  EXPECT_EQ(read_file(dir_ + "/err.txt"), "");

  /* --- Import, then Save... proposes the --save path: Return saves there --- */
  start_modeler("--save '" + target + "'");
  main_window = window("Modeler");
  ASSERT_FALSE(main_window.empty()) << read_file(dir_ + "/err.txt");
  import_band(main_window);
  ASSERT_TRUE(wait_output("run 1: 2500 points")) << read_file(dir_ + "/out.txt");
  click(main_window, 250, 25);
  const std::string dialog = window("Save the mesh");
  ASSERT_FALSE(dialog.empty()) << "no save dialog";
  sh("xdotool mousemove --window " + dialog + " 200 80 key Return");
  ASSERT_TRUE(wait_output("\nsaved " + target + "\n")) << read_file(dir_ + "/out.txt");
  EXPECT_NE(read_file(target).find("\nf "), std::string::npos);
  ASSERT_TRUE(wait_output("   saved " + target + " (")) << read_file(dir_ + "/out.txt");
  Picture saved;
  ASSERT_TRUE(settled_screenshot(main_window, &saved));
  const StatusText t = status_text(saved);
  EXPECT_EQ(t.lines, 2);
  EXPECT_LT(t.rightmost, saved.w - 8) << "the status line runs into the window's edge";

  /* --- Quit: the file already holds the mesh, so it is not written again --- */
  const std::string written = read_file(target);
  ASSERT_EQ(std::system(("touch -d '2001-01-01' '" + target + "'").c_str()), 0);
  click(main_window, 350, 25);
  ASSERT_EQ(wait_exit(), 0) << "the host did not quit";
  EXPECT_NE(read_file(dir_ + "/out.txt").find("not saved: " + target + " already holds this mesh"),
            std::string::npos)
      << read_file(dir_ + "/out.txt");
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_LT(st.st_mtime, 1000000000L + 86400L * 365) << "the file was written again";
  EXPECT_EQ(read_file(target), written);
}

// Started where a preview map is missing, the host names it on stderr, once, and under its
// status line.
TEST_F(WindowedHost, MissingPreviewsAreNamed) {
  write_preview("DEMPrev_GTOPO30.raw");
  start_modeler("");
  const std::string main_window = window("Modeler");
  ASSERT_FALSE(main_window.empty()) << read_file(dir_ + "/err.txt");
  ASSERT_TRUE(wait_output("status: ")) << read_file(dir_ + "/out.txt");
  const std::string err = read_file(dir_ + "/err.txt");
  EXPECT_NE(err.find("DEMPrev_MEM50.raw is not in the working folder " + dir_), std::string::npos)
      << err;
  EXPECT_EQ(err.find("DEMPrev_GTOPO30.raw"), std::string::npos) << err;
  EXPECT_EQ(err.find("DEMPrev_MEM50.raw"), err.rfind("DEMPrev_MEM50.raw")) << "said more than once";
  EXPECT_NE(read_file(dir_ + "/out.txt").find("no preview map in " + dir_ + ": DEMPrev_MEM50.raw"),
            std::string::npos);
  Picture shot;
  ASSERT_TRUE(settled_screenshot(main_window, &shot));
  EXPECT_EQ(status_text(shot).lines, 3) << "the status line does not show the note";
  EXPECT_LT(status_text(shot).rightmost, shot.w - 8);
}

}  // namespace
