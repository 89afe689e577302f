#include "orogena/mesh/local_projection.h"

#include <math.h>
#include <stdio.h>

// The exact factor, not the 3.1415926535 of the older modes: ground metres are compared
// with geodesic distances here, and nothing older depends on these bits.
#define RADIANS_PER_DEGREE (3.14159265358979323846 / 180.0)

/* ---- Gauss's conformal sphere ---------------------------------------------------------- */

// w = tan^2(pi/4 + chi/2) for the conformal latitude chi of geodetic latitude phi.
static double conformal_w(const LocalProjection *p, double sin_phi) {
  double sa = (1.0 + sin_phi) / (1.0 - sin_phi);
  double sb = (1.0 - p->e * sin_phi) / (1.0 + p->e * sin_phi);
  return p->c * pow(sa * pow(sb, p->e), p->n);
}

// chi from w, through the arc tangent so that the poles (w = 0 or infinity) stay exact.
static double conformal_latitude(double w) {
  return 2.0 * atan(sqrt(w)) - 3.14159265358979323846 / 2.0;
}

void local_projection_init(LocalProjection *p, double lon0, double lat0) {
  const double f = 1.0 / WGS84_INVERSE_FLATTENING;
  const double e2 = f * (2.0 - f);
  const double phi0 = lat0 * RADIANS_PER_DEGREE;
  const double sin_phi0 = sin(phi0), cos_phi0 = cos(phi0);
  const double d = 1.0 - e2 * sin_phi0 * sin_phi0;
  const double rho0 = WGS84_SEMI_MAJOR_AXIS * (1.0 - e2) / (d * sqrt(d));
  const double nu0 = WGS84_SEMI_MAJOR_AXIS / sqrt(d);
  p->lon0 = lon0;
  p->lat0 = lat0;
  p->k0 = 1.0;
  p->e = sqrt(e2);
  p->radius = sqrt(rho0 * nu0);
  p->n = sqrt(1.0 + e2 * pow(cos_phi0, 4.0) / (1.0 - e2));
  // c makes the centre's conformal latitude the one its own w gives.
  p->c = 1.0;
  double w1 = conformal_w(p, sin_phi0);
  double sin_chi00 = (w1 - 1.0) / (w1 + 1.0);
  if (fabs(sin_phi0) < 1.0)
    p->c = (p->n + sin_phi0) * (1.0 - sin_chi00) / ((p->n - sin_phi0) * (1.0 + sin_chi00));
  double chi0 = fabs(sin_phi0) < 1.0 ? conformal_latitude(p->c * w1) : phi0;
  p->sin_chi0 = sin(chi0);
  p->cos_chi0 = cos(chi0);
}

void local_projection_set_scale(LocalProjection *p, double k0) {
  p->k0 = k0;
}

/* ---- Stereographic from the opposite point ---------------------------------------------- */

void local_projection_column(const LocalProjection *p, double lon, LocalColumn *column) {
  double dlon = fmod(lon - p->lon0, 360.0);
  if (dlon > 180.0) dlon -= 360.0;
  if (dlon < -180.0) dlon += 360.0;
  const double lambda = p->n * dlon * RADIANS_PER_DEGREE;
  column->sin_lambda = sin(lambda);
  column->cos_lambda = cos(lambda);
}

void local_projection_row(const LocalProjection *p, double lat, LocalRow *row) {
  const double sin_phi = sin(lat * RADIANS_PER_DEGREE);
  const double chi = lat >= 90.0    ? 3.14159265358979323846 / 2.0
                     : lat <= -90.0 ? -3.14159265358979323846 / 2.0
                                    : conformal_latitude(conformal_w(p, sin_phi));
  row->sin_chi = sin(chi);
  row->cos_chi = cos(chi);
}

int local_projection_point(const LocalProjection *p, const LocalColumn *column, const LocalRow *row,
                           double *east, double *north, double *distance) {
  // cos of the angular distance from the centre on the conformal sphere
  const double cos_c = row->sin_chi * p->sin_chi0 + row->cos_chi * p->cos_chi0 * column->cos_lambda;
  const double limit = cos(LOCAL_PROJECTION_MAX_DISTANCE_DEG * RADIANS_PER_DEGREE);
  if (!(cos_c >= limit - 1e-12)) return -1;
  const double b = 1.0 + cos_c;
  const double two_rk = 2.0 * p->radius * p->k0;
  *east = two_rk * row->cos_chi * column->sin_lambda / b;
  *north =
      two_rk * (row->sin_chi * p->cos_chi0 - row->cos_chi * p->sin_chi0 * column->cos_lambda) / b;
  if (distance != NULL) *distance = acos(cos_c > 1.0 ? 1.0 : cos_c);
  return 0;
}

int local_projection_forward(const LocalProjection *p, double lon, double lat, double *east,
                             double *north, double *distance) {
  LocalColumn column;
  LocalRow row;
  local_projection_column(p, lon, &column);
  local_projection_row(p, lat, &row);
  return local_projection_point(p, &column, &row, east, north, distance);
}

int local_projection_text(const LocalProjection *p, char *text, size_t size) {
  int n = snprintf(text, size,
                   "+proj=sterea +lat_0=%.15g +lon_0=%.15g +k=%.15g +x_0=0 +y_0=0 +ellps=WGS84 "
                   "+units=m",
                   p->lat0, p->lon0, p->k0);
  if (n < 0 || (size_t)n >= size) {
    if (size > 0) text[0] = '\0';
    return -1;
  }
  return 0;
}

/* ---- Lengths on the ellipsoid ---------------------------------------------------------- */

double wgs84_parallel_arc(double lat, double dlon) {
  const double f = 1.0 / WGS84_INVERSE_FLATTENING;
  const double e2 = f * (2.0 - f);
  const double phi = lat * RADIANS_PER_DEGREE;
  const double s = sin(phi);
  const double nu = WGS84_SEMI_MAJOR_AXIS / sqrt(1.0 - e2 * s * s);
  return fabs(nu * cos(phi) * dlon * RADIANS_PER_DEGREE);
}

// The radius of curvature of the meridian varies slowly and smoothly: Simpson's rule over 64
// steps is exact to well below a millimetre per degree.
double wgs84_meridian_arc(double lat1, double lat2) {
  const double f = 1.0 / WGS84_INVERSE_FLATTENING;
  const double e2 = f * (2.0 - f);
  const int steps = 64;
  const double a = lat1 * RADIANS_PER_DEGREE, b = lat2 * RADIANS_PER_DEGREE;
  const double h = (b - a) / steps;
  double sum = 0.0;
  for (int i = 0; i <= steps; i++) {
    const double s = sin(a + i * h);
    const double d = 1.0 - e2 * s * s;
    const double m = WGS84_SEMI_MAJOR_AXIS * (1.0 - e2) / (d * sqrt(d));
    sum += m * (i == 0 || i == steps ? 1.0 : (i % 2 == 1 ? 4.0 : 2.0));
  }
  return fabs(sum * h / 3.0);
}
