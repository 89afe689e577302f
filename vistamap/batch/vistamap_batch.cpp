// vistamap-batch: runs Vistamap's own forms without windows, doing what a user would do.
//
//   vistamap-batch --folder DIR --type "GSI MEM"|"USGS DEM" [--output FILE] [--discs ANSWERS]
//                  [--cdrom DRIVE]
//
// Types DIR into "Data Folder", clicks the data type, chooses FILE through the save dialog
// (without --output the program's default stays), presses "Make" and answers each disc
// prompt in turn from ANSWERS: "ok", "cancel", or "ok:DISC" (put the disc folder DISC into
// the drive, then press OK); prompts beyond the list are cancelled. Ctrl-C presses "Abort".
// Prints the closing message; exits 0 after "Completed.", 1 after "Interrupted.", 2 after an
// error, 64 for a bad command line.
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

#include "forms/forms.h"
#include "forms/headless.h"
#include "platform/drive_info.h"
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
    if (realpath(g_drive.c_str(), disc) == nullptr) return -1;  // an empty drive
    const char *name = strrchr(disc, PLATFORM_SEP);
    int n = snprintf(label, size, "%s", name != nullptr ? name + 1 : disc);
    return n >= 0 ? 0 : -1;
  }
  return platform_system_drive_info()->volume_label(root, label, size);
}

const platform_drive_info_source kDriveSource = {drive_mount_root, drive_type, drive_label};

// Puts a disc into the stand-in drive: the link now points at it.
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

/* ---- The user ---------------------------------------------------------------------------- */

class BatchUser : public Responder {
 public:
  std::vector<std::string> discs;  // answers to the disc prompts, in turn
  std::vector<MessageRequest> closing;
  bool failed = false;

  int Message(const MessageRequest &request) override {
    if (request.type != TMsgDlgType::mtConfirmation) {
      closing.push_back(request);
      return mrOk;
    }
    std::string shown = request.text;
    for (char &c : shown)
      if (c == '\r') c = ' ';
    if (next_ >= discs.size()) {
      fprintf(stderr, "prompt: %s -> cancel (no answer left)\n", shown.c_str());
      return mrCancel;
    }
    const std::string answer = discs[next_++];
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
      fprintf(stderr, "vistamap-batch: interrupted, pressing Abort\n");
      Click(*frmProgress->Button1);
    }
  }

  void SetOutput(const std::string &output) { output_ = output; }

 private:
  size_t next_ = 0;
  std::string output_;
};

int usage(const char *message) {
  fprintf(stderr,
          "vistamap-batch: %s\n"
          "usage: vistamap-batch --folder DIR --type \"GSI MEM\"|\"USGS DEM\" [--output FILE]\n"
          "                      [--discs ANSWERS] [--cdrom DRIVE]\n",
          message);
  return 64;
}

std::vector<std::string> split(const std::string &text) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, ','))
    if (!part.empty()) parts.push_back(part);
  return parts;
}

}  // namespace

int main(int argc, char **argv) {
  std::string folder, type, output, answers, drive;
  bool have_folder = false;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    if (i + 1 >= argc) return usage(("missing value for " + option).c_str());
    std::string value = argv[++i];
    if (option == "--folder") {
      folder = value;
      have_folder = true;
    } else if (option == "--type") {
      type = value;
    } else if (option == "--output") {
      // Typed into the dialog whole, so that a relative name means the current folder, not
      // the folder the dialog opens in.
      output = value;
      if (!output.empty() && output[0] != PLATFORM_SEP) {
        char here[PATH_MAX];
        if (getcwd(here, sizeof here) != nullptr)
          output = std::string(here) + PLATFORM_SEP + output;
      }
    } else if (option == "--discs") {
      answers = value;
    } else if (option == "--cdrom") {
      drive = StripTrailingBackslash(value);
    } else {
      return usage(("unknown option " + option).c_str());
    }
  }
  if (!have_folder) return usage("--folder is required");
  if (type != "GSI MEM" && type != "USGS DEM")
    return usage("--type must be \"GSI MEM\" or \"USGS DEM\"");

  BatchUser user;
  user.discs = split(answers);
  for (const std::string &a : user.discs)
    if (a != "ok" && a != "cancel" && a.compare(0, 3, "ok:") != 0)
      return usage(("a disc answer is ok, cancel or ok:DISC, not " + a).c_str());
  user.SetOutput(output);
  if (!drive.empty()) {
    g_drive = drive;
    platform_set_drive_info_source(&kDriveSource);
  }
  signal(SIGINT, on_interrupt);

  int status = 2;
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
      if (!output.empty()) {
        Click(*Form1->btnBrowse);
        if (Form1->PreviewPath != Form1->SaveDialog->Complete(output)) {
          fprintf(stderr, "vistamap-batch: the save dialog did not take %s\n", output.c_str());
          return 2;
        }
      }
      Click(*Form1->btnVistamap);
    } catch (const std::exception &e) {
      fprintf(stderr, "vistamap-batch: %s\n", e.what());
      return 2;
    }

    if (user.closing.empty()) {
      fprintf(stderr, "vistamap-batch: the build ended without a closing message\n");
    } else {
      const MessageRequest &last = user.closing.back();
      if (last.type == TMsgDlgType::mtError) {
        fprintf(stderr, "error: %s\n", last.text.c_str());
        status = 2;
      } else {
        printf("%s\n", last.text.c_str());
        status = last.text == LoadStr(IDS_COMPLETED) && !user.failed ? 0 : 1;
        if (status == 0 && Form1->PreviewMade)
          fprintf(stderr, "preview: %s\n", Form1->PreviewPath.c_str());
      }
    }
    Click(*Form1->btnQuit);
    Form1 = nullptr;
    frmProgress = nullptr;
  }
  return status;
}
