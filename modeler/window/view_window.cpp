// The host's 3D viewport.
#include "modeler/window/view_window.h"

#include <FL/Fl.H>
#include <epoxy/gl.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <glm/gtc/type_ptr.hpp>
#include <new>
#include <vector>

#include "modeler/window/view_shader.h"
#include "platform/file_open.h"

namespace modeler {

// The GL objects of one context; a new context (the window shown again) gets new ones.
struct ViewGpu {
  ViewProgram program;
  bool program_failed = false;
  GLuint vao = 0;
  GLuint buffers[5] = {0, 0, 0, 0, 0}; /* positions, normals, colours, uv, indices */
  GLuint texture = 0;
  bool has_texture = false;
  std::vector<std::size_t> level_offsets; /* of each coarse level in the index buffer */
};

namespace {

enum { kPositions, kNormals, kColours, kUv, kIndices };

constexpr float kPointSize = 3.0f;

void fill_buffer(GLenum target, GLuint buffer, std::size_t bytes, const void *data) {
  glBindBuffer(target, buffer);
  glBufferData(target, static_cast<GLsizeiptr>(bytes), bytes > 0 ? data : nullptr, GL_STATIC_DRAW);
}

}  // namespace

MeshView::MeshView(int x, int y, int w, int h) : Fl_Gl_Window(x, y, w, h) {
  mode(FL_RGB | FL_DOUBLE | FL_DEPTH | FL_OPENGL3);
}

MeshView::~MeshView() {
  Fl::remove_timeout(settle, this);
}

void MeshView::moved() {
  moving_ = true;
  Fl::remove_timeout(settle, this);
  Fl::add_timeout(kSettleSeconds, settle, this);
  redraw();
}

void MeshView::settle(void *data) {
  auto *view = static_cast<MeshView *>(data);
  view->moving_ = false;
  if (!view->mesh_.coarse.empty()) view->redraw();
}

void MeshView::show_mesh(const HostMesh *mesh) {
  // The height factor is the user's choice of how to look, kept from run to run.
  mesh_ = ViewMesh();  // the last run's copy goes first, so that two are never held at once
  shape_ = ViewShape();
  try {
    mesh_ = view_mesh_build(mesh);
  } catch (const std::bad_alloc &) {
    out_of_memory();
  }
  reshape();
  camera_.fit(glm::make_vec3(shape_.min), glm::make_vec3(shape_.max));
  moved();
  if (on_view_changed) on_view_changed();
}

void MeshView::set_texture(const std::string &path) {
  if (path == texture_path_) return;
  texture_path_ = path;
  texture_dirty_ = true;
  redraw();
}

void MeshView::reshape() {
  try {
    shape_ = view_mesh_shape(mesh_, exaggeration());
  } catch (const std::bad_alloc &) {
    out_of_memory();
  }
  dirty_ = true;
}

void MeshView::out_of_memory() {
  // The view's copy costs about as much again as the host's mesh: without the room for it the
  // view stays empty, and the mesh itself is untouched.
  mesh_ = ViewMesh();
  shape_ = ViewShape();
  if (on_message) on_message("The mesh is too large for the 3D view in the memory left.");
}

void MeshView::top_view() {
  camera_.top_view();
  moved();
}

void MeshView::oblique_view() {
  camera_.oblique_view();
  moved();
}

void MeshView::reset_view() {
  // The camera only: the height factor has keys of its own (E, shift-E).
  camera_.fit(glm::make_vec3(shape_.min), glm::make_vec3(shape_.max));
  camera_.oblique_view();
  moved();
  if (on_view_changed) on_view_changed();
}

void MeshView::toggle_wireframe() {
  wireframe_ = !wireframe_;
  redraw();
  if (on_view_changed) on_view_changed();
}

void MeshView::step_exaggeration(int step) {
  exaggeration_step_ = ((exaggeration_step_ + step) % 4 + 4) % 4;
  reshape();
  // The camera stays; only the depth range follows the taller bounds.
  camera_.set_bounds(glm::make_vec3(shape_.min), glm::make_vec3(shape_.max));
  moved();
  if (on_view_changed) on_view_changed();
}

void MeshView::resize(int x, int y, int w, int h) {
  Fl_Gl_Window::resize(x, y, w, h);
  moved();
}

/* ---- Drawing --------------------------------------------------------------------------------- */

bool MeshView::upload() {
  ViewGpu &g = *gpu_;
  // GL keeps an error until it is asked for: one left by an earlier frame (a window squeezed
  // to nothing) must not be taken for this upload's.
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; i++) {
  }
  if (g.vao == 0) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(5, g.buffers);
  }
  const std::size_t n = mesh_.points;
  glBindVertexArray(g.vao);
  fill_buffer(GL_ARRAY_BUFFER, g.buffers[kPositions], shape_.positions.size() * sizeof(float),
              shape_.positions.data());
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
  glEnableVertexAttribArray(0);
  fill_buffer(GL_ARRAY_BUFFER, g.buffers[kNormals], shape_.normals.size() * sizeof(float),
              shape_.normals.data());
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
  glEnableVertexAttribArray(1);
  if (mesh_.rgba.size() == 4 * n && n > 0) {
    fill_buffer(GL_ARRAY_BUFFER, g.buffers[kColours], mesh_.rgba.size(), mesh_.rgba.data());
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, nullptr);
    glEnableVertexAttribArray(2);
  } else {
    glDisableVertexAttribArray(2);
    glVertexAttrib4f(2, 0.0f, 0.0f, 0.0f, 0.0f);
  }
  if (mesh_.uv.size() == 2 * n && n > 0) {
    fill_buffer(GL_ARRAY_BUFFER, g.buffers[kUv], mesh_.uv.size() * sizeof(float), mesh_.uv.data());
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(3);
  } else {
    glDisableVertexAttribArray(3);
    glVertexAttrib2f(3, 0.0f, 0.0f);
  }
  // The whole mesh's triangles, then each coarse level's.
  std::size_t total = mesh_.triangles.size();
  for (const CoarseLevel &level : mesh_.coarse) total += level.triangles.size();
  fill_buffer(GL_ELEMENT_ARRAY_BUFFER, g.buffers[kIndices], total * sizeof(std::uint32_t), nullptr);
  std::size_t at = 0;
  const auto append = [&](const std::vector<std::uint32_t> &indices) {
    if (!indices.empty())
      glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(at * sizeof(std::uint32_t)),
                      static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                      indices.data());
    at += indices.size();
  };
  append(mesh_.triangles);
  g.level_offsets.clear();
  for (const CoarseLevel &level : mesh_.coarse) {
    g.level_offsets.push_back(at);
    append(level.triangles);
  }
  glBindVertexArray(0);
  return glGetError() == GL_NO_ERROR;
}

int MeshView::detail_level() {
  if (mesh_.coarse.empty()) return -1;
  if (moving_) return 0;
  // Still: the coarsest level whose cells cover at most two pixels about where the mesh comes
  // nearest the eye, else the whole mesh.
  const float nearest = std::max(camera_.distance - mesh_.side * 0.5f, mesh_.side * 0.01f);
  const float pixels_per_unit =
      static_cast<float>(std::max(pixel_h(), 1)) / (2.0f * nearest * camera_.half_height(w(), h()));
  for (std::size_t i = 1; i < mesh_.coarse.size(); i++)
    if (mesh_.side / mesh_.coarse[i].cells * pixels_per_unit <= 2.0f) return static_cast<int>(i);
  return -1;
}

void MeshView::draw() {
  frames_++;
  if (!context_valid() || !gpu_) {
    // A new context: whatever the old one held is gone.
    gpu_ = std::make_unique<ViewGpu>();
    std::string why;
    if (!make_view_program(&gpu_->program, &why)) {
      gpu_->program_failed = true;
      if (on_message) on_message("The 3D view cannot draw: " + why);
    }
    dirty_ = true;
    texture_dirty_ = true;
  }
  glViewport(0, 0, std::max(pixel_w(), 0), std::max(pixel_h(), 0));  // negative is an error
  glClearColor(kBackground[0] / 255.0f, kBackground[1] / 255.0f, kBackground[2] / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  ViewGpu &g = *gpu_;
  if (g.program_failed) return;
  if (dirty_) {
    if (!upload() && on_message) on_message("The 3D view could not take the mesh.");
    dirty_ = false;
  }
  if (texture_dirty_) {
    texture_dirty_ = false;
    g.has_texture = false;
    if (!texture_path_.empty()) {
      int tw = 0, th = 0, channels = 0;
      stbi_set_flip_vertically_on_load(1);  // the map's v grows upward, as GL's rows do
      // Through the regular-file open: a FIFO put in the texture's place must not hang the view.
      unsigned char *pixels = nullptr;
      if (std::FILE *image = platform_fopen_regular(texture_path_.c_str())) {
        pixels = stbi_load_from_file(image, &tw, &th, &channels, 3);
        std::fclose(image);
      }
      GLint largest = 0;
      glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
      if (pixels == nullptr) {
        if (on_message) on_message("Cannot read the texture " + texture_path_);
      } else if (tw > largest || th > largest) {
        if (on_message)
          on_message("The texture " + texture_path_ + " is larger than this display can draw");
        stbi_image_free(pixels);
      } else {
        if (g.texture == 0) glGenTextures(1, &g.texture);
        glBindTexture(GL_TEXTURE_2D, g.texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, tw, th, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels);
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        stbi_image_free(pixels);
        g.has_texture = true;
      }
    }
  }
  last_still_ = true;
  if (mesh_.points == 0) return;

  /* --- One draw per surface, or the points --- */
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_PROGRAM_POINT_SIZE);
  const glm::mat4 mvp = camera_.projection(w(), h()) * camera_.view();
  const glm::vec3 sun = glm::normalize(glm::vec3(-1.0f, 1.4f, -1.0f));  // from the north-west
  glUseProgram(g.program.program);
  glUniformMatrix4fv(g.program.mvp, 1, GL_FALSE, glm::value_ptr(mvp));
  glUniform3fv(g.program.light, 1, glm::value_ptr(sun));
  glUniform1i(g.program.vertex_colour, mesh_.rgba.empty() ? 0 : 1);
  const bool textured = g.has_texture && !mesh_.uv.empty();
  glUniform1i(g.program.textured, textured ? 1 : 0);
  glUniform1i(g.program.texture, 0);
  glUniform1f(g.program.point_size, kPointSize);
  if (textured) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, g.texture);
  }
  glPolygonMode(GL_FRONT_AND_BACK, wireframe_ ? GL_LINE : GL_FILL);
  glBindVertexArray(g.vao);
  if (mesh_.triangles.empty()) {
    const std::array<float, 3> land = surface_colour("", 0);
    glUniform1i(g.program.lit, 0);
    glUniform3fv(g.program.surface, 1, land.data());
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(mesh_.points));
  } else {
    glUniform1i(g.program.lit, 1);
    const int level = detail_level();
    const std::vector<SurfaceGroup> &groups = level < 0 ? mesh_.groups : mesh_.coarse[level].groups;
    const std::size_t offset = level < 0 ? 0 : g.level_offsets[level];
    for (const SurfaceGroup &group : groups) {
      glUniform3fv(g.program.surface, 1, group.rgb.data());
      glDrawElements(
          GL_TRIANGLES, static_cast<GLsizei>(group.count), GL_UNSIGNED_INT,
          reinterpret_cast<const void *>((offset + group.first) * sizeof(std::uint32_t)));
    }
    last_still_ = !moving_ || mesh_.coarse.empty();
  }
  glBindVertexArray(0);
  glUseProgram(0);
}

/* ---- Input ----------------------------------------------------------------------------------- */

int MeshView::handle(int event) {
  switch (event) {
    case FL_PUSH:
      take_focus();
      drag_x_ = Fl::event_x();
      drag_y_ = Fl::event_y();
      panning_ = Fl::event_button() == FL_MIDDLE_MOUSE || (Fl::event_state() & FL_SHIFT) != 0;
      return 1;
    case FL_DRAG: {
      const int dx = Fl::event_x() - drag_x_, dy = Fl::event_y() - drag_y_;
      drag_x_ = Fl::event_x();
      drag_y_ = Fl::event_y();
      if (panning_)
        camera_.pan(static_cast<float>(dx), static_cast<float>(dy), w(), h());
      else
        camera_.orbit(static_cast<float>(dx), static_cast<float>(dy));
      moved();
      return 1;
    }
    case FL_RELEASE:
    case FL_FOCUS:
    case FL_UNFOCUS:
    case FL_ENTER:
    case FL_LEAVE:
    case FL_MOVE:
      return 1;
    case FL_MOUSEWHEEL: {
      const int steps = Fl::event_dy();
      if (steps == 0) return 0;
      camera_.zoom_at(std::pow(1.15f, static_cast<float>(steps)), static_cast<float>(Fl::event_x()),
                      static_cast<float>(Fl::event_y()), w(), h());
      moved();
      return 1;
    }
    case FL_KEYBOARD:
    case FL_SHORTCUT: {
      if (Fl::event_state() & (FL_CTRL | FL_ALT | FL_META)) return 0;
      switch (Fl::event_key()) {
        case 't':
          top_view();
          return 1;
        case 'o':
          oblique_view();
          return 1;
        case 'r':
          reset_view();
          return 1;
        case 'w':
          toggle_wireframe();
          return 1;
        case 'e':
          step_exaggeration((Fl::event_state() & FL_SHIFT) ? -1 : 1);
          return 1;
        default:
          return 0;
      }
    }
    default:
      return Fl_Gl_Window::handle(event);
  }
}

}  // namespace modeler
