// The orbit camera of the 3D view.
#include "modeler/window/view_camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace modeler {

namespace {

// A view without width or height counts as square, which keeps zero out of the divisions made with
// the aspect.
float aspect_of(int w, int h) {
  return w > 0 && h > 0 ? static_cast<float>(w) / static_cast<float>(h) : 1.0f;
}

// Half the view's height at distance 1.
float half_height_per_distance(int w, int h) {
  const float narrow = std::tan(glm::radians(ViewCamera::kFieldOfView) * 0.5f);
  const float aspect = aspect_of(w, h);
  // In a view of 400 x 800 the aspect is 0.5: tan 20° = 0.364 becomes a half height of 0.728, and
  // the half width is 0.364 again.
  return aspect < 1.0f ? narrow / aspect : narrow;
}

}  // namespace

float ViewCamera::half_height(int w, int h) {
  return half_height_per_distance(w, h);
}

void ViewCamera::set_bounds(const glm::vec3 &min, const glm::vec3 &max) {
  centre_ = (min + max) * 0.5f;
  // The floor keeps the radius positive for a single point; the fitted distance, the zoom limits
  // and the depth planes are all multiples of it.
  radius_ = std::max(glm::length(max - min) * 0.5f, 1e-3f);
}

// The sine, not the tangent, is needed because the view's edge rays touch the sphere in front of
// its centre. The distance comes to about 3.07 radii. Yaw and pitch keep their values.
void ViewCamera::fit(const glm::vec3 &min, const glm::vec3 &max) {
  set_bounds(min, max);
  target = centre_;
  // The sphere fits the narrower side of a square-ish view, with a margin.
  distance = radius_ / std::sin(glm::radians(kFieldOfView) * 0.5f) * 1.05f;
}

void ViewCamera::top_view() {
  yaw = 0.0f;
  pitch = 90.0f;
}

void ViewCamera::oblique_view() {
  yaw = 0.0f;
  pitch = kObliquePitch;
}

void ViewCamera::orbit(float dx, float dy) {
  yaw = std::fmod(yaw + dx * 0.4f, 360.0f);
  // A drag of 100 pixels turns 40 degrees. The clamp stops at straight down and straight up, so
  // the picture cannot tip over upside down.
  pitch = std::clamp(pitch + dy * 0.4f, -90.0f, 90.0f);
}

glm::mat4 ViewCamera::view() const {
  // The product acts on a point from the last factor to the first: shift the target to the origin,
  // turn by yaw, tilt by pitch, then push back by `distance` along -z.
  glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, -distance));
  m = glm::rotate(m, glm::radians(pitch), glm::vec3(1.0f, 0.0f, 0.0f));
  m = glm::rotate(m, glm::radians(-yaw), glm::vec3(0.0f, 1.0f, 0.0f));
  return glm::translate(m, -target);
}

glm::mat4 ViewCamera::projection(int w, int h) const {
  const float aspect = aspect_of(w, h);
  // The depth range spans the bounding sphere as seen from the eye now.
  const glm::vec4 eye_centre = view() * glm::vec4(centre_, 1.0f);
  const float depth = -eye_centre.z;
  // With radius 10 and the centre 30 away, the planes lie at 19.9 and 40.1. When the eye is inside
  // the sphere the near plane would be negative, so it is held at a ten-thousandth of the far
  // plane; the far plane has its own floor for a sphere behind the eye.
  const float far_plane = std::max(depth + radius_ * 1.01f, radius_ * 1e-3f);
  const float near_plane = std::max(depth - radius_ * 1.01f, far_plane * 1e-4f);
  const float fovy = 2.0f * std::atan(half_height_per_distance(w, h));
  return glm::perspective(fovy, aspect, near_plane, far_plane);
}

void ViewCamera::pan(float dx, float dy, int w, int h) {
  const glm::mat4 v = view();
  // glm stores columns first, so these are the first two rows of the rotation: the camera's right
  // and up directions in the scene.
  const glm::vec3 right(v[0][0], v[1][0], v[2][0]);
  const glm::vec3 up(v[0][1], v[1][1], v[2][1]);
  // Scene units per pixel at the target's depth, so what lies there follows the pointer exactly.
  // Screen y grows downward, hence the opposite sign of `dy` below.
  const float per_pixel = 2.0f * distance * half_height_per_distance(w, h) / std::max(h, 1);
  target -= (right * dx - up * dy) * per_pixel;
}

void ViewCamera::zoom_at(float factor, float x, float y, int w, int h) {
  const float wanted = std::clamp(distance * factor, radius_ * 1e-4f, radius_ * 100.0f);
  // The factor is taken again from the clamped distance: at a zoom limit it becomes 1 and the
  // target does not drift.
  factor = wanted / distance;
  const glm::mat4 v = view();
  const glm::vec3 right(v[0][0], v[1][0], v[2][0]);
  const glm::vec3 up(v[0][1], v[1][1], v[2][1]);
  const float half_h = distance * half_height_per_distance(w, h);
  const float half_w = half_h * aspect_of(w, h);
  // Pixels become -1 to 1 with y turned upward; x = 600 of 800 gives 0.5. If the pointer is 10
  // units right of the target and the factor is 0.5, the target moves 5: the remaining 5 units
  // fill the same share of the halved view.
  const float nx = w > 0 ? 2.0f * x / w - 1.0f : 0.0f;
  const float ny = h > 0 ? 1.0f - 2.0f * y / h : 0.0f;
  // The point under the pointer on the plane through the target stays where it is.
  target += (1.0f - factor) * (right * (nx * half_w) + up * (ny * half_h));
  distance = wanted;
}

}  // namespace modeler
