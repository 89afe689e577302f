#include "vistamap/Resources.h"

#include "formats/preview_file.h"
#include "formats/preview_raster.h"
#include "forms/resources.h"

const std::map<int, std::string> &VistamapStrings() {
  static const std::map<int, std::string> strings = {
      {IDS_DISC_PROMPT,
       "Press [OK] when %s is into the CD-ROM drive.\rPress [Cancel] if you want skip this "
       "CD-ROM."},
      {IDS_COMPLETED, "Completed."},
      {IDS_INTERRUPTED, "Interrupted."},
      {IDS_PREVIEW_MEM50, PREVIEW_NAME_MEM50},
      {IDS_PREVIEW_GTOPO30, PREVIEW_NAME_GTOPO30},
      {IDS_PREVIEW_GDAL, PREVIEW_NAME_GDAL},
      {IDS_NO_GDAL,
       "This Vistamap was built without GDAL: it cannot read rasters. Nothing was "
       "saved."},
      {IDS_DISC_NOT_FOUND, "No disc labelled %s is in a drive, mounted or imaged."},
      {IDS_NO_MESH_FILE,
       "No mesh file was read (every disc skipped, or no mesh file on the discs), so nothing "
       "was saved to %s."},
      {IDS_NO_TILE,
       "No GTOPO30 tile (W180N90.DEM to E120S60.DEM, any letter case) was found in %s or "
       "below it. Nothing was saved."},
      {IDS_NO_TILE_DATA,
       "The GTOPO30 tiles found in %s or below it hold no sample (empty or cut short). Nothing "
       "was saved."},
  };
  return strings;
}

std::string ResourceWith(int id, const std::string &value) {
  std::string text = forms::LoadStr(id);
  // Only the first "%s" is replaced, and one inside value stays as it is; a text without any comes
  // back unchanged.
  size_t slot = text.find("%s");
  if (slot != std::string::npos) text.replace(slot, 2, value);
  return text;
}
