/*
 * field_text.h - a number as a field of a given width can show it.
 *
 * A field shows the tail of a text that is wider than it ("1111111112" of 703.1111111111112),
 * which reads as a different number. So a number is shown rounded to what the field holds:
 *
 *   - the shortest text that reads back as the same double, when it fits;
 *   - else rounded to as many decimals as fit (trailing zeros dropped);
 *   - else, when even the whole part is too wide, in exponent notation with as many digits
 *     as fit;
 *   - else "#".
 *
 * `width` measures a text in the field's font, in pixels; `room` is the field's inner width.
 */
#ifndef MODELER_WINDOW_FIELD_TEXT_H
#define MODELER_WINDOW_FIELD_TEXT_H

#include <functional>
#include <string>

namespace modeler {

std::string number_that_fits(double value, int room,
                             const std::function<int(const std::string &)> &width);

}  // namespace modeler

#endif
