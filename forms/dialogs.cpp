#include "forms/dialogs.h"

#include "forms/application.h"
#include "platform/paths.h"

namespace forms {

namespace {
std::string caption_of(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::mtWarning:
      return "Warning";
    case TMsgDlgType::mtError:
      return "Error";
    case TMsgDlgType::mtInformation:
      return "Information";
    case TMsgDlgType::mtConfirmation:
      return "Confirm";
    case TMsgDlgType::mtCustom:
      break;
  }
  return Application != nullptr ? Application->Title : std::string();
}
}  // namespace

int MessageDlg(const std::string &message, TMsgDlgType type, int buttons) {
  MessageRequest request;
  request.text = message;
  request.caption = caption_of(type);
  request.type = type;
  request.buttons = buttons;
  return Application->GetBackend().MessageBox(request);
}

void ShowMessage(const std::string &message) {
  MessageDlg(message, TMsgDlgType::mtCustom, mbOK);
}

std::string TSaveDialog::Complete(const std::string &typed) const {
  std::string path = typed;
  if (!path.empty() && !platform_path_is_absolute(path.c_str()) && !InitialDir.empty()) {
    std::string dir = InitialDir;
    if (dir.back() != PLATFORM_SEP) dir += PLATFORM_SEP;
    path = dir + path;
  }
  size_t base = path.find_last_of(PLATFORM_SEP);
  base = base == std::string::npos ? 0 : base + 1;
  if (!DefaultExt.empty() && base < path.size() && path.find('.', base) == std::string::npos)
    path += "." + DefaultExt;
  return path;
}

bool TSaveDialog::Execute() {
  std::string chosen;
  // An empty name counts as a cancel, so FileName keeps its proposed value.
  if (!Application->GetBackend().SaveDialog(*this, chosen) || chosen.empty()) return false;
  FileName = Complete(chosen);
  return true;
}

bool TFolderBrowser::Execute(std::string &path) {
  // The backend may write here even when it returns false, so path is assigned only on success.
  std::string chosen;
  if (!Application->GetBackend().BrowseFolder(*this, chosen)) return false;
  path = chosen;
  return true;
}

}  // namespace forms
