// A small in-memory host for the panel tests: classic panels with their controls, drawing
// calls recorded, one RGB raster, the form panel and the message service. Tests play the user
// from the hooks that run while a panel or form is "open".
#ifndef TESTS_PANEL_FAKE_HOST_H
#define TESTS_PANEL_FAKE_HOST_H

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "orogena/core/import_context.h"

namespace fake {

struct Control {
  LWControl lw{};
  std::string cls, label;
  std::vector<std::string> items;
  LWControlDesc desc{};
  int x = -1, y = -1;
  int ivalue = 0;
  double fvalue = 0.0;
  std::string text;
  int last_draw = DR_RENDER;  // DR_GHOST while ghosted
  LWCtlEventFunc event = nullptr;
  void *user_data = nullptr;
};

struct Text {
  std::string text;
  int color, x, y;
};
struct Box {
  int color, x, y, w, h;
};

struct Panel {
  std::string title;
  std::vector<std::unique_ptr<Control>> controls;
  int w = 0, h = 0, keep_front = 0, open_flags = -1, result = 0;
  LWPanDrawFunc draw = nullptr;
  LWPanMouseFunc mouse_button = nullptr, mouse_move = nullptr;
  void *user_data = nullptr;
  std::vector<Text> texts;
  std::vector<Box> boxes;
  int blits = 0;
};

struct Raster {
  int w, h;
  std::vector<std::array<int, 3>> px;  // row-major
  std::array<int, 3> at(int x, int y) const { return px[y * w + x]; }
};

struct Form {
  std::vector<LWXPanelControl> controls;
  std::vector<LWXPanelDataDesc> data;
  std::vector<LWXPanelHint> hints;
  std::map<unsigned, int> ints;
  std::map<unsigned, double> floats;
  std::map<unsigned, std::string> texts;
  std::map<unsigned, std::array<double, 3>> colors;
  LWXPanelChangeNotifyFunc notify = nullptr;
  LWXPanelBtnClickFunc click = nullptr;
  std::string scratch;  // what formGet returns for a text
};

struct Message {
  std::string kind, line1, line2;
};

struct Host {
  // Services the global function withholds (by name).
  std::vector<std::string> missing;
  bool refuse_panel = false;
  int refuse_control_at = -1;  // index of the addControl call that fails
  bool refuse_raster = false;

  // The user, while a classic panel is open; returns 1 for OK, 0 for Cancel.
  std::function<int(Panel &)> on_open = [](Panel &) { return 1; };
  // The user, while the form is open.
  std::function<int(Form &)> on_post = [](Form &) { return 1; };

  std::vector<std::unique_ptr<Panel>> panels;  // every panel ever created
  int panels_alive = 0;
  std::unique_ptr<Raster> raster;
  int rasters_alive = 0;
  std::unique_ptr<Form> form;
  int forms_alive = 0;
  std::vector<Message> messages;

  Panel *last_panel() { return panels.empty() ? nullptr : panels.back().get(); }
};

// Installs a fresh host and returns it; the services below answer from it.
Host &reset();
Host &host();
LWGlobalFunc *global();

// A fresh module state and a context bound to the fake host, with the first-run defaults.
ImportContext *new_context();
void free_context(ImportContext *ctx);

// 4096 rows of 4096 bytes: byte (r, c) = preview_pattern(r, c). Shared, allocated once.
uint8_t preview_pattern(int row, int col);
uint8_t **pattern_rows();
void load_pattern(ImportContext *ctx, int data_type);

// The user acting on a control of the open panel: sets its value and fires its event.
void type_int(Control &c, int v);
void type_float(Control &c, double v);
void type_text(Control &c, const std::string &v);
// A mouse event with qualifier bits, panel coordinates.
void mouse_button(Panel &p, int qualifiers, int x, int y);
void mouse_move(Panel &p, int qualifiers, int x, int y);

// The user changing a form value: sets it and sends the change notification.
void form_type_int(Form &f, unsigned vid, int v);
void form_click(Form &f, unsigned cid);

}  // namespace fake

#endif
