/*
 * batch_front.h - the front that draws nothing and answers panels from a script.
 *
 * The script's actions (batch/script.h) are taken in order by whoever needs input: the top
 * level (batch/batch_run.cpp) takes `run` and `hold-escape`; a panel or form panel that opens
 * takes the following actions until `press OK` or `press Cancel` closes it. A panel that opens
 * when no action is left for it (the script ends, or the next action is `run`) is cancelled,
 * and an info line says so. The cancel panel of the abort poll is a panel like any other.
 *
 * Messages go to stderr as "error: TEXT" / "info: TEXT" / "warning: TEXT", a second line
 * indented under the first; `dump` prints to stdout; the monitor is a progress bar on stderr
 * when stderr is a terminal. Escape reads as down at the next N key polls after
 * `hold-escape N`; no other key is ever down.
 *
 * The first action that cannot be carried out (no such control, a value that does not fit)
 * fails the script: the open panels are cancelled, the module's run ends, and failure()
 * gives "line N: reason".
 */
#ifndef MODELER_BATCH_BATCH_FRONT_H
#define MODELER_BATCH_BATCH_FRONT_H

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "modeler/batch/script.h"
#include "modeler/services/front.h"

namespace modeler {

struct Control;

class BatchFront : public Front {
 public:
  explicit BatchFront(std::vector<Action> actions, std::FILE *out = stdout,
                      std::FILE *err = stderr);

  int run_panel(Panel &panel) override;
  int run_xpanel(XPanel &panel) override;
  void show_message(MessageKind kind, const char *line1, const char *line2) override;
  void monitor_begin(const std::string &title, const std::string &caption,
                     unsigned int total) override;
  int monitor_step(unsigned int done, unsigned int total) override;
  void monitor_end() override;
  bool key_down(int virtual_key) override;
  // Nothing is drawn: panels and rasters keep no pixels.
  bool shows_pixels() const override { return false; }

  // The top level's side of the script: the next action, or null at the end.
  const Action *take_action();
  // Performs an action that needs no panel (hold-escape); false, failing the script, for
  // one that needs a panel.
  bool top_level_action(const Action &action);

  // No progress bar even on a terminal (the user asked for quiet).
  void hide_progress() { progress_bar_ = false; }

  bool failed() const { return !failure_.empty(); }
  // "line N: set: reason", as a script's author reads it.
  const std::string &failure() const { return failure_; }
  // The same as a value, for a front that words it in the terms of its own request.
  const ActionFailure &failure_value() const { return failure_value_; }

  // What a `set` typed into a classic panel: the script line, the control, the text, and
  // what the action came from (Action::source).
  struct TypedValue {
    int line = 0;
    const Control *control = nullptr;
    std::string text;
    std::string source;
  };
  // Told as `press OK` closes a classic panel, with the last text each `set` typed into each
  // of its controls since it opened (in the order first typed), while the panel still shows
  // what it made of them: so that a front typing its own script can read every value back.
  std::function<void(const Panel &, const std::vector<TypedValue> &)> on_panel_ok;
  // The first lines of the messages shown since the last forget_messages(), with their kind:
  // what the host learns of how a run went beyond the mesh it made.
  struct Shown {
    MessageKind kind;
    std::string line1;
  };
  const std::vector<Shown> &shown() const { return shown_; }
  void forget_messages() { shown_.clear(); }

 private:
  bool panel_action_waiting() const;
  int fail(const Action &action, FailureKind kind, const std::string &reason,
           const std::string &control = "");
  void dump_xpanel(const XPanel &panel);
  bool set_control(Panel &panel, const Action &action, std::vector<TypedValue> *typed);
  void note_unanswered(const std::string &what);

  std::vector<Action> actions_;
  size_t next_ = 0;
  int escape_polls_ = 0;
  std::string failure_;
  std::vector<Shown> shown_;
  ActionFailure failure_value_;
  std::FILE *out_;
  std::FILE *err_;
  bool progress_bar_;
  bool bar_drawn_ = false;
  int bar_percent_ = -1;
  std::string bar_title_;
};

}  // namespace modeler

#endif
