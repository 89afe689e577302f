#include "test_host.h"

#include <cstdio>
#include <cstring>

namespace test_host {

namespace {

TestHost *g_current = nullptr;
int g_control_calls = 0;

// The host's own records, and copies handed to the module with some entries wrapped.
LWPanelFuncs g_real_panels, g_panels;
LWMonitorFuncs g_real_monitors, g_monitors;
LWModCommand g_command;
LWRasterFuncs g_real_rasters, g_rasters;
LWXPanelFuncs g_real_xpanels, g_xpanels;

LWPanelID panel_create(const char *title, LWPanelFuncs *funcs) {
  g_current->panels_created.push_back(title != nullptr ? title : "");
  if (g_current->refuse_panel) return nullptr;
  return g_real_panels.create(title, funcs);
}

void panel_destroy(LWPanelID panel) {
  if (modeler::panel_alive(panel)) g_current->panels_destroyed.push_back(panel->title);
  g_real_panels.destroy(panel);
}

LWControl *panel_add_control(LWPanelID panel, const char *cls, const LWControlDesc *desc,
                             const char *label) {
  if (g_control_calls++ == g_current->refuse_control_at) return nullptr;
  return g_real_panels.addControl(panel, cls, desc, label);
}

LWRasterID raster_create(int w, int h, int flags) {
  if (g_current->refuse_raster) return nullptr;
  LWRasterID raster = g_real_rasters.create(w, h, flags);
  if (raster != nullptr) g_current->rasters.push_back(raster);
  return raster;
}

LWMonitor *monitor_create(const char *title, const char *caption) {
  g_current->monitors_made++;
  if (g_current->refuse_monitor) return nullptr;
  return g_real_monitors.create(title, caption);
}

MeshEditOp *edit_begin(int point_buffer, int polygon_buffer, int selection_mode) {
  g_current->edits++;
  return g_current->host.command()->editBegin(point_buffer, polygon_buffer, selection_mode);
}

void xpanel_describe(LWXPanelID panel, const LWXPanelDataDesc *data, void *get, void *set) {
  for (const LWXPanelDataDesc *d = data; d != nullptr && d->vid != 0; d++)
    g_current->form_data.push_back(*d);
  g_real_xpanels.describe(panel, data, get, set);
}

void xpanel_hint(LWXPanelID panel, unsigned int id, const LWXPanelHint *hints) {
  for (const LWXPanelHint *h = hints; h != nullptr && h->tag != XPH_END; h++)
    g_current->form_hints.push_back(*h);
  g_real_xpanels.hint(panel, id, hints);
}

void *test_global(const char *name, int use) {
  if (name == nullptr) return nullptr;
  g_current->asked.push_back(name);
  if (g_current->withheld.count(name) != 0) return nullptr;
  void *service = g_current->host.global_function()(name, use);
  if (service == nullptr) return service;
  if (std::strcmp(name, LWPANELFUNCS_GLOBAL) == 0) {
    g_real_panels = *static_cast<LWPanelFuncs *>(service);
    g_panels = g_real_panels;
    g_panels.create = panel_create;
    g_panels.destroy = panel_destroy;
    g_panels.addControl = panel_add_control;
    return &g_panels;
  }
  if (std::strcmp(name, LWRASTERFUNCS_GLOBAL) == 0) {
    g_real_rasters = *static_cast<LWRasterFuncs *>(service);
    g_rasters = g_real_rasters;
    g_rasters.create = raster_create;
    return &g_rasters;
  }
  if (std::strcmp(name, LWDYNAMONFUNCS_GLOBAL) == 0) {
    g_real_monitors = *static_cast<LWMonitorFuncs *>(service);
    g_monitors = g_real_monitors;
    g_monitors.create = monitor_create;
    return &g_monitors;
  }
  if (std::strcmp(name, LWXPANELFUNCS_GLOBAL) == 0) {
    g_real_xpanels = *static_cast<LWXPanelFuncs *>(service);
    g_xpanels = g_real_xpanels;
    g_xpanels.describe = xpanel_describe;
    g_xpanels.hint = xpanel_hint;
    return &g_xpanels;
  }
  return service;
}

const char *kind_name(modeler::MessageKind kind) {
  switch (kind) {
    case modeler::MessageKind::info:
      return "info";
    case modeler::MessageKind::warning:
      return "warning";
    case modeler::MessageKind::error:
      return "error";
  }
  return "?";
}

}  // namespace

int RecordingFront::run_panel(modeler::Panel &panel) {
  char flags[8];
  std::snprintf(flags, sizeof flags, "/0x%02x", panel.open_flags);
  opens.push_back(panel.title + flags);
  modeler::panel_draw(panel);  // what a person sees before acting
  if (!answers.empty()) {
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  return on_panel(panel);
}

int RecordingFront::run_xpanel(modeler::XPanel &panel) {
  xpanels_run.push_back(panel.title);
  return on_xpanel(panel);
}

void RecordingFront::show_message(modeler::MessageKind kind, const char *line1, const char *line2) {
  messages.push_back(
      {kind_name(kind), line1 != nullptr ? line1 : "(null)", line2 != nullptr ? line2 : "(none)"});
}

void RecordingFront::monitor_begin(const std::string &title, const std::string &caption,
                                   unsigned int total) {
  monitor_calls.push_back("begin " + title + "/" + caption + "/" + std::to_string(total));
}

int RecordingFront::monitor_step(unsigned int done, unsigned int total) {
  monitor_calls.push_back("step " + std::to_string(done) + "/" + std::to_string(total));
  return 0;
}

void RecordingFront::monitor_end() {
  monitor_calls.push_back("end");
}

bool RecordingFront::key_down(int virtual_key) {
  return on_key(virtual_key);
}

TestHost::TestHost(std::string images_dir) : host(front, std::move(images_dir)) {
  g_current = this;
  g_control_calls = 0;
}

TestHost::~TestHost() {
  if (g_current == this) g_current = nullptr;
}

LWGlobalFunc *TestHost::global() const {
  return test_global;
}

LWModCommand *TestHost::command() {
  g_command = *host.command();
  g_command.editBegin = edit_begin;
  return &g_command;
}

int TestHost::panels_alive() const {
  return static_cast<int>(modeler::live_panels().size());
}

int TestHost::rasters_alive() const {
  return modeler::live_raster_count();
}

int TestHost::forms_alive() const {
  return modeler::live_xpanel_count();
}

TestHost &current() {
  return *g_current;
}

}  // namespace test_host
