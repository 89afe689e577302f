#include "formats/gsi_mesh.h"

#include <stdio.h>

const int gsi_mesh_header_widths[GSI_MESH_HEADER_FIELDS] = {6, 5, 4, 4, 4, 3, 3, 7, 7, 7, 7, 1};

int gsi_mesh_code(int x, int y) {
  return (y / 8) * 10000 + (x / 8 - 100) * 100 + (y % 8) * 10 + x % 8;
}

int gsi_mesh_file_name(char *dst, size_t size, int x, int y) {
  const int n = snprintf(dst, size, "%02d%02d%01d%01d.MEM", y / 8, x / 8 - 100, y % 8, x % 8);
  return (n < 0 || (size_t)n >= size) ? 1 : 0;
}
