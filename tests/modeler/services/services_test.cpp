// The host's services as a module sees them, driven directly through a Host with a small
// recording front: what a windowed front would show must be what the module painted.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "modeler/services/host.h"
#include "modeler/services/panels.h"
#include "modeler/services/rasters.h"

namespace {

using modeler::Host;

class RecordingFront : public modeler::Front {
 public:
  int run_panel(modeler::Panel &) override { return 0; }
  int run_xpanel(modeler::XPanel &) override { return 0; }
  void show_message(modeler::MessageKind, const char *line1, const char *) override {
    log.push_back(std::string("message ") + line1);
  }
  void monitor_begin(const std::string &title, const std::string &, unsigned int total) override {
    log.push_back("begin " + title + " " + std::to_string(total));
  }
  int monitor_step(unsigned int done, unsigned int total) override {
    log.push_back("step " + std::to_string(done) + "/" + std::to_string(total));
    return 0;
  }
  void monitor_end() override { log.push_back("end"); }
  bool key_down(int) override { return false; }
  bool shows_pixels() const override { return pixels; }
  std::vector<std::string> log;
  bool pixels = true;
};

class Services : public ::testing::Test {
 protected:
  template <typename T>
  T *service(const char *name) {
    return static_cast<T *>(host_.global_function()(name, 0));
  }
  RecordingFront front_;
  Host host_{front_, "/images"};
};

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb &o) const { return r == o.r && g == o.g && b == o.b; }
};

Rgb pixel_of(const modeler::Panel &panel, int x, int y) {
  uint8_t rgb[3];
  modeler::panel_pixel(panel, x, y, rgb);
  return {rgb[0], rgb[1], rgb[2]};
}

TEST_F(Services, GlobalFunctionGivesNullForUnknownAndWithheldNames) {
  EXPECT_NE(service<void>("Info Messages 2"), nullptr);
  EXPECT_EQ(service<void>("No Such Service"), nullptr);
  host_.withhold_service("RasterServices");
  EXPECT_EQ(service<void>("RasterServices"), nullptr);
  EXPECT_NE(service<void>("LWXPanel"), nullptr);
  auto *dir_info = reinterpret_cast<LWDirInfoFunc *>(service<void>("Directory Info"));
  EXPECT_STREQ(dir_info("Images"), "/images");
  EXPECT_EQ(dir_info("Objects"), nullptr);
}

// Lines are clipped where they leave the raster, however far their ends lie; the blit copies
// the raster into the panel's image at the given place and clips at the panel's edge.
TEST_F(Services, RasterDrawingIsClippedAndBlittedIntoThePanel) {
  auto *rf = service<LWRasterFuncs>("RasterServices");
  auto *pf = service<LWPanelFuncs>("LWPanelServices");
  LWRasterID r = rf->create(256, 256, 0);
  rf->drawLine(r, LWP_TEXT, -10, -10, 300, 300);             // the diagonal
  rf->drawLine(r, LWP_TEXT, -2000000000, 7, 2000000000, 7);  // a whole row
  rf->drawRGBPixel(r, 255, 0, 0, 3, 200);                    // one red pixel
  rf->drawRGBPixel(r, 255, 0, 0, 256, 0);                    // outside: dropped
  int black = 0;
  for (int i = 0; i < 256 * 256; i++) {
    const uint8_t *p = &r->rgb[i * 3];
    black += p[0] == 0 && p[1] == 0 && p[2] == 0;
  }
  EXPECT_EQ(black, 256 + 256 - 1);  // diagonal and row 7 share (7, 7)

  LWPanelID panel = pf->create("Canvas", pf);
  int w = 540, h = 400;
  pf->set(panel, PAN_W, &w);
  pf->set(panel, PAN_H, &h);
  rf->blitPanel(r, 0, 0, panel, 120, 300, 256, 256);  // rows below 400 fall off the panel
  const Rgb ink{0, 0, 0}, red{255, 0, 0}, bg{176, 176, 176};
  EXPECT_EQ(pixel_of(*panel, 120, 300), ink);
  EXPECT_EQ(pixel_of(*panel, 120 + 50, 300 + 50), ink);
  EXPECT_EQ(pixel_of(*panel, 120 + 200, 300 + 7), ink);
  EXPECT_EQ(pixel_of(*panel, 120 + 200, 300 + 8), bg);
  EXPECT_EQ(pixel_of(*panel, 119, 300), bg);
  rf->blitPanel(r, 0, 150, panel, 0, 0, 10, 60);
  EXPECT_EQ(pixel_of(*panel, 3, 50), red);

  rf->eraseBox(r, 0, 0, 256, 256);
  rf->blitPanel(r, 0, 0, panel, 120, 300, 256, 256);
  EXPECT_EQ(pixel_of(*panel, 120, 300), bg);
  rf->destroy(r);
  pf->destroy(panel);
  EXPECT_EQ(modeler::live_raster_count(), 0);
  EXPECT_TRUE(modeler::live_panels().empty());
}

// A front that shows no pixels (the batch front) spares every pixel, yet the module's calls
// all succeed as before and nothing reads or writes outside a buffer.
TEST_F(Services, AFrontWithoutPixelsKeepsNoneAndAnswersAsBefore) {
  front_.pixels = false;
  auto *rf = service<LWRasterFuncs>("RasterServices");
  auto *pf = service<LWPanelFuncs>("LWPanelServices");
  LWRasterID r = rf->create(256, 256, 0);
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->rgb.empty());
  rf->drawLine(r, LWP_TEXT, -2000000000, 7, 2000000000, 7);
  rf->drawBox(r, 3, -5, -5, 300, 300);
  rf->drawRGBPixel(r, 255, 0, 0, 3, 200);
  rf->drawPixel(r, LWP_TEXT, 0, 0);
  rf->eraseBox(r, 0, 0, 256, 256);
  LWPanelID panel = pf->create("Canvas", pf);
  int w = 540, h = 400;
  pf->set(panel, PAN_W, &w);
  pf->set(panel, PAN_H, &h);
  rf->blitPanel(r, 0, 0, panel, 120, 300, 256, 256);
  pf->drawFuncs->drawBox(panel, LWP_TEXT, 0, 0, 540, 400);
  pf->drawFuncs->drawRGBBox(panel, 255, 0, 0, 10, 10, 5, 5);
  modeler::panel_draw(*panel);
  EXPECT_TRUE(panel->image.empty());
  EXPECT_EQ(pixel_of(*panel, 120, 300), (Rgb{0, 0, 0}));
  int got = 0;
  pf->get(panel, PAN_W, &got);
  EXPECT_EQ(got, 540);
  rf->destroy(r);
  pf->destroy(panel);
  EXPECT_EQ(modeler::live_raster_count(), 0);
}

// A text field hands back at most what the module's buffer holds, always terminated.
TEST_F(Services, DirectoryTextFitsTheCallersBuffer) {
  auto *pf = service<LWPanelFuncs>("LWPanelServices");
  LWPanelID panel = pf->create("P", pf);
  LWControlDesc desc = {60, 0, 0, nullptr};
  LWControl *c = pf->addControl(panel, "DirControl", &desc, "");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(pf->addControl(panel, "SliderControl", &desc, ""), nullptr);
  std::string error;
  ASSERT_TRUE(
      modeler::control_type(*reinterpret_cast<modeler::Control *>(c), "/data/dem/", &error));
  char small[5] = "xxxx";
  LWValue v = {LWT_STRING, 0, 0.0, small, sizeof small, nullptr};
  c->get(c, CTL_VALUE, &v);
  EXPECT_STREQ(small, "/dat");
  pf->destroy(panel);
}

TEST_F(Services, MonitorStepsAreShownAndCappedAtTheTotal) {
  auto *mf = service<LWMonitorFuncs>("LWM: Dynamic Monitor");
  LWMonitor *m = mf->create("Read data", "Read data");
  ASSERT_NE(m, nullptr);
  m->init(m->data, 2);
  m->step(m->data, 1);
  m->step(m->data, 5);
  m->done(m->data);
  m->done(m->data);  // once only
  EXPECT_EQ(front_.log,
            (std::vector<std::string>{"begin Read data 2", "step 1/2", "step 2/2", "end"}));
  host_.end_activation();
}

}  // namespace
