/*
 * gsi_mesh.h - the GSI 50 m mesh files: one second-order mesh of 7'30" of longitude by 5' of
 * latitude per file, 200 x 200 elevations.
 *
 * Mesh (x, y) is numbered x = trunc(longitude * 8), y = trunc(latitude * 12); its code is
 * y / 8, x / 8 - 100, y % 8, x % 8 in 2, 2, 1 and 1 digits ("564042"), its file the code and
 * ".MEM". Sample (k, j) lies at longitude (x + k / 200) / 8, latitude (y + j / 200) / 12.
 *
 * A file is text of fixed records of GSI_MESH_RECORD_CHARS characters and CR LF. The header
 * record holds twelve decimal fields (gsi_mesh_header_widths: the mesh code, then zeros), the
 * number of data records at GSI_MESH_COUNT_AT, and one flag digit per record (0 = absent)
 * from GSI_MESH_FLAGS_AT; blanks fill the rest. Data record a + 1 (record 1 the northmost
 * row) holds the mesh code, its number at GSI_MESH_NUMBER_AT and 200 elevations of
 * GSI_MESH_VALUE_WIDTH characters from GSI_MESH_VALUES_AT, tenths of a metre, west to east;
 * GSI_MESH_NO_DATA (any negative value, as Orogena reads it) means no data.
 *
 * Orogena reads these files, Vistamap samples them into its preview, the sample-data maker
 * writes them.
 */
#ifndef FORMATS_GSI_MESH_H
#define FORMATS_GSI_MESH_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define GSI_MESH_SIZE 200          /* samples a row, rows a mesh */
#define GSI_MESH_RECORD_CHARS 1009 /* characters of a record before CR LF */
#define GSI_MESH_RECORD_SIZE 1011  /* with CR LF */
#define GSI_MESH_NO_DATA (-9999)   /* tenths of a metre */
#define GSI_MESH_HEADER_FIELDS 12
#define GSI_MESH_COUNT_AT 142 /* header: record count, GSI_MESH_COUNT_WIDTH characters */
#define GSI_MESH_COUNT_WIDTH 3
#define GSI_MESH_FLAGS_AT 225 /* header: one flag character per record */
#define GSI_MESH_CODE_WIDTH 6 /* data record: the mesh code first */
#define GSI_MESH_NUMBER_AT 6  /* data record: its number, GSI_MESH_NUMBER_WIDTH characters */
#define GSI_MESH_NUMBER_WIDTH 3
#define GSI_MESH_VALUES_AT 9 /* data record: the elevations */
#define GSI_MESH_VALUE_WIDTH 5

/* Widths of the header's leading fields; they end before GSI_MESH_COUNT_AT. */
extern const int gsi_mesh_header_widths[GSI_MESH_HEADER_FIELDS];

/* The code of mesh (x, y): 564042. */
int gsi_mesh_code(int x, int y);

/* Writes the file name of mesh (x, y) ("564042.MEM"): 0, or 1 when it does not fit. */
int gsi_mesh_file_name(char *dst, size_t size, int x, int y);

#ifdef __cplusplus
}
#endif

#endif
