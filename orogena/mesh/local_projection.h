/*
 * local_projection.h - true ground metres about an area's centre ("LOCAL" coordinate mode).
 *
 * An ellipsoidal oblique stereographic on WGS 84: the ellipsoid is first mapped conformally
 * onto a sphere of radius sqrt(M0 N0) (Gauss), which is then projected stereographically from
 * the point opposite the centre. Both steps are conformal, so shapes are kept and the scale
 * depends only on the distance c from the centre, growing as 1 / cos^2(c / 2): about c^2 / 4.
 *
 * The scale at the centre, k0, is chosen for the area (points_local.c): of the lines between
 * its corners and edge middles, the edges come out longest and the lines through the centre
 * shortest, and k0 makes both err by the same amount, one long, one short. Over a 10 x 10
 * degree area that is 0.095 %, over 5 x 5 degrees 0.024 %.
 *
 * Coordinates: east along the centre's parallel, north along the centre's meridian, metres,
 * the centre at (0, 0). The same numbers as PROJ's
 *   +proj=sterea +lat_0=LAT +lon_0=LON +k=K0 +x_0=0 +y_0=0 +ellps=WGS84 +units=m
 * which local_projection_text writes, for saved files to name it.
 *
 *   LocalProjection p;
 *   local_projection_init(&p, 10.5, 46.5);
 *   local_projection_set_scale(&p, 0.9995);
 *   double e, n;
 *   if (local_projection_forward(&p, 11.0, 47.0, &e, &n) != 0) ... the point lies too far
 */
#ifndef OROGENA_MESH_LOCAL_PROJECTION_H
#define OROGENA_MESH_LOCAL_PROJECTION_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define WGS84_SEMI_MAJOR_AXIS 6378137.0
#define WGS84_INVERSE_FLATTENING 298.257223563

/* Points farther than this from the centre (angular distance on the conformal sphere) are
 * refused: the scale there is already twice the centre's, and grows without bound beyond. */
#define LOCAL_PROJECTION_MAX_DISTANCE_DEG 90.0

typedef struct LocalProjection {
  double lon0, lat0;         /* the centre, degrees */
  double k0;                 /* scale at the centre */
  double e;                  /* eccentricity */
  double radius;             /* of the conformal sphere, sqrt(M0 N0), metres */
  double n, c;               /* Gauss's constants of the conformal latitude */
  double sin_chi0, cos_chi0; /* conformal latitude of the centre */
} LocalProjection;

/* The projection about (lon0, lat0), degrees, with k0 = 1. lat0 within -90..90. */
void local_projection_init(LocalProjection *p, double lon0, double lat0);
void local_projection_set_scale(LocalProjection *p, double k0);

/* The point (lon, lat), degrees (lon taken about lon0, any turn of 360), as east and north
 * metres. *distance, when not null, gets the angular distance from the centre in radians.
 * Returns 0, or -1 (east and north left as they were) for a point farther than
 * LOCAL_PROJECTION_MAX_DISTANCE_DEG. */
int local_projection_forward(const LocalProjection *p, double lon, double lat, double *east,
                             double *north, double *distance);

/* Lengths on the WGS 84 ellipsoid, metres: of the parallel at LAT over DLON degrees of
 * longitude, and of the meridian between latitudes LAT1 and LAT2 (degrees). */
double wgs84_parallel_arc(double lat, double dlon);
double wgs84_meridian_arc(double lat1, double lat2);

/* The same in two halves, for a grid: what a longitude and what a latitude contribute, each
 * worked out once per column and per row, then combined per point (bit for bit what
 * local_projection_forward gives). */
typedef struct LocalColumn {
  double sin_lambda, cos_lambda;
} LocalColumn;
typedef struct LocalRow {
  double sin_chi, cos_chi;
} LocalRow;
void local_projection_column(const LocalProjection *p, double lon, LocalColumn *column);
void local_projection_row(const LocalProjection *p, double lat, LocalRow *row);
int local_projection_point(const LocalProjection *p, const LocalColumn *column, const LocalRow *row,
                           double *east, double *north, double *distance);

/* The PROJ definition of the projection, always terminated. Returns 0, or -1 when SIZE was
 * too small (the text is then empty). */
int local_projection_text(const LocalProjection *p, char *text, size_t size);

#ifdef __cplusplus
}
#endif

#endif
