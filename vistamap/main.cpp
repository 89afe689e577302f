// Vistamap in real windows. It reads no command line: everything is chosen in its window.
#include "forms/fltk_backend.h"
#include "forms/forms.h"
#include "vistamap/MainUnit.h"
#include "vistamap/ProgressUnit.h"
#include "vistamap/Resources.h"

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig, under FLTK's text drawing, keeps its font cache until the process ends.
extern "C" const char *__lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
#endif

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
