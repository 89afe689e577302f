/*
 * ProgressUnit.h - the progress window a build shows: a bar and the "Abort" button.
 *
 * Shown without being modal; the builders pump messages, which is when a press of "Abort"
 * (or Esc) reaches Form1->AbortRequested.
 */
#ifndef VISTAMAP_PROGRESSUNIT_H
#define VISTAMAP_PROGRESSUNIT_H

#include "forms/forms.h"

class TfrmProgress : public forms::TForm {
 public:
  TfrmProgress();

  forms::TLabel *lblFileName;
  forms::TProgressBar *ProgressBar1;
  forms::TButton *Button1;

  void Button1Click(forms::TObject *Sender);
};

extern TfrmProgress *frmProgress;

#endif
