#include "modeler/batch/script.h"

#include <cctype>

#include "modeler/services/value_text.h"
#include "orogena/host/lw_host.h"

namespace modeler {

const char *action_name(ActionKind kind) {
  switch (kind) {
    case ActionKind::run:
      return "run";
    case ActionKind::set:
      return "set";
    case ActionKind::press:
      return "press";
    case ActionKind::mouse:
      return "mouse";
    case ActionKind::hold_escape:
      return "hold-escape";
    case ActionKind::dump:
      return "dump";
  }
  return "?";
}

namespace {

// Needs only the first two characters of the word. In a later position "#6" is a control number,
// while "#x" or a lone "#" starts a comment; as the first word even "#6" starts one.
bool is_comment_word(const std::string &raw_start, bool first) {
  if (raw_start.empty() || raw_start[0] != '#') return false;
  if (first) return true;
  return raw_start.size() < 2 || !std::isdigit(static_cast<unsigned char>(raw_start[1]));
}

bool parse_mouse(const std::vector<std::string> &w, Action *a, std::string *why) {
  if (w.size() < 3) {
    *why = "mouse needs press|move|release X Y";
    return false;
  }
  if (w[0] == "press")
    a->mouse_kind = 0;
  else if (w[0] == "move")
    a->mouse_kind = 1;
  else if (w[0] == "release")
    a->mouse_kind = 2;
  else {
    *why = "mouse takes press, move or release, not \"" + w[0] + "\"";
    return false;
  }
  if (!parse_int(w[1], &a->x) || !parse_int(w[2], &a->y)) {
    *why = "mouse position must be two whole numbers";
    return false;
  }
  bool other = false;
  for (size_t i = 3; i < w.size(); i++) {
    if (w[i] == "ctrl")
      a->qualifiers |= IQ_CTRL;
    else if (w[i] == "alt")
      a->qualifiers |= IQ_ALT;
    else if (w[i] == "other")
      other = true;
    else {
      *why = "unknown mouse qualifier \"" + w[i] + "\" (ctrl, alt, other)";
      return false;
    }
  }
  // One button bit is added, the left one unless `other` was given: "press 10 20 ctrl" ends as
  // IQ_CTRL | MOUSE_LEFT.
  a->qualifiers |= other ? MOUSE_OTHER : MOUSE_LEFT;
  return true;
}

}  // namespace

bool split_words(const std::string &line, std::vector<std::string> *words, std::string *error) {
  words->clear();
  // Every value ends up as a C string (a path, a control's text): a NUL would cut it there and
  // silently name something else.
  if (line.find('\0') != std::string::npos) {
    *error = "a NUL byte cannot be part of a script line";
    return false;
  }
  size_t i = 0;
  const size_t n = line.size();
  while (i < n) {
    while (i < n && std::isspace(static_cast<unsigned char>(line[i]))) i++;
    if (i >= n) break;
    // A word that opens with a quote skips the comment test, so "#note" in quotes stays a value.
    if (line[i] != '"' && is_comment_word(line.substr(i, 2), words->empty())) break;
    std::string word;
    if (line[i] == '"') {
      i++;
      bool closed = false;
      while (i < n) {
        const char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        // A backslash before any character not handled here or just below is kept as it stands:
        // "a\tb" keeps its backslash and t, but "a\nb" gets a newline, so a literal backslash
        // before n or r must be doubled.
        if (c == '\\' && i < n && (line[i] == '"' || line[i] == '\\')) {
          word += line[i++];
          continue;
        }
        // A value may hold the bytes that end a line (a folder name can): \n and \r.
        if (c == '\\' && i < n && (line[i] == 'n' || line[i] == 'r')) {
          word += line[i++] == 'n' ? '\n' : '\r';
          continue;
        }
        word += c;
      }
      if (!closed) {
        *error = "unterminated quote";
        return false;
      }
    } else {
      while (i < n && !std::isspace(static_cast<unsigned char>(line[i]))) word += line[i++];
    }
    // Pushed even when empty, so a pair of quotes with nothing between them counts as a word and
    // `set` can be given an empty value.
    words->push_back(word);
  }
  return true;
}

// On false, *actions still holds what was parsed before the bad line, so test the result before
// using the list. Text that is empty or all comments gives true with no actions.
bool parse_script(const std::string &text, std::vector<Action> *actions, std::string *error) {
  actions->clear();
  size_t start = 0;
  int line_no = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    start = end + 1;
    line_no++;

    std::vector<std::string> w;
    std::string why;
    auto bad = [&](const std::string &reason) {
      *error = "line " + std::to_string(line_no) + ": " + reason;
      return false;
    };
    if (!split_words(line, &w, &why)) return bad(why);
    if (w.empty()) {
      if (end == text.size()) break;
      continue;
    }
    Action a;
    a.line = line_no;
    const std::string name = w[0];
    a.words.assign(w.begin() + 1, w.end());
    if (name == "run" || name == "dump") {
      a.kind = name == "run" ? ActionKind::run : ActionKind::dump;
      if (!a.words.empty()) return bad(name + " takes no arguments");
    } else if (name == "set") {
      a.kind = ActionKind::set;
      if (a.words.size() < 2) return bad("set needs a control and a value");
    } else if (name == "press") {
      a.kind = ActionKind::press;
      if (a.words.empty()) return bad("press needs a button");
    } else if (name == "mouse") {
      a.kind = ActionKind::mouse;
      if (!parse_mouse(a.words, &a, &why)) return bad(why);
    } else if (name == "hold-escape") {
      a.kind = ActionKind::hold_escape;
      if (a.words.size() != 1 || !parse_int(a.words[0], &a.count) || a.count < 0)
        return bad("hold-escape needs one count, 0 or more");
    } else {
      return bad("unknown action \"" + name + "\"");
    }
    actions->push_back(a);
    if (end == text.size()) break;
  }
  return true;
}

}  // namespace modeler
