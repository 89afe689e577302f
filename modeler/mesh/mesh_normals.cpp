// Smooth vertex normals in the OBJ/glTF frame.
#include <cmath>

#include "modeler/mesh/mesh_frame.h"

namespace modeler {

void mesh_centre(const HostMesh &mesh, double centre[3]) {
  const std::size_t points = mesh.point_count();
  for (int k = 0; k < 3; k++) centre[k] = 0.0;
  if (points == 0) return;
  double lo[3], hi[3];
  for (int k = 0; k < 3; k++) lo[k] = hi[k] = mesh.xyz[k];
  for (std::size_t p = 1; p < points; p++)
    for (int k = 0; k < 3; k++) {
      lo[k] = std::min(lo[k], mesh.xyz[3 * p + k]);
      hi[k] = std::max(hi[k], mesh.xyz[3 * p + k]);
    }
  for (int k = 0; k < 3; k++) centre[k] = lo[k] + (hi[k] - lo[k]) * 0.5;
}

std::vector<float> smooth_normals(const HostMesh &mesh) {
  const std::size_t points = mesh.point_count();
  // Sums in double, from positions relative to the centre: a geocentric terrain lies
  // 6,400 km from the origin, where the cross product of nearby points would lose its digits.
  std::vector<double> sum(points * 3, 0.0);
  double centre[3];
  mesh_centre(mesh, centre);
  auto at = [&](std::uint32_t p, double v[3]) {
    v[0] = mesh.xyz[3 * std::size_t(p)] - centre[0];
    v[1] = mesh.xyz[3 * std::size_t(p) + 1] - centre[1];
    v[2] = -(mesh.xyz[3 * std::size_t(p) + 2] - centre[2]);
  };
  for_each_saved_triangle(mesh, [&](std::uint32_t a, std::uint32_t b, std::uint32_t c,
                                    std::uint16_t) {
    double pa[3], pb[3], pc[3];
    at(a, pa);
    at(b, pb);
    at(c, pc);
    double u[3] = {pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2]};
    double v[3] = {pc[0] - pa[0], pc[1] - pa[1], pc[2] - pa[2]};
    // Not normalised: its length is twice the triangle's area, which is the weight.
    double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    for (std::uint32_t p : {a, b, c})
      for (int k = 0; k < 3; k++) sum[3 * std::size_t(p) + k] += n[k];
  });
  std::vector<float> normals(points * 3);
  for (std::size_t p = 0; p < points; p++) {
    double *n = &sum[3 * p];
    double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(length > 0.0) || !std::isfinite(length)) {
      normals[3 * p] = 0.0f;
      normals[3 * p + 1] = 1.0f;
      normals[3 * p + 2] = 0.0f;
      continue;
    }
    for (int k = 0; k < 3; k++) normals[3 * p + k] = static_cast<float>(n[k] / length);
  }
  return normals;
}

}  // namespace modeler
