/*
 * Converts between second-order mesh numbers, first-order codes and the names built from them, and
 * holds the header widths and the disc table.
 */
#include "formats/gsi_mesh.h"

#include <stdio.h>

// They add up to 58 characters.
const int gsi_mesh_header_widths[GSI_MESH_HEADER_FIELDS] = {6, 5, 4, 4, 4, 3, 3, 7, 7, 7, 7, 1};

const GsiDisc gsi_discs[GSI_DISC_COUNT] = {
    {"50M1", 58, 68, 39, 49},
    {"50M2", 30, 63, 35, 42},
    {"50M3", 36, 57, 24, 38},
};

int gsi_mesh_p(int y) {
  return y / GSI_MESH_SUBDIVISIONS;
}

// Mesh x = 1122 gives 140 - 100 = 40, with remainder 2 as b.
int gsi_mesh_u(int x) {
  return x / GSI_MESH_SUBDIVISIONS - 100;
}

int gsi_mesh_x(int u, int b) {
  return (u + 100) * GSI_MESH_SUBDIVISIONS + b;
}

int gsi_mesh_y(int p, int a) {
  return p * GSI_MESH_SUBDIVISIONS + a;
}

int gsi_mesh_code(int x, int y) {
  return gsi_mesh_p(y) * 10000 + gsi_mesh_u(x) * 100 + (y % GSI_MESH_SUBDIVISIONS) * 10 +
         x % GSI_MESH_SUBDIVISIONS;
}

int gsi_mesh_file_name(char *dst, size_t size, int x, int y) {
  const int n = snprintf(dst, size, "%02d%02d%01d%01d.MEM", gsi_mesh_p(y), gsi_mesh_u(x),
                         y % GSI_MESH_SUBDIVISIONS, x % GSI_MESH_SUBDIVISIONS);
  // A result equal to size lacks room for the null: "564042.MEM" needs 11 bytes.
  return (n < 0 || (size_t)n >= size) ? 1 : 0;
}

int gsi_mesh_folder_name(char *dst, size_t size, int p, int u) {
  const int n = snprintf(dst, size, "%2d%2d", p, u);
  return (n < 0 || (size_t)n >= size) ? 1 : 0;
}
