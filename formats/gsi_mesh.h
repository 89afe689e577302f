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
 * A first-order mesh is 8 x 8 second-order meshes (GSI_MESH_SUBDIVISIONS): latitude code
 * p = y / 8, longitude code u = x / 8 - 100, second-order mesh (a, b) = (y % 8, x % 8), a
 * counted from the south and b from the west. The data came on three discs (gsi_discs), each
 * holding a folder GSI_DISC_DATA_FOLDER with one folder per first-order mesh ("5640",
 * gsi_mesh_folder_name) and in it that mesh's files.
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
/* The highest elevation a value field holds, tenths of a metre. */
#define GSI_MESH_VALUE_MAX 99999
#define GSI_MESHES_PER_DEGREE_LON 8  /* mesh x = trunc(longitude * 8) */
#define GSI_MESHES_PER_DEGREE_LAT 12 /* mesh y = trunc(latitude * 12) */
#define GSI_MESH_SUBDIVISIONS 8      /* second-order meshes along each side of a first-order mesh */
/* The largest a whole file is: the header and GSI_MESH_SIZE data records. */
#define GSI_MESH_FILE_SIZE ((GSI_MESH_SIZE + 1) * GSI_MESH_RECORD_SIZE)

#define GSI_DISC_COUNT 3
#define GSI_DISC_DATA_FOLDER "DATA" /* the folder of the first-order mesh folders on a disc */

/* One data disc: its volume label and the first-order meshes it holds, latitude codes
 * p_lo..p_hi by longitude codes u_lo..u_hi (the ranges overlap: a mesh is read from the first
 * disc that holds it). */
typedef struct GsiDisc {
  const char *label;
  int p_lo, p_hi;
  int u_lo, u_hi;
} GsiDisc;

/* The three discs, "50M1" to "50M3". */
extern const GsiDisc gsi_discs[GSI_DISC_COUNT];

/* Widths of the header's leading fields; they end before GSI_MESH_COUNT_AT. */
extern const int gsi_mesh_header_widths[GSI_MESH_HEADER_FIELDS];

/* The code of mesh (x, y): 564042. */
int gsi_mesh_code(int x, int y);

/* Writes the file name of mesh (x, y) ("564042.MEM"): 0, or 1 when it does not fit. */
int gsi_mesh_file_name(char *dst, size_t size, int x, int y);

/* The first-order mesh of mesh (x, y): its latitude code p (56) and longitude code u (40). */
int gsi_mesh_p(int y);
int gsi_mesh_u(int x);

/* Mesh (x, y) of second-order mesh (a, b) of first-order mesh (p, u). */
int gsi_mesh_x(int u, int b);
int gsi_mesh_y(int p, int a);

/* Writes the folder name of first-order mesh (p, u) ("5640"; each code in at least two
 * characters, blank-padded, as the discs' codes always fill): 0, or 1 when it does not fit. */
int gsi_mesh_folder_name(char *dst, size_t size, int p, int u);

#ifdef __cplusplus
}
#endif

#endif
