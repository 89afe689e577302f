#include "vistamap/FolderBrowser.h"

std::string GetDrivesFolderPath() {
  return std::string();
}

bool BrowseForFolder(std::string &path) {
  forms::TFolderBrowser browser;
  browser.Title = "Select a folder.";
  browser.OnlyFileSystemDirs = true;
  browser.StatusText = true;
  browser.Callback = BrowseCallback;
  browser.Data = path;
  std::string chosen;
  if (!browser.Execute(chosen)) return false;
  path = chosen;
  return true;
}

int BrowseCallback(forms::TFolderBrowser *window, unsigned message, const std::string &item,
                   const std::string &data) {
  if (message == forms::BFFM_INITIALIZED) {
    window->SetSelection(data);
  } else if (message == forms::BFFM_SELCHANGED) {
    window->SetStatusLine(item);
  }
  return 0;
}
