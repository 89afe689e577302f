#include "vistamap/Resources.h"

const std::map<int, std::string> &VistamapStrings() {
  static const std::map<int, std::string> strings = {
      {IDS_DISC_PROMPT,
       "Press [OK] when %s is into the CD-ROM drive.\rPress [Cancel] if you want skip this "
       "CD-ROM."},
      {IDS_COMPLETED, "Completed."},
      {IDS_INTERRUPTED, "Interrupted."},
      {IDS_PREVIEW_MEM50, "DEMPrev_MEM50.raw"},
      {IDS_PREVIEW_GTOPO30, "DEMPrev_GTOPO30.raw"},
  };
  return strings;
}
