/*
 * FolderBrowser.h - the folder browser the main form opens for the data folder.
 */
#ifndef VISTAMAP_FOLDERBROWSER_H
#define VISTAMAP_FOLDERBROWSER_H

#include <string>

#include "forms/dialogs.h"

// The folder browser. GetDrivesFolderPath: the path of the drives folder (My Computer), which
// has no file-system path here, so always empty. BrowseForFolder: true and the chosen folder
// in path, or false and path unchanged. BrowseCallback selects the folder handed over as data
// when the browser is ready and shows the selected folder as its status text.
std::string GetDrivesFolderPath();
bool BrowseForFolder(std::string &path);
int BrowseCallback(forms::TFolderBrowser *window, unsigned message, const std::string &item,
                   const std::string &data);

#endif
