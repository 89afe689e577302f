/*
 * mesh_origin.h - where on Earth the host's mesh lies and how it was made.
 *
 * The module tells the host at the end of each run (the "Orogena Run Report" service of
 * lw_host.h, served by modeler/services/run_report.cpp); the host keeps the last run's
 * report with its mesh, and every writer names it in the file: the OBJ in a header comment,
 * the .glb in its scene's extras, the STL in what fits of its 80-byte header (never beginning
 * with "solid"). A mesh no run reported on (another module, a test's own edit) carries none,
 * and its files say nothing of it.
 *
 * Everything written is a fact of the run's area and settings: no clock, no path, so equal
 * runs give equal bytes. The run's texture path is kept for the host, never written.
 *
 *   const MeshOrigin &o = mesh_origin(mesh);
 *   if (o.known) for (const OriginField &f : origin_fields(o)) ... f.name, f.text
 */
#ifndef MODELER_MESH_MESH_ORIGIN_H
#define MODELER_MESH_MESH_ORIGIN_H

#include <string>
#include <vector>

namespace modeler {

struct HostMesh;

struct MeshOrigin {
  bool known = false;
  std::string data_type;                           /* as the panel shows it: "USGS DEM" */
  std::string mode;                                /* "PROJECTION", "GEOCENTRIC", "LOCAL" */
  double west = 0, south = 0, east = 0, north = 0; /* degrees; east - west is the width */
  double center_lon = 0, center_lat = 0;
  int grid_cols = 0, grid_rows = 0; /* after the module's caps */
  double scale_x = 1, scale_y = 1, scale_z = 1;
  std::string units;      /* of the positions before the scales: "m" */
  std::string projection; /* a PROJ definition, or a short text for the flat map and the sphere */
  double ground_width = 0, ground_height = 0;  /* metres, through the centre */
  double elevation_min = 0, elevation_max = 0; /* metres, before "Scale Y" */
  std::string texture_path; /* the texture the run wrote; "" none. Never written in files */
};

void mesh_set_origin(HostMesh *mesh, const MeshOrigin &origin);
const MeshOrigin &mesh_origin(const HostMesh *mesh);

/* One fact, as a writer puts it: a name, its text, and its number when it is one. */
struct OriginField {
  std::string name;
  std::string text;
  bool is_number = false;
  double number = 0.0;
};

/* The facts in a fixed order: generator, data_type, mode, center_lon, center_lat, west,
 * south, east, north, grid_cols, grid_rows, projection, units, scale_x, scale_y, scale_z.
 * Numbers in their shortest exact decimal form. Empty for an unknown origin. */
std::vector<OriginField> origin_fields(const MeshOrigin &origin);

/* The same as one line of text, "name=value; ..." (for comments and descriptions). */
std::string origin_text(const MeshOrigin &origin);

/* At most LIMIT bytes of the facts, the most telling first, cut at a whole field, for a
 * binary STL header: never beginning with "solid". */
std::string origin_short_text(const MeshOrigin &origin, std::size_t limit);

}  // namespace modeler

#endif
