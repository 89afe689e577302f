// tinyobjloader's code, in doubles as the Linux tests link it (Debian ships it built for Linux
// only).
#define TINYOBJLOADER_IMPLEMENTATION
#include <tiny_obj_loader.h>
