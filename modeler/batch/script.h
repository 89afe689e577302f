/*
 * script.h - the batch front's script: one action a line.
 *
 *   run                              activate the command once (blocks while panels open)
 *   set CONTROL VALUE...             type into a control of the open panel
 *   press BUTTON                     OK, Cancel, or a button by its label
 *   mouse press|move|release X Y [ctrl] [alt] [other]
 *   hold-escape N                    Escape reads as down at the next N abort polls
 *   dump                             print every control of the open panel
 *
 * Words are separated by blanks; "double quotes" hold a word with blanks (\", \\, \n and \r
 * inside stand for ", \, a newline and a carriage return). A line whose first word begins
 * with # is a comment, and so is the rest of a line from a word that begins with # not
 * followed by a digit (#6 is a control number).
 * Parsing checks each line's form; whether a control exists is known only when it is used.
 */
#ifndef MODELER_BATCH_SCRIPT_H
#define MODELER_BATCH_SCRIPT_H

#include <string>
#include <vector>

namespace modeler {

enum class ActionKind { run, set, press, mouse, hold_escape, dump };

struct Action {
  ActionKind kind = ActionKind::run;
  int line = 0;
  std::vector<std::string> words;  // after the action's name
  // What the action came from when a front built it for a request of its own (modeler
  // import: "--center", "--option 'Sea level=12'"); "" for a script's line.
  std::string source;
  // mouse
  int mouse_kind = 0;  // 0 press, 1 move, 2 release
  int x = 0, y = 0;
  int qualifiers = 0;  // button and modifier bits, MOUSE_DOWN not included
  // hold-escape
  int count = 0;
};

// "set", "hold-escape", ...: the action's name as a script writes it.
const char *action_name(ActionKind kind);

// Why an action could not be carried out.
enum class FailureKind {
  no_control,    // no control answers to the words (or they are ambiguous)
  ghosted,       // a classic panel's control that is ghosted
  disabled,      // a form's control that a switch keeps disabled
  bad_value,     // the value does not fit the control
  not_a_button,  // pressed, but it is no button
  no_mouse,      // the panel takes no mouse input
  no_panel       // an action that needs a panel, with none open
};

// The first action that failed: the action, the control it reached (its label or its name as
// the panel shows it, "" when none was found), and what went wrong in words.
struct ActionFailure {
  Action action;
  FailureKind kind = FailureKind::no_control;
  std::string control;
  std::string reason;
};

// Splits a line into words; false, with a reason, for an unterminated quote or a NUL byte.
bool split_words(const std::string &line, std::vector<std::string> *words, std::string *error);

// Parses a whole script. False with "line N: reason" at the first bad line.
bool parse_script(const std::string &text, std::vector<Action> *actions, std::string *error);

}  // namespace modeler

#endif
