/*
 * Implements the host's C function tables over a FakeHost. Most entries have no parameter that
 * leads to the fake, so they reach it through one file-wide pointer that the constructor sets and
 * the destructor clears; a FakeHost must therefore exist before a table is used, and two must not
 * overlap. Control starts at the global function, which hands out a table by service name; the
 * table's functions then log in the fake or change a FakePanel or FakeControl. Handles given to
 * the module are the addresses of those objects, cast to the host's types.
 */
#include "fake_host.h"

#include <cstdio>
#include <cstring>

#include "platform/key_state.h"

namespace core_test {

namespace {

FakeHost *g_fake = nullptr;
int g_escape_polls = 0;

/* ---- Messages ---- */

void record(const char *kind, const char *l1, const char *l2) {
  // A std::string cannot be built from a null pointer, so null lines become marker texts that a
  // test can compare.
  g_fake->messages.push_back({kind, l1 != nullptr ? l1 : "(null)", l2 != nullptr ? l2 : "(none)"});
}
void msg_info(const char *l1, const char *l2) {
  record("info", l1, l2);
}
void msg_error(const char *l1, const char *l2) {
  record("error", l1, l2);
}
void msg_warning(const char *l1, const char *l2) {
  record("warning", l1, l2);
}
LWMessageFuncs g_messages = {msg_info, msg_error, msg_warning};

/* ---- Controls ---- */

FakeControl *ctl(LWControl *c) {
  // Works because lw is FakeControl's first member: pan_add_control hands out the address of lw,
  // and this cast takes it back to the whole object.
  return reinterpret_cast<FakeControl *>(c);
}
void ctl_draw(LWControl *, int) {}
void ctl_get(LWControl *c, int attribute, LWValue *v) {
  FakeControl *f = ctl(c);
  if (attribute == CTL_VALUE) {
    v->intv = f->ivalue;
    v->fltv = f->fvalue;
    // Cuts the text to the caller's buffer, terminator included: "abcdef" with buflen 4 arrives as
    // "abc".
    if (v->buf != nullptr && v->buflen > 0) std::snprintf(v->buf, v->buflen, "%s", f->text.c_str());
  } else if (attribute == CTL_USERDATA) {
    v->ptr = f->user_data;
  }
}
void ctl_set(LWControl *c, int attribute, const LWValue *v) {
  FakeControl *f = ctl(c);
  if (attribute == CTL_VALUE) {
    f->ivalue = v->intv;
    f->fvalue = v->fltv;
    // The text is copied, so the caller's buffer may go away afterwards; for other value types the
    // stored text stays as it was.
    if (v->type == LWT_STRING && v->buf != nullptr) f->text = v->buf;
  } else if (attribute == CTL_USERDATA) {
    f->user_data = v->ptr;
  } else if (attribute == CTL_USEREVENT) {
    f->event = reinterpret_cast<LWCtlEventFunc>(v->ptr);
  }
}

/* ---- Panels ---- */

FakePanel *pan(LWPanelID p) {
  return reinterpret_cast<FakePanel *>(p);
}

LWPanelID pan_create(const char *title, LWPanelFuncs *) {
  // Logged before the refusal, so a refused panel appears in created but never in live.
  g_fake->created.push_back(title);
  if (g_fake->refuse_panels) return nullptr;
  auto *p = new FakePanel();
  p->title = title;
  g_fake->live.insert(p);
  return reinterpret_cast<LWPanelID>(p);
}
void pan_destroy(LWPanelID id) {
  FakePanel *p = pan(id);
  g_fake->destroyed.push_back(p->title);
  // Must leave live before the delete, or ~FakeHost would delete the panel a second time.
  g_fake->live.erase(p);
  delete p;
}
// Returns at once with the next queued answer. With answers {1, 0}, three opens return 1, 0 and 0.
int pan_open(LWPanelID id, int flags) {
  char line[400];
  std::snprintf(line, sizeof line, "%s/0x%02x", pan(id)->title.c_str(), flags);
  g_fake->opens.push_back(line);
  int answer = 0;
  if (!g_fake->answers.empty()) {
    answer = g_fake->answers.front();
    g_fake->answers.pop_front();
  }
  // Kept so that a later PAN_RESULT query agrees with what the open returned.
  pan(id)->result = answer;
  return answer;
}
void pan_close(LWPanelID) {}
void pan_get(LWPanelID id, int attribute, void *value) {
  if (attribute == PAN_RESULT) *static_cast<int *>(value) = pan(id)->result;
}
void pan_set(LWPanelID id, int attribute, void *value) {
  if (attribute == PAN_KEEP_FRONT) pan(id)->keep_front = *static_cast<int *>(value);
  // Here value itself is the data, while PAN_KEEP_FRONT above reads an int through it.
  if (attribute == PAN_USERDATA) pan(id)->user_data = value;
}
LWControl *pan_add_control(LWPanelID id, const char *cls, const LWControlDesc *, const char *) {
  auto c = std::make_unique<FakeControl>();
  c->lw.draw = ctl_draw;
  c->lw.get = ctl_get;
  c->lw.set = ctl_set;
  c->cls = cls;
  // The panel owns the control through a unique_ptr, so the address returned below stays valid
  // when the vector grows, until the panel is deleted.
  pan(id)->controls.push_back(std::move(c));
  return &pan(id)->controls.back()->lw;
}
int df_text_width(LWPanelID, const char *text) {
  return static_cast<int>(std::strlen(text)) * 6;
}
void df_draw_text(LWPanelID, const char *, int, int, int) {}
void df_draw_box(LWPanelID, int, int, int, int, int) {}
void df_draw_rgb_box(LWPanelID, int, int, int, int, int, int, int) {}
LWDrawFuncs g_draw = {df_text_width, df_draw_text, df_draw_box, df_draw_rgb_box};
LWPanelFuncs g_panels = {pan_create, pan_destroy,     pan_open, pan_close, pan_get,
                         pan_set,    pan_add_control, &g_draw,  nullptr,   nullptr};

/* ---- Rasters ---- */

struct FakeRaster {
  int w, h;
};
void r_pixel(LWRasterID, int, int, int) {}
void r_rgb(LWRasterID, int, int, int, int, int) {}
void r_line(LWRasterID, int, int, int, int, int) {}
void r_box(LWRasterID, int, int, int, int, int) {}
void r_erase(LWRasterID, int, int, int, int) {}
LWRasterID r_create(int w, int h, int) {
  // Up here and down in r_destroy, so the count is back at 0 once every raster is freed.
  g_fake->rasters_live++;
  return reinterpret_cast<LWRasterID>(new FakeRaster{w, h});
}
void r_destroy(LWRasterID r) {
  g_fake->rasters_live--;
  delete reinterpret_cast<FakeRaster *>(r);
}
void r_blit(LWRasterID, int, int, LWPanelID, int, int, int, int) {}
LWRasterFuncs g_rasters = {r_pixel, r_rgb, r_line, r_box, r_erase, r_create, r_destroy, r_blit};

/* ---- Monitor, directories, form panel ---- */

void m_init(void *, unsigned int) {}
int m_step(void *, unsigned int) {
  return 0;
}
void m_done(void *) {}
LWMonitor g_monitor = {nullptr, m_init, m_step, m_done};
LWMonitor *m_create(const char *, const char *) {
  g_fake->monitors_made++;
  return g_fake->give_monitor ? &g_monitor : nullptr;
}
void m_destroy(LWMonitor *) {}
LWMonitorFuncs g_monitors = {m_create, m_destroy};

const char *dir_info(const char *kind) {
  return std::strcmp(kind, "Images") == 0 ? g_fake->images.c_str() : nullptr;
}

MeshEditOp *edit_begin(int, int, int) {
  g_fake->edits++;
  return nullptr;
}

void *global(const char *name, int) {
  // Logged first, so withheld and unknown services are recorded too.
  g_fake->asked.push_back(name);
  if (g_fake->withheld.count(name) != 0) return nullptr;
  if (std::strcmp(name, LWMESSAGEFUNCS_GLOBAL) == 0) return &g_messages;
  if (std::strcmp(name, LWPANELFUNCS_GLOBAL) == 0) return &g_panels;
  if (std::strcmp(name, LWDYNAMONFUNCS_GLOBAL) == 0) return &g_monitors;
  if (std::strcmp(name, LWDIRINFOFUNC_GLOBAL) == 0) return reinterpret_cast<void *>(dir_info);
  if (std::strcmp(name, LWRASTERFUNCS_GLOBAL) == 0) return &g_rasters;
  return nullptr;  // no form panel: the option panel is not offered
}

int escape_source(int key) {
  // Only an Escape poll uses up the count: after hold_escape(2), Escape reads 1, 1, 0, however
  // many other keys are polled between.
  if (key != PLATFORM_VK_ESCAPE || g_escape_polls <= 0) return 0;
  g_escape_polls--;
  return 1;
}

}  // namespace

FakeHost::FakeHost() {
  g_fake = this;
  g_escape_polls = 0;
  command_.editBegin = edit_begin;
  platform_set_key_state_source(escape_source);
}

FakeHost::~FakeHost() {
  platform_set_key_state_source(nullptr);
  // Frees panels the module never destroyed; they are not added to destroyed, so a test must look
  // at live before this runs.
  for (FakePanel *p : live) delete p;
  g_fake = nullptr;
}

LWGlobalFunc *FakeHost::global() const {
  // The qualified name is needed: plain global would mean this member function.
  return core_test::global;
}

FakeHost *current_fake() {
  return g_fake;
}

// Call it after the FakeHost is made, because the constructor sets the count back to 0.
void hold_escape(int polls) {
  g_escape_polls = polls;
}

}  // namespace core_test
