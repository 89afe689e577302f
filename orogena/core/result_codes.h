/*
 * result_codes.h - what every step of a run returns.
 *
 * 0 is success. A step that has already told the user returns RESULT_REPORTED so nothing more
 * is shown; report_result() shows the message of any other code once, at the end of the run.
 */
#ifndef OROGENA_CORE_RESULT_CODES_H
#define OROGENA_CORE_RESULT_CODES_H

#ifdef __cplusplus
extern "C" {
#endif

enum {
  RESULT_OK = 0,         /* done; the run goes on */
  RESULT_REPORTED = 1,   /* failed or stopped, and the user has been told already */
  RESULT_QUIET = 2,      /* nothing to do or to say (an unknown data type, a refused point) */
  RESULT_NO_GLOBAL = 3,  /* the host lacks a service: "Can't Open Global Function." */
  RESULT_NO_LOCAL = 4,   /* the host refused a panel, control, raster or mesh edit */
  RESULT_NO_MEMORY = 5,  /* "Memory Allocate Error." */
  RESULT_CANT_OPEN = 6,  /* "Can't Open..." */
  RESULT_CANT_READ = 7,  /* "Can't Read..." */
  RESULT_CANT_WRITE = 8, /* "Can't Write..." */
  RESULT_CANT_FIND = 9,  /* "Can't Find..." */
  RESULT_CANCELLED = 10, /* the user stopped the run: "Cancel OK!!" */
  RESULT_NO_TEXTURE = 11 /* the texture could not be written: no message, the activation
                          * tells the host it failed (ACTIVATE_FAILED) */
};

#ifdef __cplusplus
}
#endif

#endif
