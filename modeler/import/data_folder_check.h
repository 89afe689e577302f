/*
 * data_folder_check.h - whether a data folder holds the data asked for, before any work.
 *
 * The import finds its files by exact name (upper case, as distributed) in the data folder
 * and the folder levels below it that the module's facts give (orogena/host/orogena_facts.h),
 * names and all from the formats (formats/), never from a copy here. An
 * area that finds none ends in "No data !!", which cannot tell a typing error from an empty
 * area; this check tells them apart. It looks the way the import looks, and a little further:
 * when the folder holds nothing of the chosen type it says what it found instead - files of
 * the other type, names in lower case, files deeper than the search goes.
 */
#ifndef MODELER_IMPORT_DATA_FOLDER_CHECK_H
#define MODELER_IMPORT_DATA_FOLDER_CHECK_H

#include <string>

namespace modeler {

/* The names the import looks for: "E100N40.DEM" (GTOPO30 tile) or "564042.MEM" (GSI mesh). */
bool is_gtopo30_tile_name(const std::string &name);
bool is_gsi_mesh_name(const std::string &name);

/* True when `dir` is a folder holding at least one file of the type within the search depth.
 * False with a one-line reason naming the folder and what was looked for; each cause (no such
 * folder, not a folder, unreadable, nothing at all, the other type, lower-case names, too
 * deep) has its own wording. */
bool check_data_folder(const std::string &dir, bool gsi, std::string *reason);

/* For "GDAL RASTER": true when `path` is a readable folder or file. Which of its files are
 * rasters only GDAL can tell, and the import says so itself. */
bool check_raster_data_set(const std::string &path, std::string *reason);
/* "up to four folder levels below it": how deep the import looks, in words. */
std::string search_depth_text();

}  // namespace modeler

#endif
