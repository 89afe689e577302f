// Vistamap in real windows. It reads no command line: everything is chosen in its window.
#include "forms/fltk_backend.h"
#include "forms/forms.h"
#include "vistamap/MainUnit.h"
#include "vistamap/ProgressUnit.h"
#include "vistamap/Resources.h"

int main() {
  forms::TApplication app(std::make_unique<forms::FltkBackend>());
  forms::SetStringTable(VistamapStrings());
  app.Title = "Vistamap";
  Form1 = app.CreateForm<TForm1>();
  frmProgress = app.CreateForm<TfrmProgress>();
  app.Run();
  Form1 = nullptr;
  frmProgress = nullptr;
  return 0;
}
