/*
 * mesh_build.h - the elevation grid becomes points, polygons and a texture image.
 *
 * build_mesh (import_context.h) opens one mesh edit on the host and, inside it:
 *   1. makes one point per grid position (add_points_projection or add_points_geocentric),
 *      column by column from the west, each column from the south; a position without data
 *      gets a point at "Sea level" only when "Sea polygon" is on. Each point may get an
 *      elevation colour (set_point_color, RGB map) and a texture coordinate (set_point_uv,
 *      TXUV map);
 *   2. walks the cells, polling the abort key once per column of cells, and makes a quad per
 *      cell (add_quads) or two triangles split away from the highest corner (add_triangles,
 *      split_cell); a polygon all of whose corners lack data is sea, every other one land;
 *   3. ends the edit - also after a failure or an abort, keeping what was made so far.
 * With a maximum error above 0 (adaptive.h) the triangles are chosen first, then only their
 * corners become points (in the same order) and the triangles replace the cells' polygons.
 * write_texture (import_context.h) colours the texture grid with the same ramp and writes it as
 * a 24-bit BMP, rows from the south, pixels blue-green-red.
 *
 * The build's own state (the edit and the grid of point identifiers) travels in a MeshBuild
 * beside the import context.
 */
#ifndef OROGENA_MESH_MESH_BUILD_H
#define OROGENA_MESH_MESH_BUILD_H

#include "orogena/core/import_context.h"

#ifdef __cplusplus
extern "C" {
#endif

#define EARTH_RADIUS 6400000.0
/* Degrees to radians with pi written as 3.1415926535, as the original geometry did. */
#define DEGREES_TO_RADIANS 0.017453292519444445
/* Ground metres per degree: GSI 50 m mesh (the area's kilometres per degree of longitude,
 * rows x 1.5), GTOPO30 (1e7/90). */
#define GSI_METRES_PER_DEGREE (KM_PER_LON_DEGREE * 1000.0)
#define GTOPO30_METRES_PER_DEGREE 111111.11111111111

enum { RAMP_SEA = 0, RAMP_LOW = 1, RAMP_HIGH = 5 };
enum { DIAGONAL_0_2 = 0, DIAGONAL_1_3 = 1 };

typedef struct Adaptive Adaptive; /* adaptive.h */

typedef struct MeshBuild {
  MeshEditOp *edit;
  /* grid_cols x grid_rows identifiers, position (c, r) at [c * grid_rows + r]; null where no
   * point was made. */
  LWPntID *point_ids;
  double elev_min, elev_max; /* range of the means of positions with data */
  Adaptive *adaptive;        /* the chosen triangles when there is an error bound, else null */
} MeshBuild;

/* The identifier at grid position (c, r). */
static inline LWPntID point_at(const ImportContext *ctx, const MeshBuild *build, int32_t c,
                               int32_t r) {
  return build->point_ids[(size_t)c * (size_t)ctx->grid_rows + (size_t)r];
}

/* ---- Points (points.c) ------------------------------------------------------------- */

/* The elevation of position (c, r): 1 with *e set, 0 when the position gets no point (no
 * data without a sea polygon, or left out by an adaptive triangulation). */
int point_elevation(const ImportContext *ctx, const MeshBuild *build, int32_t c, int32_t r,
                    double *e);
/* Makes the point of position (c, r) at xyz with its map values: RESULT_OK, or RESULT_QUIET
 * when the host gave no identifier. */
int make_point(ImportContext *ctx, MeshBuild *build, int32_t c, int32_t r, double *xyz);

/* Ground metres a degree of the area stands for in the flat map ("PROJECTION"), east and
 * north: the same at every latitude. */
void flat_map_scale(const ImportContext *ctx, double *east, double *north);

/* ---- "LOCAL" points (points_local.c, projection in local_projection.h) ----------------- */

struct LocalProjection;
/* The area's projection: centred on the area, its scale chosen for the area's size.
 * RESULT_OK, or RESULT_REPORTED (nothing said yet) when an edge lies beyond what it takes. */
int local_projection_for_area(const ImportContext *ctx, struct LocalProjection *p);
/* Host position of grid position (c, r) at elevation e: east x scale_x, e x scale_y,
 * north x scale_z. RESULT_OK, or RESULT_REPORTED for a point the projection refuses. */
int local_position(const ImportContext *ctx, const struct LocalProjection *p, int32_t c, int32_t r,
                   double e, double xyz[3]);
/* 1 when every horizontal coordinate fits single precision, 0 when one does not, -1 when the
 * area lies too far from its centre for the projection. */
int local_positions_in_range(const ImportContext *ctx);
int add_points_local(ImportContext *ctx, MeshBuild *build); /* RESULT_OK or RESULT_QUIET */

/* ---- Polygons (polygons.c) --------------------------------------------------------- */

int add_quads(ImportContext *ctx, MeshBuild *build);     /* RESULT_OK or the abort poll's code */
int add_triangles(ImportContext *ctx, MeshBuild *build); /* RESULT_OK or the abort poll's code */
/* The diagonal of a cell from its corners (0 south-west, 1 north-west, 2 north-east,
 * 3 south-east): away from the highest corner when all four are there. */
int choose_diagonal(const LWPntID ids[4], const double means[4]);

/* ---- Texture image (texture.c) ----------------------------------------------------- */

/* Beside a written texture, a world file (.bmp: .bpw) and a .prj (geographic WGS 84), so that
 * GIS programs place the image: RESULT_OK, or RESULT_CANT_WRITE after a warning (the texture
 * itself stays), RESULT_QUIET when there is nothing to place. (texture_place.c) */
int write_texture_place(ImportContext *ctx);

#ifdef __cplusplus
}
#endif

#endif
