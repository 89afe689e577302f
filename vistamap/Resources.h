/*
 * Resources.h - Vistamap's string resources; registered with the forms layer at start.
 */
#ifndef VISTAMAP_RESOURCES_H
#define VISTAMAP_RESOURCES_H

#include <map>
#include <string>

enum {
  IDS_DISC_PROMPT = 65335,
  IDS_COMPLETED = 65336,
  IDS_INTERRUPTED = 65337,
  IDS_PREVIEW_MEM50 = 65338,
  IDS_PREVIEW_GTOPO30 = 65339,
  IDS_DISC_NOT_FOUND = 65340,
  IDS_NO_MESH_FILE = 65341,
  IDS_NO_TILE = 65342,
  IDS_NO_TILE_DATA = 65343,
  IDS_PREVIEW_GDAL = 65344,
  IDS_NO_GDAL = 65345
};

const std::map<int, std::string> &VistamapStrings();

// The resource's text with its "%s" replaced by value (no other format is read).
std::string ResourceWith(int id, const std::string &value);

#endif
