/*
 * module_state.h - what the module keeps besides the import context.
 *
 * All of it starts zero when the host loads the module. Tests reset it to play a fresh load.
 */
#ifndef OROGENA_CORE_MODULE_STATE_H
#define OROGENA_CORE_MODULE_STATE_H

#include "orogena/core/import_context.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ModuleState {
  ImportContext *context;
  int context_allocated;
  int defaults_set;
  LWPanelID cancel_panel;
} ModuleState;

extern ModuleState g_module;

/* Forgets the context and both flags, as a fresh load of the module would. For tests: the
 * context's memory is released too. */
void reset_module_state(void);

/* The defaults of a first activation. */
void set_context_defaults(ImportContext *ctx);

#ifdef __cplusplus
}
#endif

#endif
