#include "modeler/batch/batch_front.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "modeler/services/control_names.h"
#include "modeler/services/panel_dump.h"
#include "modeler/services/panels.h"
#include "modeler/services/value_text.h"
#include "modeler/services/xpanel.h"
#include "platform/key_state.h"

namespace modeler {

namespace {

// The end is cut to the number of words, and a start at or past it gives an empty string.
std::string join(const std::vector<std::string> &words, size_t from, size_t to) {
  std::string out;
  for (size_t i = from; i < to && i < words.size(); i++) out += (i > from ? " " : "") + words[i];
  return out;
}

// Just these spellings count; another, such as "oK", is looked up as the name of a control.
bool is_ok(const std::string &word) {
  return word == "OK" || word == "Ok" || word == "ok";
}
bool is_cancel(const std::string &word) {
  return word == "Cancel" || word == "cancel" || word == "CANCEL";
}

}  // namespace

// The bar needs a terminal: when err is a file or a pipe, monitor_step draws nothing.
BatchFront::BatchFront(std::vector<Action> actions, std::FILE *out, std::FILE *err)
    : actions_(std::move(actions)), out_(out), err_(err), progress_bar_(isatty(fileno(err)) != 0) {}

/* ---- The script's cursor --------------------------------------------------------------- */

const Action *BatchFront::take_action() {
  if (failed() || next_ >= actions_.size()) return nullptr;
  return &actions_[next_++];
}

// A run action ends the panel's share of the script. It is left in the list, and the cursor stays
// on it for the top level.
bool BatchFront::panel_action_waiting() const {
  return !failed() && next_ < actions_.size() && actions_[next_].kind != ActionKind::run;
}

int BatchFront::fail(const Action &action, FailureKind kind, const std::string &reason,
                     const std::string &control) {
  if (!failure_.empty()) return 0;
  failure_ =
      "line " + std::to_string(action.line) + ": " + action_name(action.kind) + ": " + reason;
  failure_value_ = ActionFailure{action, kind, control, reason};
  return 0;
}

bool BatchFront::top_level_action(const Action &action) {
  switch (action.kind) {
    case ActionKind::hold_escape:
      escape_polls_ = action.count;
      return true;
    case ActionKind::run:
      return true;
    default:
      fail(action, FailureKind::no_panel, "no panel is open");
      return false;
  }
}

void BatchFront::note_unanswered(const std::string &what) {
  if (failed()) return;  // the failure is the news; the cancels that follow it are not
  std::fprintf(err_, "info: %s cancelled: the script has no action for it\n", what.c_str());
}

/* ---- Classic panels ---------------------------------------------------------------------- */

bool BatchFront::set_control(Panel &panel, const Action &action, std::vector<TypedValue> *typed) {
  const auto &w = action.words;
  // The longest run of leading words that names a control; the rest is the value.
  std::string why, first_error;
  Control *control = nullptr;
  size_t k = w.size() - 1;
  for (; k >= 1; k--) {
    control = find_control(panel, std::vector<std::string>(w.begin(), w.begin() + k), &why);
    if (control != nullptr) break;
    if (first_error.empty() || why.find("ambiguous") != std::string::npos) first_error = why;
  }
  if (control == nullptr) {
    fail(action, FailureKind::no_control, first_error);
    return false;
  }
  if (control->ghosted) {
    fail(action, FailureKind::ghosted,
         "control #" + std::to_string(control->number) + " is ghosted",
         control_name_text(panel, *control));
    return false;
  }
  const std::string text = join(w, k, w.size());
  if (!control_type(*control, text, &why)) {
    fail(action, FailureKind::bad_value, why, control_name_text(panel, *control));
    return false;
  }
  auto same = std::find_if(typed->begin(), typed->end(),
                           [&](const TypedValue &t) { return t.control == control; });
  if (same == typed->end()) same = typed->insert(typed->end(), TypedValue{});
  *same = TypedValue{action.line, control, text, action.source};
  return true;
}

int BatchFront::run_panel(Panel &panel) {
  panel_draw(panel);
  const std::string what = "panel " + quote(panel.title);
  std::vector<TypedValue> typed;
  while (true) {
    if (!panel_action_waiting()) {
      note_unanswered(what);
      return 0;
    }
    const Action &a = actions_[next_++];
    switch (a.kind) {
      case ActionKind::hold_escape:
        escape_polls_ = a.count;
        break;
      case ActionKind::dump:
        dump_panel(out_, panel);
        break;
      case ActionKind::set:
        set_control(panel, a, &typed);
        break;
      case ActionKind::press: {
        const std::string button = join(a.words, 0, a.words.size());
        if (a.words.size() == 1 && is_ok(button)) {
          if (on_panel_ok) on_panel_ok(panel, typed);
          return 1;
        }
        if (a.words.size() == 1 && is_cancel(button)) return 0;
        std::string why;
        Control *c = find_control(panel, a.words, &why);
        if (c == nullptr && a.words.size() > 1) c = find_control(panel, {button}, &why);
        if (c == nullptr) {
          fail(a, FailureKind::no_control, why);
        } else if (c->kind != ControlKind::button) {
          fail(a, FailureKind::not_a_button,
               "control #" + std::to_string(c->number) + " is not a button", button);
        } else if (c->ghosted) {
          fail(a, FailureKind::ghosted, "button " + quote(button) + " is ghosted", button);
        } else {
          control_press(*c);
        }
        break;
      }
      case ActionKind::mouse:
        if (!panel_mouse(panel, a.mouse_kind, a.qualifiers, a.x, a.y))
          fail(a, FailureKind::no_mouse, what + " does not track the mouse");
        break;
      case ActionKind::run:
        break;  // not reached: run is never a panel's action
    }
    if (failed()) return 0;
    // The module may have closed or even destroyed the panel from a callback.
    if (!panel_alive(&panel) || !panel.is_open) return 0;
  }
}

/* ---- Form panels ------------------------------------------------------------------------- */

namespace {

// A form control by its label, or #N, its place in the form's list.
XControl *find_xcontrol(XPanel &panel, const std::string &name, std::string *why) {
  // A number outside the list, or text after # that is not a number, falls through and is tried as
  // a label.
  if (name.size() > 1 && name[0] == '#') {
    int n = 0;
    if (parse_int(name.substr(1), &n) && n >= 1 && n <= static_cast<int>(panel.controls.size()))
      return &panel.controls[n - 1];
  }
  XControl *found = nullptr;
  // The whole list is counted instead of stopping at the first match, so two controls with the
  // same label, spaces at the ends aside, give an error and not an arbitrary choice.
  int count = 0;
  for (auto &c : panel.controls)
    if (trim(c.label) == trim(name)) {
      found = &c;
      count++;
    }
  if (count == 1) return found;
  *why = count == 0 ? "form " + quote(panel.title) + " has no control " + quote(name)
                    : "control " + quote(name) + " is ambiguous";
  return nullptr;
}

}  // namespace

void BatchFront::dump_xpanel(const XPanel &panel) {
  std::fprintf(out_, "form %s\n", quote(panel.title).c_str());
  // The numbers printed count from 1 and are the ones find_xcontrol accepts as #N, so a dump shows
  // how to address a control whose label is empty or repeated.
  for (size_t i = 0; i < panel.controls.size(); i++) {
    const XControl &c = panel.controls[i];
    std::string line = "#" + std::to_string(i + 1) + " " + quote(trim(c.label));
    if (c.kind == XControlKind::button)
      line += " (button)";
    else
      line += " = " + xcontrol_value_text(panel, c);
    if (!xcontrol_enabled(panel, c)) line += " (disabled)";
    std::fprintf(out_, "%s\n", line.c_str());
  }
  std::fflush(out_);
}

int BatchFront::run_xpanel(XPanel &panel) {
  const std::string what = "form " + quote(panel.title);
  while (true) {
    if (!panel_action_waiting()) {
      note_unanswered(what);
      return 0;
    }
    const Action &a = actions_[next_++];
    std::string why;
    switch (a.kind) {
      case ActionKind::hold_escape:
        escape_polls_ = a.count;
        break;
      case ActionKind::dump:
        dump_xpanel(panel);
        break;
      case ActionKind::set: {
        // The longest run of leading words that is a label; the rest is the value.
        XControl *c = nullptr;
        size_t k = a.words.size() - 1;
        for (; k >= 1; k--)
          if ((c = find_xcontrol(panel, join(a.words, 0, k), &why)) != nullptr) break;
        if (c == nullptr) {
          find_xcontrol(panel, a.words[0], &why);
          fail(a, FailureKind::no_control, why);
        } else if (c->kind != XControlKind::button && !xcontrol_enabled(panel, *c)) {
          fail(a, FailureKind::disabled, "\"" + c->label + "\" is disabled", c->label);
        } else if (!xcontrol_type(panel, *c, join(a.words, k, a.words.size()), &why)) {
          fail(a, FailureKind::bad_value, why, c->label);
        }
        break;
      }
      case ActionKind::press: {
        const std::string button = join(a.words, 0, a.words.size());
        if (is_ok(button)) return 1;
        if (is_cancel(button)) return 0;
        XControl *c = find_xcontrol(panel, button, &why);
        if (c == nullptr)
          fail(a, FailureKind::no_control, why);
        else if (c->kind != XControlKind::button)
          fail(a, FailureKind::not_a_button, quote(button) + " is not a button", c->label);
        else if (!xcontrol_enabled(panel, *c))
          fail(a, FailureKind::disabled, quote(button) + " is disabled", c->label);
        else
          xcontrol_press(panel, *c);
        break;
      }
      case ActionKind::mouse:
        fail(a, FailureKind::no_mouse, what + " takes no mouse input");
        break;
      case ActionKind::run:
        break;
    }
    if (failed()) return 0;
  }
}

/* ---- Messages, progress, keys -------------------------------------------------------------- */

void BatchFront::show_message(MessageKind kind, const char *line1, const char *line2) {
  const char *tag = kind == MessageKind::error     ? "error"
                    : kind == MessageKind::warning ? "warning"
                                                   : "info";
  if (bar_drawn_) {
    std::fputc('\n', err_);
    bar_drawn_ = false;
  }
  shown_.push_back(Shown{kind, line1 != nullptr ? line1 : ""});
  std::fprintf(err_, "%s: %s\n", tag, line1 != nullptr ? line1 : "");
  if (line2 != nullptr && line2[0] != '\0')
    std::fprintf(err_, "%*s%s\n", static_cast<int>(std::strlen(tag)) + 2, "", line2);
  std::fflush(err_);
}

void BatchFront::monitor_begin(const std::string &title, const std::string &caption,
                               unsigned int total) {
  bar_title_ = caption.empty() ? title : caption;
  monitor_step(0, total);
}

int BatchFront::monitor_step(unsigned int done, unsigned int total) {
  // Leaves bar_drawn_ false, so show_message and monitor_end add no empty line when there is no
  // bar.
  if (!progress_bar_) return 0;
  // Redrawn only when the shown percentage moves: a phase of 4096 steps draws 101 bars.
  const int percent = total > 0 ? static_cast<int>(static_cast<double>(done) / total * 100) : 0;
  if (bar_drawn_ && percent == bar_percent_ && done != total) return 0;
  bar_percent_ = percent;
  const int width = 30;
  // 45 percent fills 45 * 30 / 100 = 13 cells. The clamp keeps the bar within its width when done
  // exceeds total.
  const int filled = std::clamp(percent * width / 100, 0, width);
  // The carriage return lets each bar overwrite the last, and padding to the full width keeps the
  // closing bracket in place.
  std::fprintf(err_, "\r%s [%-*s] %u/%u", bar_title_.c_str(), width,
               std::string(static_cast<size_t>(filled), '#').c_str(), done, total);
  std::fflush(err_);
  bar_drawn_ = true;
  return 0;
}

void BatchFront::monitor_end() {
  if (bar_drawn_) {
    std::fputc('\n', err_);
    std::fflush(err_);
    bar_drawn_ = false;
  }
}

// Each true answer uses up one poll: after a count of 3, the next three queries for Escape are
// true and the fourth is false. Queries for other keys leave the count alone.
bool BatchFront::key_down(int virtual_key) {
  if (virtual_key != PLATFORM_VK_ESCAPE || escape_polls_ <= 0) return false;
  escape_polls_--;
  return true;
}

}  // namespace modeler
