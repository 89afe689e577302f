/*
 * headless.h - forms without windows, for tests and for batch drivers.
 *
 * Nothing is drawn. A Responder answers every dialog in place of the user, and hears every
 * pump of the message loop, where a test can act while a handler is running (press "Abort"
 * in the middle of a build, for instance). The user's own actions are Type and Click, which
 * refuse what a user could not do: typing into or clicking a disabled control, or a control
 * of a form that is not shown.
 *
 *   ScriptedResponder user;
 *   user.message_answers = {mrOk, mrCancel};
 *   TApplication app(std::make_unique<HeadlessBackend>(user));
 *   ... Type(*form->edtDEM, "/data"); Click(*form->btnVistamap);
 *   for (auto &m : user.messages) ...  // every box that was shown
 */
#ifndef FORMS_HEADLESS_H
#define FORMS_HEADLESS_H

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "forms/application.h"
#include "forms/exceptions.h"

namespace forms {

class Responder {
 public:
  virtual ~Responder() = default;
  // mrOk or mrCancel.
  virtual int Message(const MessageRequest &request) = 0;
  // True and the file name typed into the dialog, or false for Cancel.
  virtual bool SaveDialog(const TSaveDialog &dialog, std::string &file_name) = 0;
  // True and the chosen folder, or false for Cancel. The browser's callback has been told
  // that it is ready, so browser.Selection() is the folder the program proposed.
  virtual bool BrowseFolder(TFolderBrowser &browser, std::string &folder) = 0;
  // One pump of the message loop.
  virtual void Pump() {}
};

// Answers from queues, in turn, and keeps a record of every box shown.
class ScriptedResponder : public Responder {
 public:
  // When the queue is empty a box is closed: Cancel when it offers Cancel, OK otherwise.
  std::deque<int> message_answers;
  std::deque<std::optional<std::string>> save_answers;     // nullopt: Cancel
  std::deque<std::optional<std::string>> folder_answers;   // nullopt: Cancel
  std::function<void(const MessageRequest &)> on_message;  // before the answer is taken
  std::function<void(long pump)> on_pump;

  std::vector<MessageRequest> messages;
  std::vector<std::string> save_dialog_proposals;  // InitialDir + "|" + FileName, per dialog
  long pumps = 0;

  int Message(const MessageRequest &request) override;
  bool SaveDialog(const TSaveDialog &dialog, std::string &file_name) override;
  bool BrowseFolder(TFolderBrowser &browser, std::string &folder) override;
  void Pump() override;
};

class HeadlessBackend : public Backend {
 public:
  // stride: calls of Application->ProcessMessages per pump heard by the responder.
  explicit HeadlessBackend(Responder &responder, int stride = 1024)
      : responder_(responder), stride_(stride) {}

  std::unique_ptr<Peer> CreatePeer(TControl &) override { return nullptr; }
  void ProcessMessages() override { responder_.Pump(); }
  int PumpStride() const override { return stride_; }
  void Run(TForm &) override {}
  int MessageBox(const MessageRequest &request) override { return responder_.Message(request); }
  bool SaveDialog(TSaveDialog &dialog, std::string &file_name) override {
    return responder_.SaveDialog(dialog, file_name);
  }
  bool BrowseFolder(TFolderBrowser &browser, std::string &folder) override;

 private:
  Responder &responder_;
  int stride_;
};

// What a user cannot do.
class EUserActionRefused : public Exception {
  using Exception::Exception;
};

// Replaces the edit's text, as selecting all of it and typing would.
void Type(TEdit &edit, const std::string &text);
// Clicks the control; an exception from its handler goes to the standard error report.
void Click(TControl &control);

}  // namespace forms

#endif
