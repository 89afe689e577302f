/*
 * fltk_backend.h - real windows for the forms layer, drawn with FLTK 1.3.
 *
 * Each form becomes a window of its client size, each control a widget at its pixel
 * position; message boxes are small modal windows with the type's icon, the save dialog and
 * the folder browser are FLTK's file chooser. Input reaches the program only while the
 * message loop runs (Run) or the program pumps it (Application->ProcessMessages), which
 * handles pending events at most every 10 ms so that a long loop can pump after every unit
 * of work for almost nothing.
 *
 *   TApplication app(std::make_unique<FltkBackend>());
 */
#ifndef FORMS_FLTK_BACKEND_H
#define FORMS_FLTK_BACKEND_H

#include <chrono>

#include "forms/application.h"

namespace forms {

class FltkBackend : public Backend {
 public:
  FltkBackend();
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

// Turns "Description|pattern|..." into FLTK's "Description (pattern)\t..." with patterns that
// match without regard to letter case, as the original dialogs do.
std::string FltkFilter(const std::string &filter);

}  // namespace forms

#endif
