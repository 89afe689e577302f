// A first-order mesh's rectangle of the preview, and the grid resampled into it.
#include <algorithm>

#include "formats/preview_file.h"
#include "vistamap/FileUtil.h"
#include "vistamap/MEMUnit.h"

/* ---- Drawing ----------------------------------------------------------------------------- */

TMeshRect MeshRect(int p, int u) {
  TMeshRect r;
  // The image holds first-order meshes u = 24..57 (124..158 E) west to east and p = 68..36
  // (46..24 N) north to south, each an equal share of the side: a mesh's u is the longitude of
  // its west edge less 100, its p the latitude of its south edge times 1.5.
  const int west_u = PREVIEW_GSI_WEST - 100, north_p = PREVIEW_GSI_NORTH * 3 / 2;
  const double across = PREVIEW_GSI_EAST - PREVIEW_GSI_WEST;            // 34 meshes
  const double down = (PREVIEW_GSI_NORTH - PREVIEW_GSI_SOUTH) * 3 / 2;  // 33 meshes
  const double side = PREVIEW_SIDE;
  r.x0 = RoundHalfAway((u - west_u) * side / across);
  r.x1 = RoundHalfAway((u - west_u + 1) * side / across);
  r.y0 = RoundHalfAway((north_p - 1 - p) * side / down);
  r.y1 = RoundHalfAway((north_p - p) * side / down);
  if (r.x0 < 0) r.x0 = 0;
  if (r.y0 < 0) r.y0 = 0;
  if (r.x1 > PREVIEW_SIDE - 1) r.x1 = PREVIEW_SIDE - 1;
  if (r.y1 > PREVIEW_SIDE - 1) r.y1 = PREVIEW_SIDE - 1;
  return r;
}

void DrawMesh(uint8_t *image, const int32_t *grid, const TMeshRect &rect) {
  if (rect.y1 < rect.y0 || rect.x1 < rect.x0) return;
  // The factors are held as floats; their products with an offset are taken in double, where
  // they are exact: rounded to a float, 60 x fx of a 120-column mesh would become 799.5.
  const float last = static_cast<float>(MeshGridSide - 1);
  const float fx = rect.x1 > rect.x0 ? last / static_cast<float>(rect.x1 - rect.x0) : 0.0f;
  const float fy = rect.y1 > rect.y0 ? last / static_cast<float>(rect.y1 - rect.y0) : 0.0f;
  for (int y = rect.y0; y <= rect.y1; ++y) {
    int grid_row = std::min(RoundHalfAway(static_cast<double>(y - rect.y0) * fy), MeshGridSide - 1);
    const int32_t *row = grid + static_cast<size_t>(grid_row) * MeshGridSide;
    uint8_t *out = image + static_cast<size_t>(y) * PREVIEW_SIDE;
    for (int x = rect.x0; x <= rect.x1; ++x) {
      int grid_col =
          std::min(RoundHalfAway(static_cast<double>(x - rect.x0) * fx), MeshGridSide - 1);
      int32_t v = row[grid_col];
      out[x] = preview_class_gsi(v != GSINoData, v);
    }
  }
}
