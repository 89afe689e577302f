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
  IDS_PREVIEW_GTOPO30 = 65339
};

const std::map<int, std::string> &VistamapStrings();

#endif
