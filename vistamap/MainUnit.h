/*
 * MainUnit.h - Vistamap's main window and its two preview builders.
 *
 * The user picks the data folder, the output file and the data type, and presses "Make":
 * btnVistamapClick disables the inputs, makes a zero-filled 4096 x 4096 image, runs the
 * builder of the data type on this thread (MakeGSIPreview from the three GSI CD-ROMs,
 * MakeGTOPO30Preview from the 33 GTOPO30 tiles below the folder, or MakeGDALPreview from every
 * elevation raster below it), and saves the image to PreviewPath unless the build was
 * aborted (a GDAL raster preview with its geo-reference beside it). PreviewPath is what
 * "Output Filename" shows when Make is pressed, however the path got there (typed, browsed,
 * or renamed by a type switch). Errors are exceptions; one that ends a build goes to the
 * application's standard error report, and the window's state is restored in every case.
 *
 * Start-up (both the windowed program and the batch driver):
 *   forms::SetStringTable(VistamapStrings());
 *   Application->Title = "Vistamap";
 *   Form1 = Application->CreateForm<TForm1>();
 *   frmProgress = Application->CreateForm<TfrmProgress>();
 */
#ifndef VISTAMAP_MAINUNIT_H
#define VISTAMAP_MAINUNIT_H

#include <array>
#include <string>
#include <vector>

#include "formats/preview_raster.h"
#include "forms/forms.h"
#include "vistamap/GSIDisc.h"
#include "vistamap/MEMUnit.h"

// "ＭＳ Ｐゴシック", Shift-JIS, 12 pixels: the font of both windows.
forms::TFont MainFont();

class TForm1 : public forms::TForm {
 public:
  TForm1();

  forms::TLabel *Label1;
  forms::TEdit *edtDEM;
  forms::TSpeedButton *btnBrowseLoad;
  forms::TLabel *Label2;
  forms::TEdit *edtPreview;
  forms::TSpeedButton *btnBrowse;
  forms::TGroupBox *RadioFType;
  forms::TRadioButton *RadioDEM;
  forms::TRadioButton *RadioGTOPO30;
  forms::TRadioButton *RadioGDAL;
  forms::TButton *btnVistamap;
  forms::TButton *btnQuit;
  forms::TSaveDialog *SaveDialog;

  void FormCreate(forms::TObject *Sender);
  void FormCloseQuery(forms::TObject *Sender, bool &CanClose);
  void btnBrowseLoadClick(forms::TObject *Sender);
  void btnBrowsePrevClick(forms::TObject *Sender);
  void RadioDEMClick(forms::TObject *Sender);
  void RadioGTOPO30Click(forms::TObject *Sender);
  void RadioGDALClick(forms::TObject *Sender);
  void btnVistamapClick(forms::TObject *Sender);
  void btnQuitClick(forms::TObject *Sender);

  void MakeGSIPreview(forms::TMemoryStream *image);
  // The mesh files it read.
  int ReadGSIDisc(forms::TMemoryStream *image, int disc, TGSIDisc &source);
  void MakeGTOPO30Preview(forms::TMemoryStream *image);
  void ReadGTOPO30Tiles(forms::TMemoryStream *image);
  // Every elevation raster below the folder (RasterPreview.h); the image's geo-reference goes
  // into RasterRef, each file skipped into RasterWarnings.
  void MakeGDALPreview(forms::TMemoryStream *image);
  // The image to PreviewPath and RasterRef to its sidecar (RasterPreviewRefPathOf).
  void SaveGDALPreview(forms::TMemoryStream &image);

  std::string PreviewPath;
  std::array<bool, MeshCodeCount> MeshVisited{};  // index: first-order mesh code - MeshCodeFirst
  bool AbortRequested = false;
  bool PreviewMade = false;
  // Why a build that ended without an image made none; shown in a warning box.
  std::string NothingMade;
  PreviewRasterRef RasterRef{};
  std::vector<std::string> RasterWarnings;

  bool Building() const { return building_; }

 private:
  void SetInputsEnabled(bool enabled);
  void ShowSkippedRasters();
  void SwitchPreviewName(int resource);

  std::unique_ptr<forms::TSaveDialog> save_dialog_;
  bool building_ = false;
  bool close_after_build_ = false;
};

extern TForm1 *Form1;

// The sidecar of a GDAL raster preview: the preview's path with its extension replaced by
// ".ref" (one added when it has none), "DEMPrev_GDAL.raw" giving "DEMPrev_GDAL.ref".
std::string RasterPreviewRefPathOf(const std::string &preview_path);

#endif
