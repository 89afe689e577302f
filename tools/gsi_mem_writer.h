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
#include <functional>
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

/* The volume label of the first disc (gsi_discs) whose ranges hold the mesh's first-order
 * mesh: "50M1", "50M2" or "50M3"; "" when none does. */
std::string mem_disc_label(const MeshIndex &mesh);

/* Where the file lies below the data set's root: "50M2/DATA/5640/564042.MEM" (the data
 * folder GSI_DISC_DATA_FOLDER); meshes on no disc go below "extra/DATA". */
std::string mem_relative_path(const MeshIndex &mesh);
int mem_code(const MeshIndex &mesh); /* 564042 */

/* The elevation stored for a relief value: tenths of a metre, or no data for the sea. */
int32_t mem_value(double relief_metres);

/* Samples the relief at the mesh's 200 x 200 points; returns how many are land. */
int sample_mem_grid(const Relief &relief, const MeshIndex &mesh, MemGrid *grid);

/* Writes the file at path whole or not at all. Values must lie in
 * GSI_MESH_NO_DATA..GSI_MESH_VALUE_MAX. */
bool write_mem_file(const std::string &path, const MeshIndex &mesh, const MemGrid &grid,
                    std::string *error);

/* ---- Records, for write_mem_file and for tests that make files of their own ---- */

/* Fills record (GSI_MESH_RECORD_SIZE characters, CR LF included) with a header: the leading
 * fields from fields (files made here hold the mesh code, then zeros), the record count, one
 * flag character a record from flags (blanks past its end), blanks elsewhere. False when a
 * number does not fit its field. */
bool mem_header_record(char *record, const int fields[GSI_MESH_HEADER_FIELDS], int count,
                       const std::string &flags);

/* Fills record with data record number (1 = the northmost row) of the mesh code: the code,
 * the number and GSI_MESH_SIZE values west to east. False when a number does not fit its
 * field or a value lies outside GSI_MESH_NO_DATA..GSI_MESH_VALUE_MAX. */
bool mem_data_record(char *record, int code, int number, const int32_t *values);

/* The whole text of a file of the mesh code as write_mem_file writes it, record a (0 = the
 * northmost) holding value(a, i) west to east; empty when a value does not fit. */
std::string mem_file_text(int code, const std::function<int32_t(int a, int i)> &value);

}  // namespace sample

#endif
