/*
 * dialogs.h - message boxes, the save-file dialog and the folder browser.
 *
 * All of them are modal and answered through the application's backend: by the user in real
 * windows, by a scripted responder in the headless backend.
 *
 *   if (MessageDlg(prompt, TMsgDlgType::mtConfirmation, mbOK | mbCancel) == mrOk) ...
 *   ShowMessage("Completed.");
 */
#ifndef FORMS_DIALOGS_H
#define FORMS_DIALOGS_H

#include <string>

#include "forms/controls.h"

namespace forms {

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn { mbOK = 1, mbCancel = 2 };

constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;

// The box's title: "Warning", "Error", "Information" or "Confirm"; the application's title for
// mtCustom. Returns mrOk or mrCancel; closing the box counts as Cancel (as OK when OK is the
// only button).
int MessageDlg(const std::string &message, TMsgDlgType type, int buttons);

// A plain box with one OK button, titled with the application's title.
void ShowMessage(const std::string &message);

// What a message box asks: kept whole so that the headless backend can report it.
struct MessageRequest {
  std::string text;
  std::string caption;
  TMsgDlgType type = TMsgDlgType::mtCustom;
  int buttons = mbOK;
};

class TSaveDialog : public TObject {
 public:
  std::string DefaultExt;  // without the dot; appended to a name typed without extension
  std::string Filter;      // "Description|pattern|Description|pattern"
  std::string InitialDir;
  std::string FileName;  // in: proposed name; out: the chosen file's full path
  std::string Title;

  // True and FileName set when the user chose a file; false and nothing changed otherwise.
  bool Execute();

  // The name as the dialog gives it back: made absolute against InitialDir, and given
  // DefaultExt when it has no extension.
  std::string Complete(const std::string &typed) const;
};

// The folder browser, in the shape of the shell's: a callback hears when the browser is
// ready (BFFM_INITIALIZED) and when the selection changes (BFFM_SELCHANGED, item = the newly
// selected folder), and may set the selection and the status text.
constexpr unsigned BFFM_INITIALIZED = 1;
constexpr unsigned BFFM_SELCHANGED = 2;

class TFolderBrowser;
using BrowseCallbackProc = int (*)(TFolderBrowser *browser, unsigned message,
                                   const std::string &item, const std::string &data);

class TFolderBrowser {
 public:
  std::string Title;
  bool OnlyFileSystemDirs = true;
  bool StatusText = true;
  BrowseCallbackProc Callback = nullptr;
  std::string Data;  // handed to Callback

  // True and the chosen folder in path when the user chose one; false otherwise.
  bool Execute(std::string &path);

  // For the callback.
  void SetSelection(const std::string &folder) { selection_ = folder; }
  const std::string &Selection() const { return selection_; }
  void SetStatusLine(const std::string &text) { status_ = text; }
  const std::string &StatusLine() const { return status_; }
  int Notify(unsigned message, const std::string &item) {
    return Callback != nullptr ? Callback(this, message, item, Data) : 0;
  }

 private:
  std::string selection_;
  std::string status_;
};

}  // namespace forms

#endif
