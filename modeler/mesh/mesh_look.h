/*
 * mesh_look.h - how the saved surfaces look, and the texts the files may carry
 * (private to modeler/mesh).
 *
 * A surface's colour in a saved file says what it is. With vertex colours the base is white,
 * so that the colours show unchanged; with the run's texture it is white too, so that the
 * image shows; otherwise the surface named "sea" (in any letter case) is water blue and every
 * other surface a neutral earth colour. Colours are display (sRGB) values, as an MTL's Kd
 * takes them; glTF wants linear ones (srgb_to_linear).
 */
#ifndef MODELER_MESH_MESH_LOOK_H
#define MODELER_MESH_MESH_LOOK_H

#include <string>

namespace modeler {

struct SurfaceLook {
  bool white_base = false;  // vertex colours or a texture carry the colour
  bool sea = false;
  float srgb[3] = {1.0f, 1.0f, 1.0f};
};
SurfaceLook surface_look(const std::string &surface, bool vertex_colours, bool texture);

// A display value 0..1 as the linear value glTF's colours hold.
float srgb_to_linear(float value);

// A name as UTF-8, which glTF requires: kept when it is UTF-8 already, converted when it reads
// as Shift-JIS (CP932, what the Japanese data's users type), otherwise each stray byte becomes
// U+FFFD. Never throws.
std::string utf8_name(const std::string &name);

}  // namespace modeler

#endif
