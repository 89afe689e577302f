/*
 * import_command.h - `modeler import ...`: the common import in one command line.
 *
 * Checks what can be checked before any work (the data folder holds files of the type, the
 * save format is known, the mesh's and the texture's folders take files), tells the user
 * when the panel will change the grid asked for, plays the area panel (and the options
 * panel) through the batch front exactly as a user would type, and saves the mesh only when
 * the run made one. argv[0] is "import". Returns the process exit status
 * (platform/exit_codes.h); every failure is one line naming what the user typed.
 */
#ifndef MODELER_IMPORT_IMPORT_COMMAND_H
#define MODELER_IMPORT_IMPORT_COMMAND_H

int import_command_main(int argc, char **argv);

#endif
