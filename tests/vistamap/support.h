// Fixtures for Vistamap's tests: a temporary folder, a headless session of Vistamap's own
// forms, a stand-in CD-ROM drive, a stand-in mount table, and writers of GTOPO30 tiles and
// GSI mesh files.
#ifndef TESTS_VISTAMAP_SUPPORT_H
#define TESTS_VISTAMAP_SUPPORT_H

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "forms/forms.h"
#include "forms/headless.h"
#include "platform/drive_info.h"
#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"
#include "tools/gsi_mem_writer.h"
#include "tools/gtopo30_writer.h"
#include "vistamap/MainUnit.h"
#include "vistamap/ProgressUnit.h"
#include "vistamap/Resources.h"

namespace vmtest {

namespace fs = std::filesystem;

// Every test's folder is a fresh one; a folder that cannot be made stops the run.
class TempDir : public test_support::TempDir {
 public:
  TempDir() : test_support::TempDir("vistamap-test") {
    if (path().empty()) abort();
  }
};

using test_support::read_bytes;
using test_support::run_process;

inline void make_dirs(const std::string &path) {
  fs::create_directories(path);
}

inline void write_file(const std::string &path, const std::string &content) {
  std::ofstream(path, std::ios::binary) << content;
}

// Records every position a progress bar is given.
class ProgressRecorder : public forms::Peer {
 public:
  explicit ProgressRecorder(forms::TProgressBar &bar) : bar_(bar) {}
  void Sync() override {
    positions.push_back(bar_.Position());
    captions.push_back(bar_.Form()->Caption());
  }
  std::vector<int> positions;
  std::vector<std::string> captions;  // of the progress window, at each position

 private:
  forms::TProgressBar &bar_;
};

// Vistamap's two windows in the headless backend, shown as at start.
class Session {
 public:
  explicit Session(int stride = 1024) {
    app = std::make_unique<forms::TApplication>(
        std::make_unique<forms::HeadlessBackend>(user, stride));
    forms::SetStringTable(VistamapStrings());
    app->Title = "Vistamap";
    Form1 = app->CreateForm<TForm1>();
    frmProgress = app->CreateForm<TfrmProgress>();
    app->Run();
    form = Form1;
  }
  ~Session() {
    app.reset();
    Form1 = nullptr;
    frmProgress = nullptr;
  }

  void choose_output(const std::string &path) {
    user.save_answers.push_back(path);
    forms::Click(*form->btnBrowse);
  }
  void make() { forms::Click(*form->btnVistamap); }
  // FOLDER, made if need be, holds one GTOPO30 tile of one sample (1000 m) and is chosen as
  // the source of a GTOPO30 preview.
  void choose_one_sample_tile(const std::string &folder) {
    make_dirs(folder);
    write_file(folder + "/W000S60.DEM", std::string("\x03\xE8", 2));
    forms::Type(*form->edtDEM, folder);
    forms::Click(*form->RadioGTOPO30);
  }
  ProgressRecorder &record_progress() {
    auto recorder = std::make_unique<ProgressRecorder>(*frmProgress->ProgressBar1);
    ProgressRecorder *raw = recorder.get();
    frmProgress->ProgressBar1->SetPeer(std::move(recorder));
    return *raw;
  }
  // The boxes shown that were not disc prompts.
  std::vector<forms::MessageRequest> closing() const {
    std::vector<forms::MessageRequest> out;
    for (const auto &m : user.messages)
      if (m.type != forms::TMsgDlgType::mtConfirmation) out.push_back(m);
    return out;
  }
  int prompts_for(const std::string &label) const {
    int n = 0;
    for (const auto &m : user.messages)
      if (m.type == forms::TMsgDlgType::mtConfirmation && m.text.find(label) != std::string::npos)
        ++n;
    return n;
  }

  forms::ScriptedResponder user;
  std::unique_ptr<forms::TApplication> app;
  TForm1 *form = nullptr;
};

// A CD-ROM drive standing in for the system's: `drive` is a symbolic link that insert()
// points at a disc folder, and the label is whatever insert() was told.
class DriveDouble {
 public:
  explicit DriveDouble(const std::string &drive) {
    instance() = this;
    drive_ = drive;
    static const platform_drive_info_source source = {mount_root, drive_type, volume_label,
                                                      nullptr};
    platform_set_drive_info_source(&source);
  }
  ~DriveDouble() {
    platform_set_drive_info_source(nullptr);
    instance() = nullptr;
  }
  void insert(const std::string &disc, const std::string &label, int type = PLATFORM_DRIVE_CDROM) {
    unlink(drive_.c_str());
    if (symlink(disc.c_str(), drive_.c_str()) != 0) abort();
    label_ = label;
    type_ = type;
  }
  const std::string &drive() const { return drive_; }

 private:
  static DriveDouble *&instance() {
    static DriveDouble *current = nullptr;
    return current;
  }
  static bool is_drive(const char *path) {
    std::string p = path, d = instance()->drive_;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p == d || p.compare(0, d.size() + 1, d + "/") == 0;
  }
  static int mount_root(const char *path, char *root, size_t size) {
    if (!is_drive(path)) return platform_system_drive_info()->mount_root(path, root, size);
    return snprintf(root, size, "%s/", instance()->drive_.c_str()) < static_cast<int>(size) ? 0
                                                                                            : -1;
  }
  static int drive_type(const char *root) {
    return is_drive(root) ? instance()->type_ : platform_system_drive_info()->drive_type(root);
  }
  static int volume_label(const char *root, char *label, size_t size) {
    if (!is_drive(root)) return platform_system_drive_info()->volume_label(root, label, size);
    snprintf(label, size, "%s", instance()->label_.c_str());
    return 0;
  }

  std::string drive_;
  std::string label_;
  int type_ = PLATFORM_DRIVE_CDROM;
};

// The system's mount table standing in for one that lists the given discs, each a folder
// named by its mount point: what a desktop shows with discs at /media/u/50M1 and so on.
class MountTableDouble {
 public:
  struct Disc {
    std::string mount_point;
    std::string label;
  };
  explicit MountTableDouble(std::vector<Disc> discs) {
    instance() = this;
    discs_ = std::move(discs);
    static const platform_drive_info_source source = {mount_root, drive_type, volume_label,
                                                      list_volumes};
    platform_set_drive_info_source(&source);
  }
  ~MountTableDouble() {
    platform_set_drive_info_source(nullptr);
    instance() = nullptr;
  }

 private:
  static MountTableDouble *&instance() {
    static MountTableDouble *current = nullptr;
    return current;
  }
  static const Disc *disc_of(const char *path) {
    std::string p = path;
    for (const Disc &d : instance()->discs_)
      if (p == d.mount_point || p.compare(0, d.mount_point.size() + 1, d.mount_point + "/") == 0)
        return &d;
    return nullptr;
  }
  static int mount_root(const char *path, char *root, size_t size) {
    const Disc *d = disc_of(path);
    if (d == nullptr) return platform_system_drive_info()->mount_root(path, root, size);
    return snprintf(root, size, "%s/", d->mount_point.c_str()) < static_cast<int>(size) ? 0 : -1;
  }
  static int drive_type(const char *root) {
    return disc_of(root) != nullptr ? PLATFORM_DRIVE_CDROM
                                    : platform_system_drive_info()->drive_type(root);
  }
  static int volume_label(const char *root, char *label, size_t size) {
    const Disc *d = disc_of(root);
    if (d == nullptr) return platform_system_drive_info()->volume_label(root, label, size);
    snprintf(label, size, "%s", d->label.c_str());
    return 0;
  }
  static int list_volumes(platform_volume *volumes, int max) {
    int n = 0;
    volumes[n++] = platform_volume{"/", PLATFORM_DRIVE_FIXED, ""};
    for (const Disc &d : instance()->discs_) {
      if (n == max) break;
      platform_volume &v = volumes[n++];
      snprintf(v.mount_point, sizeof v.mount_point, "%s/", d.mount_point.c_str());
      v.drive_type = PLATFORM_DRIVE_CDROM;
      snprintf(v.label, sizeof v.label, "%s", d.label.c_str());
    }
    return n;
  }

  std::vector<Disc> discs_;
};

/* ---- Source files ------------------------------------------------------------------------ */

// A GTOPO30 tile of its real size: rows x cols samples from value(i, j).
template <class Value>
void write_tile(const std::string &path, bool antarctic, const Value &value) {
  const int cols = antarctic ? 7200 : 4800, rows = antarctic ? 3600 : 6000;
  std::vector<uint8_t> row(static_cast<size_t>(cols) * GTOPO30_SAMPLE_BYTES);
  FILE *f = fopen(path.c_str(), "wb");
  if (f == nullptr) abort();
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < cols; ++j)
      sample::put_gtopo30_sample(&row[static_cast<size_t>(j) * GTOPO30_SAMPLE_BYTES],
                                 static_cast<int16_t>(value(i, j)));
    fwrite(row.data(), 1, row.size(), f);
  }
  fclose(f);
}

// The bytes of a tile's first samples, as a tile stores them: the start of a short tile.
inline std::string tile_bytes(std::initializer_list<int16_t> samples) {
  std::string bytes(samples.size() * GTOPO30_SAMPLE_BYTES, '\0');
  size_t at = 0;
  for (int16_t v : samples) {
    sample::put_gtopo30_sample(reinterpret_cast<unsigned char *>(&bytes[at]), v);
    at += GTOPO30_SAMPLE_BYTES;
  }
  return bytes;
}

// A tile that holds one value everywhere, written a row at a time.
inline void write_flat_tile(const std::string &path, bool antarctic, int value) {
  const int cols = antarctic ? 7200 : 4800, rows = antarctic ? 3600 : 6000;
  std::vector<uint8_t> row(static_cast<size_t>(cols) * GTOPO30_SAMPLE_BYTES);
  for (int j = 0; j < cols; ++j)
    sample::put_gtopo30_sample(&row[static_cast<size_t>(j) * GTOPO30_SAMPLE_BYTES],
                               static_cast<int16_t>(value));
  FILE *f = fopen(path.c_str(), "wb");
  if (f == nullptr) abort();
  for (int i = 0; i < rows; ++i) fwrite(row.data(), 1, row.size(), f);
  fclose(f);
}

// A GSI mesh file as the sample-data maker writes it, value(i, j) in line i + 2 (i = 0 the
// northern line); its mesh code, which Vistamap does not read, is 0. A value that does not fit
// its field stops the run.
inline std::string mem_text(const std::function<int(int, int)> &value) {
  std::string text = sample::mem_file_text(0, value);
  if (text.empty()) abort();
  return text;
}

inline void write_mem(const std::string &path, const std::function<int(int, int)> &value) {
  write_file(path, mem_text(value));
}

// A value for each quarter of a mesh file, so that rows or columns read the wrong way round
// show: north-west 1000 (class 9), north-east 11000 (94), south-west 5000 (43), south-east
// 15000 (127).
inline int quartered(int i, int j) {
  return (i < 100 ? 1000 : 5000) + (j < 100 ? 0 : 10000);
}

}  // namespace vmtest

#endif
