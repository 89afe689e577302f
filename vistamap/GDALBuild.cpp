// The GDAL raster preview: every elevation raster below the data folder (RasterPreview.h),
// saved with its geo-reference beside it.
#include <string.h>

#include <atomic>

#include "formats/preview_raster.h"
#include "vistamap/FileUtil.h"
#include "vistamap/MainUnit.h"
#include "vistamap/ProgressUnit.h"
#include "vistamap/Resources.h"
#ifdef VISTAMAP_WITH_GDAL
#include "vistamap/RasterPreview.h"
#endif

using namespace forms;

void TForm1::MakeGDALPreview(TMemoryStream *image) {
  PreviewMade = false;
  RasterWarnings.clear();
#ifdef VISTAMAP_WITH_GDAL
  frmProgress->Show();
  frmProgress->ProgressBar1->SetPosition(0);
  // The workers read a flag of their own; the form's is set by Abort as the messages are
  // pumped, here on this thread.
  std::atomic<bool> stop{false};
  RasterPreviewOptions options;
  options.stop = &stop;
  options.pump = [this, &stop] {
    Application->ProcessMessages();
    if (AbortRequested) stop = true;
  };
  options.on_progress = [](int done, int total) {
    frmProgress->ProgressBar1->SetPosition(done * 100 / total);
  };
  const std::string folder = StripTrailingBackslash(edtDEM->Text());
  RasterPreviewResult result = BuildRasterPreview(folder, image->Memory(), options);
  frmProgress->Hide();
  RasterWarnings = result.warnings;
  if (result.stopped || AbortRequested) {
    AbortRequested = true;
    return;
  }
  if (!result.made) {
    NothingMade = result.nothing;
    return;
  }
  RasterRef = result.ref;
  PreviewMade = true;
#else
  (void)image;
  NothingMade = LoadStr(IDS_NO_GDAL);
#endif
}

void TForm1::SaveGDALPreview(TMemoryStream &image) {
  // Each file is replaced whole or not at all, the image first. A failed image save keeps
  // both old files; a failed sidecar save leaves the old sidecar beside the new image, which
  // its image check then refuses: never a map at another data set's place.
  image.SaveToFile(PreviewPath);
  uint8_t bytes[PREVIEW_REF_BYTES];
  preview_raster_ref_encode(&RasterRef, bytes);
  TMemoryStream ref;
  ref.SetSize(PREVIEW_REF_BYTES);
  memcpy(ref.Memory(), bytes, sizeof bytes);
  ref.SaveToFile(RasterPreviewRefPathOf(PreviewPath));
}

std::string RasterPreviewRefPathOf(const std::string &preview_path) {
  const std::string folder = ExtractFolderPart(preview_path);
  const std::string name = preview_path.substr(folder.size());
  const size_t dot = name.rfind('.');
  const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  return folder + stem + ".ref";
}
