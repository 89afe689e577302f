// The host stand-in's own services (modeler/services) behind a recording front, for tests
// that run Orogena's steps without a person: messages, monitor calls and opened panels are
// recorded, panels and forms are answered by the test, and hooks play a host that refuses a
// panel, a control or a raster.
//
//   test_host::TestHost host;
//   host.front.on_panel = [](modeler::Panel &p) { ...; return 0; };
//   ctx->global_fn = host.global();
#ifndef TESTS_SUPPORT_TEST_HOST_H
#define TESTS_SUPPORT_TEST_HOST_H

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "modeler/services/host.h"
#include "modeler/services/panels.h"
#include "modeler/services/rasters.h"
#include "modeler/services/xpanel.h"

namespace test_host {

struct Message {
  std::string kind, line1, line2;  // line2 "(none)" when null
  bool operator==(const Message &o) const {
    return kind == o.kind && line1 == o.line1 && line2 == o.line2;
  }
};

class RecordingFront : public modeler::Front {
 public:
  // What each modal open returns, in turn; when none is left, on_panel answers.
  std::deque<int> answers;
  // The person at an open panel, after it was drawn; 1 for OK, 0 for Cancel.
  std::function<int(modeler::Panel &)> on_panel = [](modeler::Panel &) { return 0; };
  // The person at a posted form.
  std::function<int(modeler::XPanel &)> on_xpanel = [](modeler::XPanel &) { return 1; };
  // Whether a key is down, asked at each poll.
  std::function<bool(int)> on_key = [](int) { return false; };

  std::vector<Message> messages;
  std::vector<std::string> monitor_calls;  // "begin TITLE/CAPTION/TOTAL", "step D/T", "end"
  std::vector<std::string> opens;          // "title/0x0b": each modal open, with its flags
  std::vector<std::string> xpanels_run;    // titles of the forms posted

  int run_panel(modeler::Panel &panel) override;
  int run_xpanel(modeler::XPanel &panel) override;
  void show_message(modeler::MessageKind kind, const char *line1, const char *line2) override;
  void monitor_begin(const std::string &title, const std::string &caption,
                     unsigned int total) override;
  int monitor_step(unsigned int done, unsigned int total) override;
  void monitor_end() override;
  bool key_down(int virtual_key) override;
};

// What the module's mesh edits did, call by call, as the module made the calls.
struct EditRecord {
  struct Poly {
    bool named = false;  // false: a null surface
    std::string surface;
    std::vector<int> corners;  // point indices
  };
  std::vector<std::array<double, 3>> points;  // the points the host took
  std::map<int, std::array<float, 3>> rgb;
  std::map<int, std::array<float, 2>> uv;
  std::vector<std::string> map_names;  // every name a pntVMap call gave, "RGB name"/"TXUV name"
  std::vector<Poly> polys;
  std::string calls;  // B begin, P point, C colour, U uv, F polygon, D done

  std::size_t count(char call) const;
};

// One at a time, like the Host it holds: one made while another lives hides it until it ends.
class TestHost {
 public:
  explicit TestHost(std::string images_dir = "/images");
  ~TestHost();
  TestHost(const TestHost &) = delete;
  TestHost &operator=(const TestHost &) = delete;

  // The global function a module context is bound to: the host's, with the hooks below.
  LWGlobalFunc *global() const;

  // What a run asked for, by service name, in order; a withheld name gets null.
  std::vector<std::string> asked;
  std::set<std::string> withheld;

  // The command record an activation is given: the host's, counting edits begun.
  LWModCommand *command();
  int edits = 0;
  EditRecord edit;
  bool refuse_edit = false;        // editBegin gives null
  int points_before_failure = -1;  // addPoint gives null once this many points exist

  bool refuse_panel = false;    // panel create gives null
  int refuse_control_at = -1;   // the addControl call of this index (from 0) gives null
  bool refuse_raster = false;   // raster create gives null
  bool refuse_monitor = false;  // monitor create gives null
  int monitors_made = 0;        // monitor create calls

  // Titles of the panels created and destroyed, in order.
  std::vector<std::string> panels_created, panels_destroyed;

  // What the module handed the form service, as it handed it.
  std::vector<LWXPanelDataDesc> form_data;
  std::vector<LWXPanelHint> form_hints;

  // The rasters created, in order (destroyed ones stay listed: do not read them after).
  std::vector<LWRaster *> rasters;

  int panels_alive() const;
  int rasters_alive() const;
  int forms_alive() const;

  RecordingFront front;
  modeler::Host host;

 private:
  TestHost *previous_;
};

// The test host the global function answers from.
TestHost &current();

}  // namespace test_host

#endif
