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
#include "forms/forms.h"
#include "forms/headless.h"
#include "platform/command_line.h"
#include "platform/drive_info.h"
#include "platform/exit_codes.h"
#include "platform/paths.h"
#include "vistamap/FileUtil.h"
#include "vistamap/MainUnit.h"
#include "vistamap/ProgressUnit.h"
#include "vistamap/Resources.h"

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

std::vector<std::string> split(const std::string &text) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, ','))
    if (!part.empty()) parts.push_back(part);
  return parts;
}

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

const char kDescription[] =
    "Builds the 4096 x 4096 preview map that Orogena's map canvas shows, from a whole data\n"
    "set: the 33 GTOPO30 tiles found anywhere below a folder (\"USGS DEM\"), or the three discs\n"
    "of the GSI 50 m mesh set (\"GSI MEM\"), mounted anywhere or kept as ISO 9660 images\n"
    "(volume labels 50M1, 50M2, 50M3) in the folder. It runs Vistamap's own window without\n"
    "showing it.";

const char kFooter[] =
    "Disc answers (--discs), one per prompt in turn: ok, cancel, or ok:DISC (put DISC into the\n"
    "--cdrom stand-in drive, then press OK). Without --discs each disc is asked for once.\n"
    "\n"
    "Examples:\n"
    "  vistamap-batch --folder ~/gtopo30 --type \"USGS DEM\"\n"
    "  vistamap-batch --folder ~/gsi-isos --type gsi --output=/tmp/DEMPrev_MEM50.raw\n"
    "  vistamap-batch --folder /media/$USER/50M1/DATA --type gsi --discs ok,ok,cancel -q\n"
    "\n";

}  // namespace

int main(int argc, char **argv) {
  std::string folder, type, output, answers, drive;
  bool quiet = false;

  CLI::App cli{kDescription, "vistamap-batch"};
  command_line::add_common_options(cli);
  cli.footer(std::string(kFooter) + command_line::exit_codes_help());
  cli.add_option("--folder", folder, "the data folder: tiles below it, or a disc or disc images")
      ->required()
      ->type_name("DIR");
  cli.add_option("--type", type, "the data type: \"GSI MEM\" (or gsi), \"USGS DEM\" (or gtopo30)")
      ->required()
      ->type_name("TYPE")
      ->transform(
          [](std::string value) {
            const std::string key = LowerASCII(value);
            if (key == "gsi mem" || key == "gsi") return std::string("GSI MEM");
            if (key == "usgs dem" || key == "gtopo30") return std::string("USGS DEM");
            throw CLI::ValidationError("\"" + value +
                                       "\" is not a data type: \"GSI MEM\" or \"USGS DEM\"");
          },
          "", "");
  cli.add_option("--output", output,
                 "the preview file (default: DEMPrev_MEM50.raw or DEMPrev_GTOPO30.raw in the "
                 "current folder); \".raw\" is added to a name without extension")
      ->type_name("FILE");
  cli.add_option("--discs", answers, "answers to the disc prompts, separated by commas")
      ->type_name("ANSWERS")
      ->check(
          [](const std::string &value) {
            for (const std::string &a : split(value))
              if (a != "ok" && a != "cancel" && a.compare(0, 3, "ok:") != 0)
                return "a disc answer is ok, cancel or ok:DISC, not " + a;
            return std::string();
          },
          "", "");
  cli.add_option("--cdrom", drive, "a symbolic link standing in for a CD-ROM drive")
      ->type_name("DRIVE");
  cli.add_flag("-q,--quiet", quiet, "no progress bar, and nothing but warnings and errors");
  command_line::CommandLineStop stop;
  if (!command_line::parse_command_line(cli, argc, argv, &stop)) {
    return command_line::print_stop(stop);
  }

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
  if (output.empty()) output = type == "USGS DEM" ? PREVIEW_NAME_GTOPO30 : PREVIEW_NAME_MEM50;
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
  user.discs = split(answers);
  user.answered_by_default = cli.count("--discs") == 0;
  user.quiet = quiet;
  user.progress_bar = !quiet && isatty(STDERR_FILENO);
  user.SetOutput(output);
  if (!drive.empty()) platform_set_drive_info_source(&kDriveSource);
  signal(SIGINT, on_interrupt);

  int status = EXIT_INPUT_ERROR;
  {
    TApplication app(std::make_unique<HeadlessBackend>(user));
    SetStringTable(VistamapStrings());
    app.Title = "Vistamap";
    Form1 = app.CreateForm<TForm1>();
    frmProgress = app.CreateForm<TfrmProgress>();
    app.Run();  // shows the main window

    try {
      Type(*Form1->edtDEM, folder);
      Click(type == "USGS DEM" ? static_cast<TControl &>(*Form1->RadioGTOPO30) : *Form1->RadioDEM);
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
      const MessageRequest &last = user.closing.back();
      std::string text = last.text;
      for (char &c : text)
        if (c == '\r') c = ' ';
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
        }
      }
    }
    Click(*Form1->btnQuit);
    Form1 = nullptr;
    frmProgress = nullptr;
  }
  return status;
}
