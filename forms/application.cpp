/*
 * Owns the backend and the forms, and routes event handlers through one place that turns an
 * escaping exception into an error box.
 */
#include "forms/application.h"

#include "forms/exceptions.h"

namespace forms {

TApplication *Application = nullptr;

TApplication::TApplication(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {
  // A stride of zero or less becomes 1, so every call pumps.
  stride_ = backend_->PumpStride() > 0 ? backend_->PumpStride() : 1;
  Application = this;
}

TApplication::~TApplication() {
  // Comes first, while the forms the backend may refer to still exist.
  backend_->Shutdown();
  while (!forms_.empty()) forms_.pop_back();  // the last made goes first
  if (Application == this) Application = nullptr;
}

void TApplication::AddForm(std::unique_ptr<TForm> form) {
  TForm *raw = form.get();
  forms_.push_back(std::move(form));
  if (main_form_ == nullptr) main_form_ = raw;
  // Runs before CreateForm returns, so the caller's form pointer is not yet assigned; handlers
  // must use the sender.
  if (raw->OnCreate) HandleEvent([raw] { raw->OnCreate(raw); });
}

void TApplication::Run() {
  if (main_form_ == nullptr) return;
  main_form_->Show();
  backend_->Run(*main_form_);
}

void TApplication::HandleEvent(const std::function<void()> &handler) {
  try {
    handler();
  } catch (const std::exception &error) {
    ShowException(error);
  } catch (...) {
    ShowException(Exception("Unknown error"));
  }
}

void TApplication::ShowException(const std::exception &error) {
  MessageRequest request;
  request.text = error.what();
  request.caption = Title;
  request.type = TMsgDlgType::mtError;
  request.buttons = mbOK;
  backend_->MessageBox(request);
}

}  // namespace forms
