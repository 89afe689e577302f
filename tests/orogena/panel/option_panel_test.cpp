// The options form against the host's own services: its tables, the values in and out, the texture
// resolution limit, "Default Color", and hosts without the form service.
#include <gtest/gtest.h>

#include <string>

#include "orogena/panel/main_panel.h"
#include "orogena/panel/option_panel.h"
#include "panel_fixture.h"

namespace {

using namespace panel_test;

// A person changing a form value or pressing its button, as the host passes it on.
void form_type(modeler::XPanel &f, unsigned cid, int value) {
  // Goes through the host's typing call, so the form's change handling runs. Tests that write
  // f.values directly skip it.
  for (const modeler::XControl &c : f.controls)
    if (c.cid == cid) {
      std::string error;
      EXPECT_TRUE(modeler::xcontrol_type(f, c, std::to_string(value), &error)) << error;
      return;
    }
  // An id that is not in the form fails the test; otherwise the edit would be lost without a sign.
  ADD_FAILURE() << "no control " << cid;
}

void form_press(modeler::XPanel &f, unsigned cid) {
  for (const modeler::XControl &c : f.controls)
    if (c.cid == cid) return modeler::xcontrol_press(f, c);
  ADD_FAILURE() << "no control " << cid;
}

// Channels are fractions from 0 to 1, so a byte such as 205 is written as 205 / 255.0.
void set_colour(modeler::XValue &v, double r, double g, double b) {
  v.c[0] = r;
  v.c[1] = g;
  v.c[2] = b;
}

// Gives each test a new host and context. post() plays the user on the form, and because the
// context lives on, a later post() shows whatever an earlier one stored.
class OptionPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh_host();
    ctx = new_context();
  }
  void TearDown() override { free_context(ctx); }

  void fresh_host() {
    host.reset();
    host = std::make_unique<test_host::TestHost>();
  }

  int post(std::function<void(modeler::XPanel &)> user, int ok) {
    // The host keeps this callback after post() returns, so it captures copies.
    host->front.on_xpanel = [user, ok](modeler::XPanel &f) {
      user(f);
      return ok;
    };
    return open_option_panel(ctx);
  }

  std::unique_ptr<test_host::TestHost> host;
  ImportContext *ctx;
};

TEST_F(OptionPanel, DescribesTheFormAsItsTablesSay) {
  std::vector<unsigned> cids;
  post(
      [&](modeler::XPanel &f) {
        for (const modeler::XControl &c : f.controls) cids.push_back(c.cid);
        ASSERT_EQ(f.controls.size(), 20u);
        EXPECT_EQ(f.controls[0].cid, 0x8004u);
        EXPECT_EQ(f.controls[0].label, "Triangulation");
        EXPECT_EQ(f.controls[9].ctl_class, "sFileName");
        EXPECT_EQ(f.controls[13].label, " | ");
        EXPECT_EQ(f.controls[18].label, "Maximum error");
        EXPECT_EQ(f.controls[19].ctl_class, "vButton");
        EXPECT_EQ(f.title, "Orogena Option");
        EXPECT_NE(f.change_notify, nullptr);
        EXPECT_EQ(f.button_click.size(), 1u);
      },
      0);
  const std::vector<LWXPanelDataDesc> &data = host->form_data;
  ASSERT_EQ(data.size(), 19u);  // the button has no value
  EXPECT_STREQ(data[13].name, " |  ");
  EXPECT_STREQ(data[9].data_type, "string");
  for (size_t i = 0; i < data.size(); i++) EXPECT_EQ(data[i].vid, cids[i]);

  std::vector<std::pair<std::string, std::vector<unsigned>>> groups;
  std::vector<std::pair<unsigned, std::vector<unsigned>>> enables;
  for (const LWXPanelHint &h : host->form_hints) {
    if (h.tag == XPH_GROUP) groups.push_back({h.text, {h.ids, h.ids + h.count}});
    if (h.tag == XPH_ENABLE_IF_ON) enables.push_back({h.id, {h.ids, h.ids + h.count}});
  }
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].first, "Polygon option");
  EXPECT_EQ(groups[0].second.size(), 6u);
  EXPECT_EQ(groups[1].first, "Color option");
  EXPECT_EQ(groups[1].second.back(), 0x800Eu);
  EXPECT_EQ(groups[1].second.size(), 13u);
  EXPECT_EQ(groups[2], (std::pair<std::string, std::vector<unsigned>>{"Adaptive mesh", {0x8016}}));
  using E = std::pair<unsigned, std::vector<unsigned>>;
  EXPECT_EQ(enables, (std::vector<E>{{0x8002, {0x8003}},
                                     {0x8005, {0x8006, 0x8007}},
                                     {0x8001, {0x8013}},
                                     {0x800F, {0x8011, 0x8012, 0x8010}}}));
  EXPECT_EQ(host->forms_alive(), 0);
}

TEST_F(OptionPanel, OkCopiesEveryValueCancelNone) {
  // Used for both posts. Its first checks expect the starting values, so in the second post they
  // also prove that Cancel stored nothing.
  auto edit = [](modeler::XPanel &f) {
    EXPECT_EQ(f.values[0x8006].s, "land");
    EXPECT_EQ(f.values[0x8012].s, "elevation uv");
    EXPECT_EQ(f.values[0x8004].i, 1);
    EXPECT_DOUBLE_EQ(f.values[0x8009].c[1], 205 / 255.0);
    f.values[0x8001].i = 1;
    f.values[0x8013].s = "relief";
    f.values[0x8003].f = -12.5;
    f.values[0x800F].i = 1;
    f.values[0x8011].s = "/tmp/out.bmp";
    set_colour(f.values[0x800D], 0.25, 0.5, 0.75);
  };
  // Both Cancel and OK return 0, so only the context tells them apart.
  EXPECT_EQ(post(edit, 0), 0);
  EXPECT_EQ(ctx->make_vertex_colors, 0);
  EXPECT_STREQ(ctx->color_map_name, "mountain color");

  EXPECT_EQ(post(edit, 1), 0);
  EXPECT_EQ(ctx->make_vertex_colors, 1);
  EXPECT_STREQ(ctx->color_map_name, "relief");
  EXPECT_DOUBLE_EQ(ctx->sea_level, -12.5);
  EXPECT_EQ(ctx->make_texture, 1);
  EXPECT_STREQ(ctx->texture_path, "/tmp/out.bmp");
  // Colour controls map to the ramp in order: 0x8009 is entry 1, 0x800A entry 2 and 0x800D entry
  // 5. Entry 0 was not edited and keeps its full blue.
  EXPECT_DOUBLE_EQ(ctx->ramp_colors[5][2], 0.75);
  EXPECT_DOUBLE_EQ(ctx->ramp_colors[0][2], 1.0);

  // The second opening shows what the first OK stored.
  post(
      [](modeler::XPanel &f) {
        EXPECT_EQ(f.values[0x8013].s, "relief");
        EXPECT_DOUBLE_EQ(f.values[0x800D].c[0], 0.25);
      },
      0);
}

TEST_F(OptionPanel, TextureResolutionIsLimitedAsTypedAndKeptAfterCancel) {
  struct Case {
    int typed, shown;
  } cases[] = {{4096, 1024}, {8, 16}, {-3, 16}, {512, 512}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.typed);
    post(
        [&](modeler::XPanel &f) {
          form_type(f, 0x800F, 1);  // the field takes typing only with the texture switched on
          form_type(f, 0x8010, k.typed);
          EXPECT_EQ(f.values[0x8010].i, k.shown);
        },
        0);
    // This one value is stored at the moment of typing, already held to 16 through 1024, so it
    // remains although the form was cancelled.
    EXPECT_EQ(ctx->texture_size, k.shown);
  }
  // Any change stores it, even of another control.
  ctx->texture_size = 5000;
  post([](modeler::XPanel &f) { form_type(f, 0x8004, 0); }, 0);
  EXPECT_EQ(ctx->texture_size, 1024);
  // The typed 0 went only into the form. Cancel dropped it, while the limited texture size was
  // kept.
  EXPECT_EQ(ctx->triangulate, 1);
}

TEST_F(OptionPanel, DefaultColorTakesEffectOnlyWithOk) {
  // Moves every entry's red off its default, so that a restored colour can be told from an
  // untouched one.
  for (int k = 0; k < 6; k++) ctx->ramp_colors[k][0] = 0.5;
  post(
      [](modeler::XPanel &f) {
        form_press(f, 0x800E);
        EXPECT_DOUBLE_EQ(f.values[0x800A].c[0], 217 / 255.0);
      },
      0);
  // The button changed only the values in the form, and Cancel threw them away.
  EXPECT_DOUBLE_EQ(ctx->ramp_colors[2][0], 0.5);

  // This form opens with the 0.5 reds again, so the button has to be pressed once more before OK.
  post([](modeler::XPanel &f) { form_press(f, 0x800E); }, 1);
  const int expected[6][3] = {{0, 0, 255},   {140, 205, 38}, {217, 154, 13},
                              {243, 115, 6}, {218, 90, 19},  {192, 64, 31}};
  for (int k = 0; k < 6; k++)
    for (int i = 0; i < 3; i++) EXPECT_DOUBLE_EQ(ctx->ramp_colors[k][i], expected[k][i] / 255.0);
}

TEST_F(OptionPanel, OverlongTextsAreCutAsNamesAndRefusedAsPaths) {
  const std::string path = "/" + std::string(300, 'p');
  // 258 ASCII bytes, then a three-byte character that does not fit whole.
  const std::string name = std::string(258, 'n') + "\xE5\xB1\xB1" + "tail";
  post(
      [&](modeler::XPanel &f) {
        f.values[0x8011].s = path;
        f.values[0x8006].s = name;
      },
      1);
  EXPECT_STREQ(ctx->texture_path, "") << "neither cut nor the earlier path kept";
  // The three-byte character is dropped whole. Keeping only part of it would leave invalid UTF-8
  // at the end of the name.
  EXPECT_EQ(std::string(ctx->land_surface), std::string(258, 'n'));
}

TEST_F(OptionPanel, WithoutTheFormServiceNothingIsShown) {
  // Withheld before the call, because the service is asked for when the form opens. The failure
  // comes back as a result code and no form is left behind.
  host->host.withhold_service(LWXPANELFUNCS_GLOBAL);
  EXPECT_EQ(open_option_panel(ctx), RESULT_NO_GLOBAL);
  EXPECT_TRUE(host->front.xpanels_run.empty());
  EXPECT_EQ(host->forms_alive(), 0);
}

TEST_F(OptionPanel, TheAreaPanelButtonOpensIt) {
  host->front.on_xpanel = [](modeler::XPanel &f) {
    f.values[0x8005].i = 0;
    return 1;
  };
  host->front.on_panel = [](modeler::Panel &p) {
    modeler::Control &b = *p.controls[AREA_ADVANCED];
    modeler::control_press(b);
    // The second press proves that the form can be opened again after it has closed, with the area
    // panel still open around it.
    modeler::control_press(b);
    return 0;
  };
  open_area_panel(ctx);
  // The form's own OK stored the value, so cancelling the area panel afterwards does not undo it.
  EXPECT_EQ(ctx->named_surfaces, 0);
}

}  // namespace
