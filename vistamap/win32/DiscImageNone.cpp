// The Windows build reads no disc images (libiso9660 is not there for Windows): a disc is read
// from its drive or from a copied disc folder only.
#include "forms/exceptions.h"
#include "vistamap/GSIDisc.h"

std::unique_ptr<TGSIDisc> OpenDiscImage(const std::string &path, const std::string &) {
  throw forms::EFOpenError("Cannot open " + path + ": this build of Vistamap reads no disc images");
}

std::string DiscImageLabel(const std::string &) {
  return std::string();
}
