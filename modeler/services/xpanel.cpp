#include "modeler/services/xpanel.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <sstream>

#include "modeler/services/host.h"
#include "modeler/services/value_text.h"

namespace modeler {

namespace {

// Owns the panels from xp_create until xp_destroy or destroy_all_xpanels deletes them.
std::set<XPanel *> g_xpanels;

bool alive(const XPanel *panel) {
  return panel != nullptr && g_xpanels.count(const_cast<XPanel *>(panel)) != 0;
}

XValue *value_of(XPanel &panel, unsigned int vid) {
  auto it = panel.values.find(vid);
  return it != panel.values.end() ? &it->second : nullptr;
}

XControl *control_by_id(XPanel &panel, unsigned int cid) {
  for (auto &c : panel.controls)
    if (c.cid == cid) return &c;
  return nullptr;
}

// A control without a data description keeps its value in the type its class implies.
const char *default_type(XControlKind kind) {
  // An empty result tells xp_create to make no value entry, as for buttons and unknown classes.
  switch (kind) {
    case XControlKind::boolean:
    case XControlKind::integer:
      return "integer";
    case XControlKind::floating:
      return "float";
    case XControlKind::string:
    case XControlKind::file_name:
      return "string";
    case XControlKind::color:
      return "color";
    case XControlKind::button:
    case XControlKind::unknown:
      break;
  }
  return "";
}

/* ---- Services --------------------------------------------------------------------------- */

LWXPanelID xp_create(int type, const LWXPanelControl *controls) {
  auto *panel = new LWXPanel();
  panel->type = type;
  // A cid of 0 ends the list, so no control can use it as its id. A null list gives a form without
  // controls.
  for (const LWXPanelControl *c = controls; c != nullptr && c->cid != 0; c++) {
    XControl control;
    control.cid = c->cid;
    control.label = c->label != nullptr ? c->label : "";
    control.ctl_class = c->ctrl_class != nullptr ? c->ctrl_class : "";
    control.kind = xcontrol_kind_of(control.ctl_class);
    panel->controls.push_back(control);
    const char *t = default_type(control.kind);
    // Indexing the map creates the entry, with its numbers at zero and its text empty.
    if (t[0] != '\0') panel->values[c->cid].data_type = t;
  }
  g_xpanels.insert(panel);
  return panel;
}

void xp_destroy(LWXPanelID panel) {
  if (!alive(panel)) return;
  g_xpanels.erase(panel);
  delete panel;
}

void xp_describe(LWXPanelID panel, const LWXPanelDataDesc *data, void *, void *) {
  if (!alive(panel)) return;
  // Replaces the type implied by the control's class, or adds a value that no control shows. What
  // was stored before stays, though it is read through the new type. A null type becomes empty,
  // which setting and getting treat as no value.
  for (const LWXPanelDataDesc *d = data; d != nullptr && d->vid != 0; d++)
    panel->values[d->vid].data_type = d->data_type != nullptr ? d->data_type : "";
}

// Walks the hints up to XPH_END, so the list must end with that tag. Repeated group hints add
// further groups, while a repeated click or enable hint for the same id replaces the earlier one.
void xp_hint(LWXPanelID panel, unsigned int, const LWXPanelHint *hints) {
  if (!alive(panel) || hints == nullptr) return;
  for (const LWXPanelHint *h = hints; h->tag != XPH_END; h++) {
    std::vector<unsigned int> ids;
    // The ids are copied, so the panel does not depend on the module's array after this call. At
    // most 4096 are taken.
    if (h->ids != nullptr)
      for (int i = 0; i < h->count && i < 4096; i++) ids.push_back(h->ids[i]);
    switch (h->tag) {
      case XPH_TITLE:
        panel->title = h->text != nullptr ? h->text : "";
        break;
      case XPH_LABEL:
        // A null text keeps the label from the control list, whereas a null title clears the
        // title.
        if (XControl *c = control_by_id(*panel, h->id); c != nullptr && h->text != nullptr)
          c->label = h->text;
        break;
      case XPH_GROUP:
        panel->groups.push_back(XGroup{h->id, h->text ? h->text : "", ids});
        break;
      case XPH_BUTTON_CLICK:
        panel->button_click[h->id] = h->button_click;
        break;
      case XPH_CHANGE_NOTIFY:
        panel->change_notify = h->change_notify;
        break;
      case XPH_ENABLE_IF_ON:
        panel->enable_if_on[h->id] = ids;
        break;
      default:
        break;
    }
  }
}

// The pointer must match the described type: int for "integer", double for "float", a terminated
// string for "string", three doubles for "color". The change handler is not called, so a handler
// can set values without triggering itself.
void xp_form_set(LWXPanelID panel, unsigned int vid, const void *value) {
  if (!alive(panel) || value == nullptr) return;
  XValue &v = panel->values[vid];
  if (v.data_type == "integer") {
    v.i = *static_cast<const int *>(value);
  } else if (v.data_type == "float") {
    v.f = *static_cast<const double *>(value);
  } else if (v.data_type == "string") {
    v.s = static_cast<const char *>(value);
  } else if (v.data_type == "color") {
    std::copy_n(static_cast<const double *>(value), 3, v.c);
  }
}

// Answers with a pointer into the panel's own buffers rather than into values, so the module
// cannot alter the stored value through it. A later get of the same type overwrites the answer,
// even for another id. An unknown id gives null and adds no entry.
void *xp_form_get(LWXPanelID panel, unsigned int vid) {
  if (!alive(panel)) return nullptr;
  XValue *v = value_of(*panel, vid);
  if (v == nullptr) return nullptr;
  if (v->data_type == "integer") {
    panel->get_int = v->i;
    return &panel->get_int;
  }
  if (v->data_type == "float") {
    panel->get_float = v->f;
    return &panel->get_float;
  }
  if (v->data_type == "string") {
    panel->get_text.assign(v->s.begin(), v->s.end());
    // The vector holds no terminator of its own; the caller reads a C string.
    panel->get_text.push_back('\0');
    return panel->get_text.data();
  }
  if (v->data_type == "color") {
    std::copy_n(v->c, 3, panel->get_color);
    return panel->get_color;
  }
  return nullptr;
}

int xp_post(LWXPanelID panel) {
  Host *host = current_host();
  if (!alive(panel) || host == nullptr) return 0;
  return host->front().run_xpanel(*panel) == 0 ? 0 : 1;
}

// Filled by position, so the order must follow LWXPanelFuncs.
LWXPanelFuncs g_funcs = {1,       xp_create,   xp_destroy,  xp_describe,
                         xp_hint, xp_form_set, xp_form_get, xp_post};

}  // namespace

XControlKind xcontrol_kind_of(const std::string &ctl_class) {
  static const struct {
    const char *name;
    XControlKind kind;
  } kNames[] = {
      {"iBoolean", XControlKind::boolean},    {"integer", XControlKind::integer},
      {"float", XControlKind::floating},      {"string", XControlKind::string},
      {"sFileName", XControlKind::file_name}, {"color", XControlKind::color},
      {"vButton", XControlKind::button},
  };
  // The comparison is exact, including case: "Float" would be unknown.
  for (const auto &n : kNames)
    if (ctl_class == n.name) return n.kind;
  return XControlKind::unknown;
}

LWXPanelFuncs *xpanel_services() {
  return &g_funcs;
}

int live_xpanel_count() {
  return static_cast<int>(g_xpanels.size());
}

void destroy_all_xpanels() {
  for (XPanel *p : g_xpanels) delete p;
  g_xpanels.clear();
}

/* ---- Input -------------------------------------------------------------------------------- */

bool xcontrol_enabled(const XPanel &panel, const XControl &control) {
  for (const auto &[switch_id, targets] : panel.enable_if_on) {
    // Switches that do not list this control have no say. If two list it, both must be nonzero;
    // one at 1 and the other at 0 leaves it disabled. A switch without a value counts as off.
    if (std::find(targets.begin(), targets.end(), control.cid) == targets.end()) continue;
    auto it = panel.values.find(switch_id);
    if (it == panel.values.end() || it->second.i == 0) return false;
  }
  return true;
}

// Each branch finishes its checks before it stores, so a refused text leaves the old value and
// runs no handler. The reason is written only if the caller passed somewhere to put it.
bool xcontrol_type(XPanel &panel, const XControl &control, const std::string &text,
                   std::string *error) {
  auto fail = [&](const std::string &why) {
    if (error != nullptr) *error = why;
    return false;
  };
  if (control.kind == XControlKind::button) return fail("a button takes no value: press it");
  if (!xcontrol_enabled(panel, control)) return fail("\"" + control.label + "\" is disabled");
  // For a control without a value this adds an entry with an empty type, which ends in the last
  // branch as "has no value".
  XValue &v = panel.values[control.cid];
  if (v.data_type == "integer") {
    int i = 0;
    if (!parse_int(text, &i)) return fail("\"" + text + "\" is not a whole number");
    if (control.kind == XControlKind::boolean && i != 0 && i != 1)
      return fail("a switch takes 1 or 0, not " + text);
    v.i = i;
  } else if (v.data_type == "float") {
    double f = 0.0;
    if (!parse_float(text, &f)) return fail("\"" + text + "\" is not a number");
    v.f = f;
  } else if (v.data_type == "string") {
    v.s = text;
  } else if (v.data_type == "color") {
    // Missing words stay empty and parse_float refuses them, so "0.5 0.2" fails on its third part.
    // The three numbers are gathered in c first, so a bad last one cannot leave a half-changed
    // colour.
    std::istringstream in(text);
    std::string part[3], extra;
    double c[3];
    in >> part[0] >> part[1] >> part[2];
    if (in >> extra) return fail("a colour takes three numbers");
    for (int k = 0; k < 3; k++)
      if (!parse_float(part[k], &c[k])) return fail("a colour takes three numbers");
    std::copy_n(c, 3, v.c);
  } else {
    return fail("\"" + control.label + "\" has no value");
  }
  // Called after the store, so a handler that reads the value back gets the new one.
  if (panel.change_notify != nullptr)
    panel.change_notify(&panel, control.cid, control.cid, LWXPEVENT_VALUE);
  return true;
}

void xcontrol_press(XPanel &panel, const XControl &control) {
  auto it = panel.button_click.find(control.cid);
  // A button without a handler, or with a null one, does nothing.
  if (it != panel.button_click.end() && it->second != nullptr)
    it->second(&panel, static_cast<int>(control.cid));
}

std::string xcontrol_value_text(const XPanel &panel, const XControl &control) {
  auto it = panel.values.find(control.cid);
  // A lookup that does not insert, since the panel is const here.
  if (it == panel.values.end()) return "";
  const XValue &v = it->second;
  if (v.data_type == "integer") return std::to_string(v.i);
  if (v.data_type == "float") return format_float(v.f);
  // The quotes keep the text "12" distinct from the number 12.
  if (v.data_type == "string") return quote(v.s);
  if (v.data_type == "color")
    return format_float(v.c[0]) + " " + format_float(v.c[1]) + " " + format_float(v.c[2]);
  return "";
}

}  // namespace modeler
