// The GSI 50 m preview: three CD-ROMs, first-order mesh by first-order mesh, each read into
// one 1600 x 1600 grid and resampled into its rectangle of the image.
#include <vector>

#include "platform/paths.h"
#include "vistamap/FileUtil.h"
#include "vistamap/GSIDisc.h"
#include "vistamap/MainUnit.h"
#include "vistamap/ProgressUnit.h"
#include "vistamap/Resources.h"

using namespace forms;

void TForm1::MakeGSIPreview(TMemoryStream *image) {
  MeshVisited.fill(false);
  PreviewMade = false;
  int read = 0;
  for (int disc = 1; disc <= 3; ++disc) {
    const std::string label = GSIDiscs[disc - 1].Label;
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
      frmProgress->SetCaption("Vistamap " + Format("(%d / 3)", disc));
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
  const TDiscRange &range = GSIDiscs[disc - 1];
  std::vector<int32_t> grid(static_cast<size_t>(MeshGridSide) * MeshGridSide);
  const int total = (range.PHi - range.PLo + 1) * (range.UHi - range.ULo + 1);
  int done = 0;
  int read = 0;

  for (int p = range.PLo; p <= range.PHi; ++p) {
    for (int u = range.ULo; u <= range.UHi; ++u) {
      ++done;
      frmProgress->ProgressBar1->SetPosition(done * 100 / total);

      /* --- Take each first-order mesh up once per build, across the discs --- */
      const int code = p * 100 + u;
      bool &visited = MeshVisited[static_cast<size_t>(code - MeshCodeFirst)];
      if (visited) continue;
      visited = true;

      const std::string mesh = Format("%2d%2d", p, u);
      if (!source.HasMeshFolder(mesh)) continue;

      /* --- Read its 64 second-order meshes into the grid --- */
      std::fill(grid.begin(), grid.end(), GSINoData);
      for (int a = 0; a < 8; ++a) {
        for (int b = 0; b < 8; ++b) {
          if (AbortRequested) return read;
          if (source.ReadMeshFile(mesh, Format("%2d%2d%d%d.MEM", p, u, a, b), grid.data(), a, b))
            ++read;
        }
      }

      /* --- Resample the grid into the mesh's rectangle --- */
      DrawMesh(image->Memory(), grid.data(), MeshRect(p, u));
    }
  }
  return read;
}
