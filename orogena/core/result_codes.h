/*
 * result_codes.h - what every step of a run returns.
 *
 * 0 is success. A step that has already told the user returns RESULT_REPORTED so nothing more
 * is shown; report_result() shows the message of any other code once, at the end of the run.
 */
#ifndef OROGENA_CORE_RESULT_CODES_H
#define OROGENA_CORE_RESULT_CODES_H

enum {
  RESULT_OK = 0,
  RESULT_REPORTED = 1,
  RESULT_QUIET = 2,
  RESULT_NO_GLOBAL = 3,
  RESULT_NO_LOCAL = 4,
  RESULT_NO_MEMORY = 5,
  RESULT_CANT_OPEN = 6,
  RESULT_CANT_READ = 7,
  RESULT_CANT_WRITE = 8,
  RESULT_CANT_FIND = 9,
  RESULT_CANCELLED = 10
};

#endif
