// The panel service record: panels created, opened, closed and their attributes.
#include <algorithm>

#include "modeler/services/host.h"
#include "modeler/services/panel_internals.h"
#include "modeler/services/panels.h"

namespace modeler {

namespace {

// Owns the panels: pan_create adds, pan_destroy and destroy_all_panels delete. A handle counts as
// alive while its pointer is in this list.
std::vector<Panel *> g_panels;  // in creation order

LWPanelID pan_create(const char *title, LWPanelFuncs *) {
  auto *panel = new LWPanel();
  panel->title = title != nullptr ? title : "";
  g_panels.push_back(panel);
  return panel;
}

// An unknown or already destroyed handle is ignored, so destroying twice does not delete twice.
// The controls go with the panel, which ends the module's LWControl pointers too.
void pan_destroy(LWPanelID panel) {
  auto it = std::find(g_panels.begin(), g_panels.end(), panel);
  if (it == g_panels.end()) return;
  g_panels.erase(it);
  delete panel;
}

int pan_open(LWPanelID panel, int flags) {
  if (!panel_alive(panel)) return 0;
  panel->open_flags = flags;
  if ((flags & PANF_BLOCKING) == 0) {
    // Without the blocking flag the panel stays up and the call returns at once.
    panel->is_open = true;
    return 1;
  }
  Front *f = current_front();
  // A blocking open needs a front to run it, and a panel that is already up cannot be run a second
  // time; both cases answer 0, the same as Cancel.
  if (f == nullptr || panel->is_open) return 0;
  panel->is_open = true;
  // Module callbacks run inside this call, so the panel must be looked up again before its record
  // is touched.
  const int result = f->run_panel(*panel);
  // The module may have destroyed the panel from one of its callbacks.
  if (!panel_alive(panel)) return result;
  panel->is_open = false;
  // Any nonzero answer of the front is stored as 1, which is what PAN_RESULT reads back later.
  panel->result = result != 0 ? 1 : 0;
  return panel->result;
}

void pan_close(LWPanelID panel) {
  if (panel_alive(panel)) panel->is_open = false;
}

void pan_get(LWPanelID panel, int attribute, void *value) {
  if (!panel_alive(panel) || value == nullptr) return;
  int *iv = static_cast<int *>(value);
  switch (attribute) {
    case PAN_X:
      *iv = panel->x;
      break;
    case PAN_Y:
      *iv = panel->y;
      break;
    case PAN_W:
      *iv = panel->w;
      break;
    case PAN_H:
      *iv = panel->h;
      break;
    case PAN_KEEP_FRONT:
      *iv = panel->keep_front;
      break;
    case PAN_RESULT:
      *iv = panel->result;
      break;
    // Hands out a pointer into the panel's own string, so it is good only while the panel lives.
    case PAN_TITLE:
      *static_cast<const char **>(value) = panel->title.c_str();
      break;
    case PAN_USERDATA:
      *static_cast<void **>(value) = panel->user_data;
      break;
    default:
      break;
  }
}

// Attributes are passed by address, callbacks and user data as the pointer itself.
void pan_set(LWPanelID panel, int attribute, void *value) {
  if (!panel_alive(panel)) return;
  // Only these carry an int; a callback's "value" is the function itself, not readable data.
  const bool by_int = attribute == PAN_X || attribute == PAN_Y || attribute == PAN_W ||
                      attribute == PAN_H || attribute == PAN_KEEP_FRONT;
  // A null value for an integer attribute counts as 0.
  const int iv = by_int && value != nullptr ? *static_cast<const int *>(value) : 0;
  switch (attribute) {
    case PAN_X:
      panel->x = iv;
      break;
    case PAN_Y:
      panel->y = iv;
      break;
    case PAN_W:
      // The limits keep the image size in bounds: at 8192 x 8192 it takes 8192 * 8192 * 3 =
      // 201326592 bytes. A width of -5 becomes 0.
      panel->w = std::clamp(iv, 0, 8192);
      break;
    case PAN_H:
      panel->h = std::clamp(iv, 0, 8192);
      break;
    case PAN_KEEP_FRONT:
      panel->keep_front = iv;
      break;
    case PAN_USERDATA:
      panel->user_data = value;
      break;
    case PAN_USERDRAW:
      panel->draw = reinterpret_cast<LWPanDrawFunc>(value);
      break;
    case PAN_MOUSEBUTTON:
      panel->mouse_button = reinterpret_cast<LWPanMouseFunc>(value);
      break;
    case PAN_MOUSEMOVE:
      panel->mouse_move = reinterpret_cast<LWPanMouseFunc>(value);
      break;
    default:
      break;
  }
}

LWControl *pan_add_control(LWPanelID panel, const char *control_class, const LWControlDesc *desc,
                           const char *label) {
  ControlKind kind;
  if (!panel_alive(panel) || !control_kind_of(control_class, &kind)) return nullptr;
  return add_panel_control(*panel, kind, desc, label);
}

// Filled by position, so the order must match the fields of LWPanelFuncs. drawFuncs and globalFun
// are set in panel_services.
LWPanelFuncs g_funcs = {pan_create, pan_destroy,     pan_open, pan_close, pan_get,
                        pan_set,    pan_add_control, nullptr,  nullptr,   nullptr};

}  // namespace

Front *current_front() {
  Host *host = current_host();
  return host != nullptr ? &host->front() : nullptr;
}

void tell_panel_changed(Panel &panel) {
  if (Front *f = current_front()) f->panel_changed(panel);
}

// The record is one static object, refreshed on each call; without a current host globalFun keeps
// what it had.
LWPanelFuncs *panel_services() {
  g_funcs.drawFuncs = panel_draw_funcs();
  if (Host *host = current_host()) g_funcs.globalFun = host->global_function();
  return &g_funcs;
}

// Returns a copy, so the caller can destroy panels while walking it; the copy's pointers may then
// be stale and should be checked with panel_alive.
std::vector<Panel *> live_panels() {
  return g_panels;
}

// Compares addresses without reading through the pointer, so it can be asked about a handle whose
// panel is gone.
bool panel_alive(const Panel *panel) {
  return panel != nullptr && std::find(g_panels.begin(), g_panels.end(), panel) != g_panels.end();
}

void destroy_all_panels() {
  for (Panel *p : g_panels) delete p;
  g_panels.clear();
}

}  // namespace modeler
