/*
 * MEMUnit.h - what the GSI preview build knows of the CD-ROM set and its mesh files.
 *
 * The mesh codes the discs hold (the discs themselves are gsi_discs, formats/gsi_mesh.h), the
 * disc check (drive kind and volume label, through the platform layer; DiscCheck.cpp, and
 * GSIDisc.h for finding a disc wherever it is), one second-order mesh file read into the
 * 1600 x 1600 mesh grid (MEMReader.cpp), and a first-order mesh's rectangle of the preview
 * with its resampling (MeshDraw.cpp).
 */
#ifndef VISTAMAP_MEMUNIT_H
#define VISTAMAP_MEMUNIT_H

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "formats/gsi_mesh.h"

// First-order mesh codes (p * 100 + u) the discs can hold, for the table of meshes visited.
constexpr int MeshCodeFirst = 3022;
constexpr int MeshCodeLast = 6849;
constexpr int MeshCodeCount = MeshCodeLast - MeshCodeFirst + 1;  // 3828
// A mesh file's elevations, GSI_MESH_SIZE a side.
constexpr int MeshFileSide = GSI_MESH_SIZE;
// A first-order mesh read whole: its 8 x 8 mesh files side by side.
constexpr int MeshGridSide = GSI_MESH_SUBDIVISIONS * MeshFileSide;
constexpr int32_t GSINoData = GSI_MESH_NO_DATA;
// The largest a mesh file can be: a header line and 200 data lines of 1,009 characters, each
// ended by CR LF.
constexpr size_t MEMFileMax = GSI_MESH_FILE_SIZE;

// The volume name the system reports for root; empty when the query fails.
std::string GetVolumeLabel(const std::string &root);
// True when root is a CD-ROM drive whose volume label is label, letter case included.
bool IsCDROMWithLabel(const std::string &root, const std::string &label);
// The root of the disc that holds the data folder: the mount point, with its separator.
std::string DiscRoot(const std::string &data_folder);

// Reads the mesh file of second-order mesh (a, b) into its 200 x 200 block of the grid
// (rows from the north, 1600 values a row), letting the window system process pending
// messages after every value. A malformed or missing line, a field that is not an integer, a
// read error or a file larger than MEMFileMax (refused before it is read) raises an exception
// naming the file.
void ReadMEMFile(const std::string &path, int32_t *grid, int a, int b);
// The same for the file's text in memory; path only names it in messages.
void ReadMEMText(const char *data, size_t size, const std::string &path, int32_t *grid, int a,
                 int b);
// Raises EReadError naming path when size is more than a mesh file can hold.
void CheckMEMSize(int64_t size, const std::string &path);

// A first-order mesh's rectangle of the preview, both edges included.
struct TMeshRect {
  int x0, y0, x1, y1;
};
TMeshRect MeshRect(int p, int u);

// Resamples the grid into the rectangle: elevation classes at offset y * 4096 + x.
void DrawMesh(uint8_t *image, const int32_t *grid, const TMeshRect &rect);

#endif
