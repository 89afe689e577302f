// A small module for the host stand-in's tests. It uses the host as Orogena does: a panel
// laid out like the area panel (unlabelled fields named by painted row texts), a button that
// posts a form panel, the mouse, the cancel panel and abort poll, the monitor, messages and
// the mesh edit. It prints what it sees to stdout so that tests can check it.
//
// Built three times: as is, with a wrong synchronisation word (TEST_MODULE_SYNC), and without
// its command server (TEST_MODULE_NO_SERVER).
#include <stdio.h>
#include <string.h>

#include "orogena/host/lw_host.h"
#include "platform/key_state.h"

#ifndef TEST_MODULE_SYNC
// A build that defines the word itself skips this default, which is how the badsync module gets a
// descriptor the host must refuse.
#define TEST_MODULE_SYNC LW_MODULE_SYNC
#endif

namespace {

// Lives as long as the loaded module, so a second run opens with the values the first one left.
// Edits on the main panel land here at each control event, so cancelling that panel does not undo
// them; the form panel writes here only on OK.
struct Settings {
  int data_type = 0;
  char dir[260] = "";
  int west = 0;
  int deg = 140, min = 52;
  double km = 80.0;
  int mesh_long = 50, mesh_lat = 50;
  double scale_x = 1.0, scale_y = 1.0;
  int ret = 0;
  int mode = 0;
  double sea = 0.0;
  int tri = 1;
  int named = 1;
  char land[260] = "land";
  double ramp[3] = {0.0, 0.0, 1.0};
  int runs = 0;
};

// Its address is also the user data given to the controls, which on_event compares to prove that
// the host passes it back.
Settings S;
// These service tables are fetched again by every activation. X alone may stay null; on_advanced
// then does nothing.
LWPanelFuncs *P;
LWRasterFuncs *R;
LWXPanelFuncs *X;
LWMessageFuncs *M;
// Exists only while run_panel runs; the mouse callbacks draw into it.
LWRasterID raster;
// The index is the creation number, the "#4" of scripts and dumps. Slots 0 and 15 stay null.
LWControl *ctl[16];
int keep_front = 1;

// The position in a list is the control's value, so "USGS DEM" is 1. The null entry ends the list.
const char *data_types[] = {"GSI MEM", "USGS DEM", nullptr};
const char *hemispheres[] = {" East", " West", nullptr};
const char *modes[] = {"Selct", "Zoom", "Move", nullptr};

int get_int(LWControl *c) {
  LWValue v = {};
  c->get(c, CTL_VALUE, &v);
  return v.intv;
}
double get_float(LWControl *c) {
  LWValue v = {};
  c->get(c, CTL_VALUE, &v);
  return v.fltv;
}
// The type must name the member that is filled, because the control receives nothing else to tell
// an integer from a float.
void set_int(LWControl *c, int i) {
  LWValue v = {};
  v.type = LWT_INTEGER;
  v.intv = i;
  c->set(c, CTL_VALUE, &v);
}
void set_float(LWControl *c, double f) {
  LWValue v = {};
  v.type = LWT_FLOAT;
  v.fltv = f;
  c->set(c, CTL_VALUE, &v);
}

// Data type 1 does not use the km field. Any other type draws it normally again, so this has to
// run after each change of the type.
void apply_ghosting() {
  ctl[6]->draw(ctl[6], S.data_type == 1 ? DR_GHOST : DR_RENDER);
}

// Controls 11 and 13, the button and the canvas, hold no value and are left out.
void write_controls() {
  set_int(ctl[1], S.data_type);
  LWValue v = {};
  v.type = LWT_STRING;
  v.buf = S.dir;
  v.buflen = sizeof S.dir;
  ctl[2]->set(ctl[2], CTL_VALUE, &v);
  set_int(ctl[3], S.west);
  set_int(ctl[4], S.deg);
  set_int(ctl[5], S.min);
  set_float(ctl[6], S.km);
  set_int(ctl[7], S.mesh_long);
  set_int(ctl[8], S.mesh_lat);
  set_float(ctl[9], S.scale_x);
  set_float(ctl[10], S.scale_y);
  set_int(ctl[12], S.ret);
  set_int(ctl[14], S.mode);
}

// Takes every value into S, applies the limit and writes everything back, so the panel shows what
// was really accepted: a mesh of 5 becomes 10 in S and in the field. This relies on set not
// raising the control's event, or on_event would call itself without end.
void read_controls() {
  S.data_type = get_int(ctl[1]);
  LWValue v = {};
  // The control copies its text straight into S.dir, and buflen tells it how much fits.
  v.buf = S.dir;
  v.buflen = sizeof S.dir;
  ctl[2]->get(ctl[2], CTL_VALUE, &v);
  S.west = get_int(ctl[3]);
  S.deg = get_int(ctl[4]);
  S.min = get_int(ctl[5]);
  S.km = get_float(ctl[6]);
  S.mesh_long = get_int(ctl[7]);
  if (S.mesh_long < 10) S.mesh_long = 10;  // limited, as the area panel does
  S.mesh_lat = get_int(ctl[8]);
  S.scale_x = get_float(ctl[9]);
  S.scale_y = get_float(ctl[10]);
  S.ret = get_int(ctl[12]);
  S.mode = get_int(ctl[14]);
  write_controls();
  apply_ghosting();
}

// Finds the number by comparing handles and prints before reading, so the output shows the order
// of events. The button never gets here, as it has on_advanced instead.
void on_event(LWControl *c, void *data) {
  for (int i = 1; i < 16; i++)
    if (ctl[i] == c) printf("event #%d data=%s\n", i, data == &S ? "ok" : "wrong");
  read_controls();
}

/* ---- The form panel ---- */

enum { ID_SEA = 1, ID_TRI, ID_NAMED, ID_LAND, ID_RESET, ID_RAMP };

int on_form_change(LWXPanelID, unsigned int cid, unsigned int, int event) {
  printf("form change %u event %d\n", cid, event);
  return 0;
}

// Changes only the form's value. With sea level set to 12.5, Reset shows 0, and S.sea follows only
// once the form is closed with OK.
void on_reset(LWXPanelID panel, int cid) {
  printf("form button %d\n", cid);
  double zero = 0.0;
  X->formSet(panel, ID_SEA, &zero);
}

// Runs inside the button event while the main panel is still open, and returns when the form is
// closed.
void on_advanced(LWControl *, void *) {
  if (X == nullptr) return;
  static const LWXPanelControl controls[] = {{ID_SEA, "Sea level", "float"},
                                             {ID_TRI, "Triangulation", "iBoolean"},
                                             {ID_NAMED, "Named surface", "iBoolean"},
                                             {ID_LAND, "Land", "string"},
                                             {ID_RESET, "Reset", "vButton"},
                                             {ID_RAMP, "Ramp", "color"},
                                             {0, nullptr, nullptr}};
  // Reset carries no value and so has no entry here. The switches are "iBoolean" as controls but
  // plain integers as data, which is why they are passed as int.
  static const LWXPanelDataDesc data[] = {{ID_SEA, "Sea level", "float"},
                                          {ID_TRI, "Triangulation", "integer"},
                                          {ID_NAMED, "Named surface", "integer"},
                                          {ID_LAND, "Land", "string"},
                                          {ID_RAMP, "Ramp", "color"},
                                          {0, nullptr, nullptr}};
  static const unsigned int land_ids[] = {ID_LAND};
  LWXPanelID panel = X->create(LWXP_FORM, controls);
  X->describe(panel, data, nullptr, nullptr);
  // The label hint renames "Land", so scripts must say "Surface name on land". The enable hint
  // ties the one control in land_ids to the "Named surface" switch; a disabled name keeps its
  // text.
  LWXPanelHint hints[] = {
      {XPH_TITLE, 0, "Options", nullptr, 0, nullptr, nullptr},
      {XPH_LABEL, ID_LAND, "Surface name on land", nullptr, 0, nullptr, nullptr},
      {XPH_ENABLE_IF_ON, ID_NAMED, nullptr, land_ids, 1, nullptr, nullptr},
      {XPH_BUTTON_CLICK, ID_RESET, nullptr, nullptr, 0, nullptr, on_reset},
      {XPH_CHANGE_NOTIFY, 0, nullptr, nullptr, 0, on_form_change, nullptr},
      {XPH_END, 0, nullptr, nullptr, 0, nullptr, nullptr}};
  X->hint(panel, 0, hints);
  // formSet takes untyped pointers, so each must point to what the description says: double, int,
  // text or three doubles.
  X->formSet(panel, ID_SEA, &S.sea);
  X->formSet(panel, ID_TRI, &S.tri);
  X->formSet(panel, ID_NAMED, &S.named);
  X->formSet(panel, ID_LAND, S.land);
  X->formSet(panel, ID_RAMP, S.ramp);
  if (X->post(panel)) {
    // Values are copied out before the panel is destroyed, with casts that match the descriptions
    // above.
    S.sea = *(double *)X->formGet(panel, ID_SEA);
    S.tri = *(int *)X->formGet(panel, ID_TRI);
    S.named = *(int *)X->formGet(panel, ID_NAMED);
    snprintf(S.land, sizeof S.land, "%s", (const char *)X->formGet(panel, ID_LAND));
    memcpy(S.ramp, X->formGet(panel, ID_RAMP), sizeof S.ramp);
    printf("form ok\n");
  } else {
    printf("form cancelled\n");
  }
  X->destroy(panel);
}

/* ---- Drawing and the mouse ---- */

void draw_panel(LWPanelID panel, void *, int) {
  LWDrawFuncs *df = P->drawFuncs;
  // An x of -1 means right-aligned against the first field column at 120. Each y is 6 more than
  // the y of its row in run_panel's pos table (56 gives 62), so a row must be moved in both places
  // for its fields to keep their names.
  struct {
    const char *text;
    int x, y;
  } texts[] = {{"Data Type", -1, 14},
               {"Data Directory", -1, 38},
               {"Center Longitude", -1, 62},
               {"(deg)", 292, 62},
               {"(min)", 392, 62},
               {"(km)", 492, 62},
               {"Mesh resolution Long.", -1, 86},
               {"   Lat.", 192, 86},
               {"Scale  X", -1, 110},
               {"     Y", 192, 110}};
  for (const auto &t : texts) {
    const int x = t.x >= 0 ? t.x : 120 - df->textWidth(panel, t.text);
    df->drawText(panel, t.text, LWP_TEXT, x, t.y);
  }
  df->drawBox(panel, LWP_HILIGHT, 10, 170, 520, 2);
}

// Subtracts the canvas origin, so 130,190 on the panel is pixel 10,10. A position such as 1,2
// gives negative pixels and the line runs far past both edges, so the raster has to clip.
void on_mouse(LWPanelID panel, void *, int q, int x, int y, const char *what) {
  printf("mouse %s q=0x%02x x=%d y=%d\n", what, q, x, y);
  R->drawRGBPixel(raster, 255, 0, 0, x - 120, y - 180);
  R->drawLine(raster, LWP_TEXT, -1000000, 5, 1000000, 5);
  R->blitPanel(raster, 0, 0, panel, 120, 180, 64, 64);
}
void on_button(LWPanelID panel, void *data, int q, int x, int y) {
  on_mouse(panel, data, q, x, y, "button");
}
void on_move(LWPanelID panel, void *data, int q, int x, int y) {
  on_mouse(panel, data, q, x, y, "move");
}

/* ---- One run ---- */

int run_panel() {
  LWPanelID panel = P->create("Test panel", P);
  LWControlDesc popup = {200, 0, 0, data_types};
  LWControlDesc dir = {60, 0, 0, nullptr};
  LWControlDesc east = {0, 0, 0, hemispheres};
  LWControlDesc plain = {0, 0, 0, nullptr};
  LWControlDesc button = {120, 0, 0, nullptr};
  LWControlDesc canvas = {64, 64, 0, nullptr};
  LWControlDesc mode = {0, 0, 1, modes};
  // The order of these calls sets the control numbers. Only 11 and 12 have labels of their own;
  // the empty ones get their names from the texts of draw_panel or from their items.
  ctl[1] = P->addControl(panel, "PopupControl", &popup, "");
  ctl[2] = P->addControl(panel, "DirControl", &dir, "");
  ctl[3] = P->addControl(panel, "ChoiceControl", &east, "");
  ctl[4] = P->addControl(panel, "NumControl", &plain, "");
  ctl[5] = P->addControl(panel, "NumControl", &plain, "");
  ctl[6] = P->addControl(panel, "FloatControl", &plain, "");
  ctl[7] = P->addControl(panel, "NumControl", &plain, "");
  ctl[8] = P->addControl(panel, "NumControl", &plain, "");
  ctl[9] = P->addControl(panel, "FloatControl", &plain, "");
  ctl[10] = P->addControl(panel, "FloatControl", &plain, "");
  ctl[11] = P->addControl(panel, "ButtonControl", &button, "Advanced option");
  ctl[12] = P->addControl(panel, "NumControl", &plain, "Return code");
  ctl[13] = P->addControl(panel, "CanvasControl", &canvas, "");
  ctl[14] = P->addControl(panel, "ChoiceControl", &mode, "");
  // Row 0 is a filler that keeps the index equal to the control number. Row 13 is the canvas
  // origin used in on_mouse.
  static const int pos[15][2] = {{0, 0},     {120, 8},   {120, 32},  {120, 56},  {220, 56},
                                 {320, 56},  {420, 56},  {120, 80},  {220, 80},  {120, 104},
                                 {220, 104}, {128, 128}, {120, 152}, {120, 180}, {420, 180}};
  for (int i = 1; i <= 14; i++) {
    LWValue v = {};
    v.type = LWT_INTEGER;
    v.intv = pos[i][0];
    ctl[i]->set(ctl[i], CTL_X, &v);
    v.intv = pos[i][1];
    ctl[i]->set(ctl[i], CTL_Y, &v);
    // The canvas gets a position only; its mouse events arrive through the panel callbacks.
    if (i == 13) continue;
    LWValue u = {};
    u.type = LWT_POINTER;
    u.ptr = &S;
    ctl[i]->set(ctl[i], CTL_USERDATA, &u);
    u.ptr = reinterpret_cast<void *>(i == 11 ? on_advanced : on_event);
    ctl[i]->set(ctl[i], CTL_USEREVENT, &u);
  }
  write_controls();
  apply_ghosting();
  int w = 540, h = 300;
  P->set(panel, PAN_W, &w);
  P->set(panel, PAN_H, &h);
  P->set(panel, PAN_USERDRAW, reinterpret_cast<void *>(draw_panel));
  P->set(panel, PAN_MOUSEBUTTON, reinterpret_cast<void *>(on_button));
  P->set(panel, PAN_MOUSEMOVE, reinterpret_cast<void *>(on_move));
  // Must exist before the panel opens, because open blocks and the mouse callbacks run inside it.
  raster = R->create(64, 64, 0);
  const int ok = P->open(panel, PANF_BLOCKING | PANF_CANCEL | PANF_MOUSETRAP);
  if (ok) read_controls();
  P->destroy(panel);
  R->destroy(raster);
  return ok;
}

// Returns 1 to abort. Both openings use the same panel and the result is read once afterwards, so
// OK followed by Cancel carries on reading.
int poll(LWPanelID cancel) {
  if ((platform_get_async_key_state(PLATFORM_VK_ESCAPE) & 0x8000) == 0) return 0;
  P->open(cancel, PANF_BLOCKING | PANF_CANCEL | PANF_NOBUTT);
  P->open(cancel, PANF_BLOCKING | PANF_CANCEL | PANF_NOBUTT);
  int result = 0;
  P->get(cancel, PAN_RESULT, &result);
  return result == 1;
}

// Returns 1 for a wrong version, 3 for a missing service, 0 after a cancel or an abort, and
// otherwise the "Return code" field, so a script can make a run fail: 7 there is reported by the
// host as 7.
int activate(int version, LWGlobalFunc *global, void *local, void *) {
  if (version != LW_COMMAND_VERSION) return 1;
  M = (LWMessageFuncs *)global(LWMESSAGEFUNCS_GLOBAL, 0);
  P = (LWPanelFuncs *)global(LWPANELFUNCS_GLOBAL, 0);
  R = (LWRasterFuncs *)global(LWRASTERFUNCS_GLOBAL, 0);
  X = (LWXPanelFuncs *)global(LWXPANELFUNCS_GLOBAL, 0);
  LWMonitorFuncs *mon = (LWMonitorFuncs *)global(LWDYNAMONFUNCS_GLOBAL, 0);
  LWDirInfoFunc *dir_info = (LWDirInfoFunc *)global(LWDIRINFOFUNC_GLOBAL, 0);
  // A made-up name must be answered with null; anything else shows up in the output.
  if (global("No Such Service", 0) != nullptr) printf("unknown service answered\n");
  if (M == nullptr || P == nullptr || R == nullptr || mon == nullptr || dir_info == nullptr) {
    printf("service missing\n");
    return 3;
  }
  S.runs++;
  printf("run %d images=%s\n", S.runs, dir_info("Images"));
  fflush(stdout);
  if (!run_panel()) {
    printf("panel cancelled\n");
    return 0;
  }
  printf(
      "values type=%d dir=%s west=%d deg=%d min=%d km=%g mesh=%d,%d scale=%g,%g mode=%d "
      "sea=%g tri=%d named=%d land=%s ramp=%g,%g,%g\n",
      S.data_type, S.dir, S.west, S.deg, S.min, S.km, S.mesh_long, S.mesh_lat, S.scale_x, S.scale_y,
      S.mode, S.sea, S.tri, S.named, S.land, S.ramp[0], S.ramp[1], S.ramp[2]);
  M->info("Values read", "second line");

  LWPanelID cancel = P->create("Please push a OK key, if you want to cancel.", P);
  P->set(cancel, PAN_KEEP_FRONT, &keep_front);
  LWMonitor *m = mon->create("Read data", "Read data");
  if (m != nullptr) m->init(m->data, 3);
  int aborted = 0;
  // At most three polls, matching the monitor's three steps. With Escape held for one poll, the
  // first opens the cancel panel and the later ones read the key as up. The monitor and the panel
  // are released after the loop on both paths.
  for (int i = 0; i < 3 && !aborted; i++) {
    aborted = poll(cancel);
    if (m != nullptr) m->step(m->data, 1);
  }
  if (m != nullptr) m->done(m->data);
  P->destroy(cancel);
  if (aborted) {
    M->info("Cancel OK!!", nullptr);
    return 0;
  }
  printf("read all\n");

  LWModCommand *command = (LWModCommand *)local;
  MeshEditOp *edit = command->editBegin(0, 0, 1);
  if (edit == nullptr) {
    printf("no mesh edit\n");
  } else {
    // Points come first because the polygon refers to their ids. Each run that gets this far adds
    // 3 points and 1 polygon, so two such runs leave 6 and 2.
    double xyz[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    LWPntID pts[3];
    for (int i = 0; i < 3; i++) pts[i] = edit->addPoint(edit->state, xyz[i]);
    edit->addPoly(edit->state, LWPOLTYPE_FACE, nullptr, "land", 3, pts);
    edit->done(edit->state, EDERR_NONE, 0);
  }
  fflush(stdout);
  return S.ret;
}

void *startup(void) {
  return (void *)4;
}
void shutdown(void *) {
  printf("shutdown\n");
}

// The second record remains when the first is compiled out, so the host has to match class and
// name rather than take whatever comes first. The null record ends the list.
LWServerRecord servers[] = {
#ifndef TEST_MODULE_NO_SERVER
    {LW_CLASS_COMMAND_SEQUENCE, "Orogena", activate, nullptr},
#endif
    {"MeshEditTool", "Other", activate, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

// C linkage and default visibility keep the symbol's plain name exported from the shared object,
// where the host can look it up.
extern "C" __attribute__((visibility("default"))) LWModuleDescriptor _mod_descrip;
LWModuleDescriptor _mod_descrip = {TEST_MODULE_SYNC, LW_MODULE_VERSION, LW_MACHINE_WORD,
                                   startup,          shutdown,          servers};
