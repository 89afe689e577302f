/*
 * view_camera.h - the 3D view's camera: an orbit round a target point.
 *
 * The scene is in the view mesh's local frame (x east, y up, z south). The camera looks at
 * `target` from `distance` away, turned by `yaw` round the vertical (0: looking north) and
 * raised by `pitch` (90 degrees: straight down, north at the top of the picture). Fitting
 * puts the target at the centre of the bounds and backs off until the bounding sphere fills
 * the view; near and far planes follow the bounds, so that depth keeps its precision at any
 * zoom.
 */
#ifndef MODELER_WINDOW_VIEW_CAMERA_H
#define MODELER_WINDOW_VIEW_CAMERA_H

#include <glm/glm.hpp>

namespace modeler {

class ViewCamera {
 public:
  // Degrees, across the narrower side of the view, so that a fitted mesh stays whole in a
  // window narrower than it is tall.
  static constexpr float kFieldOfView = 40.0f;
  static constexpr float kObliquePitch = 35.0f;

  // The scene's bounds: the target goes to their centre and the whole box into view.
  void fit(const glm::vec3 &min, const glm::vec3 &max);
  // Only the bounds, for the depth range, when heights change but the view should not.
  void set_bounds(const glm::vec3 &min, const glm::vec3 &max);
  void top_view();      // straight down, north up
  void oblique_view();  // from the south, looking down at kObliquePitch

  // Mouse motions in pixels, in a view of w x h pixels.
  void orbit(float dx, float dy);
  void pan(float dx, float dy, int w, int h);
  // Zoom by `factor` (< 1 closer) keeping the point under (x, y) of a w x h view in place.
  void zoom_at(float factor, float x, float y, int w, int h);

  // Half the view's height at distance 1, in a view of w x h pixels.
  static float half_height(int w, int h);

  glm::mat4 view() const;
  glm::mat4 projection(int w, int h) const;

  float yaw = 0.0f, pitch = kObliquePitch, distance = 1.0f;
  glm::vec3 target{0.0f};

 private:
  glm::vec3 centre_{0.0f};
  float radius_ = 1.0f;
};

}  // namespace modeler

#endif
