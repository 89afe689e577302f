/*
 * xpanel.h - "LWXPanel": form panels whose values the host keeps.
 *
 * The module creates a form from a control list, describes each value's data type, gives
 * hints (title, labels, groups, a button's click handler, a change handler for the whole
 * panel, switches that enable other controls) and posts it modally. Values go in and out
 * with formSet / formGet by value id; a control's id is its value's id.
 *
 * A front shows the controls by their labels (a label hint overrides the control list's
 * label) and changes them only through the input functions below, which run the module's
 * handlers as a person's typing and clicking would.
 */
#ifndef MODELER_SERVICES_XPANEL_H
#define MODELER_SERVICES_XPANEL_H

#include <map>
#include <string>
#include <vector>

#include "modeler/services/front.h"
#include "orogena/host/lw_host.h"

namespace modeler {

// The form control classes the host knows; "iBoolean" is boolean (a switch), and so on.
enum class XControlKind { boolean, integer, floating, string, file_name, color, button, unknown };

// The kind a form control-class name stands for; `unknown` for a name the host does not know.
XControlKind xcontrol_kind_of(const std::string &ctl_class);

struct XControl {
  unsigned int cid = 0;
  std::string label;
  std::string ctl_class;  // as the module named it: "iBoolean", "float", "string", ...
  XControlKind kind = XControlKind::unknown;  // what the host makes of ctl_class
};

struct XValue {
  std::string data_type;  // "integer", "float", "string", "color"; empty: not described
  int i = 0;
  double f = 0.0;
  std::string s;
  double c[3] = {0.0, 0.0, 0.0};
};

struct XGroup {
  unsigned int id = 0;
  std::string label;
  std::vector<unsigned int> members;
};

}  // namespace modeler

struct LWXPanel {
  int type = 0;
  std::string title;
  std::vector<modeler::XControl> controls;
  std::map<unsigned int, modeler::XValue> values;
  std::vector<modeler::XGroup> groups;
  std::map<unsigned int, LWXPanelBtnClickFunc> button_click;
  LWXPanelChangeNotifyFunc change_notify = nullptr;
  std::map<unsigned int, std::vector<unsigned int>> enable_if_on;  // switch -> controls
  // formGet's answer lives here until the next call on the panel.
  int get_int = 0;
  double get_float = 0.0;
  double get_color[3] = {0.0, 0.0, 0.0};
  std::vector<char> get_text;
};

namespace modeler {

LWXPanelFuncs *xpanel_services();
int live_xpanel_count();
void destroy_all_xpanels();

// Whether a person can change the control now: no enable-if-on switch of it is off.
bool xcontrol_enabled(const XPanel &panel, const XControl &control);

// A person typed `text` into a control (a switch takes 1 or 0, a colour three numbers); the
// change handler runs. False with a reason when the text does not fit or the control is
// disabled; nothing changes then.
bool xcontrol_type(XPanel &panel, const XControl &control, const std::string &text,
                   std::string *error);

// A person clicked a button ("vButton"): its click handler runs.
void xcontrol_press(XPanel &panel, const XControl &control);

// The value as a person reads it.
std::string xcontrol_value_text(const XPanel &panel, const XControl &control);

}  // namespace modeler

#endif
