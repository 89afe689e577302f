/*
 * view_window.h - the host's 3D viewport (the window; view_mesh.h is the mesh it draws): the
 * mesh the host holds, drawn with OpenGL 3.3 core in an FLTK GL window (Mesa's software
 * renderer where there is no GPU).
 *
 * show_mesh() takes the mesh after each run and fits the view to it; the mesh is lit with
 * smooth normals and coloured by its RGB vertex map, else by surface (sea as water), or by
 * the texture given with set_texture(); a mesh of points alone is drawn as points, and an
 * empty mesh as the empty background. A large mesh is drawn coarse (view_mesh.h) while the
 * view moves and for the first frame after a run; once it has been still for kSettleSeconds,
 * whole, or at a finer level when that level's cells are no larger than a pixel or two.
 *
 *   mouse  drag: orbit; shift-drag or middle-drag: pan; wheel: zoom about the pointer
 *   keys   t top view (north up), o oblique view, r reset the camera (fit, oblique),
 *          w wireframe on / off, e next vertical exaggeration (x1, x2, x5, x10), shift-e the
 *          one before; the exaggeration stays through r and from one run to the next
 */
#ifndef MODELER_WINDOW_VIEW_WINDOW_H
#define MODELER_WINDOW_VIEW_WINDOW_H

#include <FL/Fl_Gl_Window.H>

#include <functional>
#include <memory>
#include <string>

#include "modeler/window/view_camera.h"
#include "modeler/window/view_mesh.h"

namespace modeler {

struct HostMesh;
struct ViewGpu;

class MeshView : public Fl_Gl_Window {
 public:
  // The background an empty view shows.
  static constexpr unsigned char kBackground[3] = {46, 52, 64};
  static constexpr float kExaggerations[4] = {1.0f, 2.0f, 5.0f, 10.0f};
  static constexpr double kSettleSeconds = 0.25;

  MeshView(int x, int y, int w, int h);
  ~MeshView() override;

  // Copies what drawing needs out of the mesh (null: empty) and fits the view to it. Without
  // the memory for that copy the view is empty and on_message says why.
  void show_mesh(const HostMesh *mesh);
  // The image the mesh's TXUV map refers to; empty for none. A file that cannot be read is
  // told through on_message and the mesh drawn in its colours.
  void set_texture(const std::string &path);

  void top_view();
  void oblique_view();
  void reset_view();
  void toggle_wireframe();
  void step_exaggeration(int step = 1);
  float exaggeration() const { return kExaggerations[exaggeration_step_]; }
  bool wireframe() const { return wireframe_; }

  // Told when the view's state changes in a way a status line shows, and for problems.
  std::function<void()> on_view_changed;
  std::function<void(const std::string &)> on_message;

  ViewCamera &camera() { return camera_; }
  // Frames drawn so far, and whether the last one was the still picture (the whole mesh, or a
  // level as fine as the screen shows).
  unsigned long frames() const { return frames_; }
  bool last_frame_still() const { return last_still_; }
  // The next frames are coarse until the view has been still for kSettleSeconds.
  void moved();

  void draw() override;
  int handle(int event) override;
  void resize(int x, int y, int w, int h) override;

 private:
  void reshape();
  void out_of_memory();
  // The coarse level to draw now (view_mesh.h), or -1 for the whole mesh.
  int detail_level();
  bool upload();
  static void settle(void *view);

  ViewMesh mesh_;
  ViewShape shape_;
  ViewCamera camera_;
  std::unique_ptr<ViewGpu> gpu_;
  std::string texture_path_;
  bool dirty_ = false;          // the arrays changed since the last upload
  bool texture_dirty_ = false;  // the texture file changed
  bool wireframe_ = false;
  int exaggeration_step_ = 0;
  int drag_x_ = 0, drag_y_ = 0;
  bool panning_ = false;
  unsigned long frames_ = 0;
  bool moving_ = false;
  bool last_still_ = false;
};

}  // namespace modeler

#endif
