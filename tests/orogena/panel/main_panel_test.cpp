// The area panel against the host's own services: layout, reading and limiting the controls, mode
// states, the OK checks and Cancel.
#include <gtest/gtest.h>

#include <string>

#include "orogena/panel/main_panel.h"
#include "orogena/panel/map_canvas.h"
#include "panel_fixture.h"

namespace {

using namespace panel_test;

// Each test drives the area panel through a test host that stands in for the modeler. SetUp()
// builds a new host and context, and run() installs a callback that plays the user and then opens
// the panel, which calls it. Checks inside the callback read the controls while the panel exists;
// checks after run() read what reached the context. The context outlives each run, so a second
// run() in the same test starts from the values the first one left.
class MainPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh_host();
    ctx = new_context();
    ctx->data_dir[0] = '\0';
  }
  void TearDown() override { free_context(ctx); }

  void fresh_host() {
    // The old host is destroyed before the new one is built. A plain assignment would construct
    // the new one first, so two hosts would exist for a moment.
    host.reset();
    host = std::make_unique<test_host::TestHost>();
  }

  // Opens the panel, lets `user` act on it, and closes it with OK (1) or Cancel (0).
  int run(std::function<void(modeler::Panel &)> user, int ok = 1) {
    // The callback stays installed in the host after run() returns, so it holds copies of `user`
    // and `ok`, not references to the parameters.
    host->front.on_panel = [user, ok](modeler::Panel &p) {
      user(p);
      return ok;
    };
    return open_area_panel(ctx);
  }
  // Unchecked: the index must be below the number of controls. It gives a reference, so typing
  // into the result changes the panel's own control.
  static modeler::Control &c(modeler::Panel &p, int index) { return *p.controls[index]; }

  std::unique_ptr<test_host::TestHost> host;
  // Owned by the fixture as a raw pointer. A test that replaces it has to free the old one first,
  // as TearDown() frees only the last.
  ImportContext *ctx;
};

TEST_F(MainPanel, BuildsTheLayoutAndPaintsTheRowTexts) {
  run([](modeler::Panel &) {}, 0);
  // Checked between the two runs, while the list holds a single opening. The entry joins the title
  // and the open flags, which the second run checks separately.
  ASSERT_EQ(host->front.opens, (std::vector<std::string>{"Orogena/0x0b"}));
  run(
      [](modeler::Panel &p) {
        EXPECT_EQ(p.title, "Orogena");
        EXPECT_EQ(p.w, 540);
        EXPECT_EQ(p.h, 560);
        EXPECT_EQ(p.open_flags, 0x0B);
        // Stops here on a wrong count, because c() would index past the end of the list. ASSERT
        // leaves only this lambda; the test function goes on.
        ASSERT_EQ(p.controls.size(), 27u);

        struct Expected {
          int index;
          const char *cls;
          int x, y;
        };
        // A sample with at least one control of each class listed, spread from the top of the
        // panel to the canvas.
        const Expected some[] = {
            {AREA_DATA_TYPE, "PopupControl", 120, 8},      {AREA_DATA_DIR, "DirControl", 120, 32},
            {AREA_COORDINATE, "PopupControl", 120, 176},   {AREA_LON_SEC, "NumControl", 420, 56},
            {AREA_LAT_WIDTH_KM, "FloatControl", 420, 128}, {AREA_SCALE_Z, "FloatControl", 320, 224},
            {AREA_ADVANCED, "ButtonControl", 128, 248},    {AREA_CANVAS, "CanvasControl", 120, 296},
            {AREA_CANVAS_MODE, "ChoiceControl", 420, 320},
        };
        for (const Expected &e : some) {
          SCOPED_TRACE(e.index);
          EXPECT_EQ(modeler::control_class_name(c(p, e.index).kind), std::string(e.cls));
          EXPECT_EQ(c(p, e.index).x, e.x);
          EXPECT_EQ(c(p, e.index).y, e.y);
        }
        EXPECT_EQ(c(p, AREA_ADVANCED).label, "Advanced option");
        EXPECT_EQ(c(p, AREA_LON_HEMISPHERE).items, (std::vector<std::string>{" East", " West"}));
        EXPECT_EQ(c(p, AREA_CANVAS_MODE).items,
                  (std::vector<std::string>{"Selct", "Zoom", "Move"}));
        EXPECT_TRUE(c(p, AREA_CANVAS_MODE).vertical);
        EXPECT_EQ(c(p, AREA_CANVAS).event, nullptr);

        // The host's text is 6 pixels a character; right-aligned texts end at x 120.
        auto find = [&](const std::string &t, int y) -> const modeler::PaintedText * {
          // The row is part of the search, so the same text painted on another row is not taken
          // for this one.
          for (const modeler::PaintedText &x : p.texts)
            if (x.text == t && x.y == y) return &x;
          return nullptr;
        };
        // A null result must end the lambda here, as the next line dereferences it.
        ASSERT_NE(find("Mesh resolution Long.", 206), nullptr);
        // 21 characters take 126 pixels, so the text starts at x -6, left of the panel's edge. The
        // right alignment is kept all the same.
        EXPECT_EQ(find("Mesh resolution Long.", 206)->x, 120 - 6 * 21);
        ASSERT_NE(find("   Lat.", 206), nullptr);
        EXPECT_EQ(find("   Lat.", 206)->x, 192);
        ASSERT_NE(find("(km)", 134), nullptr);
        EXPECT_EQ(find("(km)", 134)->x, 492);
        EXPECT_EQ(find("Scale  X", 230)->color, LWP_TEXT);
        EXPECT_EQ(p.texts.size(), 26u);
        // The separator above the canvas: a highlight line over a shadow line, 520 wide.
        EXPECT_EQ(panel_rgb(p, 10, 282), palette_colour(LWP_HILIGHT));
        // The line covers columns 10 to 529. The shadow is sampled on rows 283 and 284, and
        // columns 9 and 530 just beside it must not have its colour.
        EXPECT_EQ(panel_rgb(p, 529, 283), palette_colour(LWP_SHADOW));
        EXPECT_EQ(panel_rgb(p, 10, 284), palette_colour(LWP_SHADOW));
        EXPECT_NE(panel_rgb(p, 530, 284), palette_colour(LWP_SHADOW));
        EXPECT_NE(panel_rgb(p, 9, 284), palette_colour(LWP_SHADOW));
      },
      0);
}

TEST_F(MainPanel, ShowsTheFirstRunValues) {
  run(
      [](modeler::Panel &p) {
        EXPECT_EQ(c(p, AREA_LON_DEG).int_value, 140);
        EXPECT_EQ(c(p, AREA_LON_MIN).int_value, 52);
        EXPECT_EQ(c(p, AREA_LON_SEC).int_value, 16);
        EXPECT_EQ(c(p, AREA_LAT_SEC).int_value, 15);
        // The kilometre fields are worked out from the widths, both 1 degree at first: 80 km to a
        // degree of longitude and 120 km to a degree of latitude.
        EXPECT_DOUBLE_EQ(c(p, AREA_LON_WIDTH_KM).float_value, 80.0);
        EXPECT_DOUBLE_EQ(c(p, AREA_LAT_WIDTH_KM).float_value, 120.0);
        EXPECT_EQ(c(p, AREA_GRID_COLS).int_value, 50);
        EXPECT_DOUBLE_EQ(c(p, AREA_SCALE_Y).float_value, 1.0);
      },
      0);
}

// The readers append names to the directory, so it has to end with the separator.
TEST_F(MainPanel, DirectoryKeepsExactlyOneTrailingSeparator) {
  const std::string long_name(300, 'd');
  const std::string fits(258, 'd');  // with its separator, 259 bytes
  struct Case {
    std::string typed, stored;
  } cases[] = {
      {"/data//", "/data/"}, {"/data/", "/data/"},
      {"/data", "/data/"},   {"/", "/"},
      {"//", "/"},           {"", ""},
      {"/d///", "/d//"},     {fits, fits + "/"},
      {fits + "d", ""},      {"/" + long_name, ""},
  };
  // All cases share one context, so each also replaces the path before it. A path that is too long
  // leaves an empty string, not a cut path or the previous one: 259 typed bytes plus the separator
  // make 260, one more than fits. At most one separator is taken off, so "/d///" becomes "/d//".
  for (const Case &k : cases) {
    SCOPED_TRACE(k.typed);
    run(
        [&](modeler::Panel &p) {
          type(c(p, AREA_DATA_DIR), k.typed);
          EXPECT_EQ(c(p, AREA_DATA_DIR).text_value, k.stored);  // the control shows what is kept
        },
        0);
    // The run ended with Cancel, so the path was stored while the user typed and not on OK.
    EXPECT_EQ(std::string(ctx->data_dir), k.stored);
  }
}

TEST_F(MainPanel, LimitsResolutionAndScaleAsTheUserTypes) {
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
  // Resolution is held to 10 through 512 and a scale to 0 or more. These limits act on typing; OK
  // can still set a resolution outside them, as OneArcSecondPassesAndOkAppliesTheCaps shows.
  for (const Case &k : cases) {
    SCOPED_TRACE(k.index);
    run(
        [&](modeler::Panel &p) {
          modeler::Control &x = c(p, k.index);
          // The control's kind decides which typed column counts. The other column is 0 in that
          // row and is not used.
          if (x.kind == modeler::ControlKind::number) {
            type(x, k.typed_int);
            EXPECT_EQ(x.int_value, static_cast<int>(k.shown));
          } else {
            type(x, k.typed_float);
            EXPECT_EQ(x.float_value, k.shown);
          }
        },
        0);
  }
  // The last case for each field is what remains: 1000 columns became 512, 200 rows passed
  // unchanged, and a scale of -2.5 became 0.
  EXPECT_EQ(ctx->grid_cols, 512);
  EXPECT_EQ(ctx->grid_rows, 200);
  EXPECT_EQ(ctx->scale_x, 0.0);
}

TEST_F(MainPanel, KilometreFieldSetsTheWidth) {
  run(
      [](modeler::Panel &p) {
        // At 80 km a degree, 200 km is 2.5 degrees, shown as 2 degrees 30 minutes. The latitude
        // width keeps its 120 km.
        type(c(p, AREA_LON_WIDTH_KM), 200.0);
        EXPECT_EQ(c(p, AREA_LON_WIDTH_DEG).int_value, 2);
        EXPECT_EQ(c(p, AREA_LON_WIDTH_MIN).int_value, 30);
        EXPECT_DOUBLE_EQ(c(p, AREA_LON_WIDTH_KM).float_value, 200.0);
        EXPECT_DOUBLE_EQ(c(p, AREA_LAT_WIDTH_KM).float_value, 120.0);
      },
      0);
  EXPECT_DOUBLE_EQ(ctx->lon_width.degrees, 2.5);
}

TEST_F(MainPanel, SwitchingToGsiLimitsWidthsToThirtyDegrees) {
  ctx->data_type = DATA_TYPE_GTOPO30;
  set_dms(&ctx->lon_width, 0, 40, 0, 0);
  // The preview of the type switched to must be loaded before the panel opens, or the canvas would
  // stay blank after the switch and the pixel check below would fail.
  load_pattern(ctx, DATA_TYPE_GSI_MEM);
  run(
      [](modeler::Panel &p) {
        EXPECT_EQ(c(p, AREA_LON_WIDTH_DEG).int_value, 40);  // not limited for "USGS DEM"
        // Taken before the popup changes, so the test can prove that the switch repaints the
        // canvas.
        const Rgb before = panel_rgb(p, CANVAS_PANEL_X + 5, CANVAS_PANEL_Y + 3);
        type(c(p, AREA_DATA_TYPE), DATA_TYPE_GSI_MEM);
        EXPECT_EQ(c(p, AREA_LON_WIDTH_DEG).int_value, 30);
        // The kilometre field follows the limited width: 30 degrees at 80 km each.
        EXPECT_DOUBLE_EQ(c(p, AREA_LON_WIDTH_KM).float_value, 2400.0);
        // The canvas shows the other preview, at zoom 0.
        const uint8_t *rgb = canvas_palette(preview_pattern(3 * 16, 5 * 16));
        // One canvas pixel steps over 16 preview bytes at zoom 0, so canvas pixel (5, 3) shows row
        // 48, column 80.
        const Rgb shown = panel_rgb(p, CANVAS_PANEL_X + 5, CANVAS_PANEL_Y + 3);
        EXPECT_EQ(shown, (Rgb{rgb[0], rgb[1], rgb[2]}));
        EXPECT_NE(shown, before);
        // Typed afterwards, a wider area stays until the popup changes again.
        type(c(p, AREA_LON_WIDTH_DEG), 45);
        EXPECT_EQ(c(p, AREA_LON_WIDTH_DEG).int_value, 45);
      },
      0);
  EXPECT_EQ(ctx->data_type, DATA_TYPE_GSI_MEM);
  EXPECT_DOUBLE_EQ(ctx->lon_width.degrees, 45.0);
}

TEST_F(MainPanel, GhostedFieldsKeepTheirValues) {
  run(
      [](modeler::Panel &p) {
        EXPECT_EQ(c(p, AREA_LON_WIDTH_KM).ghosted, false);
        type(c(p, AREA_SCALE_X), 2.0);
        type(c(p, AREA_DATA_TYPE), DATA_TYPE_GTOPO30);
        EXPECT_EQ(c(p, AREA_LON_WIDTH_KM).ghosted, true);
        EXPECT_EQ(c(p, AREA_LAT_WIDTH_KM).ghosted, true);
        type(c(p, AREA_COORDINATE), COORDINATE_GEOCENTRIC);
        EXPECT_EQ(c(p, AREA_SCALE_X).ghosted, true);
        EXPECT_EQ(c(p, AREA_SCALE_Z).ghosted, true);
        EXPECT_EQ(c(p, AREA_SCALE_Y).ghosted, false);
        EXPECT_DOUBLE_EQ(c(p, AREA_SCALE_X).float_value, 2.0);
        EXPECT_DOUBLE_EQ(c(p, AREA_LAT_WIDTH_KM).float_value, 120.0);
        // LOCAL stretches its ground metres with them, as the flat map does.
        type(c(p, AREA_COORDINATE), COORDINATE_LOCAL);
        EXPECT_EQ(c(p, AREA_SCALE_X).ghosted, false);
        EXPECT_EQ(c(p, AREA_SCALE_Z).ghosted, false);
        type(c(p, AREA_COORDINATE), COORDINATE_PROJECTION);
        EXPECT_EQ(c(p, AREA_SCALE_X).ghosted, false);
      },
      0);
  EXPECT_DOUBLE_EQ(ctx->scale_x, 2.0);
}

TEST_F(MainPanel, OkRefusesWithOneMessage) {
  struct Case {
    const char *name;
    std::function<void(modeler::Panel &)> user;
    std::string line1, line2;
  } cases[] = {
      {"no directory", [](modeler::Panel &) {}, "Not Set Data Directory", "(none)"},
      {"no width",
       [](modeler::Panel &p) {
         // The directory is filled in first, otherwise its own check would refuse the area before
         // the width is looked at.
         type(c(p, AREA_DATA_DIR), "/data/");
         // The first-run width is exactly 1 degree, so clearing the degrees leaves a width of
         // zero.
         type(c(p, AREA_LAT_WIDTH_DEG), 0);
       },
       "no data", "(none)"},
      {"flat band",
       [](modeler::Panel &p) {
         type(c(p, AREA_DATA_DIR), "/data/");
         type(c(p, AREA_LON_WIDTH_DEG), 0);
       },
       "no data", "(none)"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    // The context goes before its host, the same order as at the end of a test. The new host
    // starts with an empty message list, so the count below belongs to this case alone.
    free_context(ctx);
    fresh_host();
    ctx = new_context();
    EXPECT_EQ(run(k.user), RESULT_REPORTED);
    ASSERT_EQ(host->front.messages.size(), 1u);
    EXPECT_EQ(host->front.messages[0].kind, "error");
    EXPECT_EQ(host->front.messages[0].line1, k.line1);
    EXPECT_EQ(host->front.messages[0].line2, k.line2);
    // A refusal after OK must release the panel and the canvas raster just as a normal close does.
    EXPECT_EQ(host->panels_alive(), 0);
    EXPECT_EQ(host->rasters_alive(), 0);
  }
}

// The host keeps a popup's value among its items, so no fourth data type reaches the module;
// the third, "GDAL RASTER", passes OK with the kilometre fields ghosted as for GTOPO30.
TEST_F(MainPanel, DataTypeStaysOneOfTheThreeItems) {
  ctx->data_type = DATA_TYPE_GTOPO30;
  set_dms(&ctx->lon_width, 0, 40, 0, 0);
  EXPECT_EQ(run([](modeler::Panel &p) {
              type(c(p, AREA_DATA_DIR), "/data/");
              std::string error;
              EXPECT_FALSE(modeler::control_type(c(p, AREA_DATA_TYPE), "3", &error));
              EXPECT_EQ(c(p, AREA_DATA_TYPE).int_value, DATA_TYPE_GTOPO30);
              type(c(p, AREA_DATA_TYPE), DATA_TYPE_RASTER);
              EXPECT_EQ(c(p, AREA_DATA_TYPE).int_value, DATA_TYPE_RASTER);
              EXPECT_EQ(c(p, AREA_LON_WIDTH_KM).ghosted, true);
              EXPECT_EQ(c(p, AREA_LON_WIDTH_DEG).int_value, 40);  // no width limit
            }),
            RESULT_OK);
  EXPECT_TRUE(host->front.messages.empty());
  EXPECT_EQ(ctx->data_type, DATA_TYPE_RASTER);
  EXPECT_DOUBLE_EQ(ctx->lon_width.degrees, 40.0);
}

TEST_F(MainPanel, OneArcSecondPassesAndOkAppliesTheCaps) {
  int rc = run([](modeler::Panel &p) {
    type(c(p, AREA_DATA_DIR), "/data/");
    type(c(p, AREA_LAT_WIDTH_DEG), 0);
    // The width is now 1/3600 degree: tiny but not zero, so the "no data" check lets it pass.
    type(c(p, AREA_LAT_WIDTH_SEC), 1);
    type(c(p, AREA_GRID_COLS), 200);
  });
  EXPECT_EQ(rc, RESULT_OK);
  EXPECT_TRUE(host->front.messages.empty());
  // 1 deg x 1 sec of GSI MEM: 1600 x trunc(2400 / 3600) = 0 source rows, so both axes are set.
  EXPECT_EQ(ctx->grid_cols, 1600);
  EXPECT_EQ(ctx->grid_rows, 0);
  EXPECT_EQ(host->panels_alive(), 0);
  EXPECT_EQ(host->rasters_alive(), 0);
}

TEST_F(MainPanel, CancelKeepsTheEditsForTheNextRun) {
  int rc = run(
      [](modeler::Panel &p) {
        type(c(p, AREA_LAT_HEMISPHERE), 1);
        type(c(p, AREA_LAT_DEG), 95);  // held to 90 S
        type(c(p, AREA_DATA_DIR), "/tiles");
      },
      0);
  // Cancel gives the same result code as a refused OK, but shows no message.
  EXPECT_EQ(rc, RESULT_REPORTED);
  EXPECT_TRUE(host->front.messages.empty());
  // The hemisphere and the degrees are separate controls but one signed value in the context: 90
  // with hemisphere 1 is stored as -90. The next run splits it again and shows a positive 90.
  EXPECT_DOUBLE_EQ(ctx->center_lat.degrees, -90.0);
  EXPECT_STREQ(ctx->data_dir, "/tiles/");
  run(
      [](modeler::Panel &p) {
        EXPECT_EQ(c(p, AREA_LAT_HEMISPHERE).int_value, 1);
        EXPECT_EQ(c(p, AREA_LAT_DEG).int_value, 90);
        EXPECT_EQ(c(p, AREA_LAT_MIN).int_value, 0);
        EXPECT_EQ(c(p, AREA_DATA_DIR).text_value, "/tiles/");
      },
      0);
}

TEST_F(MainPanel, HostThatRefusesThePanelOrAPartOfIt) {
  host->refuse_panel = true;
  EXPECT_EQ(open_area_panel(ctx), RESULT_NO_LOCAL);
  EXPECT_EQ(host->rasters_alive(), 0);

  // 0 and 26 are the first and last of the 27 controls, so the clean-up is tried with no control
  // built and with all but one.
  for (int refuse : {0, 26}) {
    fresh_host();
    // Set after fresh_host(), since the switch belongs to the host object and a new host starts
    // without it.
    host->refuse_control_at = refuse;
    EXPECT_EQ(open_area_panel(ctx), RESULT_NO_LOCAL);
    EXPECT_EQ(host->panels_alive(), 0);
    EXPECT_TRUE(host->front.opens.empty());  // never shown
  }
  fresh_host();
  host->refuse_raster = true;
  EXPECT_EQ(open_area_panel(ctx), RESULT_NO_LOCAL);
  EXPECT_EQ(host->panels_alive(), 0);
  // After a failed opening the module must not hand out controls of the panel it has just
  // released.
  EXPECT_EQ(area_control(0), nullptr);
}

}  // namespace

// With an error bound the grid controls take up to 8192, and a grid typed before the bound
// was set comes back when it is; without it 512 holds.
TEST_F(MainPanel, GridRangeFollowsTheErrorBound) {
  double bound = 5.0;
  host->front.on_xpanel = [&](modeler::XPanel &f) {
    f.values[0x8016].f = bound;
    return 1;
  };
  auto press_advanced = [](modeler::Panel &p) {
    modeler::Control &b = c(p, AREA_ADVANCED);
    b.event(&b.lw, b.user_data);
  };
  run(
      [&](modeler::Panel &p) {
        type(c(p, AREA_GRID_COLS), 3000);
        type(c(p, AREA_GRID_ROWS), 9000);
        EXPECT_EQ(c(p, AREA_GRID_COLS).int_value, 512);
        press_advanced(p);
        EXPECT_EQ(c(p, AREA_GRID_COLS).int_value, 3000);
        EXPECT_EQ(c(p, AREA_GRID_ROWS).int_value, 8192);
        type(c(p, AREA_GRID_COLS), 20000);
        EXPECT_EQ(c(p, AREA_GRID_COLS).int_value, 8192);
        bound = 0.0;
        press_advanced(p);
        EXPECT_EQ(c(p, AREA_GRID_COLS).int_value, 512);
        EXPECT_EQ(c(p, AREA_GRID_ROWS).int_value, 512);
      },
      0);
  EXPECT_EQ(ctx->max_error, 0.0);
  EXPECT_EQ(ctx->grid_cols, 512);
}
