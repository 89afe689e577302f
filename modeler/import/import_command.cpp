// Placeholder until the import command lands.
#include <cstdio>

#include "modeler/import/import_command.h"

int import_command_main(int, char **) {
  std::fprintf(stderr, "modeler: import: not available yet\n");
  return 2;
}
