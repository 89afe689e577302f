// What the panel tests share: a module context bound to the test host, a preview pattern in
// the context's slots, and a person typing into the open panel's controls.
#ifndef TESTS_PANEL_PANEL_FIXTURE_H
#define TESTS_PANEL_PANEL_FIXTURE_H

#include <array>
#include <cstdint>
#include <string>

#include "orogena/core/import_context.h"
#include "test_host.h"

namespace panel_test {

using Rgb = std::array<int, 3>;

// A fresh module state and a context bound to the current test host, first-run defaults.
ImportContext *new_context();
void free_context(ImportContext *ctx);

// 4096 rows of 4096 bytes: byte (r, c) = preview_pattern(r, c). Shared, allocated once.
uint8_t preview_pattern(int row, int col);
void load_pattern(ImportContext *ctx, int data_type);

// A person typing into a control, as the host parses it; the test fails when the control
// refuses the text.
void type(modeler::Control &control, const std::string &text);
void type(modeler::Control &control, int value);
void type(modeler::Control &control, double value);

// A mouse event with qualifier bits, in panel coordinates.
void mouse_button(modeler::Panel &panel, int qualifiers, int x, int y);
void mouse_move(modeler::Panel &panel, int qualifiers, int x, int y);

// A palette code's colour, and the pixel of the panel's image.
Rgb palette_colour(int code);
Rgb panel_rgb(const modeler::Panel &panel, int x, int y);

}  // namespace panel_test

#endif
