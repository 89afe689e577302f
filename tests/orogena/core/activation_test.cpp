// The run of one activation against the host's own services: versions, service binding, defaults,
// the cancel panel and abort key, the result messages, and the buffers a run leaves behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "modeler/mesh/host_mesh.h"
#include "orogena/core/module_state.h"
#include "orogena/panel/main_panel.h"
#include "platform/key_state.h"
#include "test_host.h"
#include "tests/support/temp_dir.h"

namespace {

using test_host::Message;

const char *const kCancelTitle = "Please push a OK key, if you want to cancel.";
const Message kNoGlobal{"error", "Can't Open Global Function.", "(none)"};
const Message kNoData{"error", "No data !!", "(none)"};
const Message kCancelOk{"info", "Cancel OK!!", "(none)"};

class Activation : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_module_state();
    ASSERT_FALSE(dir_.empty());
    fresh_host("/images");
  }

  // The host, with the key state and the form service as these tests want them: Escape is
  // down for the next `escape_polls` polls, and no form panel is offered.
  void fresh_host(const std::string &images) {
    host.reset();
    host = std::make_unique<test_host::TestHost>(images);
    host->withheld = {LWXPANELFUNCS_GLOBAL};
    host->front.on_key = [this](int key) {
      if (key != PLATFORM_VK_ESCAPE || escape_polls <= 0) return false;
      escape_polls--;
      return true;
    };
  }
  void TearDown() override { reset_module_state(); }

  void hold_escape(int polls) { escape_polls = polls; }

  int activate(int version = LW_COMMAND_VERSION) {
    return import_activate(version, host->global(), host->command(), (void *)4);
  }

  // A first activation cancelled at the area panel: the context exists with its defaults.
  ImportContext *first_run() {
    host->front.answers.clear();
    EXPECT_EQ(activate(), 0);
    host->front.messages.clear();
    host->front.opens.clear();
    return g_module.context;
  }

  // The next activation presses OK on the area panel with an empty data directory, then
  // answers the cancel panel's opens with `answers`.
  int run_ok(ImportContext *ctx, std::vector<int> answers) {
    const std::string data_dir = dir_ + "/";
    copy_text(ctx->data_dir, sizeof ctx->data_dir, data_dir.c_str());
    host->front.answers.assign({1});
    host->front.answers.insert(host->front.answers.end(), answers.begin(), answers.end());
    return activate();
  }

  void expect_run_released(const ImportContext *ctx) {
    EXPECT_EQ(ctx->grid_sum, nullptr);
    EXPECT_EQ(ctx->grid_count, nullptr);
    EXPECT_EQ(ctx->tex_sum, nullptr);
    EXPECT_EQ(ctx->tex_count, nullptr);
    EXPECT_EQ(ctx->preview[0].rows, nullptr);
    EXPECT_EQ(ctx->preview[1].rows, nullptr);
    EXPECT_EQ(host->panels_alive(), 0);
    EXPECT_EQ(host->rasters_alive(), 0);
    EXPECT_EQ(g_module.cancel_panel, nullptr);
  }

  std::unique_ptr<test_host::TestHost> host;
  int escape_polls = 0;
  test_support::TempDir temp_{"core_test"};
  const std::string dir_ = temp_.path();
};

/* ---- Version and binding ------------------------------------------------------------------ */

TEST_F(Activation, WrongVersionsAllocateNothing) {
  for (int version : {2, 4}) {
    EXPECT_EQ(activate(version), 1);
    EXPECT_EQ(g_module.context, nullptr);
    EXPECT_EQ(g_module.context_allocated, 0);
    EXPECT_TRUE(host->asked.empty());
  }
}

// Services are asked for in a fixed order; the first one missing ends the run with code 3,
// whose message needs the message service.
TEST_F(Activation, AMissingServiceEndsTheRunWithOneMessage) {
  const std::vector<std::string> order = {"Info Messages 2", "LWPanelServices",
                                          "LWM: Dynamic Monitor", "Directory Info",
                                          "RasterServices"};
  for (size_t i = 0; i < order.size(); i++) {
    SCOPED_TRACE(order[i]);
    reset_module_state();
    host->withheld = {order[i]};
    host->asked.clear();
    host->front.messages.clear();
    host->panels_created.clear();
    EXPECT_EQ(activate(), 0);
    EXPECT_EQ(host->asked, std::vector<std::string>(order.begin(), order.begin() + i + 1));
    if (i == 0) {
      EXPECT_TRUE(host->front.messages.empty());
    } else {
      EXPECT_EQ(host->front.messages, std::vector<Message>{kNoGlobal});
    }
    EXPECT_TRUE(host->panels_created.empty());
    EXPECT_EQ(host->monitors_made, 0);
    expect_run_released(g_module.context);
  }
  // The defaults were never set; a later complete host gets them.
  host->withheld = {LWXPANELFUNCS_GLOBAL};
  ImportContext *ctx = first_run();
  EXPECT_STREQ(ctx->texture_path, "/images/elevation_tex.bmp");
}

TEST_F(Activation, ReportResultShowsTheMessageOfEachCode) {
  ImportContext *ctx = first_run();
  const std::vector<std::vector<Message>> expected = {
      {},
      {},
      {},
      {kNoGlobal},
      {{"error", "Can't Open Local Function.", "(none)"}},
      {{"error", "Memory Allocate Error.", "(none)"}},
      {{"error", "Can't Open...", "(none)"}},
      {{"error", "Can't Read...", "(none)"}},
      {{"error", "Can't Write...", "(none)"}},
      {{"error", "Can't Find...", "(none)"}},
      {kCancelOk},
  };
  for (int code = -1; code <= 11; code++) {
    SCOPED_TRACE(code);
    host->front.messages.clear();
    report_result(ctx, code);
    if (code < 0 || code > 10) {
      EXPECT_TRUE(host->front.messages.empty());
    } else {
      EXPECT_EQ(host->front.messages, expected[code]);
    }
  }
}

/* ---- Settings from run to run -------------------------------------------------------------- */

TEST_F(Activation, DefaultsAreSetOnceAndSettingsCarryToTheNextRun) {
  ImportContext *ctx = first_run();
  ASSERT_NE(ctx, nullptr);
  EXPECT_EQ(ctx->center_lon.degrees, 140.8711111111111);
  EXPECT_EQ(ctx->center_lat.degrees, 38.22083333333333);
  EXPECT_EQ(ctx->lon_width.degrees, 1.0);
  EXPECT_EQ(ctx->lon_width_km, 80.0);
  EXPECT_EQ(ctx->lat_width_km, 120.0);
  EXPECT_EQ(ctx->grid_cols, 50);
  EXPECT_EQ(ctx->grid_rows, 50);
  EXPECT_EQ(ctx->scale_z, 1.0);
  EXPECT_EQ(ctx->data_type, 0);
  EXPECT_STREQ(ctx->data_dir, "");
  EXPECT_EQ(ctx->preview[1].view_x, 128);
  EXPECT_EQ(ctx->preview[0].view_x, 0);
  EXPECT_STREQ(ctx->color_map_name, "mountain color");
  EXPECT_EQ(ctx->make_sea_polygon, 1);
  EXPECT_EQ(ctx->triangulate, 1);
  EXPECT_STREQ(ctx->land_surface, "land");
  EXPECT_STREQ(ctx->sea_surface, "sea");
  EXPECT_EQ(ctx->ramp_colors[1][0], 140 / 255.0);
  EXPECT_EQ(ctx->ramp_colors[5][2], 31 / 255.0);
  EXPECT_EQ(ctx->make_texture, 0);
  EXPECT_EQ(ctx->texture_size, 1024);
  EXPECT_STREQ(ctx->texture_path, "/images/elevation_tex.bmp");
  EXPECT_STREQ(ctx->uv_map_name, "elevation uv");
  EXPECT_EQ(ctx->coordinate_mode, 0);

  // What the user left, as the panels would have written it.
  ctx->data_type = 1;
  ctx->grid_cols = 77;
  set_dms(&ctx->lat_width, 0, 2, 0, 0);
  copy_text(ctx->data_dir, sizeof ctx->data_dir, "/dem/");
  copy_text(ctx->texture_path, sizeof ctx->texture_path, "/mine/t.bmp");
  ctx->triangulate = 0;
  fresh_host("/elsewhere");
  EXPECT_EQ(activate(), 0);
  EXPECT_EQ(g_module.context, ctx);
  EXPECT_EQ(ctx->data_type, 1);
  EXPECT_EQ(ctx->grid_cols, 77);
  EXPECT_EQ(ctx->lat_width.degrees, 2.0);
  EXPECT_EQ(ctx->lat_width_km, 240.0);  // recomputed at every activation
  EXPECT_STREQ(ctx->data_dir, "/dem/");
  EXPECT_STREQ(ctx->texture_path, "/mine/t.bmp");
  EXPECT_EQ(ctx->triangulate, 0);
  EXPECT_EQ(ctx->center_lon.degrees, 140.8711111111111);
}

/* ---- A run to its end ---------------------------------------------------------------------- */

// Also when the host's monitor service gives no monitor: the phase runs without progress.
TEST_F(Activation, NoSampleInTheAreaSaysNoDataAndBuildsNothing) {
  ImportContext *ctx = first_run();
  for (bool monitor : {true, false}) {
    SCOPED_TRACE(monitor);
    host->refuse_monitor = !monitor;
    host->front.messages.clear();
    host->front.opens.clear();
    EXPECT_EQ(run_ok(ctx, {}), 0);
    EXPECT_EQ(host->front.messages, std::vector<Message>{kNoData});
    EXPECT_EQ(host->edits, 0);
    EXPECT_EQ(host->front.opens, std::vector<std::string>{"Orogena/0x0b"});
    ASSERT_EQ(host->panels_created.back(), kCancelTitle);
    EXPECT_EQ(host->panels_destroyed.back(), kCancelTitle);
    expect_run_released(ctx);
  }
}

TEST_F(Activation, TextureThatCannotBeWrittenGivesThreeAndNoMessage) {
  ImportContext *ctx = first_run();
  ctx->make_texture = 1;
  ctx->texture_size = 16;
  const std::string good = dir_ + "/t.bmp";
  copy_text(ctx->texture_path, sizeof ctx->texture_path, good.c_str());
  EXPECT_EQ(run_ok(ctx, {}), 0);
  ASSERT_EQ(access(good.c_str(), F_OK), 0) << "the texture is written even after \"No data !!\"";
  EXPECT_EQ(host->front.messages, std::vector<Message>{kNoData});  // written even without data

  host->front.messages.clear();
  const std::string bad = dir_ + "/no/such/dir/t.bmp";
  copy_text(ctx->texture_path, sizeof ctx->texture_path, bad.c_str());
  EXPECT_EQ(run_ok(ctx, {}), 3);
  EXPECT_EQ(host->front.messages, std::vector<Message>{kNoData});
  expect_run_released(ctx);
}

// A run that wrote a texture tells a host that asks what it made: the area, the grid after the
// caps, the mode and its projection, the texture; it places the texture for GIS programs. A
// host without the service gets the same run, unasked.
TEST_F(Activation, TheRunReportsWhatItMadeToAHostThatAsks) {
  ImportContext *ctx = first_run();
  ctx->make_texture = 1;
  ctx->texture_size = 16;
  ctx->coordinate_mode = COORDINATE_LOCAL;
  const std::string texture = dir_ + "/t.bmp";
  copy_text(ctx->texture_path, sizeof ctx->texture_path, texture.c_str());
  EXPECT_EQ(run_ok(ctx, {}), 0);
  const modeler::MeshOrigin &r = host->host.last_report();
  ASSERT_TRUE(r.known);
  EXPECT_EQ(r.data_type, "GSI MEM");
  EXPECT_EQ(r.mode, "LOCAL");
  EXPECT_EQ(r.texture_path, texture);
  EXPECT_EQ(r.grid_cols, ctx->grid_cols);
  EXPECT_EQ(r.grid_rows, ctx->grid_rows);
  EXPECT_DOUBLE_EQ(r.west, ctx->west_lon);
  EXPECT_DOUBLE_EQ(r.north, 90.0 - ctx->north_colat);
  EXPECT_DOUBLE_EQ(r.center_lat, ctx->center_lat.degrees);
  EXPECT_EQ(r.projection.rfind("+proj=sterea +lat_0=38.22083333", 0), 0u) << r.projection;
  // No data, so no mesh: the mesh says nothing of an area it does not show.
  EXPECT_FALSE(modeler::mesh_origin(host->host.mesh()).known);
  EXPECT_EQ(access((dir_ + "/t.bpw").c_str(), F_OK), 0);
  EXPECT_EQ(access((dir_ + "/t.prj").c_str(), F_OK), 0);
  // The caps as the panels applied them, and the texture handed to the host's mesh.
  const modeler::RunCaps &caps = host->host.last_caps();
  ASSERT_TRUE(caps.known);
  EXPECT_EQ(caps.grid_min, GRID_MIN);
  EXPECT_EQ(caps.grid_max, GRID_MAX);
  EXPECT_EQ(caps.grid_cols, ctx->grid_cols);
  EXPECT_EQ(caps.panel_cols, ctx->panel_grid_cols);
  EXPECT_EQ(caps.texture_size, ctx->texture_size);
  EXPECT_EQ(caps.panel_texture_size, 16);
  host->host.end_activation();
  EXPECT_EQ(modeler::mesh_texture(host->host.mesh()), texture);

  fresh_host("/images");
  host->withheld.insert(LWRUNREPORT_GLOBAL);
  ASSERT_EQ(unlink(texture.c_str()), 0);
  EXPECT_EQ(run_ok(ctx, {}), 0);
  EXPECT_FALSE(host->host.last_report().known);
  EXPECT_EQ(access(texture.c_str(), F_OK), 0);
  EXPECT_EQ(host->front.messages, std::vector<Message>{kNoData});
  // Without the report the host learns of no texture: the run is as it always was.
  host->host.end_activation();
  EXPECT_EQ(modeler::mesh_texture(host->host.mesh()), "");
}

// A world file that cannot be written is a warning: the texture and the run stand.
TEST_F(Activation, AWorldFileThatCannotBeWrittenIsAWarning) {
  ImportContext *ctx = first_run();
  ctx->make_texture = 1;
  ctx->texture_size = 16;
  const std::string texture = dir_ + "/t.bmp";
  copy_text(ctx->texture_path, sizeof ctx->texture_path, texture.c_str());
  ASSERT_EQ(mkdir((dir_ + "/t.bpw").c_str(), 0755), 0);
  EXPECT_EQ(run_ok(ctx, {}), 0);
  EXPECT_EQ(access(texture.c_str(), F_OK), 0);
  const std::vector<Message> expected = {
      kNoData, Message{"warning", "Can't Write...", "the texture's world file or .prj"}};
  EXPECT_EQ(host->front.messages, expected);
  EXPECT_TRUE(host->host.last_report().known);
}

// Readers poll the abort key; Escape held makes the cancel panel open twice, and the second
// answer decides; the reader polls even where no file is found.
TEST_F(Activation, EscapeDuringReading) {
  struct Case {
    std::vector<int> answers;
    std::vector<Message> messages;
  } cases[] = {
      {{0, 0}, {kNoData}},
      {{1, 1}, {kCancelOk}},
  };
  ImportContext *ctx = first_run();
  for (const Case &c : cases) {
    host->front.messages.clear();
    host->front.opens.clear();
    hold_escape(1);
    EXPECT_EQ(run_ok(ctx, c.answers), 0);
    EXPECT_EQ(host->front.opens,
              (std::vector<std::string>{"Orogena/0x0b", std::string(kCancelTitle) + "/0x13",
                                        std::string(kCancelTitle) + "/0x13"}));
    EXPECT_EQ(host->front.messages, c.messages);
    EXPECT_EQ(host->edits, 0);
    expect_run_released(ctx);
  }
}

/* ---- Cancel panel and abort key ------------------------------------------------------------ */

class AbortKey : public Activation {
 protected:
  void SetUp() override {
    Activation::SetUp();
    ctx_ = first_run();
    ctx_->global_fn = host->global();
    ASSERT_EQ(bind_host_services(ctx_), 0);
  }
  ImportContext *ctx_ = nullptr;
};

TEST_F(AbortKey, CancelTwiceGoesOnAndTheNextPollAsksAgain) {
  ASSERT_EQ(open_cancel_panel(ctx_), 0);
  ASSERT_EQ(host->panels_alive(), 1);
  EXPECT_EQ(modeler::live_panels()[0]->title, kCancelTitle);
  EXPECT_EQ(modeler::live_panels()[0]->keep_front, 1);

  EXPECT_EQ(poll_abort_key(ctx_), 0);  // key up: nothing opens
  EXPECT_TRUE(host->front.opens.empty());

  hold_escape(1);
  host->front.answers.assign({0, 0});
  EXPECT_EQ(poll_abort_key(ctx_), 0);
  EXPECT_EQ(host->front.opens.size(), 2u);
  EXPECT_EQ(host->front.opens[0], std::string(kCancelTitle) + "/0x13");

  hold_escape(1);
  host->front.answers.assign({1, 0});  // the second open decides
  EXPECT_EQ(poll_abort_key(ctx_), 0);
  EXPECT_EQ(host->front.opens.size(), 4u);
  EXPECT_NE(g_module.cancel_panel, nullptr);

  hold_escape(2);
  host->front.answers.assign({1, 1});
  EXPECT_EQ(poll_abort_key(ctx_), RESULT_CANCELLED);
  EXPECT_EQ(g_module.cancel_panel, nullptr);
  EXPECT_EQ(host->panels_alive(), 0);
  EXPECT_EQ(poll_abort_key(ctx_), 0);  // no panel left to ask with
  EXPECT_EQ(host->front.opens.size(), 6u);
  close_cancel_panel(ctx_);
  EXPECT_TRUE(host->front.messages.empty());
}

TEST_F(AbortKey, NoCancelPanelSaysPanelError) {
  host->refuse_panel = true;
  EXPECT_EQ(open_cancel_panel(ctx_), RESULT_REPORTED);
  EXPECT_EQ(host->front.messages, (std::vector<Message>{{"error", "panel error", "(none)"}}));
  EXPECT_EQ(g_module.cancel_panel, nullptr);
}

TEST_F(AbortKey, BindingForgetsAnEarlierCancelPanel) {
  ASSERT_EQ(open_cancel_panel(ctx_), 0);
  ASSERT_EQ(bind_host_services(ctx_), 0);
  EXPECT_EQ(g_module.cancel_panel, nullptr);
}

/* ---- Grids --------------------------------------------------------------------------------- */

TEST_F(Activation, GridsTurnSumsIntoMeansAndAreReleased) {
  ImportContext *ctx = first_run();
  for (int texture : {0, 1}) {
    SCOPED_TRACE(texture);
    ctx->grid_cols = 3;
    ctx->grid_rows = 2;
    ctx->make_texture = texture;
    ctx->texture_size = 4;
    ASSERT_EQ(alloc_grids(ctx), 0);
    EXPECT_EQ(ctx->tex_sum != nullptr, texture == 1);
    ctx->grid_sum[2][1] = 30.0;  // east, north
    ctx->grid_count[2][1] = 4;
    ctx->grid_sum[0][0] = -5.0;
    ctx->grid_count[0][0] = 1;
    if (texture) {
      ctx->tex_sum[3][0] = 9.0;
      ctx->tex_count[3][0] = 3;
    }
    ctx->samples_found = 0;
    EXPECT_EQ(finish_grids(ctx), 0);
    EXPECT_EQ(ctx->grid_sum[2][1], 7.5);
    EXPECT_EQ(ctx->grid_sum[0][0], -5.0);
    EXPECT_EQ(ctx->grid_sum[1][1], 0.0);
    EXPECT_EQ(ctx->samples_found, 5);  // texture counts are not samples
    if (texture) {
      EXPECT_EQ(ctx->tex_sum[3][0], 3.0);
    }
    release_run_buffers(ctx);
    expect_run_released(ctx);
  }
}

}  // namespace
