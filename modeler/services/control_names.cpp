/*
 * Control names are worked out afresh from the panel's present state: labels, positions, recorded
 * texts and items. Nothing is cached, so a control that moves or a text that is painted anew can
 * change a name. The search by words computes names with the same function that the printed form
 * uses, so a printed name can be given back as words. Names built from texts therefore need the
 * panel to have been drawn before.
 */
#include "modeler/services/control_names.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "modeler/services/value_text.h"

namespace modeler {

namespace {

// The band is half open: a control at y 40 takes texts from y 40 to 59, and one at 60 is outside.
bool in_row(const Control &c, const PaintedText &t) {
  return t.y >= c.y && t.y < c.y + 20;
}

// This relation does not chain. With tops at 0, 10 and 20 the middle control shares a row with
// both others, but the outer two do not share one, so a row is always seen from the control being
// named.
bool same_row(const Control &a, const Control &b) {
  return std::abs(a.y - b.y) <= 10;
}

bool begins_with_blank(const std::string &text) {
  return !text.empty() && (text[0] == ' ' || text[0] == '\t');
}

}  // namespace

std::vector<std::string> control_name(const Panel &panel, const Control &c) {
  if (!trim(c.label).empty()) return {trim(c.label)};

  // The row: its first control, and this control's neighbours left and right.
  int row_start = c.x, prev_x = INT_MIN, next_x = INT_MAX;
  // The limits INT_MIN and INT_MAX remain when there is no neighbour on that side. A control at
  // the same x counts as neither neighbour.
  for (const auto &other : panel.controls) {
    if (other.get() == &c || !same_row(c, *other)) continue;
    row_start = std::min(row_start, other->x);
    if (other->x < c.x) prev_x = std::max(prev_x, other->x);
    if (other->x > c.x) next_x = std::min(next_x, other->x);
  }

  // Example: controls at x 100 and 200, texts "Mesh resolution" at 10, "  Long." at 80 and "
  // Lat." at 180. For the second control the row starts at 100, so the text at 10 is the row text,
  // and the text at 180 lies between the two controls and becomes the heading.
  const PaintedText *row_text = nullptr;
  for (const auto &t : panel.texts)
    if (in_row(c, t) && t.x < row_start && (row_text == nullptr || t.x < row_text->x))
      row_text = &t;

  const PaintedText *heading = nullptr;
  const PaintedText *before = nullptr;  // nearest text between the previous control and this
  for (const auto &t : panel.texts) {
    if (!in_row(c, t) || &t == row_text) continue;
    if (t.x > prev_x && t.x < c.x && (before == nullptr || t.x > before->x)) before = &t;
  }
  // The leading blank is tested on the untrimmed text, since trimming would remove the very sign
  // that ties it to the field on its right. Without that blank, the text is taken to belong to the
  // previous control.
  if (before != nullptr && begins_with_blank(before->text)) {
    heading = before;
  } else {
    for (const auto &t : panel.texts) {
      if (!in_row(c, t) || &t == row_text || begins_with_blank(t.text)) continue;
      if (t.x >= c.x && t.x < next_x && (heading == nullptr || t.x < heading->x)) heading = &t;
    }
  }

  std::vector<std::string> parts;
  if (row_text != nullptr && !trim(row_text->text).empty()) parts.push_back(trim(row_text->text));
  if (heading != nullptr && !trim(heading->text).empty()) parts.push_back(trim(heading->text));
  if (parts.empty() && !c.items.empty()) {
    std::string joined;
    for (const auto &item : c.items) joined += (joined.empty() ? "" : "/") + trim(item);
    parts.push_back(joined);
  }
  return parts;
}

std::string control_name_text(const Panel &panel, const Control &c) {
  std::string out;
  for (const auto &part : control_name(panel, c)) out += (out.empty() ? "" : " ") + quote(part);
  return out;
}

Control *find_control(Panel &panel, const std::vector<std::string> &words, std::string *error) {
  auto fail = [&](const std::string &why) -> Control * {
    if (error != nullptr) *error = why;
    return nullptr;
  };
  std::string shown;
  for (const auto &w : words) shown += (shown.empty() ? "" : " ") + quote(w);
  if (words.empty()) return fail("no control named");

  // A lone "#" is too short to be a number and is looked up as an ordinary name.
  if (words.size() == 1 && words[0].size() > 1 && words[0][0] == '#') {
    int number = 0;
    if (!parse_int(words[0].substr(1), &number)) return fail("bad control number " + words[0]);
    for (auto &c : panel.controls)
      if (c->number == number) return c.get();
    return fail("panel \"" + panel.title + "\" has no control " + words[0]);
  }

  std::vector<std::string> wanted;
  for (const auto &w : words) wanted.push_back(trim(w));
  // Several words may also be one name written without quotes ("Advanced option").
  std::string joined;
  for (const auto &w : wanted) joined += (joined.empty() ? "" : " ") + w;

  // The search runs through the whole panel instead of stopping at the first match, so that an
  // ambiguous name can be reported with the numbers that tell the controls apart.
  std::vector<Control *> found;
  for (auto &c : panel.controls) {
    const std::vector<std::string> name = control_name(panel, *c);
    // The words must match the parts one for one, or, joined by blanks, equal a name of one part:
    // Advanced and option find "Advanced option". Two-part names are not matched in joined form.
    if (name == wanted || (words.size() > 1 && name.size() == 1 && name[0] == joined))
      found.push_back(c.get());
  }
  if (found.size() == 1) return found[0];
  if (found.empty()) return fail("panel \"" + panel.title + "\" has no control " + shown);
  std::string numbers;
  for (Control *c : found)
    numbers += (numbers.empty() ? "" : ", ") + ("#" + std::to_string(c->number));
  return fail("control " + shown + " is ambiguous (" + numbers + ")");
}

}  // namespace modeler
