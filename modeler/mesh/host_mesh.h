/*
 * host_mesh.h - the mesh the host stand-in keeps, and the mesh edit it gives commands.
 *
 * A command's mesh edit adds points, per-point vertex-map values and polygons with surface
 * names to the host's own mesh; what was added stays after the edit is done, and later edits
 * add to it, as in the host. The mesh can be saved in standard formats, chosen by extension.
 *
 * The edit's operations answer as the host does: addPoint gives an identifier, or null for a
 * point it cannot take (coordinates not finite, no memory left); pntVMap gives 1, or 0 for a
 * value it refuses (unknown point, a value not finite, a map of that type and name with
 * another dimension);
 * addPoly takes "FACE" polygons of 3 to 255 known points and gives null for anything else.
 * A null surface name is the surface "Default". done ends the edit; the stand-in has no undo,
 * so what the edit added stays whatever error code done is given.
 *
 *   HostMesh *mesh = mesh_create();
 *   MeshEditOp *edit = mesh_edit_begin(mesh, 0, 0, 1);
 *   double xyz[3] = {0, 0, 0};
 *   LWPntID p = edit->addPoint(edit->state, xyz);
 *   ...
 *   edit->done(edit->state, EDERR_NONE, 0);
 *   mesh_save(mesh, "terrain.glb", &error);
 */
#ifndef MODELER_MESH_HOST_MESH_H
#define MODELER_MESH_HOST_MESH_H

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "modeler/mesh/mesh_origin.h"
#include "orogena/host/lw_host.h"

namespace modeler {

struct HostMesh; /* opaque */

HostMesh *mesh_create();
void mesh_destroy(HostMesh *mesh);

/* The host's editBegin: null when an edit is already open. The returned edit stays valid
 * until its done is called. */
MeshEditOp *mesh_edit_begin(HostMesh *mesh, int point_buffer, int polygon_buffer,
                            int selection_mode);
bool mesh_edit_open(const HostMesh *mesh);

/* Empties the mesh, as "New" does: points, vertex maps, polygons, surfaces and the texture go;
 * the save options stay. False (and nothing changes) while an edit is open. */
bool mesh_clear(HostMesh *mesh);

/* A number that changes whenever the mesh does (a point, value or polygon added, a texture
 * recorded, a clear), so that a front can tell whether the mesh is still the one it saved. */
unsigned long long mesh_revision(const HostMesh *mesh);

struct MeshSummary {
  std::size_t points = 0;
  std::size_t polygons = 0;
  std::vector<std::pair<std::string, std::size_t>> surfaces; /* name, polygon count */
  std::vector<std::string> vertex_maps;                      /* "RGB  name", "TXUV name" */
  /* The points' bounds in the host's frame (x east, y up, z north), in the mesh's units;
   * zeros without points. */
  double low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
  MeshOrigin origin;          /* what the last run reported (mesh_origin.h) */
  bool out_of_memory = false; /* a point, map value or polygon was refused for want of memory */
};
MeshSummary mesh_summary(const HostMesh *mesh);

/* Bytes the mesh holds in memory: for its points (positions and vertex maps), for its
 * polygons (corners, counts, surface numbers), and for the rest (names, tables). */
struct MeshMemory {
  std::size_t points = 0;
  std::size_t polygons = 0;
  std::size_t other = 0;
  std::size_t total() const { return points + polygons + other; }
};
MeshMemory mesh_memory(const HostMesh *mesh);

/* The texture image the runs wrote for this mesh, which the saved files then use: the host
 * records it when a run that asked for a texture returns (modeler/services). An empty path
 * forgets it. */
void mesh_set_texture(HostMesh *mesh, const std::string &path);
std::string mesh_texture(const HostMesh *mesh);

struct MeshSaveOptions {
  /* .stl and .3mf: how far the flat base lies below the lowest point of the terrain, in the
   * mesh's units. Negative: the default, a tenth of the terrain's height range (1 when that is
   * 0), or base_mm with a print size. */
  double stl_base_depth = -1.0;
  /* .stl and .3mf: above 0, the file is in millimetres and the longer horizontal side of the
   * model is this long; 0: the file keeps the mesh's units (metres). */
  double print_size_mm = 0.0;
  /* With a print size and no stl_base_depth: the base's thickness below the lowest point, in
   * millimetres. Negative: 2 mm. */
  double base_mm = -1.0;
  /* .3mf: above 0, the land is cut into this many elevation bands, one part each. */
  int bands = 0;
  /* .3mf: the model's description (its Description metadata); empty: a summary of the mesh. */
  std::string description;
};

/* Saves by extension, in any letter case. Every file is right-handed with its faces
 * counter-clockwise seen from outside; the host's own frame is left-handed (x east, y up,
 * z north), so z or the axes are turned and every polygon is listed in reverse.
 *   .obj  Wavefront OBJ and its material library beside it (same name, .mtl), in the frame 3D
 *         programs expect: x east, y up, north towards -z. Positions, the first RGB map as
 *         vertex colours ("v x y z r g b", display values), the first TXUV map as texture
 *         coordinates, smooth normals ("vn"), one material per surface.
 *   .glb  binary glTF 2.0 in the same frame: POSITION, NORMAL, COLOR_0 (turned linear) and
 *         TEXCOORD_0 (v counted from the top), one triangle primitive and one material per
 *         surface; positions relative to the node's translation, so a geocentric terrain
 *         keeps its precision in floats.
 *   .stl  binary STL in the frame slicers expect, x east, y north, z up: a closed solid of the
 *         terrain, walls straight down from its open edges and a flat base below its lowest
 *         point (print_solid.h), standing on z = 0 and centred on x and y; in millimetres with
 *         a print size. A terrain on the Earth's sphere (every point farther than 3,200 km
 *         from the origin) is turned so that the up of its middle is z; one that closes on
 *         itself (the whole globe) is saved as that closed surface.
 *   .3mf  3MF (lib3mf, opened on the first .3mf) in the same frame: one object of closed
 *         parts that fit together, the sea, the land or its elevation bands, each with a
 *         base material of its colour (opaque) and the colour in its name; the model's unit
 *         millimetres with a print size, else metres; metadata Title and Description only.
 * Materials: with vertex colours or a texture a white base; otherwise "sea" water blue and
 * every other surface a neutral earth colour. With the run's texture, the MTL names it
 * (map_Kd) and the .glb embeds it as PNG, bound to the UV map (its vertex colours are then
 * left out, since glTF would multiply the two); a texture missing at save time is left out
 * with a note. Names that are not UTF-8 are converted (Shift-JIS) or their stray bytes
 * replaced.
 * Files are written beside their final names and put in place only when all are complete
 * (an OBJ and its MTL together). On failure returns false with a reason naming the file, and
 * leaves the files that were at the paths untouched; it never throws. */
bool mesh_save(const HostMesh *mesh, const std::string &path, const MeshSaveOptions &options,
               std::vector<std::string> *notes, std::string *error);

/* The same with the options the mesh was given (mesh_set_save_options; the defaults unless a
 * host option set them); its notes go to stderr as "info: TEXT". */
bool mesh_save(const HostMesh *mesh, const std::string &path, std::string *error);

/* The options the three-argument mesh_save uses for this mesh, for a host option such as a
 * base depth given on the command line. */
void mesh_set_save_options(HostMesh *mesh, const MeshSaveOptions &options);
MeshSaveOptions mesh_save_options(const HostMesh *mesh);

/* Whether mesh_save knows the format PATH's extension names, so that a front can refuse a
 * save path before any work is done. */
bool mesh_save_format_known(const std::string &path);

/* The extensions mesh_save takes, for messages: ".obj, .glb, .stl, .3mf". */
const char *mesh_save_formats();

}  // namespace modeler

#endif
