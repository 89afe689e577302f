// Vistamap in native Windows windows. It reads no command line: everything is chosen in its
// window.
#include "forms/forms.h"
#include "forms/win32_backend.h"
#include "vistamap/MainUnit.h"
#include "vistamap/ProgressUnit.h"
#include "vistamap/Resources.h"

int main() {
  forms::TApplication app(std::make_unique<forms::Win32Backend>());
  forms::SetStringTable(VistamapStrings());
  app.Title = "Vistamap";
  Form1 = app.CreateForm<TForm1>();
  frmProgress = app.CreateForm<TfrmProgress>();
  app.Run();
  Form1 = nullptr;
  frmProgress = nullptr;
  return 0;
}
