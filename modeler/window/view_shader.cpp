// The 3D view's shader program.
#include "modeler/window/view_shader.h"

#include <vector>

namespace modeler {

namespace {

// The normal goes through unrotated, so u_light has to be given in the mesh's own frame, whatever
// u_mvp does. The colour is chosen per vertex: a triangle with valued and unvalued corners blends
// from the map's colour into the surface's. gl_PointSize counts only while GL_PROGRAM_POINT_SIZE
// is enabled.
const char *const kVertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_colour;
layout(location = 3) in vec2 a_uv;
uniform mat4 u_mvp;
uniform vec3 u_surface;
uniform int u_vertex_colour;
uniform float u_point_size;
out vec3 v_normal;
out vec3 v_colour;
out vec2 v_uv;
void main() {
  gl_Position = u_mvp * vec4(a_position, 1.0);
  gl_PointSize = u_point_size;
  v_normal = a_normal;
  v_colour = (u_vertex_colour != 0 && a_colour.a > 0.5) ? a_colour.rgb : u_surface;
  v_uv = a_uv;
}
)";

// Interpolation shortens normals, hence the division by n. A zero normal, from a point on no
// triangle, skips the division and stays at full brightness. Shade runs from 0.35 to 1.0: a dot
// product of -0.6 gives 0.35 + 0.65 * 0.6 = 0.74, the same as +0.6.
const char *const kFragment = R"(#version 330 core
in vec3 v_normal;
in vec3 v_colour;
in vec2 v_uv;
uniform int u_textured;
uniform sampler2D u_texture;
uniform vec3 u_light;
uniform int u_lit;
out vec4 frag_colour;
void main() {
  vec3 base = u_textured != 0 ? texture(u_texture, v_uv).rgb : v_colour;
  float shade = 1.0;
  float n = length(v_normal);
  if (u_lit != 0 && n > 0.0) shade = 0.35 + 0.65 * abs(dot(v_normal / n, u_light));
  frag_colour = vec4(base * shade, 1.0);
}
)";

// Returns a shader the caller must delete, or 0 with the log in *error; on success *error is left
// alone.
GLuint compile(GLenum kind, const char *source, std::string *error) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return shader;
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  // GL's length includes the closing zero; an empty log still gets one byte, so data() is a valid
  // string.
  std::vector<char> log(static_cast<size_t>(length > 1 ? length : 1), '\0');
  glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
  *error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
  glDeleteShader(shader);
  return 0;
}

}  // namespace

bool make_view_program(ViewProgram *p, std::string *error) {
  const GLuint vs = compile(GL_VERTEX_SHADER, kVertex, error);
  if (vs == 0) return false;
  const GLuint fs = compile(GL_FRAGMENT_SHADER, kFragment, error);
  if (fs == 0) {
    // Nothing else holds the vertex shader yet, so it would leak here.
    glDeleteShader(vs);
    return false;
  }
  p->program = glCreateProgram();
  glAttachShader(p->program, vs);
  glAttachShader(p->program, fs);
  glLinkProgram(p->program);
  // Attached shaders are only marked for deletion and go with the program, so no later path has to
  // free them.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p->program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = "";
    glGetProgramInfoLog(p->program, sizeof log, nullptr, log);
    *error = std::string("shader program: ") + log;
    glDeleteProgram(p->program);
    p->program = 0;
    return false;
  }
  // Locations exist only after a successful link. A uniform the linker dropped gives -1, which
  // glUniform calls ignore.
  p->mvp = glGetUniformLocation(p->program, "u_mvp");
  p->surface = glGetUniformLocation(p->program, "u_surface");
  p->vertex_colour = glGetUniformLocation(p->program, "u_vertex_colour");
  p->textured = glGetUniformLocation(p->program, "u_textured");
  p->texture = glGetUniformLocation(p->program, "u_texture");
  p->light = glGetUniformLocation(p->program, "u_light");
  p->lit = glGetUniformLocation(p->program, "u_lit");
  p->point_size = glGetUniformLocation(p->program, "u_point_size");
  return true;
}

}  // namespace modeler
