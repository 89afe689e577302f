/*
 * gsi_mem_writer.h - writes GSI 50 m mesh files (formats/gsi_mesh.h) from a relief.
 *
 * Files are kept as on the three data discs: in the folder of their first-order mesh below
 * DATA, on the first disc whose ranges hold that mesh (50M2/DATA/5640/564042.MEM, the disc
 * folder named by the disc's volume label). Every record is flagged present.
 */
#ifndef TOOLS_GSI_MEM_WRITER_H
#define TOOLS_GSI_MEM_WRITER_H

#include <cstdint>
#include <string>
#include <vector>

#include "formats/gsi_mesh.h"
#include "tools/relief.h"

namespace sample {

struct MeshIndex {
  int x = 0; /* 7'30" steps east of 0 */
  int y = 0; /* 5' steps north of the equator */
};

/* Elevations in file order: [record a, 0 = northmost][value i, 0 = westmost], tenths of a
 * metre. */
struct MemGrid {
  int32_t tenths[GSI_MESH_SIZE][GSI_MESH_SIZE];
};

/* The meshes an area needs, as the importer looks for them: from trunc(8 W) to
 * 1 - trunc(-8 E) and from trunc(12 S) to 1 - trunc(-12 N), x outer, y inner. */
std::vector<MeshIndex> meshes_for_area(double center_lon, double center_lat, double lon_width,
                                       double lat_width);

std::string mem_file_name(const MeshIndex &mesh);   /* "564042.MEM" */
std::string mem_folder_name(const MeshIndex &mesh); /* "5640": the first-order mesh */

/* The volume label of the first disc whose ranges hold the mesh's first-order mesh: "50M1"
 * (latitude codes 58..68, longitude codes 39..49), "50M2" (30..63, 35..42), "50M3"
 * (36..57, 24..38); "" when none does. */
std::string mem_disc_label(const MeshIndex &mesh);

/* Where the file lies below the data set's root: "50M2/DATA/5640/564042.MEM"; meshes on no
 * disc go below "extra/DATA". */
std::string mem_relative_path(const MeshIndex &mesh);
int mem_code(const MeshIndex &mesh); /* 564042 */

/* The elevation stored for a relief value: tenths of a metre, or no data for the sea. */
int32_t mem_value(double relief_metres);

/* Samples the relief at the mesh's 200 x 200 points; returns how many are land. */
int sample_mem_grid(const Relief &relief, const MeshIndex &mesh, MemGrid *grid);

/* Writes the file at path whole or not at all. Values must lie in GSI_MESH_NO_DATA..99999. */
bool write_mem_file(const std::string &path, const MeshIndex &mesh, const MemGrid &grid,
                    std::string *error);

}  // namespace sample

#endif
