/*
 * GSIDisc.h - one disc of the GSI set as the preview build reads it, wherever it is.
 *
 * A disc holds a folder "DATA" with one folder per first-order mesh ("5339") and in it the
 * mesh files ("533945.MEM"). Discs written without long-name extensions show the same names
 * in lower case, so every name on a disc is looked up without regard to letter case. A disc
 * is read from a mounted volume (its mount point) or straight from an image file of it (ISO
 * 9660, with libiso9660: no mount and no root needed).
 *
 *   std::string seen;
 *   std::unique_ptr<TGSIDisc> disc = FindGSIDisc("50M2", edtDEM->Text(), seen);
 *   if (!disc) ... seen says which discs are mounted and which images there are
 *   if (disc->HasMeshFolder("5339")) disc->ReadMeshFile("5339", "533945.MEM", grid, 4, 5);
 */
#ifndef VISTAMAP_GSIDISC_H
#define VISTAMAP_GSIDISC_H

#include <stdint.h>

#include <memory>
#include <string>

class TGSIDisc {
 public:
  virtual ~TGSIDisc() = default;
  // What the "Data Folder" edit shows once the disc is taken.
  virtual std::string DataFolder() const = 0;
  // The first-order mesh folder mesh ("5339") is on the disc.
  virtual bool HasMeshFolder(const std::string &mesh) = 0;
  // Reads file name of folder mesh into the grid as ReadMEMFile does (same errors, naming the
  // file); false, and the grid untouched, when the disc has no such file.
  virtual bool ReadMeshFile(const std::string &mesh, const std::string &name, int32_t *grid, int a,
                            int b) = 0;
};

// The disc labelled label: the one in the drive that holds the data folder, else any mounted
// disc with that label, else an image with that volume label in the data folder, else a
// folder named by the label (any letter case) in the data folder, a disc copied to disc as
// `50M1/DATA/...`. Null when there is none; seen then lists the mounted discs, the images and
// the disc folders found, for the prompt.
std::unique_ptr<TGSIDisc> FindGSIDisc(const std::string &label, const std::string &data_folder,
                                      std::string &seen);

// The disc mounted at root (with its trailing separator): its data folder is root and the
// DATA folder's name as stored, with a trailing separator. With `shown`, the data folder is
// that instead (a disc copied into a folder of the data folder, so that the next disc is
// found beside it).
std::unique_ptr<TGSIDisc> OpenDiscFolder(const std::string &root, const std::string &shown = "");

// The disc in the image file at path; data_folder is what the edit keeps showing (the folder
// of the images, so that the next disc is found there too). Raises EFOpenError when the file
// is not an ISO 9660 image.
std::unique_ptr<TGSIDisc> OpenDiscImage(const std::string &path, const std::string &data_folder);

// The volume label of the ISO 9660 image at path, trailing blanks removed; empty when it is
// not one.
std::string DiscImageLabel(const std::string &path);

#endif
