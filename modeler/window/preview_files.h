/*
 * preview_files.h - which of the preview maps the module looks for are missing here.
 *
 * The module reads its preview maps (formats/preview_file.h) from the host's working folder
 * at every run and says nothing when one is not there: its map canvas is then blank. The
 * windowed host tells the user instead, once at start and in its status line.
 *
 *   std::vector<std::string> gone = missing_preview_files(working_directory());
 */
#ifndef MODELER_WINDOW_PREVIEW_FILES_H
#define MODELER_WINDOW_PREVIEW_FILES_H

#include <string>
#include <vector>

namespace modeler {

// The names, in data-type order, of the preview files that are not regular files in `folder`.
std::vector<std::string> missing_preview_files(const std::string &folder);

// "DEMPrev_MEM50.raw, DEMPrev_GTOPO30.raw": the names joined for a message.
std::string join_names(const std::vector<std::string> &names);

}  // namespace modeler

#endif
