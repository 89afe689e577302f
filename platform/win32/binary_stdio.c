/* Standard streams in binary mode in every Windows program of the project: what a program
 * prints, or a mesh written to standard output, is the same bytes as on Linux (LF, no CR). */
#include <fcntl.h>
#include <io.h>
#include <stdio.h>

__attribute__((constructor)) static void binary_standard_streams(void) {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}
