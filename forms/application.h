/*
 * application.h - the program object: its forms, its message pump and its error report.
 *
 * One TApplication lives while the program runs, reachable as the global Application. It is
 * made with a backend (FLTK windows or headless), creates the forms, runs the message loop,
 * and shows an exception that escapes an event handler in the standard error report.
 *
 *   TApplication app(std::make_unique<FltkBackend>());
 *   app.Title = "Vistamap";
 *   Form1 = app.CreateForm<TForm1>();
 *   app.Run();
 *
 * ProcessMessages() may be called as often as once per unit of work in a long loop: it costs
 * a counter step, and only every PumpStride()-th call reaches the backend, which then handles
 * whatever input is pending (the FLTK backend at most every few milliseconds).
 */
#ifndef FORMS_APPLICATION_H
#define FORMS_APPLICATION_H

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms/controls.h"
#include "forms/dialogs.h"

namespace forms {

class Backend {
 public:
  virtual ~Backend() = default;
  // A peer for a control of a form being shown; null when the backend draws nothing.
  virtual std::unique_ptr<Peer> CreatePeer(TControl &control) = 0;
  // Handles the input that is pending now; never waits for more.
  virtual void ProcessMessages() = 0;
  // How many calls of TApplication::ProcessMessages make one call of ProcessMessages above.
  virtual int PumpStride() const = 0;
  // Runs the message loop until the main form is closed.
  virtual void Run(TForm &main_form) = 0;
  // The application's forms are going away: drop anything that refers to them.
  virtual void Shutdown() {}
  virtual int MessageBox(const MessageRequest &request) = 0;
  virtual bool SaveDialog(TSaveDialog &dialog, std::string &file_name) = 0;
  virtual bool BrowseFolder(TFolderBrowser &browser, std::string &folder) = 0;
};

class TApplication {
 public:
  explicit TApplication(std::unique_ptr<Backend> backend);
  ~TApplication();
  TApplication(const TApplication &) = delete;
  TApplication &operator=(const TApplication &) = delete;

  std::string Title;

  // Makes a form; the first one is the main form. Its OnCreate runs before this returns.
  template <class T>
  T *CreateForm() {
    auto form = std::make_unique<T>();
    T *raw = form.get();
    AddForm(std::move(form));
    return raw;
  }
  TForm *MainForm() const { return main_form_; }

  void Run();
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }

  void ProcessMessages() {
    if (++calls_ < stride_) return;
    calls_ = 0;
    backend_->ProcessMessages();
  }

  // Runs an event handler; an exception that escapes it is reported, not propagated.
  void HandleEvent(const std::function<void()> &handler);
  void ShowException(const std::exception &error);

  Backend &GetBackend() { return *backend_; }

 private:
  void AddForm(std::unique_ptr<TForm> form);

  std::unique_ptr<Backend> backend_;
  std::vector<std::unique_ptr<TForm>> forms_;
  TForm *main_form_ = nullptr;
  bool terminated_ = false;
  int calls_ = 0;
  int stride_ = 1;
};

extern TApplication *Application;

}  // namespace forms

#endif
