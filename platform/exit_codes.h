/*
 * exit_codes.h - what the exit status of every command-line program of the project means.
 *
 * The host stand-in (`modeler --batch`, `modeler import`) and `vistamap-batch` share them, and
 * their --help and the README list them.
 */
#ifndef PLATFORM_EXIT_CODES_H
#define PLATFORM_EXIT_CODES_H

#define EXIT_DONE 0          /* the work was done and its output written */
#define EXIT_NOTHING_MADE 1  /* the run ended without a result (no data in the area, cancelled) */
#define EXIT_USAGE 2         /* the command line is wrong */
#define EXIT_INPUT_ERROR 3   /* an input (data folder, script, file) is missing or unreadable */
#define EXIT_OUTPUT_ERROR 4  /* the output could not be written */
#define EXIT_OUT_OF_MEMORY 5 /* the work ran out of memory and stopped; nothing was written */

#endif
