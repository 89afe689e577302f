/*
 * path_dialog.h - the host's dialogs for a file to save and a folder.
 *
 * A field that takes a typed full path as it is typed (FLTK's own chooser rewrites its field
 * at each '/'), a Browse... button that opens FLTK's chooser to pick one instead, OK and
 * Cancel. Return in the field is OK; Escape and the close box are Cancel.
 */
#ifndef MODELER_WINDOW_PATH_DIALOG_H
#define MODELER_WINDOW_PATH_DIALOG_H

#include <string>

namespace modeler {

enum class PathKind { save_file, folder };

// The print settings of a save (.stl, .3mf) as typed; empty fields are the defaults.
struct PrintFields {
  std::string size_mm;  // "Print size (mm)": the longer side; empty: the file in metres
  std::string base_mm;  // "Base (mm)"
  std::string bands;    // "Bands" (.3mf)
};

// Shows the dialog until it is answered. `patterns` is the chooser's filter ("Meshes
// (*.{obj,glb,stl})\tAll files (*)"), unused for a folder. With `print`, a row of the print
// settings under the path (Tab from the path reaches them), filled from and written back to
// *print. False when cancelled; then `path` and `print` are unchanged.
bool ask_path(const std::string &title, PathKind kind, const std::string &start,
              const char *patterns, std::string *path, PrintFields *print = nullptr);

}  // namespace modeler

#endif
