#include "vistamap/MainUnit.h"

#include "formats/preview_file.h"
#include "platform/paths.h"
#include "vistamap/FileUtil.h"
#include "vistamap/ProgressUnit.h"
#include "vistamap/Resources.h"

using namespace forms;

TForm1 *Form1 = nullptr;

TFont MainFont() {
  TFont font;
  font.Name = "ＭＳ Ｐゴシック";
  font.Height = 12;
  font.Charset = SHIFTJIS_CHARSET;
  return font;
}

TForm1::TForm1() : TForm("Form1") {
  SetCaption("Vistamap");
  BorderIcons = biSystemMenu | biMinimize;
  BorderStyle = TBorderStyle::bsSingle;
  Position = TPosition::poScreenCenter;
  SetSize(324, 233);
  Font = MainFont();

  Label1 = Make<TLabel>("Label1");
  Label1->SetBounds(16, 8, 60, 12);
  Label1->SetCaption("Data Folder");

  edtDEM = Make<TEdit>("edtDEM");
  edtDEM->SetBounds(16, 24, 265, 20);

  btnBrowseLoad = Make<TSpeedButton>("btnBrowseLoad");
  btnBrowseLoad->SetBounds(288, 24, 20, 20);
  btnBrowseLoad->SetFlat(true);
  btnBrowseLoad->SetGlyph("open");
  btnBrowseLoad->OnClick = [this](TObject *sender) { btnBrowseLoadClick(sender); };

  Label2 = Make<TLabel>("Label2");
  Label2->SetBounds(16, 56, 84, 12);
  Label2->SetCaption("Output Filename");

  edtPreview = Make<TEdit>("edtPreview");
  edtPreview->SetBounds(16, 72, 265, 20);

  btnBrowse = Make<TSpeedButton>("btnBrowse");
  btnBrowse->SetBounds(288, 72, 20, 20);
  btnBrowse->SetFlat(true);
  btnBrowse->SetGlyph("save");
  btnBrowse->OnClick = [this](TObject *sender) { btnBrowsePrevClick(sender); };

  RadioFType = Make<TGroupBox>("RadioFType");
  RadioFType->SetBounds(16, 104, 265, 41);
  RadioFType->SetCaption("Data Type");

  // The radio buttons lie over the group box but belong to the window.
  RadioDEM = Make<TRadioButton>("RadioDEM");
  // Three in the box's one row: each as wide as its caption needs.
  RadioDEM->SetBounds(20, 120, 76, 17);
  RadioDEM->SetCaption("GSI MEM");
  RadioDEM->SetChecked(true);
  RadioDEM->OnClick = [this](TObject *sender) { RadioDEMClick(sender); };

  RadioGTOPO30 = Make<TRadioButton>("RadioGTOPO30");
  RadioGTOPO30->SetBounds(96, 120, 84, 17);
  RadioGTOPO30->SetCaption("USGS DEM");
  RadioGTOPO30->OnClick = [this](TObject *sender) { RadioGTOPO30Click(sender); };

  RadioGDAL = Make<TRadioButton>("RadioGDAL");
  RadioGDAL->SetBounds(180, 120, 100, 17);
  RadioGDAL->SetCaption("GDAL RASTER");
  RadioGDAL->OnClick = [this](TObject *sender) { RadioGDALClick(sender); };

  btnVistamap = Make<TButton>("btnVistamap");
  btnVistamap->SetBounds(88, 152, 105, 33);
  btnVistamap->SetCaption("Make");
  btnVistamap->SetDefault(true);
  btnVistamap->OnClick = [this](TObject *sender) { btnVistamapClick(sender); };

  btnQuit = Make<TButton>("btnQuit");
  btnQuit->SetBounds(200, 152, 105, 33);
  btnQuit->SetCaption("Quit");
  btnQuit->SetCancel(true);
  btnQuit->OnClick = [this](TObject *sender) { btnQuitClick(sender); };

  save_dialog_ = std::make_unique<TSaveDialog>();
  SaveDialog = save_dialog_.get();
  SaveDialog->DefaultExt = "raw";
  SaveDialog->Filter = "Preview Files (*.raw)|*.RAW|All Files (*.*)|*.*";

  OnCreate = [this](TObject *sender) { FormCreate(sender); };
  OnCloseQuery = [this](TObject *sender, bool &can_close) { FormCloseQuery(sender, can_close); };
}

// The names are joined without adding a separator, so folder has to end in one: "/opt/v/" gives a
// preview path below it, while the data folder box shows "/opt/v".
void TForm1::FormCreate(TObject *) {
  std::string folder = ExecutableFolder();
  PreviewPath = folder + LoadStr(IDS_PREVIEW_MEM50);
  edtPreview->SetText(PreviewPath);
  edtDEM->SetText(StripTrailingBackslash(folder));
}

// Takes the folder from the box, not from PreviewPath, so a folder typed by hand survives the
// switch: "/tmp/old.raw" keeps "/tmp/" and gets the new name.
void TForm1::SwitchPreviewName(int resource) {
  edtPreview->SetText(ExtractFolderPart(edtPreview->Text()) + LoadStr(resource));
  PreviewPath = edtPreview->Text();
}

void TForm1::RadioDEMClick(TObject *) {
  SwitchPreviewName(IDS_PREVIEW_MEM50);
}

void TForm1::RadioGTOPO30Click(TObject *) {
  SwitchPreviewName(IDS_PREVIEW_GTOPO30);
}

void TForm1::RadioGDALClick(TObject *) {
  SwitchPreviewName(IDS_PREVIEW_GDAL);
}

void TForm1::btnBrowsePrevClick(TObject *) {
  std::string folder = ExtractFolderPart(PreviewPath);
  SaveDialog->InitialDir = folder;
  // The folder part keeps its separator, so cutting its length off leaves the bare name:
  // "/tmp/a.raw" less the 5 characters of "/tmp/" is "a.raw".
  SaveDialog->FileName = PreviewPath.substr(folder.size());
  if (SaveDialog->Execute()) {
    edtPreview->SetText(SaveDialog->FileName);
    PreviewPath = edtPreview->Text();
  }
}

void TForm1::btnBrowseLoadClick(TObject *) {
  std::string remembered = edtDEM->Text();
  std::string path = GetDrivesFolderPath();
  BrowseForFolder(path);
  // An empty result must not wipe what the box held, so the earlier text is put back.
  if (path.empty() && !remembered.empty()) {
    edtDEM->SetText(remembered);
  } else {
    edtDEM->SetText(StripTrailingBackslash(path));
  }
}

void TForm1::SetInputsEnabled(bool enabled) {
  for (TControl *control :
       std::initializer_list<TControl *>{btnVistamap, edtPreview, edtDEM, btnBrowseLoad, btnBrowse,
                                         RadioDEM, RadioGTOPO30, RadioGDAL})
    control->SetEnabled(enabled);
}

void TForm1::btnVistamapClick(TObject *) {
  // The preview goes to the path the window shows, also one typed into the edit since the
  // last browse or type switch: a build that wrote elsewhere would replace a file the user
  // never named.
  if (edtPreview->Text().empty()) {
    MessageDlg("No output file: type one into \"Output Filename\" or browse for it.",
               TMsgDlgType::mtWarning, mbOK);
    return;
  }
  PreviewPath = edtPreview->Text();
  // A close asked for during the build happens once the build is over (declared first, so it
  // runs after the window's state is restored).
  struct CloseLater {
    TForm1 *form;
    ~CloseLater() {
      if (!form->close_after_build_) return;
      form->close_after_build_ = false;
      form->Close();
    }
  } close_later{this};
  SetInputsEnabled(false);
  building_ = true;
  TMemoryStream image;
  // Whatever ends the build, an error included, the window is as it was before.
  struct Restore {
    TForm1 *form;
    TMemoryStream &image;
    ~Restore() {
      if (frmProgress != nullptr) frmProgress->Hide();
      form->SetInputsEnabled(true);
      form->building_ = false;
      image.Clear();
    }
  } restore{this, image};

  AbortRequested = false;
  NothingMade.clear();
  image.SetSize(PREVIEW_BYTES);
  frmProgress->SetCaption("Vistamap");

  const bool raster = RadioGDAL->Checked();
  if (raster) {
    MakeGDALPreview(&image);
  } else if (RadioGTOPO30->Checked()) {
    MakeGTOPO30Preview(&image);
  } else {
    MakeGSIPreview(&image);
  }

  if (close_after_build_) return;  // the user closed the window during the build
  if (AbortRequested) {
    MessageDlg(LoadStr(IDS_INTERRUPTED), TMsgDlgType::mtWarning, mbOK);
  } else if (PreviewMade) {
    if (raster) {
      SaveGDALPreview(image);
    } else {
      image.SaveToFile(PreviewPath);
    }
    ShowSkippedRasters();
    ShowMessage(LoadStr(IDS_COMPLETED));
  } else {
    ShowSkippedRasters();
    // Nothing was found to build from: the file at PreviewPath stays as it was.
    MessageDlg(NothingMade.empty() ? ResourceWith(IDS_NO_MESH_FILE, PreviewPath) : NothingMade,
               TMsgDlgType::mtWarning, mbOK);
  }
}

void TForm1::ShowSkippedRasters() {
  if (RasterWarnings.empty()) return;
  // One box for all, the first few named: a folder of a thousand odd files is one message.
  const size_t shown = RasterWarnings.size() < 8 ? RasterWarnings.size() : 8;
  std::string text = Format("%zu file(s) were not used:", RasterWarnings.size());
  for (size_t i = 0; i < shown; ++i) text += "\r" + RasterWarnings[i];
  if (shown < RasterWarnings.size())
    text += Format("\r... and %zu more", RasterWarnings.size() - shown);
  MessageDlg(text, TMsgDlgType::mtWarning, mbOK);
}

// CanClose is left as the caller set it when no build runs.
void TForm1::FormCloseQuery(TObject *, bool &CanClose) {
  // Closing during a build stops it like "Abort"; the window closes once the build is over.
  if (!building_) return;
  AbortRequested = true;
  close_after_build_ = true;
  CanClose = false;
}

void TForm1::btnQuitClick(TObject *) {
  Close();
}
