// "LWM: Dynamic Monitor": each monitor counts its steps and shows them through the front.
//
// Modules never release a monitor (done ends its use), so the host keeps every monitor of an
// activation and releases them all when the activation has returned.
#include <memory>
#include <string>
#include <vector>

#include "modeler/services/host.h"

namespace modeler {

namespace {

struct MonitorState {
  LWMonitor lw;  // first: data points back at this record
  std::string title;
  std::string caption;
  unsigned int total = 0;
  unsigned int done = 0;
  bool running = false;
};

std::vector<std::unique_ptr<MonitorState>> g_monitors;

MonitorState *state_of(void *data) {
  return static_cast<MonitorState *>(data);
}

void init(void *data, unsigned int total) {
  MonitorState *m = state_of(data);
  Host *host = current_host();
  m->total = total;
  m->done = 0;  // stays <= total
  m->running = true;
  if (host != nullptr) host->front().monitor_begin(m->title, m->caption, total);
}

int step(void *data, unsigned int increment) {
  MonitorState *m = state_of(data);
  Host *host = current_host();
  if (!m->running || host == nullptr) return 0;
  // done never passes total, so the difference cannot wrap.
  m->done = increment >= m->total - m->done ? m->total : m->done + increment;
  return host->front().monitor_step(m->done, m->total);
}

void done(void *data) {
  MonitorState *m = state_of(data);
  Host *host = current_host();
  if (!m->running) return;
  m->running = false;
  if (host != nullptr) host->front().monitor_end();
}

LWMonitor *create(const char *title, const char *caption) {
  auto m = std::make_unique<MonitorState>();
  m->lw.data = m.get();
  m->lw.init = init;
  m->lw.step = step;
  m->lw.done = done;
  m->title = title != nullptr ? title : "";
  m->caption = caption != nullptr ? caption : "";
  g_monitors.push_back(std::move(m));
  return &g_monitors.back()->lw;
}

void destroy(LWMonitor *monitor) {
  for (auto it = g_monitors.begin(); it != g_monitors.end(); ++it) {
    if (&(*it)->lw == monitor) {
      done((*it).get());
      g_monitors.erase(it);
      return;
    }
  }
}

LWMonitorFuncs g_funcs = {create, destroy};

}  // namespace

LWMonitorFuncs *monitor_services() {
  return &g_funcs;
}

void release_monitors() {
  for (auto &m : g_monitors) done(m.get());
  g_monitors.clear();
}

}  // namespace modeler
