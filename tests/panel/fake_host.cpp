/*
 * Provides the host services that the panels call through tables of function pointers, backed by
 * plain structs that tests can read and change. global_fn hands out the tables by name, and the
 * callbacks turn opaque ids back into the Panel, Control, Raster or Form they point to. Opening a
 * panel or posting a form runs the test's hook in place of a user; the helpers at the end store a
 * value and fire the callback the panel code registered. The services answer from one shared Host,
 * so reset() has to run first.
 */
#include "fake_host.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "orogena/core/module_state.h"

namespace fake {
namespace {

// Null until the first reset(), and the services use it without a check.
Host *g_host = nullptr;

Control *ctl(LWControl *c) {
  return static_cast<Control *>(c->priv);
}
// An id given to the panel code is simply the address of the object, so it is good only as long as
// that object lives.
Panel *pan(LWPanelID p) {
  return reinterpret_cast<Panel *>(p);
}
Form *frm(LWXPanelID p) {
  return reinterpret_cast<Form *>(p);
}
Raster *ras(LWRasterID r) {
  return reinterpret_cast<Raster *>(r);
}

/* ---- Messages ---- */

void msg(const char *kind, const char *a, const char *b) {
  g_host->messages.push_back({kind, a ? a : "", b ? b : ""});
}
void msg_info(const char *a, const char *b) {
  msg("info", a, b);
}
void msg_error(const char *a, const char *b) {
  msg("error", a, b);
}
void msg_warning(const char *a, const char *b) {
  msg("warning", a, b);
}
LWMessageFuncs g_messages = {msg_info, msg_error, msg_warning};

/* ---- Controls ---- */

void ctl_draw(LWControl *c, int mode) {
  ctl(c)->last_draw = mode;
}

// For CTL_VALUE the class name picks the field: fvalue for FloatControl, text for DirControl,
// ivalue for the others. An attribute not listed leaves v untouched.
void ctl_get(LWControl *c, int attribute, LWValue *v) {
  Control *k = ctl(c);
  switch (attribute) {
    case CTL_VALUE:
      if (k->cls == "FloatControl") {
        v->type = LWT_FLOAT;
        v->fltv = k->fvalue;
      } else if (k->cls == "DirControl") {
        v->type = LWT_STRING;
        // The caller brings the buffer, and snprintf cuts the text to buflen - 1 characters plus
        // the zero. Without a buffer only the type is filled in.
        if (v->buf != nullptr && v->buflen > 0) {
          std::snprintf(v->buf, static_cast<size_t>(v->buflen), "%s", k->text.c_str());
        }
      } else {
        v->type = LWT_INTEGER;
        v->intv = k->ivalue;
      }
      break;
    case CTL_X:
      v->intv = k->x;
      break;
    case CTL_Y:
      v->intv = k->y;
      break;
    default:
      break;
  }
}

// Stores the value without firing the event, so a handler can write a limited value back to its
// own control and not be called again.
void ctl_set(LWControl *c, int attribute, const LWValue *v) {
  Control *k = ctl(c);
  switch (attribute) {
    case CTL_VALUE:
      if (k->cls == "FloatControl") {
        k->fvalue = v->fltv;
      } else if (k->cls == "DirControl") {
        // strnlen keeps the read within buflen if the text has no terminating zero; a null buf
        // clears the text.
        k->text = v->buf ? std::string(v->buf, strnlen(v->buf, static_cast<size_t>(v->buflen)))
                         : std::string();
      } else {
        k->ivalue = v->intv;
      }
      break;
    case CTL_X:
      k->x = v->intv;
      break;
    case CTL_Y:
      k->y = v->intv;
      break;
    case CTL_USERDATA:
      k->user_data = v->ptr;
      break;
    case CTL_USEREVENT:
      k->event = reinterpret_cast<LWCtlEventFunc>(v->ptr);
      break;
    default:
      break;
  }
}

/* ---- Panels ---- */

LWPanelID pan_create(const char *title, LWPanelFuncs *) {
  if (g_host->refuse_panel) return nullptr;
  auto p = std::make_unique<Panel>();
  p->title = title;
  // The list holds pointers, so a Panel keeps its address, and with it its id, while the vector
  // grows.
  g_host->panels.push_back(std::move(p));
  g_host->panels_alive++;
  return reinterpret_cast<LWPanelID>(g_host->panels.back().get());
}

// Only counts. The Panel stays in the list until the next reset(), so tests can still look at its
// controls and texts after the panel code has returned.
void pan_destroy(LWPanelID) {
  g_host->panels_alive--;
}

// Plays the whole time a panel is open in one call: it paints once, runs the on_open hook as the
// user and keeps the hook's answer for PAN_RESULT. The painting comes first, so texts and boxes
// are already recorded when the hook starts.
int pan_open(LWPanelID p, int flags) {
  pan(p)->open_flags = flags;
  if (pan(p)->draw) pan(p)->draw(p, pan(p)->user_data, DR_RENDER);
  int r = g_host->on_open(*pan(p));
  pan(p)->result = r;
  return r;
}

void pan_close(LWPanelID) {}

void pan_get(LWPanelID p, int attribute, void *value) {
  if (attribute == PAN_RESULT) *static_cast<int *>(value) = pan(p)->result;
}

// Sizes and the front flag arrive as a pointer to an int, while user data and callbacks are the
// pointer itself.
void pan_set(LWPanelID p, int attribute, void *value) {
  Panel *k = pan(p);
  switch (attribute) {
    case PAN_W:
      k->w = *static_cast<int *>(value);
      break;
    case PAN_H:
      k->h = *static_cast<int *>(value);
      break;
    case PAN_KEEP_FRONT:
      k->keep_front = *static_cast<int *>(value);
      break;
    case PAN_USERDATA:
      k->user_data = value;
      break;
    case PAN_USERDRAW:
      k->draw = reinterpret_cast<LWPanDrawFunc>(value);
      break;
    case PAN_MOUSEBUTTON:
      k->mouse_button = reinterpret_cast<LWPanMouseFunc>(value);
      break;
    case PAN_MOUSEMOVE:
      k->mouse_move = reinterpret_cast<LWPanMouseFunc>(value);
      break;
    default:
      break;
  }
}

int add_calls = 0;

LWControl *pan_add(LWPanelID p, const char *cls, const LWControlDesc *desc, const char *label) {
  // Compares the index of this call, counted from 0 since reset() and over all panels; the default
  // of -1 matches none. With refuse_control_at = 26 the 27th call fails.
  if (add_calls++ == g_host->refuse_control_at) return nullptr;
  auto c = std::make_unique<Control>();
  c->cls = cls;
  c->label = label ? label : "";
  if (desc) {
    c->desc = *desc;
    for (const char **it = desc->items; it && *it; ++it) c->items.push_back(*it);
  }
  c->lw.draw = ctl_draw;
  c->lw.get = ctl_get;
  c->lw.set = ctl_set;
  // priv leads from the LWControl back to the Control around it, which ctl() relies on. Moving the
  // unique_ptr into the list does not move the Control, so the address stays right.
  c->lw.priv = c.get();
  pan(p)->controls.push_back(std::move(c));
  return &pan(p)->controls.back()->lw;
}

int text_width(LWPanelID, const char *text) {
  return 7 * static_cast<int>(std::strlen(text));
}
void draw_text(LWPanelID p, const char *text, int color, int x, int y) {
  pan(p)->texts.push_back({text, color, x, y});
}
void draw_box(LWPanelID p, int color, int x, int y, int w, int h) {
  pan(p)->boxes.push_back({color, x, y, w, h});
}
void draw_rgb_box(LWPanelID, int, int, int, int, int, int, int) {}
LWDrawFuncs g_draw = {text_width, draw_text, draw_box, draw_rgb_box};

LWPanelFuncs g_panels = {pan_create, pan_destroy, pan_open, pan_close, pan_get,
                         pan_set,    pan_add,     &g_draw,  nullptr,   nullptr};

/* ---- Raster ---- */

void put(Raster *r, int x, int y, std::array<int, 3> rgb) {
  // Pixels outside the raster are dropped, so lines and boxes may run over its edges.
  if (x >= 0 && y >= 0 && x < r->w && y < r->h) r->px[y * r->w + x] = rgb;
}
void ras_pixel(LWRasterID r, int color, int x, int y) {
  put(ras(r), x, y, {-color, 0, 0});
}
void ras_rgb(LWRasterID r, int red, int g, int b, int x, int y) {
  put(ras(r), x, y, {red, g, b});
}
// Palette colours are stored as (-code, 0, 0), so they stand out from any RGB pixel.
void ras_line(LWRasterID r, int color, int x, int y, int x2, int y2) {
  // n is the longer extent, so a step moves at most one pixel each way and leaves no gap. From (0,
  // 0) to (4, 2) n is 4 and the points are (0, 0), (1, 0), (2, 1), (3, 1), (4, 2).
  int n = std::max(std::abs(x2 - x), std::abs(y2 - y));
  for (int i = 0; i <= n; i++) {
    // n is 0 when both ends coincide; the test avoids dividing by zero and still draws that pixel.
    int px = n ? x + (x2 - x) * i / n : x;
    int py = n ? y + (y2 - y) * i / n : y;
    put(ras(r), px, py, {-color, 0, 0});
  }
}
void ras_box(LWRasterID r, int color, int x, int y, int w, int h) {
  for (int j = y; j < y + h; j++)
    for (int i = x; i < x + w; i++) put(ras(r), i, j, {-color, 0, 0});
}
void ras_erase(LWRasterID r, int x, int y, int w, int h) {
  for (int j = y; j < y + h; j++)
    for (int i = x; i < x + w; i++) put(ras(r), i, j, {0, 0, 0});
}
LWRasterID ras_create(int w, int h, int) {
  if (g_host->refuse_raster) return nullptr;
  // There is one raster at a time: creating another frees the one before. ras_destroy only lowers
  // the count, so the pixels can be read after the panel has closed.
  g_host->raster = std::make_unique<Raster>();
  g_host->raster->w = w;
  g_host->raster->h = h;
  // {-1, -1, -1} marks a pixel not drawn yet. Erased ones are {0, 0, 0}, and palette colours have
  // zeros in the last two places.
  g_host->raster->px.assign(static_cast<size_t>(w * h), {-1, -1, -1});
  g_host->rasters_alive++;
  return reinterpret_cast<LWRasterID>(g_host->raster.get());
}
void ras_destroy(LWRasterID) {
  g_host->rasters_alive--;
}
void ras_blit(LWRasterID, int, int, LWPanelID p, int, int, int, int) {
  pan(p)->blits++;
}
LWRasterFuncs g_rasters = {ras_pixel, ras_rgb,    ras_line,    ras_box,
                           ras_erase, ras_create, ras_destroy, ras_blit};

/* ---- Form panel ---- */

LWXPanelID x_create(int, const LWXPanelControl *controls) {
  g_host->form = std::make_unique<Form>();
  for (const LWXPanelControl *c = controls; c->cid != 0; ++c) g_host->form->controls.push_back(*c);
  g_host->forms_alive++;
  return reinterpret_cast<LWXPanelID>(g_host->form.get());
}
void x_destroy(LWXPanelID) {
  g_host->forms_alive--;
}
void x_describe(LWXPanelID p, const LWXPanelDataDesc *d, void *, void *) {
  for (; d->vid != 0; ++d) frm(p)->data.push_back(*d);
}
void x_hint(LWXPanelID p, unsigned int, const LWXPanelHint *h) {
  for (; h->tag != XPH_END; ++h) {
    frm(p)->hints.push_back(*h);
    if (h->tag == XPH_CHANGE_NOTIFY) frm(p)->notify = h->change_notify;
    if (h->tag == XPH_BUTTON_CLICK) frm(p)->click = h->button_click;
  }
}
// An id that x_describe did not list gives "", which matches no type: x_set then stores nothing
// and x_get returns null. The form therefore has to be described before its values are set.
std::string data_type_of(Form *f, unsigned vid) {
  for (auto &d : f->data)
    if (d.vid == vid) return d.data_type;
  return "";
}
void x_set(LWXPanelID p, unsigned int vid, const void *v) {
  Form *f = frm(p);
  std::string t = data_type_of(f, vid);
  if (t == "integer") f->ints[vid] = *static_cast<const int *>(v);
  if (t == "float") f->floats[vid] = *static_cast<const double *>(v);
  if (t == "string") f->texts[vid] = static_cast<const char *>(v);
  if (t == "color") {
    const double *c = static_cast<const double *>(v);
    f->colors[vid] = {c[0], c[1], c[2]};
  }
}
// Returns a pointer into the form's own storage. A described value that was never set is created
// here as zero or empty.
void *x_get(LWXPanelID p, unsigned int vid) {
  Form *f = frm(p);
  std::string t = data_type_of(f, vid);
  if (t == "integer") return &f->ints[vid];
  if (t == "float") return &f->floats[vid];
  if (t == "string") {
    // All texts share this one buffer, so the next text read overwrites it and a caller has to
    // copy the text first.
    f->scratch = f->texts[vid];
    return f->scratch.data();
  }
  if (t == "color") return f->colors[vid].data();
  return nullptr;
}
int x_post(LWXPanelID p) {
  return g_host->on_post(*frm(p));
}
LWXPanelFuncs g_xpanels = {1, x_create, x_destroy, x_describe, x_hint, x_set, x_get, x_post};

/* ---- The rest ---- */

LWMonitorFuncs g_monitors = {[](const char *, const char *) -> LWMonitor * { return nullptr; },
                             [](LWMonitor *) {}};
const char *dir_info(const char *) {
  return "/images";
}

void *global_fn(const char *name, int) {
  std::string n = name;
  // The withheld names are checked first, so a test can take away one service while the others
  // still answer.
  if (std::find(g_host->missing.begin(), g_host->missing.end(), n) != g_host->missing.end())
    return nullptr;
  if (n == LWMESSAGEFUNCS_GLOBAL) return &g_messages;
  if (n == LWPANELFUNCS_GLOBAL) return &g_panels;
  if (n == LWDYNAMONFUNCS_GLOBAL) return &g_monitors;
  if (n == LWDIRINFOFUNC_GLOBAL) return reinterpret_cast<void *>(dir_info);
  if (n == LWRASTERFUNCS_GLOBAL) return &g_rasters;
  if (n == LWXPANELFUNCS_GLOBAL) return &g_xpanels;
  return nullptr;
}

}  // namespace

// Deletes the earlier Host with its panels, raster and form, so pointers a test took from it end
// here. add_calls lives outside the Host and is cleared separately, or refuse_control_at would
// count on from the previous test.
Host &reset() {
  static Host *host = nullptr;
  delete host;
  host = new Host();
  g_host = host;
  add_calls = 0;
  return *host;
}

Host &host() {
  return *g_host;
}
LWGlobalFunc *global() {
  return global_fn;
}

ImportContext *new_context() {
  reset_module_state();
  // calloc starts every field at zero; the context must go back through free_context(), which uses
  // free().
  auto *ctx = static_cast<ImportContext *>(std::calloc(1, sizeof(ImportContext)));
  ctx->global_fn = global_fn;
  bind_host_services(ctx);
  return ctx;
}

void free_context(ImportContext *ctx) {
  std::free(ctx);
  reset_module_state();
}

// The sum is cut to a byte: at (4095, 4095) it is 255 + 765 + 255 + 75 = 1350, stored as 70.
uint8_t preview_pattern(int row, int col) {
  // Different along rows and columns, so a swap or a flip shows.
  return static_cast<uint8_t>((col >> 4) + 3 * (row >> 4) + (row & 15) * 17 + (col & 15) * 5);
}

// Filled on the first call and kept until the process ends. The rows are writable and shared, so a
// write would show in later tests.
uint8_t **pattern_rows() {
  static uint8_t **rows = nullptr;
  if (rows == nullptr) {
    static std::vector<uint8_t> bytes(static_cast<size_t>(PREVIEW_SIZE) * PREVIEW_SIZE);
    static std::vector<uint8_t *> table(PREVIEW_SIZE);
    for (int r = 0; r < PREVIEW_SIZE; r++) {
      table[r] = &bytes[static_cast<size_t>(r) * PREVIEW_SIZE];
      for (int c = 0; c < PREVIEW_SIZE; c++) table[r][c] = preview_pattern(r, c);
    }
    rows = table.data();
  }
  return rows;
}

void load_pattern(ImportContext *ctx, int data_type) {
  ctx->preview[data_type].rows = pattern_rows();
  ctx->preview[data_type].loaded = 1;
}

// The value is stored before the event fires, because the handler reads it from the control.
// Afterwards c.ivalue holds what the handler left there, which may be a limited value.
void type_int(Control &c, int v) {
  c.ivalue = v;
  if (c.event) c.event(&c.lw, c.user_data);
}
void type_float(Control &c, double v) {
  c.fvalue = v;
  if (c.event) c.event(&c.lw, c.user_data);
}
void type_text(Control &c, const std::string &v) {
  c.text = v;
  if (c.event) c.event(&c.lw, c.user_data);
}
// There is no null check here as there is for events, so the panel must have set its mouse
// handler.
void mouse_button(Panel &p, int q, int x, int y) {
  p.mouse_button(reinterpret_cast<LWPanelID>(&p), p.user_data, q, x, y);
}
void mouse_move(Panel &p, int q, int x, int y) {
  p.mouse_move(reinterpret_cast<LWPanelID>(&p), p.user_data, q, x, y);
}

// The id is passed both as control and as value, which fits forms whose tables use the same number
// for the two.
void form_type_int(Form &f, unsigned vid, int v) {
  f.ints[vid] = v;
  if (f.notify) f.notify(reinterpret_cast<LWXPanelID>(&f), vid, vid, LWXPEVENT_VALUE);
}
void form_click(Form &f, unsigned cid) {
  if (f.click) f.click(reinterpret_cast<LWXPanelID>(&f), static_cast<int>(cid));
}

}  // namespace fake
