// The area panel against a fake host: layout, reading and limiting the controls, mode states,
// the OK checks and Cancel.
#include <gtest/gtest.h>

#include <string>

#include "fake_host.h"
#include "orogena/panel/main_panel.h"
#include "orogena/panel/map_canvas.h"

namespace {

// Each test gets a fresh host and context and opens the real area panel, which calls the test's
// function while it is open. Checks inside that function see the live controls, and checks after
// run() see what the panel left in ctx.
class MainPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    host = &fake::reset();
    ctx = fake::new_context();
    ctx->data_dir[0] = '\0';
  }
  void TearDown() override { fake::free_context(ctx); }

  // Opens the panel, lets `user` act on it, and closes it with OK (1) or Cancel (0).
  int run(std::function<void(fake::Panel &)> user, int ok = 1) {
    // Captured by value, because the hook stays in the host after run() has returned.
    host->on_open = [user, ok](fake::Panel &p) {
      user(p);
      return ok;
    };
    return open_area_panel(ctx);
  }
  // Controls are kept in the order they were added, so the AREA_ constants have to match the order
  // in which the panel adds them.
  static fake::Control &c(fake::Panel &p, int index) { return *p.controls[index]; }

  fake::Host *host;
  ImportContext *ctx;
};

TEST_F(MainPanel, BuildsTheLayoutAndPaintsTheRowTexts) {
  run([](fake::Panel &) {}, 0);
  fake::Panel &p = *host->last_panel();
  EXPECT_EQ(p.title, "Orogena");
  EXPECT_EQ(p.w, 540);
  EXPECT_EQ(p.h, 560);
  EXPECT_EQ(p.open_flags, 0x0B);
  // Stops the test here, since the indexing below would run past the end if controls were missing.
  ASSERT_EQ(p.controls.size(), 27u);

  struct Expected {
    int index;
    const char *cls;
    int x, y;
  };
  const Expected some[] = {
      {AREA_DATA_TYPE, "PopupControl", 120, 8},      {AREA_DATA_DIR, "DirControl", 120, 32},
      {AREA_COORDINATE, "PopupControl", 120, 176},   {AREA_LON_SEC, "NumControl", 420, 56},
      {AREA_LAT_WIDTH_KM, "FloatControl", 420, 128}, {AREA_SCALE_Z, "FloatControl", 320, 224},
      {AREA_ADVANCED, "ButtonControl", 128, 248},    {AREA_CANVAS, "CanvasControl", 120, 296},
      {AREA_CANVAS_MODE, "ChoiceControl", 420, 320},
  };
  for (const Expected &e : some) {
    SCOPED_TRACE(e.index);
    EXPECT_EQ(c(p, e.index).cls, e.cls);
    EXPECT_EQ(c(p, e.index).x, e.x);
    EXPECT_EQ(c(p, e.index).y, e.y);
  }
  EXPECT_EQ(c(p, AREA_ADVANCED).label, "Advanced option");
  EXPECT_EQ(c(p, AREA_LON_HEMISPHERE).items, (std::vector<std::string>{" East", " West"}));
  EXPECT_EQ(c(p, AREA_CANVAS_MODE).items, (std::vector<std::string>{"Selct", "Zoom", "Move"}));
  EXPECT_EQ(c(p, AREA_CANVAS_MODE).desc.vertical, 1);
  EXPECT_EQ(c(p, AREA_CANVAS).event, nullptr);

  // The fake host's text is 7 pixels a character; right-aligned texts end at x 120.
  auto find = [&](const std::string &t, int y) -> const fake::Text * {
    for (const fake::Text &x : p.texts)
      if (x.text == t && x.y == y) return &x;
    return nullptr;
  };
  ASSERT_NE(find("Mesh resolution Long.", 206), nullptr);
  // 21 characters of 7 pixels are 147, more than the 120 to the left of the controls, so this text
  // starts at x -27.
  EXPECT_EQ(find("Mesh resolution Long.", 206)->x, 120 - 7 * 21);
  ASSERT_NE(find("   Lat.", 206), nullptr);
  EXPECT_EQ(find("   Lat.", 206)->x, 192);
  ASSERT_NE(find("(km)", 134), nullptr);
  EXPECT_EQ(find("(km)", 134)->x, 492);
  EXPECT_EQ(find("Scale  X", 230)->color, LWP_TEXT);
  EXPECT_EQ(p.texts.size(), 26u);
  ASSERT_EQ(p.boxes.size(), 4u);
  EXPECT_EQ(p.boxes[2].color, LWP_HILIGHT);
  EXPECT_EQ(p.boxes[2].y, 282);
  EXPECT_EQ(p.boxes[3].color, LWP_SHADOW);
  EXPECT_EQ(p.boxes[3].y, 283);
  EXPECT_EQ(p.boxes[3].w, 520);
}

// Closes with Cancel, as do most tests here, because OK would be refused while no data directory
// is set.
TEST_F(MainPanel, ShowsTheFirstRunValues) {
  run(
      [](fake::Panel &p) {
        EXPECT_EQ(c(p, AREA_LON_DEG).ivalue, 140);
        EXPECT_EQ(c(p, AREA_LON_MIN).ivalue, 52);
        EXPECT_EQ(c(p, AREA_LON_SEC).ivalue, 16);
        EXPECT_EQ(c(p, AREA_LAT_SEC).ivalue, 15);
        EXPECT_DOUBLE_EQ(c(p, AREA_LON_WIDTH_KM).fvalue, 80.0);
        EXPECT_DOUBLE_EQ(c(p, AREA_LAT_WIDTH_KM).fvalue, 120.0);
        EXPECT_EQ(c(p, AREA_GRID_COLS).ivalue, 50);
        EXPECT_DOUBLE_EQ(c(p, AREA_SCALE_Y).fvalue, 1.0);
      },
      0);
}

// The readers append names to the directory, so it has to end with the separator.
TEST_F(MainPanel, DirectoryKeepsExactlyOneTrailingSeparator) {
  const std::string long_name(300, 'd');
  // One character more needs 260 bytes with its separator and is refused: the field turns empty,
  // as a cut path would name another folder.
  const std::string fits(258, 'd');  // with its separator, 259 bytes
  // At most one surplus separator is taken off, so "/d///" is kept as "/d//". An empty text stays
  // empty and does not become the root "/".
  struct Case {
    std::string typed, stored;
  } cases[] = {
      {"/data//", "/data/"}, {"/data/", "/data/"},
      {"/data", "/data/"},   {"/", "/"},
      {"//", "/"},           {"", ""},
      {"/d///", "/d//"},     {fits, fits + "/"},
      {fits + "d", ""},      {"/" + long_name, ""},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.typed);
    run(
        [&](fake::Panel &p) {
          fake::type_text(c(p, AREA_DATA_DIR), k.typed);
          EXPECT_EQ(c(p, AREA_DATA_DIR).text, k.stored);  // the control shows what is kept
        },
        0);
    // The panel was closed with Cancel, so this also shows that the directory is stored when it is
    // typed and does not wait for OK.
    EXPECT_EQ(std::string(ctx->data_dir), k.stored);
  }
}

TEST_F(MainPanel, LimitsResolutionAndScaleAsTheUserTypes) {
  // A case fills the typed field that its control's class reads and leaves the other at 0. Grid
  // sizes are held to 10 to 512, and scales are raised to 0 when negative.
  struct Case {
    int index;
    int typed_int;
    double typed_float;
    double shown;
  } cases[] = {
      {AREA_GRID_COLS, 5, 0, 10},    {AREA_GRID_COLS, 1000, 0, 512}, {AREA_GRID_ROWS, 9, 0, 10},
      {AREA_GRID_ROWS, 513, 0, 512}, {AREA_GRID_ROWS, 200, 0, 200},  {AREA_SCALE_X, 0, -2.5, 0},
      {AREA_SCALE_Z, 0, -0.001, 0},  {AREA_SCALE_Y, 0, 3.5, 3.5},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.index);
    run(
        [&](fake::Panel &p) {
          fake::Control &x = c(p, k.index);
          if (x.cls == "NumControl") {
            fake::type_int(x, k.typed_int);
            EXPECT_EQ(x.ivalue, static_cast<int>(k.shown));
          } else {
            fake::type_float(x, k.typed_float);
            EXPECT_EQ(x.fvalue, k.shown);
          }
        },
        0);
  }
  // The cases share ctx, so the last one for a control decides: the 1000 columns became 512, and
  // the 200 rows were in range and kept.
  EXPECT_EQ(ctx->grid_cols, 512);
  EXPECT_EQ(ctx->grid_rows, 200);
  EXPECT_EQ(ctx->scale_x, 0.0);
}

// A degree of longitude counts as 80 km, so 200 km make 200 / 80 = 2.5 degrees, shown as 2 degrees
// 30 minutes. The latitude width must not move with it.
TEST_F(MainPanel, KilometreFieldSetsTheWidth) {
  run(
      [](fake::Panel &p) {
        fake::type_float(c(p, AREA_LON_WIDTH_KM), 200.0);
        EXPECT_EQ(c(p, AREA_LON_WIDTH_DEG).ivalue, 2);
        EXPECT_EQ(c(p, AREA_LON_WIDTH_MIN).ivalue, 30);
        EXPECT_DOUBLE_EQ(c(p, AREA_LON_WIDTH_KM).fvalue, 200.0);
        EXPECT_DOUBLE_EQ(c(p, AREA_LAT_WIDTH_KM).fvalue, 120.0);
      },
      0);
  EXPECT_DOUBLE_EQ(ctx->lon_width.degrees, 2.5);
}

TEST_F(MainPanel, SwitchingToGsiLimitsWidthsToThirtyDegrees) {
  ctx->data_type = DATA_TYPE_GTOPO30;
  set_dms(&ctx->lon_width, 0, 40, 0, 0);
  // Gives the type switched to a known picture, so the pixel check below has an expected value.
  fake::load_pattern(ctx, DATA_TYPE_GSI_MEM);
  run(
      [](fake::Panel &p) {
        EXPECT_EQ(c(p, AREA_LON_WIDTH_DEG).ivalue, 40);  // not limited for "USGS DEM"
        // Taken after the opening paint, so only a redraw caused by the switch can raise the
        // count.
        int blits = p.blits;
        fake::type_int(c(p, AREA_DATA_TYPE), DATA_TYPE_GSI_MEM);
        EXPECT_EQ(c(p, AREA_LON_WIDTH_DEG).ivalue, 30);
        EXPECT_DOUBLE_EQ(c(p, AREA_LON_WIDTH_KM).fvalue, 2400.0);
        EXPECT_GT(p.blits, blits);  // the canvas shows the other preview, at zoom 0
        // At zoom 0 a canvas pixel stands for 16 preview pixels, so canvas (5, 3) shows row 48,
        // column 80. That byte is 5 + 3 * 3 = 14; with rows and columns swapped it would be 3 + 3
        // * 5 = 18.
        const uint8_t *rgb = canvas_palette(fake::preview_pattern(3 * 16, 5 * 16));
        EXPECT_EQ(fake::host().raster->at(5, 3), (std::array<int, 3>{rgb[0], rgb[1], rgb[2]}));
        // Typed afterwards, a wider area stays until the popup changes again.
        fake::type_int(c(p, AREA_LON_WIDTH_DEG), 45);
        EXPECT_EQ(c(p, AREA_LON_WIDTH_DEG).ivalue, 45);
      },
      0);
  EXPECT_EQ(ctx->data_type, DATA_TYPE_GSI_MEM);
  EXPECT_DOUBLE_EQ(ctx->lon_width.degrees, 45.0);
}

// Two popups decide what is ghosted: the GTOPO30 data type greys both kilometre widths, and
// geocentric coordinates grey scales X and Z but not Y. A ghosted field has to keep its value, so
// the 2.0 typed first is still there when the projection is chosen again.
TEST_F(MainPanel, GhostedFieldsKeepTheirValues) {
  run(
      [](fake::Panel &p) {
        EXPECT_EQ(c(p, AREA_LON_WIDTH_KM).last_draw, DR_RENDER);
        fake::type_float(c(p, AREA_SCALE_X), 2.0);
        fake::type_int(c(p, AREA_DATA_TYPE), DATA_TYPE_GTOPO30);
        EXPECT_EQ(c(p, AREA_LON_WIDTH_KM).last_draw, DR_GHOST);
        EXPECT_EQ(c(p, AREA_LAT_WIDTH_KM).last_draw, DR_GHOST);
        fake::type_int(c(p, AREA_COORDINATE), COORDINATE_GEOCENTRIC);
        EXPECT_EQ(c(p, AREA_SCALE_X).last_draw, DR_GHOST);
        EXPECT_EQ(c(p, AREA_SCALE_Z).last_draw, DR_GHOST);
        EXPECT_EQ(c(p, AREA_SCALE_Y).last_draw, DR_RENDER);
        EXPECT_DOUBLE_EQ(c(p, AREA_SCALE_X).fvalue, 2.0);
        EXPECT_DOUBLE_EQ(c(p, AREA_LAT_WIDTH_KM).fvalue, 120.0);
        fake::type_int(c(p, AREA_COORDINATE), COORDINATE_PROJECTION);
        EXPECT_EQ(c(p, AREA_SCALE_X).last_draw, DR_RENDER);
      },
      0);
  EXPECT_DOUBLE_EQ(ctx->scale_x, 2.0);
}

TEST_F(MainPanel, OkRefusesWithOneMessage) {
  // The later cases type a directory first, so that the refusal comes from what they change next.
  // The default widths are a whole degree, so typing 0 degrees leaves a width of zero.
  struct Case {
    const char *name;
    std::function<void(fake::Panel &)> user;
    std::string line1, line2;
  } cases[] = {
      {"no directory", [](fake::Panel &) {}, "Not Set Data Directory", ""},
      {"no width",
       [](fake::Panel &p) {
         fake::type_text(c(p, AREA_DATA_DIR), "/data/");
         fake::type_int(c(p, AREA_LAT_WIDTH_DEG), 0);
       },
       "no data", ""},
      {"flat band",
       [](fake::Panel &p) {
         fake::type_text(c(p, AREA_DATA_DIR), "/data/");
         fake::type_int(c(p, AREA_LON_WIDTH_DEG), 0);
       },
       "no data", ""},
      {"unknown type",
       [](fake::Panel &p) {
         fake::type_text(c(p, AREA_DATA_DIR), "/data/");
         fake::type_int(c(p, AREA_DATA_TYPE), 2);
       },
       "ERROR", "???????????"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    // A new context for each case keeps the edits of one from deciding the next, and a new host
    // starts the message count at 0. TearDown frees the last context.
    fake::free_context(ctx);
    host = &fake::reset();
    ctx = fake::new_context();
    EXPECT_EQ(run(k.user), RESULT_REPORTED);
    // Cancel returns RESULT_REPORTED too, so it is the message that proves a refusal.
    ASSERT_EQ(host->messages.size(), 1u);
    EXPECT_EQ(host->messages[0].kind, "error");
    EXPECT_EQ(host->messages[0].line1, k.line1);
    EXPECT_EQ(host->messages[0].line2, k.line2);
    EXPECT_EQ(host->panels_alive, 0);
    EXPECT_EQ(host->rasters_alive, 0);
  }
}

TEST_F(MainPanel, OneArcSecondPassesAndOkAppliesTheCaps) {
  int rc = run([](fake::Panel &p) {
    fake::type_text(c(p, AREA_DATA_DIR), "/data/");
    fake::type_int(c(p, AREA_LAT_WIDTH_DEG), 0);
    fake::type_int(c(p, AREA_LAT_WIDTH_SEC), 1);
    // 200 lies within the 10 to 512 allowed while typing. The 1600 and 0 expected below lie
    // outside that range, so they can only come from the limits that OK applies.
    fake::type_int(c(p, AREA_GRID_COLS), 200);
  });
  EXPECT_EQ(rc, RESULT_OK);
  EXPECT_TRUE(host->messages.empty());
  // 1 deg x 1 sec of GSI MEM: 1600 x trunc(2400 / 3600) = 0 source rows, so both axes are set.
  EXPECT_EQ(ctx->grid_cols, 1600);
  EXPECT_EQ(ctx->grid_rows, 0);
  EXPECT_EQ(host->panels_alive, 0);
  EXPECT_EQ(host->rasters_alive, 0);
}

// The control events write straight into ctx, so Cancel has nothing to undo. It only skips the OK
// checks, which is why no message appears although the result is RESULT_REPORTED.
TEST_F(MainPanel, CancelKeepsTheEditsForTheNextRun) {
  int rc = run(
      [](fake::Panel &p) {
        fake::type_int(c(p, AREA_LAT_HEMISPHERE), 1);
        fake::type_int(c(p, AREA_LAT_DEG), 95);  // held to 90 S
        fake::type_text(c(p, AREA_DATA_DIR), "/tiles");
      },
      0);
  EXPECT_EQ(rc, RESULT_REPORTED);
  EXPECT_TRUE(host->messages.empty());
  // South is kept as a negative number, so the 95 typed is held to 90 and stored as -90. The next
  // opening splits it again into hemisphere 1 and 90 degrees.
  EXPECT_DOUBLE_EQ(ctx->center_lat.degrees, -90.0);
  EXPECT_STREQ(ctx->data_dir, "/tiles/");
  run(
      [](fake::Panel &p) {
        EXPECT_EQ(c(p, AREA_LAT_HEMISPHERE).ivalue, 1);
        EXPECT_EQ(c(p, AREA_LAT_DEG).ivalue, 90);
        EXPECT_EQ(c(p, AREA_LAT_MIN).ivalue, 0);
        EXPECT_EQ(c(p, AREA_DATA_DIR).text, "/tiles/");
      },
      0);
}

TEST_F(MainPanel, HostThatRefusesThePanelOrAPartOfIt) {
  host->refuse_panel = true;
  EXPECT_EQ(open_area_panel(ctx), RESULT_NO_LOCAL);
  EXPECT_EQ(host->rasters_alive, 0);

  // 0 refuses the first control and 26 the last of the 27, so the clean-up is tried with an empty
  // panel and with a nearly full one.
  for (int refuse : {0, 26}) {
    // ctx is kept: the services it was bound to look up the current host at each call, so they
    // answer from the new one.
    host = &fake::reset();
    host->refuse_control_at = refuse;
    EXPECT_EQ(open_area_panel(ctx), RESULT_NO_LOCAL);
    EXPECT_EQ(host->panels_alive, 0);
    EXPECT_EQ(host->last_panel()->open_flags, -1);  // never shown
  }
  host = &fake::reset();
  host->refuse_raster = true;
  EXPECT_EQ(open_area_panel(ctx), RESULT_NO_LOCAL);
  EXPECT_EQ(host->panels_alive, 0);
  // After a failed opening no control may be handed out, as it would belong to a destroyed panel.
  EXPECT_EQ(area_control(0), nullptr);
}

}  // namespace
