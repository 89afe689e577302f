/*
 * vec3.h - the few vector operations the solid writers share: the slicer's frame and the
 * facet normals are worked out in doubles, then stored as floats.
 */
#ifndef MODELER_MESH_VEC3_H
#define MODELER_MESH_VEC3_H

#include <cmath>

namespace modeler {

struct Vec {
  double x, y, z;
};

inline Vec operator-(Vec a, Vec b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline double dot(Vec a, Vec b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec cross(Vec a, Vec b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
/* The direction of a; zero for a zero vector (a facet with no area has no normal). */
inline Vec unit(Vec a) {
  double l = std::sqrt(dot(a, a));
  return l > 0.0 ? Vec{a.x / l, a.y / l, a.z / l} : Vec{0.0, 0.0, 0.0};
}

}  // namespace modeler

#endif
