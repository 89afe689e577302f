/*
 * Answers dialogs from queues and plays a user's typing and clicks, so that forms run with no
 * window. The backend passes each dialog to its responder, and ScriptedResponder takes the reply
 * from the front of the matching queue. Type and Click check that the control can be reached
 * before they act on it.
 */
#include "forms/headless.h"

namespace forms {

namespace {

// The next scripted answer of a dialog that returns a name: false for Cancel or when the
// script has no more answers, and then value is left as it was.
bool TakeAnswer(std::deque<std::optional<std::string>> &answers, std::string &value) {
  if (answers.empty()) return false;
  // Copied before the pop destroys the element. A queued nullopt is used up too, so one entry
  // answers one dialog.
  std::optional<std::string> answer = answers.front();
  answers.pop_front();
  if (!answer) return false;
  value = *answer;
  return true;
}

}  // namespace

int ScriptedResponder::Message(const MessageRequest &request) {
  messages.push_back(request);
  if (on_message) on_message(request);
  // Looked at after the callback, which may therefore still queue the answer for this very box.
  if (message_answers.empty()) return (request.buttons & mbCancel) != 0 ? mrCancel : mrOk;
  int answer = message_answers.front();
  message_answers.pop_front();
  return answer;
}

bool ScriptedResponder::SaveDialog(const TSaveDialog &dialog, std::string &file_name) {
  save_dialog_proposals.push_back(dialog.InitialDir + "|" + dialog.FileName);
  return TakeAnswer(save_answers, file_name);
}

bool ScriptedResponder::BrowseFolder(TFolderBrowser &, std::string &folder) {
  return TakeAnswer(folder_answers, folder);
}

void ScriptedResponder::Pump() {
  ++pumps;
  if (on_pump) on_pump(pumps);
}

bool HeadlessBackend::BrowseFolder(TFolderBrowser &browser, std::string &folder) {
  browser.Notify(BFFM_INITIALIZED, std::string());
  std::string chosen;
  if (!responder_.BrowseFolder(browser, chosen)) return false;
  browser.Notify(BFFM_SELCHANGED, chosen);
  folder = chosen;
  return true;
}

namespace {
void check_reachable(const TControl &control, const char *action) {
  if (!control.Form()->Visible())
    throw EUserActionRefused(std::string("cannot ") + action + " " + control.Name() +
                             ": its window is not shown");
  if (!control.Enabled())
    throw EUserActionRefused(std::string("cannot ") + action + " " + control.Name() +
                             ": it is disabled");
}
}  // namespace

void Type(TEdit &edit, const std::string &text) {
  check_reachable(edit, "type into");
  edit.TextTyped(text);
}

void Click(TControl &control) {
  // Checked outside HandleEvent, so that a refusal reaches the caller and not the error report.
  check_reachable(control, "click");
  Application->HandleEvent([&control] { control.Click(); });
}

}  // namespace forms
