// The GSI 50 m preview: three CD-ROMs, first-order mesh by first-order mesh, each read into
// one 1600 x 1600 grid and resampled into its rectangle of the image.
#include <vector>

#include "formats/gsi_mesh.h"
#include "forms/exceptions.h"
#include "platform/paths.h"
#include "vistamap/FileUtil.h"
#include "vistamap/GSIDisc.h"
#include "vistamap/MainUnit.h"
#include "vistamap/ProgressUnit.h"
#include "vistamap/Resources.h"

using namespace forms;

namespace {

// A first-order mesh's folder ("5640") and a second-order mesh's file ("564042.MEM"), as the
// discs spell them. Every code on the discs has two digits, so the file names, zero-padded in
// formats/, are the blank-padded names Vistamap has always asked for. The buffers hold the
// names of any codes.
std::string MeshFolderName(int p, int u) {
  char name[32];
  if (gsi_mesh_folder_name(name, sizeof name, p, u) != 0)
    throw ERangeError("Mesh code out of range: " + std::to_string(p) + ", " + std::to_string(u));
  return name;
}

std::string MeshFileName(int p, int u, int a, int b) {
  char name[64];
  if (gsi_mesh_file_name(name, sizeof name, gsi_mesh_x(u, b), gsi_mesh_y(p, a)) != 0)
    throw ERangeError("Mesh code out of range: " + std::to_string(p) + ", " + std::to_string(u));
  return name;
}

}  // namespace

void TForm1::MakeGSIPreview(TMemoryStream *image) {
  MeshVisited.fill(false);
  PreviewMade = false;
  int read = 0;
  for (int disc = 1; disc <= GSI_DISC_COUNT; ++disc) {
    const std::string label = gsi_discs[disc - 1].label;
    const std::string asked = ResourceWith(IDS_DISC_PROMPT, label);
    std::string prompt = asked;

    // Asked again until the right disc is in or the user skips it; a prompt shown again says
    // which discs were found instead.
    while (MessageDlg(prompt, TMsgDlgType::mtConfirmation, mbOK | mbCancel) == mrOk) {
      std::string seen;
      std::unique_ptr<TGSIDisc> source = FindGSIDisc(label, edtDEM->Text(), seen);
      if (!source) {
        prompt = asked + "\r" + ResourceWith(IDS_DISC_NOT_FOUND, label) + "\r" + seen;
        continue;
      }

      edtDEM->SetText(source->DataFolder());
      frmProgress->SetCaption("Vistamap " + Format("(%d / %d)", disc, GSI_DISC_COUNT));
      frmProgress->ProgressBar1->SetPosition(0);
      frmProgress->Show();
      read += ReadGSIDisc(image, disc, *source);
      // Only files read make a preview: an image of no data would take the place of a good one.
      if (read > 0) PreviewMade = true;
      frmProgress->Hide();
      if (AbortRequested) return;
      break;
    }
  }
  if (!PreviewMade) NothingMade = ResourceWith(IDS_NO_MESH_FILE, PreviewPath);
}

int TForm1::ReadGSIDisc(TMemoryStream *image, int disc, TGSIDisc &source) {
  const GsiDisc &range = gsi_discs[disc - 1];
  std::vector<int32_t> grid(static_cast<size_t>(MeshGridSide) * MeshGridSide);
  const int total = (range.p_hi - range.p_lo + 1) * (range.u_hi - range.u_lo + 1);
  int done = 0;
  int read = 0;

  for (int p = range.p_lo; p <= range.p_hi; ++p) {
    for (int u = range.u_lo; u <= range.u_hi; ++u) {
      ++done;
      frmProgress->ProgressBar1->SetPosition(done * 100 / total);

      /* --- Take each first-order mesh up once per build, across the discs --- */
      const int code = p * 100 + u;
      bool &visited = MeshVisited[static_cast<size_t>(code - MeshCodeFirst)];
      if (visited) continue;
      visited = true;

      const std::string mesh = MeshFolderName(p, u);
      if (!source.HasMeshFolder(mesh)) continue;

      /* --- Read its 64 second-order meshes into the grid --- */
      std::fill(grid.begin(), grid.end(), GSINoData);
      for (int a = 0; a < GSI_MESH_SUBDIVISIONS; ++a) {
        for (int b = 0; b < GSI_MESH_SUBDIVISIONS; ++b) {
          if (AbortRequested) return read;
          if (source.ReadMeshFile(mesh, MeshFileName(p, u, a, b), grid.data(), a, b)) ++read;
        }
      }

      /* --- Resample the grid into the mesh's rectangle --- */
      DrawMesh(image->Memory(), grid.data(), MeshRect(p, u));
    }
  }
  return read;
}
