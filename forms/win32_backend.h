/*
 * win32_backend.h - real windows for the forms layer on Windows, with the system's own
 * controls.
 *
 * Each form becomes a top-level window whose client area has the form's client size, each
 * control a child window at its pixel position: a static text, an edit, push buttons, radio
 * buttons, a group box, the common controls' progress bar. Message boxes are MessageBoxW, the
 * save dialog GetSaveFileNameW, the folder browser the shell's SHBrowseForFolderW with its
 * callback. Text is UTF-8 in the forms and UTF-16 at every call. Input reaches the program
 * only while the message loop runs (Run) or the program pumps it (ProcessMessages), at most
 * every 10 ms.
 *
 *   TApplication app(std::make_unique<Win32Backend>());
 */
#ifndef FORMS_WIN32_BACKEND_H
#define FORMS_WIN32_BACKEND_H

#include <chrono>

#include "forms/application.h"

namespace forms {

class Win32Backend : public Backend {
 public:
  Win32Backend();
  ~Win32Backend() override;
  std::unique_ptr<Peer> CreatePeer(TControl &control) override;
  void ProcessMessages() override;
  int PumpStride() const override { return 256; }
  void Run(TForm &main_form) override;
  int MessageBox(const MessageRequest &request) override;
  bool SaveDialog(TSaveDialog &dialog, std::string &file_name) override;
  bool BrowseFolder(TFolderBrowser &browser, std::string &folder) override;

 private:
  std::chrono::steady_clock::time_point last_pump_;
};

}  // namespace forms

#endif
