#include "orogena/core/module_state.h"
#include "platform/key_state.h"

// The panel service takes attribute values by address.
static int g_keep_front = 1;

int open_cancel_panel(ImportContext *ctx) {
  LWPanelFuncs *panels = ctx->panel_funcs;
  g_module.cancel_panel = panels->create("Please push a OK key, if you want to cancel.", panels);
  if (g_module.cancel_panel == NULL) {
    show_error(ctx, "panel error", NULL);
    return RESULT_REPORTED;
  }
  panels->set(g_module.cancel_panel, PAN_KEEP_FRONT, &g_keep_front);
  return RESULT_OK;
}

int poll_abort_key(ImportContext *ctx) {
  // Only a key held down now counts; a press that already ended does not.
  if ((platform_get_async_key_state(PLATFORM_VK_ESCAPE) & 0x8000) == 0) return RESULT_OK;
  if (g_module.cancel_panel == NULL) return RESULT_OK;
  LWPanelFuncs *panels = ctx->panel_funcs;
  const int flags = PANF_BLOCKING | PANF_CANCEL | PANF_NOBUTT;
  // Opened twice on purpose, the second answer deciding: on the host the Escape still held
  // closes the first opening at once. Hosts, batch scripts and tests all count two opens.
  panels->open(g_module.cancel_panel, flags);
  panels->open(g_module.cancel_panel, flags);
  int result = 0;
  panels->get(g_module.cancel_panel, PAN_RESULT, &result);
  if (result != 1) return RESULT_OK;
  panels->destroy(g_module.cancel_panel);
  g_module.cancel_panel = NULL;
  return RESULT_CANCELLED;
}

void close_cancel_panel(ImportContext *ctx) {
  if (g_module.cancel_panel == NULL) return;
  ctx->panel_funcs->destroy(g_module.cancel_panel);
  g_module.cancel_panel = NULL;
}
