/*
 * view_shader.h - the 3D view's one shader program (GLSL 3.30 core).
 *
 * Attributes: 0 position, 1 normal, 2 RGBA vertex colour (alpha 0: no colour, take the
 * surface's), 3 texture coordinates. Colour comes from the texture when one is bound, else
 * from the vertex colour, else from the surface; light is one sun from the north-west plus
 * ambient, lit on both sides so that a face seen from below is not black.
 */
#ifndef MODELER_WINDOW_VIEW_SHADER_H
#define MODELER_WINDOW_VIEW_SHADER_H

#include <epoxy/gl.h>

#include <string>

namespace modeler {

struct ViewProgram {
  GLuint program = 0;
  GLint mvp = -1;
  GLint surface = -1;       /* vec3 */
  GLint vertex_colour = -1; /* int: use the vertex colour where it has one */
  GLint textured = -1;      /* int */
  GLint texture = -1;       /* sampler2D, unit 0 */
  GLint light = -1;         /* vec3, unit, toward the sun */
  GLint lit = -1;           /* int */
  GLint point_size = -1;    /* float */
};

// Compiles and links the program in the current context; false with the compiler's log.
bool make_view_program(ViewProgram *program, std::string *error);

}  // namespace modeler

#endif
