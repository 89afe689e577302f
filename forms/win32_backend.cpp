#include "forms/win32_backend.h"

// The forms' names of the browser's messages, before the shell's macros of the same names.
static constexpr unsigned kBrowserReady = forms::BFFM_INITIALIZED;
static constexpr unsigned kBrowserSelectionChanged = forms::BFFM_SELCHANGED;

// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <shlobj.h>
// clang-format on
#undef MessageBox  // the backend's member, not the system's macro

#include <algorithm>
#include <cstdlib>
#include <map>

#include "platform/win32/utf16.h"

namespace forms {

namespace {

constexpr int kFontSize = 12;  // pixels, as the FLTK backend's
const wchar_t kFormClass[] = L"VistamapForm";

constexpr int kSmallestFontSize = 8;
HFONT g_font = nullptr;
HFONT g_fonts[kFontSize + 1] = {};  // by pixel size, made when first needed

HFONT font_of_size(int size) {
  if (g_fonts[size] == nullptr)
    g_fonts[size] = CreateFontW(-size, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                DEFAULT_PITCH | FF_SWISS, L"Tahoma");
  return g_fonts[size];
}

// The largest font up to the forms' own in which the caption fits into room pixels. The forms
// keep their pixel boxes, which were laid out for a narrower font: a caption that does not fit
// is drawn smaller rather than cut off, as the FLTK backend does.
HFONT fitted_font(HWND hwnd, const std::wstring &text, int room) {
  if (text.empty()) return font_of_size(kFontSize);
  HDC dc = GetDC(hwnd);
  int size = kFontSize;
  for (; size > kSmallestFontSize; --size) {
    HGDIOBJ old = SelectObject(dc, font_of_size(size));
    SIZE extent = {};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(dc, old);
    if (extent.cx <= room) break;
  }
  ReleaseDC(hwnd, dc);
  return font_of_size(size);
}
std::map<HWND, TForm *> g_forms;
UINT g_next_id = 100;

std::wstring wide(const std::string &utf8) {
  wchar_t *w = platform_utf16_from_utf8(utf8.c_str());
  std::wstring s = w != nullptr ? w : L"";
  std::free(w);
  return s;
}

std::string narrow(const wchar_t *text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return std::string();
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, &s[0], n, nullptr, nullptr);
  s.resize(static_cast<size_t>(n - 1));
  return s;
}

// The forms' paths use one separator; the dialogs give Windows's own.
std::string forward_slashes(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// A carriage return alone breaks a line in the original boxes; Windows wants CR LF.
std::wstring box_text(const std::string &text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')) out += '\n';
  }
  return wide(out);
}

void run_handler(const std::function<void()> &handler) {
  if (Application != nullptr) Application->HandleEvent(handler);
}

/* ---- Controls ---------------------------------------------------------------------------- */

// The common part: a child window of the form's window at the control's bounds, disabled when
// the control is. Commands the child sends reach Command().
class ChildPeer : public Peer {
 public:
  ChildPeer(TControl &control, const wchar_t *window_class, DWORD style);
  ~ChildPeer() override {
    if (hwnd_ != nullptr) DestroyWindow(hwnd_);
  }
  void Sync() override;
  virtual void Command(int) {}
  HWND Handle() const { return hwnd_; }

 protected:
  virtual bool ShowsCaption() const { return true; }
  // The pixels of the box the caption cannot use.
  virtual int Margin() const { return 6; }
  virtual void SyncMore() {}

  TControl &control_;
  HWND hwnd_ = nullptr;
  std::string caption_;
  bool first_ = true;
};

std::map<UINT, ChildPeer *> g_children;

HWND window_of(TControl &control);

ChildPeer::ChildPeer(TControl &control, const wchar_t *window_class, DWORD style)
    : control_(control) {
  const UINT id = g_next_id++;
  hwnd_ = CreateWindowExW(0, window_class, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style,
                          control.Left(), control.Top(), control.Width(), control.Height(),
                          window_of(control), reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                          GetModuleHandleW(nullptr), nullptr);
  if (hwnd_ != nullptr) {
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(g_font), FALSE);
    g_children[id] = this;
    // A new child goes beneath its elder siblings; a group box must lie beneath the controls
    // drawn inside its frame, so every other control is lifted to the top.
    if (control.Kind() != ControlKind::GroupBox)
      SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

void ChildPeer::Sync() {
  if (hwnd_ == nullptr) return;
  RECT r;
  GetWindowRect(hwnd_, &r);
  MapWindowPoints(HWND_DESKTOP, GetParent(hwnd_), reinterpret_cast<POINT *>(&r), 2);
  if (first_ || r.left != control_.Left() || r.top != control_.Top() ||
      r.right - r.left != control_.Width() || r.bottom - r.top != control_.Height())
    MoveWindow(hwnd_, control_.Left(), control_.Top(), control_.Width(), control_.Height(), TRUE);
  if (ShowsCaption() && (first_ || caption_ != control_.Caption())) {
    caption_ = control_.Caption();
    const std::wstring text = wide(caption_);
    SendMessageW(hwnd_, WM_SETFONT,
                 reinterpret_cast<WPARAM>(fitted_font(hwnd_, text, control_.Width() - Margin())),
                 FALSE);
    SetWindowTextW(hwnd_, text.c_str());
  }
  if ((IsWindowEnabled(hwnd_) != FALSE) != control_.Enabled())
    EnableWindow(hwnd_, control_.Enabled() ? TRUE : FALSE);
  first_ = false;
  SyncMore();
}

class LabelPeer : public ChildPeer {
 public:
  explicit LabelPeer(TControl &control)
      : ChildPeer(control, L"STATIC", SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX) {
    Sync();
  }
};

class EditPeer : public ChildPeer {
 public:
  explicit EditPeer(TEdit &edit)
      : ChildPeer(edit, L"EDIT", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL), edit_(edit) {
    Sync();
  }
  void Command(int code) override {
    if (code != EN_CHANGE || syncing_) return;
    const int n = GetWindowTextLengthW(hwnd_);
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    GetWindowTextW(hwnd_, &text[0], n + 1);
    edit_.TextTyped(narrow(text.c_str()));
  }

 protected:
  bool ShowsCaption() const override { return false; }
  void SyncMore() override {
    const int n = GetWindowTextLengthW(hwnd_);
    std::wstring shown(static_cast<size_t>(n) + 1, L'\0');
    GetWindowTextW(hwnd_, &shown[0], n + 1);
    if (narrow(shown.c_str()) == edit_.Text()) return;
    syncing_ = true;  // no echo of the program's own text back to it
    SetWindowTextW(hwnd_, wide(edit_.Text()).c_str());
    syncing_ = false;
  }

 private:
  TEdit &edit_;
  bool syncing_ = false;
};

class ButtonPeer : public ChildPeer {
 public:
  ButtonPeer(TControl &control, DWORD style) : ChildPeer(control, L"BUTTON", style) { Sync(); }
  void Command(int code) override {
    if (code != BN_CLICKED) return;
    TControl &control = control_;
    run_handler([&control] { control.Click(); });
  }

 protected:
  bool ShowsCaption() const override { return control_.Kind() != ControlKind::SpeedButton; }
  void SyncMore() override {
    if (control_.Kind() != ControlKind::SpeedButton || !caption_.empty()) return;
    // Its picture is a folder or a disk; here, the usual "..." of a button that opens a
    // dialog, for both.
    caption_ = "...";
    SetWindowTextW(hwnd_, wide(caption_).c_str());
  }
};

class RadioPeer : public ChildPeer {
 public:
  explicit RadioPeer(TRadioButton &radio)
      : ChildPeer(radio, L"BUTTON", BS_RADIOBUTTON | WS_TABSTOP), radio_(radio) {
    Sync();
  }
  void Command(int code) override {
    if (code != BN_CLICKED) return;
    TRadioButton &radio = radio_;
    run_handler([&radio] { radio.Click(); });
    SyncMore();  // the control decides what is checked
  }

 protected:
  int Margin() const override { return kFontSize + 10; }  // the round box and its gap
  void SyncMore() override {
    SendMessageW(hwnd_, BM_SETCHECK, radio_.Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
  }

 private:
  TRadioButton &radio_;
};

class ProgressPeer : public ChildPeer {
 public:
  explicit ProgressPeer(TProgressBar &bar)
      : ChildPeer(bar, PROGRESS_CLASSW, bar.Smooth() ? PBS_SMOOTH : 0), bar_(bar) {
    // The forms' own colours: a navy bar.
    SendMessageW(hwnd_, PBM_SETBARCOLOR, 0, RGB(0, 0, 128));
    Sync();
  }

 protected:
  bool ShowsCaption() const override { return false; }
  void SyncMore() override {
    SendMessageW(hwnd_, PBM_SETRANGE32, bar_.Min(), bar_.Max());
    SendMessageW(hwnd_, PBM_SETPOS, bar_.Position(), 0);
  }

 private:
  TProgressBar &bar_;
};

/* ---- Forms ------------------------------------------------------------------------------- */

DWORD form_style(const TForm &form) {
  // Not clipping its children: the parent paints the face under a group box, which draws
  // only its frame.
  DWORD style = WS_CAPTION;
  if ((form.BorderIcons & biSystemMenu) != 0) style |= WS_SYSMENU;
  if ((form.BorderIcons & biMinimize) != 0) style |= WS_MINIMIZEBOX;
  if (form.BorderStyle == TBorderStyle::bsSizeable) {
    style |= WS_THICKFRAME;
    if ((form.BorderIcons & biMaximize) != 0) style |= WS_MAXIMIZEBOX;
  }
  return style;
}

class FormPeer : public Peer {
 public:
  explicit FormPeer(TForm &form) : form_(form) {
    const DWORD style = form_style(form);
    const DWORD ex = form.FormStyle == TFormStyle::fsStayOnTop ? WS_EX_TOPMOST : 0;
    RECT r = {0, 0, form.ClientWidth(), form.ClientHeight()};
    AdjustWindowRectEx(&r, style, FALSE, ex);
    hwnd_ =
        CreateWindowExW(ex, kFormClass, L"", style, CW_USEDEFAULT, CW_USEDEFAULT, r.right - r.left,
                        r.bottom - r.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (hwnd_ != nullptr) {
      g_forms[hwnd_] = &form;
      SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(g_font), FALSE);
    }
    Sync();
  }
  ~FormPeer() override {
    if (hwnd_ == nullptr) return;
    g_forms.erase(hwnd_);
    DestroyWindow(hwnd_);
  }

  void Sync() override {
    if (hwnd_ == nullptr) return;
    if (caption_ != form_.Caption()) {
      caption_ = form_.Caption();
      SetWindowTextW(hwnd_, wide(caption_).c_str());
    }
    RECT client;
    GetClientRect(hwnd_, &client);
    if (client.right != form_.ClientWidth() || client.bottom != form_.ClientHeight()) {
      RECT r = {0, 0, form_.ClientWidth(), form_.ClientHeight()};
      AdjustWindowRectEx(&r, GetWindowLongW(hwnd_, GWL_STYLE), FALSE,
                         GetWindowLongW(hwnd_, GWL_EXSTYLE));
      SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    const bool shown = IsWindowVisible(hwnd_) != FALSE;
    if (form_.Visible() && !shown) {
      if (!placed_ && form_.Position == TPosition::poScreenCenter) {
        RECT work, outer;
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        GetWindowRect(hwnd_, &outer);
        const int w = outer.right - outer.left, h = outer.bottom - outer.top;
        SetWindowPos(hwnd_, nullptr, work.left + (work.right - work.left - w) / 2,
                     work.top + (work.bottom - work.top - h) / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      placed_ = true;
      ShowWindow(hwnd_, SW_SHOW);
      // Painted before the caller goes on: a build that pumps only now and then would
      // otherwise show an empty frame until its first pump.
      UpdateWindow(hwnd_);
    } else if (!form_.Visible() && shown) {
      ShowWindow(hwnd_, SW_HIDE);
    }
  }

  HWND Handle() const { return hwnd_; }

 private:
  TForm &form_;
  HWND hwnd_ = nullptr;
  std::string caption_;
  bool placed_ = false;
};

HWND window_of(TControl &control) {
  auto *peer = static_cast<FormPeer *>(control.Form()->GetPeer());
  return peer != nullptr ? peer->Handle() : nullptr;
}

LRESULT CALLBACK form_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto found = g_forms.find(hwnd);
  TForm *form = found != g_forms.end() ? found->second : nullptr;
  switch (message) {
    case WM_COMMAND: {
      auto child = g_children.find(LOWORD(wparam));
      if (child != g_children.end() && reinterpret_cast<HWND>(lparam) == child->second->Handle())
        child->second->Command(HIWORD(wparam));
      return 0;
    }
    case WM_CLOSE:
      if (form != nullptr && (form->BorderIcons & biSystemMenu) != 0)
        run_handler([form] { form->Close(); });
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

// Enter and Esc anywhere in a form press its default and its cancel button.
bool form_key(const MSG &msg) {
  if (msg.message != WM_KEYDOWN || (msg.wParam != VK_RETURN && msg.wParam != VK_ESCAPE))
    return false;
  HWND top = GetAncestor(msg.hwnd, GA_ROOT);
  auto found = g_forms.find(top);
  if (found == g_forms.end()) return false;
  if (msg.wParam == VK_RETURN) {
    found->second->PressDefault();
  } else {
    found->second->PressCancel();
  }
  return true;
}

void dispatch(MSG &msg) {
  if (form_key(msg)) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

HWND active_form() {
  HWND active = GetActiveWindow();
  return g_forms.count(active) != 0 ? active : nullptr;
}

}  // namespace

/* ---- The backend ------------------------------------------------------------------------- */

Win32Backend::Win32Backend() {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = form_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = kFormClass;
  RegisterClassExW(&wc);
  g_font = font_of_size(kFontSize);
}

Win32Backend::~Win32Backend() {
  for (HFONT &font : g_fonts) {
    if (font != nullptr) DeleteObject(font);
    font = nullptr;
  }
  g_font = nullptr;
  CoUninitialize();
}

std::unique_ptr<Peer> Win32Backend::CreatePeer(TControl &control) {
  switch (control.Kind()) {
    case ControlKind::Form:
      return std::make_unique<FormPeer>(static_cast<TForm &>(control));
    case ControlKind::Label:
      return std::make_unique<LabelPeer>(control);
    case ControlKind::Edit:
      return std::make_unique<EditPeer>(static_cast<TEdit &>(control));
    case ControlKind::SpeedButton:
      return std::make_unique<ButtonPeer>(
          control, BS_PUSHBUTTON | (static_cast<TSpeedButton &>(control).Flat() ? BS_FLAT : 0));
    case ControlKind::RadioButton:
      return std::make_unique<RadioPeer>(static_cast<TRadioButton &>(control));
    case ControlKind::Button:
      return std::make_unique<ButtonPeer>(
          control, WS_TABSTOP | (static_cast<TButton &>(control).Default() ? BS_DEFPUSHBUTTON
                                                                           : BS_PUSHBUTTON));
    case ControlKind::GroupBox:
      return std::make_unique<ButtonPeer>(control, BS_GROUPBOX);
    case ControlKind::ProgressBar:
      return std::make_unique<ProgressPeer>(static_cast<TProgressBar &>(control));
  }
  return nullptr;
}

void Win32Backend::ProcessMessages() {
  auto now = std::chrono::steady_clock::now();
  if (now - last_pump_ < std::chrono::milliseconds(10)) return;
  last_pump_ = now;
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      if (Application != nullptr) Application->Terminate();
      return;
    }
    dispatch(msg);
  }
}

void Win32Backend::Run(TForm &main_form) {
  MSG msg;
  while (main_form.Visible() && !Application->Terminated()) {
    if (GetMessageW(&msg, nullptr, 0, 0) <= 0) break;
    dispatch(msg);
  }
}

int Win32Backend::MessageBox(const MessageRequest &request) {
  UINT flags = (request.buttons & mbCancel) != 0 ? MB_OKCANCEL : MB_OK;
  switch (request.type) {
    case TMsgDlgType::mtWarning:
      flags |= MB_ICONWARNING;
      break;
    case TMsgDlgType::mtError:
      flags |= MB_ICONERROR;
      break;
    case TMsgDlgType::mtInformation:
      flags |= MB_ICONINFORMATION;
      break;
    case TMsgDlgType::mtConfirmation:
      flags |= MB_ICONQUESTION;
      break;
    case TMsgDlgType::mtCustom:
      break;
  }
  const int answer = MessageBoxW(active_form(), box_text(request.text).c_str(),
                                 wide(request.caption).c_str(), flags | MB_TASKMODAL);
  return answer == IDOK ? mrOk : mrCancel;
}

namespace {

// "Description|pattern|Description|pattern" as the common dialog's double-NUL-ended list.
std::wstring dialog_filter(const std::string &filter) {
  std::wstring out = wide(filter);
  if (out.empty()) return std::wstring(L"\0\0", 2);
  for (wchar_t &c : out)
    if (c == L'|') c = L'\0';
  out.push_back(L'\0');
  out.push_back(L'\0');
  return out;
}

}  // namespace

bool Win32Backend::SaveDialog(TSaveDialog &dialog, std::string &file_name) {
  std::wstring name = wide(dialog.FileName);
  for (wchar_t &c : name)
    if (c == L'/') c = L'\\';
  std::wstring buffer(32768, L'\0');
  std::copy(name.begin(), name.begin() + std::min<size_t>(name.size(), 32767), buffer.begin());
  const std::wstring filter = dialog_filter(dialog.Filter);
  const std::wstring initial = wide(dialog.InitialDir);
  const std::wstring title = wide(dialog.Title.empty() ? "Save As" : dialog.Title);
  const std::wstring ext = wide(dialog.DefaultExt);
  OPENFILENAMEW ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = active_form();
  ofn.lpstrFilter = filter.c_str();
  ofn.lpstrFile = &buffer[0];
  ofn.nMaxFile = static_cast<DWORD>(buffer.size());
  ofn.lpstrInitialDir = initial.empty() ? nullptr : initial.c_str();
  ofn.lpstrTitle = title.c_str();
  ofn.lpstrDefExt = ext.empty() ? nullptr : ext.c_str();
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!GetSaveFileNameW(&ofn)) return false;
  file_name = forward_slashes(narrow(buffer.c_str()));
  return true;
}

namespace {

struct BrowseState {
  TFolderBrowser *browser;
};

void apply_callback_answers(HWND hwnd, TFolderBrowser &browser) {
  if (!browser.StatusLine().empty())
    SendMessageW(hwnd, BFFM_SETSTATUSTEXTW, 0,
                 reinterpret_cast<LPARAM>(wide(browser.StatusLine()).c_str()));
}

int CALLBACK browse_callback(HWND hwnd, UINT message, LPARAM lparam, LPARAM data) {
  TFolderBrowser &browser = *reinterpret_cast<BrowseState *>(data)->browser;
  if (message == BFFM_INITIALIZED) {
    browser.Notify(kBrowserReady, std::string());
    if (!browser.Selection().empty()) {
      std::wstring start = wide(browser.Selection());
      SendMessageW(hwnd, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(start.c_str()));
    }
    apply_callback_answers(hwnd, browser);
  } else if (message == BFFM_SELCHANGED) {
    wchar_t path[MAX_PATH] = L"";
    SHGetPathFromIDListW(reinterpret_cast<PCIDLIST_ABSOLUTE>(lparam), path);
    browser.Notify(kBrowserSelectionChanged, narrow(path));
    apply_callback_answers(hwnd, browser);
  }
  return 0;
}

}  // namespace

bool Win32Backend::BrowseFolder(TFolderBrowser &browser, std::string &folder) {
  BrowseState state{&browser};
  const std::wstring title = wide(browser.Title);
  wchar_t display[MAX_PATH] = L"";
  BROWSEINFOW info = {};
  info.hwndOwner = active_form();
  info.pszDisplayName = display;
  info.lpszTitle = title.c_str();
  info.ulFlags = (browser.OnlyFileSystemDirs ? BIF_RETURNONLYFSDIRS : 0) |
                 (browser.StatusText ? BIF_STATUSTEXT : 0);
  info.lpfn = browse_callback;
  info.lParam = reinterpret_cast<LPARAM>(&state);
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
  if (chosen == nullptr) return false;
  wchar_t path[MAX_PATH] = L"";
  const BOOL ok = SHGetPathFromIDListW(chosen, path);
  CoTaskMemFree(chosen);
  if (!ok) return false;
  folder = forward_slashes(narrow(path));
  return true;
}

}  // namespace forms
