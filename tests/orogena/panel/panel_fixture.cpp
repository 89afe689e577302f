/*
 * Builds a context on the current test host, puts a synthetic image in its preview slots, and
 * drives panel controls and the mouse as a user would. Input helpers report a refusal as a
 * non-fatal test failure, so the test carries on. Colours come back as integer triples, so a drawn
 * pixel compares directly with a palette entry.
 */
#include "panel_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <vector>

#include "orogena/core/module_state.h"

namespace panel_test {

ImportContext *new_context() {
  reset_module_state();
  auto *ctx = static_cast<ImportContext *>(std::calloc(1, sizeof(ImportContext)));
  ctx->global_fn = test_host::current().global();
  bind_host_services(ctx);
  return ctx;
}

// Preview rows are not freed here, since load_pattern lends every context the same static table.
void free_context(ImportContext *ctx) {
  std::free(ctx);
  reset_module_state();
}

// The sum wraps modulo 256. Swapped coordinates differ: (16, 1) gives 3 + 5 = 8, (1, 16) gives 1 +
// 17 = 18.
uint8_t preview_pattern(int row, int col) {
  // Different along rows and columns, so a swap or a flip shows.
  return static_cast<uint8_t>((col >> 4) + 3 * (row >> 4) + (row & 15) * 17 + (col & 15) * 5);
}

// Filled on the first call only; a test that writes through these rows changes them for later
// tests.
static uint8_t **pattern_rows() {
  static uint8_t **rows = nullptr;
  if (rows == nullptr) {
    static std::vector<uint8_t> bytes(static_cast<size_t>(PREVIEW_SIDE) * PREVIEW_SIDE);
    static std::vector<uint8_t *> table(PREVIEW_SIDE);
    for (int r = 0; r < PREVIEW_SIDE; r++) {
      table[r] = &bytes[static_cast<size_t>(r) * PREVIEW_SIDE];
      for (int c = 0; c < PREVIEW_SIDE; c++) table[r][c] = preview_pattern(r, c);
    }
    rows = table.data();
  }
  return rows;
}

void load_pattern(ImportContext *ctx, int data_type) {
  ctx->preview[data_type].rows = pattern_rows();
  ctx->preview[data_type].loaded = 1;
}

void type(modeler::Control &control, const std::string &text) {
  std::string error;
  EXPECT_TRUE(modeler::control_type(control, text, &error)) << error;
}

void type(modeler::Control &control, int value) {
  type(control, std::to_string(value));
}

void type(modeler::Control &control, double value) {
  std::ostringstream text;
  // 17 significant digits let a double survive the trip through text unchanged.
  text.precision(17);
  text << value;
  type(control, text.str());
}

void mouse_button(modeler::Panel &panel, int qualifiers, int x, int y) {
  // Kind 0 is a press and 2 a release; mouse_move sends 1.
  const int kind = (qualifiers & MOUSE_DOWN) != 0 ? 0 : 2;
  EXPECT_TRUE(modeler::panel_mouse(panel, kind, qualifiers, x, y)) << "the panel ignores the mouse";
}

void mouse_move(modeler::Panel &panel, int qualifiers, int x, int y) {
  EXPECT_TRUE(modeler::panel_mouse(panel, 1, qualifiers, x, y)) << "the panel ignores the mouse";
}

Rgb palette_colour(int code) {
  uint8_t rgb[3];
  modeler::palette_rgb(code, rgb);
  return {rgb[0], rgb[1], rgb[2]};
}

Rgb panel_rgb(const modeler::Panel &panel, int x, int y) {
  uint8_t rgb[3];
  modeler::panel_pixel(panel, x, y, rgb);
  return {rgb[0], rgb[1], rgb[2]};
}

}  // namespace panel_test
