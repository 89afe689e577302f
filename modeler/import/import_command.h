/*
 * import_command.h - `modeler import ...`: the common import in one command line.
 *
 * Plays the area panel (and the options panel) through the batch front exactly as a user
 * would type, then saves the mesh. argv[0] is "import". Returns the process exit status.
 */
#ifndef MODELER_IMPORT_IMPORT_COMMAND_H
#define MODELER_IMPORT_IMPORT_COMMAND_H

int import_command_main(int argc, char **argv);

#endif
