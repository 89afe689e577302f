// The options form against a fake host: its tables, the values in and out, the texture
// resolution limit, "Default Color", and hosts without the form service.
#include <gtest/gtest.h>

#include <string>

#include "fake_host.h"
#include "orogena/panel/main_panel.h"
#include "orogena/panel/option_panel.h"

namespace {

// The test's function plays the user on the posted form, mostly by changing its stored values
// directly. What reached ctx is checked after open_option_panel() has returned.
class OptionPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    host = &fake::reset();
    ctx = fake::new_context();
  }
  void TearDown() override { fake::free_context(ctx); }

  int post(std::function<void(fake::Form &)> user, int ok) {
    host->on_post = [user, ok](fake::Form &f) {
      user(f);
      return ok;
    };
    return open_option_panel(ctx);
  }

  fake::Host *host;
  ImportContext *ctx;
};

TEST_F(OptionPanel, DescribesTheFormAsItsTablesSay) {
  post([](fake::Form &) {}, 0);
  fake::Form &f = *host->form;
  ASSERT_EQ(f.controls.size(), 19u);
  EXPECT_EQ(f.controls[0].cid, 0x8004u);
  EXPECT_STREQ(f.controls[0].label, "Triangulation");
  EXPECT_STREQ(f.controls[9].ctrl_class, "sFileName");
  EXPECT_STREQ(f.controls[13].label, " | ");
  EXPECT_STREQ(f.controls[18].ctrl_class, "vButton");
  ASSERT_EQ(f.data.size(), 18u);  // the button has no value
  EXPECT_STREQ(f.data[13].name, " |  ");
  EXPECT_STREQ(f.data[9].data_type, "string");
  // A value has the same id as its control, which form_type_int relies on when it sends one number
  // for both.
  for (size_t i = 0; i < f.data.size(); i++) EXPECT_EQ(f.data[i].vid, f.controls[i].cid);

  std::string title;
  std::vector<std::pair<std::string, std::vector<unsigned>>> groups;
  std::vector<std::pair<unsigned, std::vector<unsigned>>> enables;
  for (const LWXPanelHint &h : f.hints) {
    if (h.tag == XPH_TITLE) title = h.text;
    if (h.tag == XPH_GROUP) groups.push_back({h.text, {h.ids, h.ids + h.count}});
    if (h.tag == XPH_ENABLE_IF_ON) enables.push_back({h.id, {h.ids, h.ids + h.count}});
  }
  EXPECT_EQ(title, "Orogena Option");
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].first, "Polygon option");
  EXPECT_EQ(groups[0].second.size(), 6u);
  EXPECT_EQ(groups[1].first, "Color option");
  EXPECT_EQ(groups[1].second.back(), 0x800Eu);
  EXPECT_EQ(groups[1].second.size(), 13u);
  using E = std::pair<unsigned, std::vector<unsigned>>;
  // Each pair is a switch and the controls it enables. The vectors are compared in order, so
  // moving an entry in the form's tables fails here even if the set stays the same.
  EXPECT_EQ(enables, (std::vector<E>{{0x8002, {0x8003}},
                                     {0x8005, {0x8006, 0x8007}},
                                     {0x8001, {0x8013}},
                                     {0x800F, {0x8011, 0x8012, 0x8010}}}));
  EXPECT_NE(f.notify, nullptr);
  EXPECT_NE(f.click, nullptr);
  // The form has been destroyed by now, but the fake only counts that and keeps the object, so f
  // could still be read above.
  EXPECT_EQ(host->forms_alive, 0);
}

TEST_F(OptionPanel, OkCopiesEveryValueCancelNone) {
  // Runs once with Cancel and once with OK. The values expected at its start hold the second time
  // only if Cancel stored nothing.
  auto edit = [](fake::Form &f) {
    EXPECT_EQ(f.texts[0x8006], "land");
    EXPECT_EQ(f.texts[0x8012], "elevation uv");
    EXPECT_EQ(f.ints[0x8004], 1);
    EXPECT_DOUBLE_EQ(f.colors[0x8009][1], 205 / 255.0);
    f.ints[0x8001] = 1;
    f.texts[0x8013] = "relief";
    f.floats[0x8003] = -12.5;
    f.ints[0x800F] = 1;
    f.texts[0x8011] = "/tmp/out.bmp";
    f.colors[0x800D] = {0.25, 0.5, 0.75};
  };
  // 0 means that the form was shown, whichever way it was closed; without the form service the
  // call returns 1.
  EXPECT_EQ(post(edit, 0), 0);
  EXPECT_EQ(ctx->make_vertex_colors, 0);
  EXPECT_STREQ(ctx->color_map_name, "mountain color");

  EXPECT_EQ(post(edit, 1), 0);
  EXPECT_EQ(ctx->make_vertex_colors, 1);
  EXPECT_STREQ(ctx->color_map_name, "relief");
  EXPECT_DOUBLE_EQ(ctx->sea_level, -12.5);
  EXPECT_EQ(ctx->make_texture, 1);
  EXPECT_STREQ(ctx->texture_path, "/tmp/out.bmp");
  // 0x800D is the last of the six ramp colours. Entry 0 was not edited and keeps its default blue
  // of 255 / 255.
  EXPECT_DOUBLE_EQ(ctx->ramp_colors[5][2], 0.75);
  EXPECT_DOUBLE_EQ(ctx->ramp_colors[0][2], 1.0);

  // The second opening shows what the first OK stored.
  post(
      [](fake::Form &f) {
        EXPECT_EQ(f.texts[0x8013], "relief");
        EXPECT_DOUBLE_EQ(f.colors[0x800D][0], 0.25);
      },
      0);
}

// The change handler holds the size to 16 to 1024 and writes it to ctx at once, so it outlives
// Cancel, unlike the values that are copied only on OK.
TEST_F(OptionPanel, TextureResolutionIsLimitedAsTypedAndKeptAfterCancel) {
  struct Case {
    int typed, shown;
  } cases[] = {{4096, 1024}, {8, 16}, {-3, 16}, {512, 512}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.typed);
    post(
        [&](fake::Form &f) {
          fake::form_type_int(f, 0x8010, k.typed);
          EXPECT_EQ(f.ints[0x8010], k.shown);
        },
        0);
    EXPECT_EQ(ctx->texture_size, k.shown);
  }
  // Any change stores it, even of another control.
  ctx->texture_size = 5000;
  // Changing 0x8004 makes the handler store the texture size as well, cut from 5000 to 1024. The
  // switch itself waits for OK, so triangulate is still 1 after this Cancel.
  post([](fake::Form &f) { fake::form_type_int(f, 0x8004, 0); }, 0);
  EXPECT_EQ(ctx->texture_size, 1024);
  EXPECT_EQ(ctx->triangulate, 1);
}

TEST_F(OptionPanel, DefaultColorTakesEffectOnlyWithOk) {
  // Moves every ramp colour away from its default, so that a reset can be told from no change.
  for (int k = 0; k < 6; k++) ctx->ramp_colors[k][0] = 0.5;
  post(
      [](fake::Form &f) {
        fake::form_click(f, 0x800E);
        EXPECT_DOUBLE_EQ(f.colors[0x800A][0], 217 / 255.0);
      },
      0);
  EXPECT_DOUBLE_EQ(ctx->ramp_colors[2][0], 0.5);

  post([](fake::Form &f) { fake::form_click(f, 0x800E); }, 1);
  // The defaults as bytes, while ctx holds them as fractions: 217 is kept as 217 / 255.
  const int expected[6][3] = {{0, 0, 255},   {140, 205, 38}, {217, 154, 13},
                              {243, 115, 6}, {218, 90, 19},  {192, 64, 31}};
  for (int k = 0; k < 6; k++)
    for (int i = 0; i < 3; i++) EXPECT_DOUBLE_EQ(ctx->ramp_colors[k][i], expected[k][i] / 255.0);
}

// A shortened name can still serve as a name, but a shortened path would point to a different
// file, so an overlong path is emptied instead.
TEST_F(OptionPanel, OverlongTextsAreCutAsNamesAndRefusedAsPaths) {
  const std::string path = "/" + std::string(300, 'p');
  // 258 ASCII bytes, then a three-byte character that does not fit whole.
  const std::string name = std::string(258, 'n') + "\xE5\xB1\xB1" + "tail";
  post(
      [&](fake::Form &f) {
        f.texts[0x8011] = path;
        f.texts[0x8006] = name;
      },
      1);
  EXPECT_STREQ(ctx->texture_path, "") << "neither cut nor the earlier path kept";
  // The cut goes back to the start of the three-byte character, so no broken UTF-8 is left at the
  // end.
  EXPECT_EQ(std::string(ctx->land_surface), std::string(258, 'n'));
}

TEST_F(OptionPanel, WithoutTheFormServiceNothingIsShown) {
  // Withheld after new_context() has bound its services, so the form service has to be looked up
  // when the form is opened.
  host->missing = {LWXPANELFUNCS_GLOBAL};
  EXPECT_EQ(open_option_panel(ctx), 1);
  EXPECT_EQ(host->form, nullptr);
}

TEST_F(OptionPanel, TheAreaPanelButtonOpensIt) {
  host->on_post = [](fake::Form &f) {
    f.ints[0x8005] = 0;
    return 1;
  };
  host->on_open = [](fake::Panel &p) {
    fake::Control &b = *p.controls[AREA_ADVANCED];
    // Pressed twice while the area panel is open, so the form must be able to open again after it
    // was closed.
    b.event(&b.lw, b.user_data);
    b.event(&b.lw, b.user_data);
    // The area panel ends with Cancel, yet the options confirmed by their own OK stay in ctx.
    return 0;
  };
  open_area_panel(ctx);
  EXPECT_EQ(ctx->named_surfaces, 0);
}

}  // namespace
