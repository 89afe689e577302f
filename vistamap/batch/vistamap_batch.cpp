// vistamap-batch: runs Vistamap's own forms without windows, doing what a user would do.
//
// Types the folder into "Data Folder", clicks the data type, chooses the output file through
// the save dialog (by default the data type's preview name in the current folder), presses
// "Make" and answers each disc prompt in turn. Ctrl-C presses "Abort". See --help.
//
// --cdrom DRIVE stands in for a CD-ROM drive: DRIVE is a symbolic link that "ok:DISC" points
// at DISC, and the disc's volume label is the name of the folder DRIVE points at.
#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "formats/preview_file.h"
#include "formats/preview_raster.h"
#include "forms/forms.h"
#include "forms/headless.h"
#include "platform/command_line.h"
#include "platform/drive_info.h"
#include "platform/exit_codes.h"
#include "platform/paths.h"
#include "platform/replace_file.h"
#include "vistamap/FileUtil.h"
#include "vistamap/MainUnit.h"
#include "vistamap/ProgressUnit.h"
#include "vistamap/Resources.h"
#include "vistamap/ShownText.h"
#include "vistamap/batch/batch_args.h"

using namespace forms;

namespace {

volatile sig_atomic_t g_interrupt = 0;
void on_interrupt(int) {
  g_interrupt = 1;
}

/* ---- The stand-in CD-ROM drive ----------------------------------------------------------- */

std::string g_drive;  // without a trailing separator

bool on_drive(const char *path) {
  std::string p = path != nullptr ? path : "";
  return p == g_drive || (p.size() > g_drive.size() && p.compare(0, g_drive.size(), g_drive) == 0 &&
                          p[g_drive.size()] == PLATFORM_SEP);
}

int drive_mount_root(const char *path, char *root, size_t size) {
  if (on_drive(path)) {
    int n = snprintf(root, size, "%s%c", g_drive.c_str(), PLATFORM_SEP);
    return n >= 0 && static_cast<size_t>(n) < size ? 0 : -1;
  }
  return platform_system_drive_info()->mount_root(path, root, size);
}

int drive_type(const char *root) {
  if (root != nullptr && StripTrailingBackslash(root) == g_drive) return PLATFORM_DRIVE_CDROM;
  return platform_system_drive_info()->drive_type(root);
}

int drive_label(const char *root, char *label, size_t size) {
  if (root != nullptr && StripTrailingBackslash(root) == g_drive) {
    char disc[PATH_MAX];
#ifdef _WIN32
    if (_fullpath(disc, g_drive.c_str(), sizeof disc) == nullptr) return -1;
#else
    if (realpath(g_drive.c_str(), disc) == nullptr) return -1;  // an empty drive
#endif
    const char *name = strrchr(disc, PLATFORM_SEP);
    int n = snprintf(label, size, "%s", name != nullptr ? name + 1 : disc);
    return n >= 0 ? 0 : -1;
  }
  return platform_system_drive_info()->volume_label(root, label, size);
}

const platform_drive_info_source kDriveSource = {drive_mount_root, drive_type, drive_label,
                                                 nullptr};

// Puts a disc into the stand-in drive: the link now points at it.
#ifdef _WIN32
// Windows has no link an unprivileged user may make: the stand-in drive is a POSIX feature.
bool insert_disc(const std::string &disc) {
  fprintf(stderr,
          "vistamap-batch: cannot insert %s into %s: the Windows build has no stand-in drive\n",
          disc.c_str(), g_drive.c_str());
  return false;
}
// Nothing to put back where no disc can be inserted.
struct DriveRestore {};
#else
bool insert_disc(const std::string &disc) {
  struct stat st;
  if (lstat(g_drive.c_str(), &st) == 0) {
    if (!S_ISLNK(st.st_mode)) {
      fprintf(stderr, "vistamap-batch: %s is not a symbolic link; it cannot stand in for a drive\n",
              g_drive.c_str());
      return false;
    }
    unlink(g_drive.c_str());
  }
  char absolute[PATH_MAX];
  const char *target = realpath(disc.c_str(), absolute) != nullptr ? absolute : disc.c_str();
  if (symlink(target, g_drive.c_str()) != 0) {
    fprintf(stderr, "vistamap-batch: cannot insert %s into %s: %s\n", disc.c_str(), g_drive.c_str(),
            strerror(errno));
    return false;
  }
  return true;
}
// A link of the user's given as the drive is put back as it was once the run is over, whatever
// discs were inserted into it meanwhile. A link the run made itself stays, pointing at the
// last disc.
class DriveRestore {
 public:
  DriveRestore() {
    struct stat st;
    if (g_drive.empty() || lstat(g_drive.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return;
    char target[PATH_MAX];
    const ssize_t n = readlink(g_drive.c_str(), target, sizeof target - 1);
    if (n < 0) return;
    target_.assign(target, static_cast<size_t>(n));
    had_link_ = true;
  }
  ~DriveRestore() {
    if (!had_link_) return;
    char now[PATH_MAX];
    const ssize_t n = readlink(g_drive.c_str(), now, sizeof now - 1);
    if (n >= 0 && target_ == std::string(now, static_cast<size_t>(n))) return;
    unlink(g_drive.c_str());
    if (symlink(target_.c_str(), g_drive.c_str()) != 0)
      fprintf(stderr, "vistamap-batch: cannot point %s back at %s: %s\n", g_drive.c_str(),
              target_.c_str(), strerror(errno));
  }
  DriveRestore(const DriveRestore &) = delete;
  DriveRestore &operator=(const DriveRestore &) = delete;

 private:
  bool had_link_ = false;
  std::string target_;
};

#endif
/* ---- The user ---------------------------------------------------------------------------- */

class BatchUser : public Responder {
 public:
  std::vector<std::string> discs;   // answers to the disc prompts, in turn
  bool answered_by_default = true;  // no --discs: OK once per disc, Cancel when asked again
  bool quiet = false;
  bool progress_bar = false;
  std::vector<MessageRequest> closing;
  bool failed = false;

  int Message(const MessageRequest &request) override {
    if (request.type != TMsgDlgType::mtConfirmation) {
      closing.push_back(request);
      return mrOk;
    }
    ClearBar();
    std::string shown = request.text;
    for (char &c : shown)
      if (c == '\r') c = ' ';
    shown = ShownText(shown);  // a label read from a disc may hold any byte
    std::string answer;
    if (answered_by_default) {
      // The prompt names its disc first; a second prompt for it means the disc was not found.
      const std::string disc = shown.substr(0, shown.find(" is into"));
      answer = disc == last_prompt_ ? "cancel" : "ok";
      last_prompt_ = disc;
    } else if (next_ < discs.size()) {
      answer = discs[next_++];
    } else {
      answer = "cancel";
    }
    if (!quiet || answer == "cancel")
      fprintf(stderr, "prompt: %s -> %s\n", shown.c_str(), answer.c_str());
    if (answer == "cancel") return mrCancel;
    if (answer.compare(0, 3, "ok:") == 0 && !insert_disc(answer.substr(3))) {
      failed = true;
      return mrCancel;
    }
    return mrOk;
  }

  bool SaveDialog(const TSaveDialog &, std::string &file_name) override {
    if (output_.empty()) return false;
    file_name = output_;
    return true;
  }

  bool BrowseFolder(TFolderBrowser &, std::string &) override { return false; }

  void Pump() override {
    if (g_interrupt && frmProgress != nullptr && frmProgress->Visible()) {
      g_interrupt = 0;
      ClearBar();
      fprintf(stderr, "vistamap-batch: interrupted, pressing Abort\n");
      Click(*frmProgress->Button1);
    }
    if (progress_bar && frmProgress != nullptr && frmProgress->Visible()) DrawBar();
  }

  void SetOutput(const std::string &output) { output_ = output; }

  // Takes the bar's line away before anything else is written to the terminal.
  void ClearBar() {
    if (!bar_shown_) return;
    fputs("\r\033[K", stderr);
    bar_shown_ = false;
    drawn_ = -1;
  }

 private:
  void DrawBar() {
    const int position = frmProgress->ProgressBar1->Position();
    const std::string caption = frmProgress->Caption();
    if (position == drawn_ && caption == drawn_caption_) return;
    drawn_ = position;
    drawn_caption_ = caption;
    const int width = 40;
    const int filled = std::max(0, std::min(width, position * width / 100));
    fprintf(stderr, "\r%s [%s%s] %3d%%", caption.c_str(),
            std::string(static_cast<size_t>(filled), '#').c_str(),
            std::string(static_cast<size_t>(width - filled), '.').c_str(), position);
    fflush(stderr);
    bar_shown_ = true;
  }

  size_t next_ = 0;
  std::string last_prompt_;
  std::string output_;
  bool bar_shown_ = false;
  int drawn_ = -1;
  std::string drawn_caption_;
};

// Whether folder, or a folder up to depth levels below it, holds a file whose name ends with
// one of the endings (any letter case): what a build that found nothing can point the user to.
bool holds_any(const std::string &folder, const std::vector<std::string> &endings, int depth) {
  for (const std::string &name : ListFolder(folder)) {
    const std::string path = folder + PLATFORM_SEP + name;
    if (DirectoryExists(path)) {
      if (depth > 0 && holds_any(path, endings, depth - 1)) return true;
      continue;
    }
    const std::string lower = LowerASCII(name);
    for (const std::string &ending : endings)
      if (lower.size() > ending.size() &&
          lower.compare(lower.size() - ending.size(), ending.size(), ending) == 0)
        return true;
  }
  return false;
}

// The status an error box ends the run with: a save that failed is an output error, anything
// else an input error (a file that cannot be read, a malformed mesh file).
int error_status(const std::string &text, const std::string &preview_path) {
  if (text == "Out of memory") return EXIT_OUT_OF_MEMORY;
  for (const char *prefix : {"Cannot create file \"", "Cannot write file \""})
    if (text.compare(0, strlen(prefix), prefix) == 0 &&
        text.compare(strlen(prefix), preview_path.size(), preview_path) == 0)
      return EXIT_OUTPUT_ERROR;
  return EXIT_INPUT_ERROR;
}

std::string absolute(const std::string &path) {
  if (path.empty() || platform_path_is_absolute(path.c_str())) return path;
  char here[PATH_MAX];
  if (getcwd(here, sizeof here) == nullptr) return path;
  return std::string(here) + PLATFORM_SEP + path;
}

}  // namespace

int main(int argc, char **argv) {
  BatchArgs args;
  command_line::CommandLineStop stop;
  if (!ParseBatchArgs(argc, argv, &args, &stop)) return command_line::print_stop(stop);
  const std::string &folder = args.folder, &type = args.type, &answers = args.answers,
                    &drive = args.drive;
  std::string output = args.output;
  const bool quiet = args.quiet;

  /* --- Checks before any work --- */
  if (!drive.empty()) g_drive = StripTrailingBackslash(drive);
  // A folder on the stand-in drive is there only once a disc is put in.
  const bool on_stand_in = !drive.empty() && on_drive(StripTrailingBackslash(folder).c_str());
  struct stat st;
  if (!on_stand_in && stat(folder.c_str(), &st) != 0) {
    fprintf(stderr, "vistamap-batch: --folder %s: %s\n", folder.c_str(), strerror(errno));
    return EXIT_INPUT_ERROR;
  }
  if (!on_stand_in && !S_ISDIR(st.st_mode)) {
    fprintf(stderr, "vistamap-batch: --folder %s: not a folder\n", folder.c_str());
    return EXIT_INPUT_ERROR;
  }
  // Typed into the dialog whole, so that a relative name means the current folder, not the
  // folder the dialog opens in.
  if (output.empty())
    output = type == "USGS DEM"      ? PREVIEW_NAME_GTOPO30
             : type == "GDAL RASTER" ? PREVIEW_NAME_GDAL
                                     : PREVIEW_NAME_MEM50;
  output = absolute(output);
  const std::string out_folder = ExtractFolderPart(output);
  if (stat(out_folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    fprintf(stderr, "vistamap-batch: --output %s: no folder %s\n", output.c_str(),
            out_folder.c_str());
    return EXIT_OUTPUT_ERROR;
  }
  if (access(out_folder.c_str(), W_OK) != 0) {
    fprintf(stderr, "vistamap-batch: --output %s: the folder %s is not writable\n", output.c_str(),
            out_folder.c_str());
    return EXIT_OUTPUT_ERROR;
  }

  BatchUser user;
  user.discs = SplitAnswers(answers);
  user.answered_by_default = !args.answers_given;
  user.quiet = quiet;
  user.progress_bar = !quiet && isatty(STDERR_FILENO);
  user.SetOutput(output);
  if (!drive.empty()) platform_set_drive_info_source(&kDriveSource);
  signal(SIGINT, on_interrupt);
  platform_replace_clean_up_on_signals();  // the other signals, and SIGXFSZ as a failed write

  int status = EXIT_INPUT_ERROR;
  const DriveRestore restore_drive;
  {
    TApplication app(std::make_unique<HeadlessBackend>(user));
    SetStringTable(VistamapStrings());
    app.Title = "Vistamap";
    Form1 = app.CreateForm<TForm1>();
    frmProgress = app.CreateForm<TfrmProgress>();
    app.Run();  // shows the main window

    try {
      Type(*Form1->edtDEM, folder);
      Click(type == "USGS DEM"      ? static_cast<TControl &>(*Form1->RadioGTOPO30)
            : type == "GDAL RASTER" ? static_cast<TControl &>(*Form1->RadioGDAL)
                                    : *Form1->RadioDEM);
      Click(*Form1->btnBrowse);
      if (Form1->PreviewPath != Form1->SaveDialog->Complete(output)) {
        fprintf(stderr, "vistamap-batch: --output %s: the save dialog did not take it\n",
                output.c_str());
        return EXIT_USAGE;
      }
      Click(*Form1->btnVistamap);
    } catch (const std::exception &e) {
      fprintf(stderr, "vistamap-batch: %s\n", e.what());
      return EXIT_INPUT_ERROR;
    }
    user.ClearBar();

    if (user.closing.empty()) {
      fprintf(stderr, "vistamap-batch: the build ended without a closing message\n");
    } else {
      // Boxes before the closing one: the files a raster build skipped.
      for (size_t i = 0; i + 1 < user.closing.size(); ++i) {
        std::string text = user.closing[i].text;
        for (char &c : text)
          if (c == '\r') c = '\n';
        fprintf(stderr, "vistamap-batch: warning: %s\n", text.c_str());
      }
      const MessageRequest &last = user.closing.back();
      std::string text = last.text;
      for (char &c : text)
        if (c == '\r') c = ' ';
      text = ShownText(text);
      if (last.type == TMsgDlgType::mtError) {
        fprintf(stderr, "vistamap-batch: error: %s\n", text.c_str());
        status = error_status(last.text, Form1->PreviewPath);
      } else if (last.type == TMsgDlgType::mtWarning) {
        fprintf(stderr, "vistamap-batch: %s\n", text.c_str());
        // A folder of the other data type is the likeliest slip.
        const std::string data = StripTrailingBackslash(folder);
        if (type == "USGS DEM" && holds_any(data, {".mem", ".iso"}, 4))
          fprintf(stderr,
                  "vistamap-batch: %s holds GSI mesh files or disc images: "
                  "--type \"GSI MEM\"?\n",
                  data.c_str());
        if (type == "GSI MEM" && holds_any(data, {".dem"}, 4))
          fprintf(stderr, "vistamap-batch: %s holds GTOPO30 tiles: --type \"USGS DEM\"?\n",
                  data.c_str());
        status = EXIT_NOTHING_MADE;
      } else {
        status = user.failed ? EXIT_NOTHING_MADE : EXIT_DONE;
        if (!quiet) {
          printf("%s\n", text.c_str());
          fprintf(stderr, "preview: %s\n", Form1->PreviewPath.c_str());
          if (type == "GDAL RASTER") {
            const PreviewRasterRef &ref = Form1->RasterRef;
            fprintf(stderr,
                    "geo-reference: %s\n  extent %.6f W..E %.6f, %.6f S..N %.6f degrees; heights "
                    "%.2f to %.2f m\n",
                    RasterPreviewRefPathOf(Form1->PreviewPath).c_str(), ref.west, ref.east,
                    ref.south, ref.north, ref.low, ref.high);
          }
        }
      }
    }
    Click(*Form1->btnQuit);
    Form1 = nullptr;
    frmProgress = nullptr;
  }
  return status;
}
