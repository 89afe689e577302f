/*
 * Lays out the window shown during a build and passes a press of its button on as a flag in Form1,
 * which the build has to check for itself.
 */
#include "vistamap/ProgressUnit.h"

#include "vistamap/MainUnit.h"

using namespace forms;

TfrmProgress *frmProgress = nullptr;

TfrmProgress::TfrmProgress() : TForm("frmProgress") {
  SetCaption("Vistamap");
  BorderIcons = 0;
  BorderStyle = TBorderStyle::bsDialog;
  FormStyle = TFormStyle::fsStayOnTop;
  Position = TPosition::poScreenCenter;
  SetClientSize(326, 101);
  Font = MainFont();

  lblFileName = Make<TLabel>("lblFileName");
  lblFileName->SetBounds(8, 16, 66, 12);
  lblFileName->SetCaption("Processing ...");

  ProgressBar1 = Make<TProgressBar>("ProgressBar1");
  ProgressBar1->SetBounds(8, 40, 313, 17);
  ProgressBar1->SetRange(0, 100);
  ProgressBar1->SetSmooth(true);
  ProgressBar1->SetStep(1);

  Button1 = Make<TButton>("Button1");
  Button1->SetBounds(111, 64, 105, 33);
  Button1->SetCaption("Abort");
  Button1->SetCancel(true);
  Button1->OnClick = [this](TObject *sender) { Button1Click(sender); };
}

void TfrmProgress::Button1Click(TObject *) {
  // The window is not hidden here; that happens when btnVistamapClick ends, so it stays up until
  // the build notices the flag.
  if (Form1 != nullptr) Form1->AbortRequested = true;
}
