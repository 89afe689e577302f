/*
 * Stands between a module and the host's services, recording calls and refusing some on demand.
 * test_global and TestHost::command give out copies of the host's function tables with some
 * entries replaced; a replacement notes the call in the current TestHost, then returns null or
 * passes the call to the saved original. An edit is wrapped the same way once edit_begin has
 * obtained it. The tables and the current host are file-wide state, so wrapped calls need a living
 * TestHost. At the other end, RecordingFront takes what the services would show a person and
 * answers from the test's queue and callbacks.
 */
#include "test_host.h"

#include <cstdio>
#include <cstring>
#include <map>

namespace test_host {

namespace {

// The wrappers are plain functions whose parameters carry no TestHost, so they find it here.
TestHost *g_current = nullptr;
// Counts addControl calls over all panels; a new TestHost sets it back to 0.
int g_control_calls = 0;

// The host's own records, and copies handed to the module with some entries wrapped.
LWPanelFuncs g_real_panels, g_panels;
LWMonitorFuncs g_real_monitors, g_monitors;
LWModCommand g_command;
LWRasterFuncs g_real_rasters, g_rasters;
LWXPanelFuncs g_real_xpanels, g_xpanels;

LWPanelID panel_create(const char *title, LWPanelFuncs *funcs) {
  // Noted before the refusal, so panels_created also lists panels that were asked for and refused.
  g_current->panels_created.push_back(title != nullptr ? title : "");
  if (g_current->refuse_panel) return nullptr;
  return g_real_panels.create(title, funcs);
}

void panel_destroy(LWPanelID panel) {
  // The title must be read before the real destroy. A handle that is no longer alive is passed on
  // without being recorded.
  if (modeler::panel_alive(panel)) g_current->panels_destroyed.push_back(panel->title);
  g_real_panels.destroy(panel);
}

LWControl *panel_add_control(LWPanelID panel, const char *cls, const LWControlDesc *desc,
                             const char *label) {
  // A refused call is counted too: with refuse_control_at = 2 the third call gets null and the
  // fourth goes through. The default -1 matches no call, as counting starts at 0.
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

// The host's edit, and the one handed to the module, whose calls are recorded on the way.
MeshEditOp *g_real_edit = nullptr;
MeshEditOp g_edit;
// Maps the host's point handles to positions in EditRecord::points, so that tests can compare
// plain numbers. edit_begin empties it.
std::map<LWPntID, int> g_point_index;

// Gives -1 for a point that was not added through edit_add_point during the present edit.
int index_of(LWPntID point) {
  auto it = g_point_index.find(point);
  return it != g_point_index.end() ? it->second : -1;
}

void edit_done(EDState state, EDError error, int selection_flags) {
  g_current->edit.calls += 'D';
  g_real_edit->done(state, error, selection_flags);
}

LWPntID edit_add_point(EDState state, double *xyz) {
  EditRecord &e = g_current->edit;
  e.calls += 'P';
  const int limit = g_current->points_before_failure;
  // With a limit of 2, two points are taken and the third call gets null, though its 'P' is
  // already in calls. The points of earlier edits count too, because edit_begin does not clear the
  // record.
  if (limit >= 0 && static_cast<int>(e.points.size()) >= limit) return nullptr;
  LWPntID point = g_real_edit->addPoint(state, xyz);
  if (point == nullptr) return nullptr;
  // The size before push_back is the new point's index, so the first point gets 0. Only points the
  // host accepted reach this line.
  g_point_index[point] = static_cast<int>(e.points.size());
  e.points.push_back({xyz[0], xyz[1], xyz[2]});
  return point;
}

int edit_point_vmap(EDState state, LWPntID point, LWID type, const char *name, int dim,
                    float *values) {
  EditRecord &e = g_current->edit;
  const std::string label = name != nullptr ? name : "(null)";
  // Type and dimension must both match to be recorded as colour or uv; any other pair leaves a '?'
  // in calls. The host receives the call in each case, and a second value for the same point
  // replaces the first in the record.
  if (type == LWVMAP_RGB && dim == 3) {
    e.calls += 'C';
    e.rgb[index_of(point)] = {values[0], values[1], values[2]};
    e.map_names.push_back("RGB " + label);
  } else if (type == LWVMAP_TXUV && dim == 2) {
    e.calls += 'U';
    e.uv[index_of(point)] = {values[0], values[1]};
    e.map_names.push_back("TXUV " + label);
  } else {
    e.calls += '?';
  }
  return g_real_edit->pntVMap(state, point, type, name, dim, values);
}

LWPolID edit_add_poly(EDState state, LWID type, LWPolID template_polygon, const char *surface,
                      int corner_count, const LWPntID *corners) {
  EditRecord &e = g_current->edit;
  e.calls += type == LWPOLTYPE_FACE ? 'F' : '?';
  EditRecord::Poly poly;
  poly.named = surface != nullptr;
  if (surface != nullptr) poly.surface = surface;
  // Corners are kept as indices in the order given, so the winding can be checked. A corner from
  // elsewhere shows as -1.
  for (int i = 0; i < corner_count; i++) poly.corners.push_back(index_of(corners[i]));
  e.polys.push_back(poly);
  return g_real_edit->addPoly(state, type, template_polygon, surface, corner_count, corners);
}

// Hands the module a copy of the host's edit with four entries replaced; the rest still lead
// straight to the host. A refused begin is counted and leaves a 'B' with no 'D' to follow.
MeshEditOp *edit_begin(int point_buffer, int polygon_buffer, int selection_mode) {
  g_current->edits++;
  g_current->edit.calls += 'B';
  if (g_current->refuse_edit) return nullptr;
  // This must ask the Host itself: the record from TestHost::command() has this very function as
  // editBegin and would call it again without end.
  g_real_edit = g_current->host.command()->editBegin(point_buffer, polygon_buffer, selection_mode);
  if (g_real_edit == nullptr) return nullptr;
  g_point_index.clear();
  g_edit = *g_real_edit;
  g_edit.done = edit_done;
  g_edit.addPoint = edit_add_point;
  g_edit.pntVMap = edit_point_vmap;
  g_edit.addPoly = edit_add_poly;
  return &g_edit;
}

// The list ends at the first entry whose vid is 0, which is not recorded. Entries of later forms
// are appended to those of earlier ones.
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

// Records the name before looking at withheld, so a test can see that a refused service was asked
// for. Services without a branch below are returned as the host gave them.
void *test_global(const char *name, int use) {
  if (name == nullptr) return nullptr;
  g_current->asked.push_back(name);
  if (g_current->withheld.count(name) != 0) return nullptr;
  void *service = g_current->host.global_function()(name, use);
  if (service == nullptr) return service;
  if (std::strcmp(name, LWPANELFUNCS_GLOBAL) == 0) {
    // Saving the table by value keeps the host's own entries within the wrappers' reach. The copy
    // has to come before the replacements, or it would overwrite them.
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
  // Flags of 11 give "/0x0b". The buffer holds up to four hex digits and the terminator; snprintf
  // cuts anything longer.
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

std::size_t EditRecord::count(char call) const {
  std::size_t n = 0;
  // The comparison adds 1 or 0: in "BPPD", count('P') is 2.
  for (char c : calls) n += c == call;
  return n;
}

// previous_ takes the old g_current in the initializer list, before the body replaces it.
TestHost::TestHost(std::string images_dir)
    : host(front, std::move(images_dir)), previous_(g_current) {
  g_current = this;
  g_control_calls = 0;
}

// Nested hosts unwind like a stack: if A is made and then B, the end of B makes A current again. A
// host that is not current leaves g_current alone.
TestHost::~TestHost() {
  if (g_current == this) g_current = previous_;
}

LWGlobalFunc *TestHost::global() const {
  return test_global;
}

// The shared record is filled afresh at each call, so pointers from earlier calls see the new
// contents.
LWModCommand *TestHost::command() {
  g_command = *host.command();
  g_command.editBegin = edit_begin;
  return &g_command;
}

// Asks the services themselves, since panels_created also holds refused panels and could not give
// the number by subtraction.
int TestHost::panels_alive() const {
  return static_cast<int>(modeler::live_panels().size());
}

int TestHost::rasters_alive() const {
  return modeler::live_raster_count();
}

int TestHost::forms_alive() const {
  return modeler::live_xpanel_count();
}

// Valid only while a TestHost lives, as g_current is null otherwise.
TestHost &current() {
  return *g_current;
}

}  // namespace test_host
