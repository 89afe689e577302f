// tinygltf's own code, compiled into the host rather than loaded as a shared library: the host
// then starts without loading it, and pays for it only when a .glb is written. Its image
// coding comes from stb, linked in the same way.
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>
