// Timings of Vistamap's builds, run by hand (never by ctest).
//
//   bench_vistamap gtopo30 DIR [RUNS]   33 real-size tiles (made in DIR when missing), read
//                                       from the page cache; median build time
//   bench_vistamap gsi DIR [RUNS]       a disc of GSI mesh files (made in DIR when missing);
//                                       megabytes of mesh text per second
//   bench_vistamap pump gtopo30|gsi DIR the same build with real FLTK windows (needs DISPLAY)
//                                       against one that never pumps: the cost of pumping,
//                                       and the longest time between two pumps
//
// For example: xvfb-run -a build/bin/bench_vistamap pump gtopo30 /tmp/vistamap-bench
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/gsi_mesh.h"
#include "forms/fltk_backend.h"
#include "forms/headless.h"
#include "platform/drive_info.h"
#include "tools/gsi_mem_writer.h"
#include "tools/gtopo30_writer.h"
#include "vistamap/FileUtil.h"
#include "vistamap/MainUnit.h"
#include "vistamap/ProgressUnit.h"
#include "vistamap/Resources.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace forms;

namespace {

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

/* ---- Data -------------------------------------------------------------------------------- */

void make_tiles(const std::string &dir) {
  // Making the nested folder creates DIR/tiles as well, so both places a tile can go exist before
  // the first fopen.
  fs::create_directories(dir + "/tiles/sub");
  int t = 0;
  for (const sample::TileSpec &tile : sample::tile_specs()) {
    std::string path = dir + "/tiles/" + (t % 2 ? "sub/" : "") + sample::gtopo30_tile_name(tile);
    // Stepped before the skip below, so a tile that is kept still counts and the later ones keep
    // their folder and their values. The path above therefore sees t from 0, the sample formula
    // from 1.
    ++t;
    const int cols = tile.columns(), rows = tile.rows();
    std::vector<uint8_t> row(static_cast<size_t>(cols) * GTOPO30_SAMPLE_BYTES);
    // A tile is kept only at its exact size, for example 6000 rows x 9600 bytes = 57,600,000 for a
    // 40 x 50 degree one; a file cut short by an interrupted run is written again.
    if (fs::exists(path) && fs::file_size(path) == static_cast<uintmax_t>(rows) * row.size())
      continue;
    FILE *f = fopen(path.c_str(), "wb");
    for (int i = 0; i < rows; ++i) {
      // The remainder less 300 lies in -300..4699, which fits 16 bits and gives land and below-sea
      // samples; the first sample of the first tile is 100 - 300 = -200.
      for (int j = 0; j < cols; ++j)
        sample::put_gtopo30_sample(&row[static_cast<size_t>(j) * GTOPO30_SAMPLE_BYTES],
                                   static_cast<int16_t>((i * 3 + j * 7 + t * 100) % 5000 - 300));
      fwrite(row.data(), 1, row.size(), f);
    }
    fclose(f);
  }
}

// Reads each regular file under dir to its end and drops the data, so that the timed builds find
// it in the page cache and the first run is not charged for the disk.
void warm_cache(const std::string &dir) {
  std::vector<char> buffer(1 << 20);
  for (const auto &e : fs::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    FILE *f = fopen(e.path().c_str(), "rb");
    while (fread(buffer.data(), 1, buffer.size(), f) > 0) {
    }
    fclose(f);
  }
}

// Disc 2 with every mesh of p 53..54 and u 35..42: 16 first-order meshes of 64 files.
uintmax_t make_disc(const std::string &dir) {
  std::string data = dir + "/disc/" GSI_DISC_DATA_FOLDER;
  uintmax_t bytes = 0;
  std::string text;
  for (int p = 53; p <= 54; ++p) {
    for (int u = 35; u <= 42; ++u) {
      char name[64];
      gsi_mesh_folder_name(name, sizeof name, p, u);
      // Copied into a string here because the loops below reuse name for the file names.
      std::string folder = data + "/" + name;
      fs::create_directories(folder);
      for (int a = 0; a < GSI_MESH_SUBDIVISIONS; ++a) {
        for (int b = 0; b < GSI_MESH_SUBDIVISIONS; ++b) {
          // For p 53, u 35, a 1, b 2 this is mesh x = 1082, y = 425, and the file is "533512.MEM".
          gsi_mesh_file_name(name, sizeof name, gsi_mesh_x(u, b), gsi_mesh_y(p, a));
          std::string path = folder + "/" + name;
          if (!fs::exists(path)) {
            // The text is made at the first missing file and shared by the rest; when the disc is
            // already there it is not made at all.
            if (text.empty())
              text = sample::mem_file_text(
                  0, [](int i, int j) { return (i * 37 + j * 11) % 15000 - 50; });
            // The temporary stream closes at the end of this statement, so the size read next
            // covers the whole text.
            std::ofstream(path, std::ios::binary) << text;
          }
          // Files found and files just written both count: the total over all 2 x 8 x 64 = 1024 of
          // them is what main divides by the build time.
          bytes += fs::file_size(path);
        }
      }
    }
  }
  return bytes;
}

// The drive callbacks are plain functions without a context argument, so they find the disc's
// folder here; main sets it before it registers them.
std::string g_disc;
// snprintf returns the full length it wanted, without the terminating null, so a result equal to
// size is already a truncation and gives -1.
int disc_root(const char *, char *root, size_t size) {
  return snprintf(root, size, "%s/", g_disc.c_str()) < static_cast<int>(size) ? 0 : -1;
}
int disc_type(const char *) {
  return PLATFORM_DRIVE_CDROM;
}
// Whatever drive is asked about, the label is "50M2", the disc whose ranges (p 30..63, u 35..42)
// take in the meshes make_disc writes.
int disc_label(const char *, char *label, size_t size) {
  snprintf(label, size, "%s", gsi_discs[1].label);
  return 0;
}

/* ---- Backends ---------------------------------------------------------------------------- */

// Never pumps: the build's own cost.
class SilentUser : public Responder {
 public:
  // Answers without a person: a confirmation gets OK only when its text names 50M2, the one disc
  // there is data for, and Cancel otherwise. Errors go to stderr, so a failed build does not pass
  // for a fast one unnoticed.
  int Message(const MessageRequest &r) override {
    if (r.type == TMsgDlgType::mtConfirmation)
      return r.text.find("50M2") != std::string::npos ? mrOk : mrCancel;
    if (r.type == TMsgDlgType::mtError) fprintf(stderr, "error: %s\n", r.text.c_str());
    return mrOk;
  }
  bool SaveDialog(const TSaveDialog &, std::string &) override { return false; }
  bool BrowseFolder(TFolderBrowser &, std::string &) override { return false; }
};

// Real windows, with the time between two pumps measured; message boxes answered at once.
class TimedFltk : public FltkBackend {
 public:
  // A gap runs from the end of one pump to the start of the next, so time spent inside a pump is
  // not part of it. The first pump has no predecessor and sets no gap. Calls that TApplication's
  // stride swallows do not arrive here.
  void ProcessMessages() override {
    Clock::time_point now = Clock::now();
    if (pumps_ > 0) {
      double gap = std::chrono::duration<double>(now - last_).count();
      if (gap > longest_gap) {
        longest_gap = gap;
        // Taken before the count steps, so this is the number of pumps finished before the gap.
        longest_at = pumps_;
      }
    }
    ++pumps_;
    FltkBackend::ProcessMessages();
    last_ = Clock::now();
    double spent = std::chrono::duration<double>(last_ - now).count();
    in_pumps += spent;
    // A pump of 200 us adds to both sums, one of 5 us to in_pumps alone.
    if (spent > 50e-6) {
      if (slow_pumps == 0) first_slow = spent;
      ++slow_pumps;
      in_slow_pumps += spent;
    }
  }
  double in_pumps = 0;
  long slow_pumps = 0;  // the ones that handled window events (over 50 us)
  double in_slow_pumps = 0;
  double first_slow = 0;  // the first, which draws the progress window
  long longest_at = 0;
  long pumps() const { return pumps_; }
  int MessageBox(const MessageRequest &r) override { return user_.Message(r); }
  double longest_gap = 0;

 private:
  SilentUser user_;
  long pumps_ = 0;
  Clock::time_point last_;
};

double build_once(std::unique_ptr<Backend> backend, const std::string &folder, bool gtopo30,
                  const std::string &out, double *longest_gap = nullptr) {
  // Taken before the backend is moved into app, which owns it from then on; the pointer stays good
  // until app is destroyed at return. It is null for the headless backend, which skips the
  // statistics.
  TimedFltk *timed = dynamic_cast<TimedFltk *>(backend.get());
  TApplication app(std::move(backend));
  SetStringTable(VistamapStrings());
  app.Title = "Vistamap";
  // The first form created becomes the application's main form, so this order matters.
  Form1 = app.CreateForm<TForm1>();
  frmProgress = app.CreateForm<TfrmProgress>();
  Form1->Show();
  Form1->edtDEM->SetText(folder);
  if (gtopo30) Form1->RadioGTOPO30->SetChecked(true);
  Form1->PreviewPath = out;
  // The clock starts once the forms are made and shown, so their set-up is not counted.
  Clock::time_point start = Clock::now();
  // Called directly, not through HandleEvent: an exception that escapes the handler leaves
  // build_once instead of turning into a message box.
  Form1->btnVistamapClick(Form1);
  double elapsed = seconds_since(start);
  if (timed != nullptr && longest_gap != nullptr) {
    *longest_gap = timed->longest_gap;
    fprintf(stderr,
            "  %ld pumps, %.1f ms inside them (%.2f%% of the build); %ld handled events, %.1f ms "
            "(the first %.1f ms); longest gap %.2f ms before pump %ld\n",
            timed->pumps(), timed->in_pumps * 1e3, timed->in_pumps / elapsed * 100,
            timed->slow_pumps, timed->in_slow_pumps * 1e3, timed->first_slow * 1e3,
            timed->longest_gap * 1e3, timed->longest_at);
  }
  // app destroys both forms on return, so the globals are cleared rather than left dangling
  // between runs.
  Form1 = nullptr;
  frmProgress = nullptr;
  return elapsed;
}

// Works on its own copy, since sorting reorders it, and needs at least one value. With an even
// count it takes the upper of the middle two: 1, 2, 3, 4 gives 3.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: bench_vistamap gtopo30|gsi DIR [RUNS] | pump gtopo30|gsi DIR\n");
    return 64;
  }
  std::string mode = argv[1];
  const bool pump = mode == "pump";
  // With pump, the arguments move up by one: the kind is argv[2], the folder argv[3], and the
  // number of runs stays 5.
  const std::string kind = pump ? argv[2] : mode;
  const std::string dir = pump ? (argc > 3 ? argv[3] : "/tmp/vistamap-bench") : argv[2];
  const int runs = !pump && argc > 3 ? atoi(argv[3]) : 5;
  fs::create_directories(dir);
  const bool gtopo30 = kind == "gtopo30";
  std::string folder;
  uintmax_t bytes = 0;
  if (gtopo30) {
    make_tiles(dir);
    folder = dir + "/tiles";
  } else {
    bytes = make_disc(dir);
    g_disc = dir + "/disc";
    // Static, so the structure stays valid however long the registered pointer is used.
    static const platform_drive_info_source source = {disc_root, disc_type, disc_label, nullptr};
    platform_set_drive_info_source(&source);
    folder = g_disc + "/DATA";
  }
  warm_cache(gtopo30 ? folder : g_disc);
  const std::string out = dir + "/preview.raw";

  std::vector<double> silent;
  for (int r = 0; r < runs; ++r) {
    // Lives to the end of the iteration, past the backend that build_once destroys.
    SilentUser user;
    silent.push_back(
        build_once(std::make_unique<HeadlessBackend>(user, 1 << 30), folder, gtopo30, out));
  }
  double base = median(silent);
  printf("%s build, no pumping: median %.3f s of %d runs", kind.c_str(), base, runs);
  // Megabytes are 10^6 bytes: 100 MB built in a median of 0.5 s prints 200 MB/s.
  if (!gtopo30) printf(" (%.1f MB of mesh text: %.0f MB/s)", bytes / 1e6, bytes / 1e6 / base);
  printf("\n");
  if (!pump) return 0;

  std::vector<double> windowed;
  double gap = 0;
  for (int r = 0; r < runs; ++r) {
    double g = 0;
    windowed.push_back(build_once(std::make_unique<TimedFltk>(), folder, gtopo30, out, &g));
    // The worst gap of all runs is kept, not a median, because it bounds how long an Abort press
    // can wait.
    gap = std::max(gap, g);
  }
  double with_windows = median(windowed);
  // Medians of 1.05 s against 1.00 s print 5.0% more; a gap of 0.0025 s prints 2.50 ms and a wait
  // of 12.50 ms.
  printf(
      "%s build, FLTK windows pumping: median %.3f s (%.1f%% more); longest time between two pumps "
      "%.2f ms,\n"
      "so an Abort press waits at most %.2f ms (10 ms throttle + that gap)\n",
      kind.c_str(), with_windows, (with_windows / base - 1) * 100, gap * 1e3, 10 + gap * 1e3);
  return 0;
}
