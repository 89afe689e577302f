#include "orogena/mesh/greedy.h"

#include <math.h>
#include <pthread.h>
#include <stdlib.h>
#include <string.h>

/*
 * Greedy insertion (Garland and Heckbert): the area's rectangle starts as two triangles over
 * its corners; the triangle whose plane lies farthest from a grid position it covers takes
 * that position as a new corner, and the edges around it are flipped until the triangulation
 * is Delaunay again; until no triangle is farther than the bound from any position it covers.
 *
 * Halfedge e = 3t + i runs from corner i of triangle t to corner i + 1; twin[e] is the same
 * edge in the neighbouring triangle, or -1 on the outline. Corners go counter-clockwise with
 * x east and y north.
 */

// The rectangle a tile may insert into: its borders with other tiles are fixed.
typedef struct Clip {
  int32_t c0, c1, r0, r1;
} Clip;

typedef struct Work {
  const ImportContext *ctx;
  int32_t w, h;
  double bound;
  int32_t *px, *py; /* corners */
  size_t points, point_cap;
  int32_t *tv;   /* 3 corners a triangle */
  int32_t *twin; /* 3 halfedges a triangle */
  int32_t *cand; /* candidate position (x * h + y) of a triangle, -1: none */
  double *err;   /* its error */
  int32_t *qpos; /* the triangle's place in the heap, -1: not in it */
  size_t tris, tri_cap;
  int32_t *heap;
  size_t heap_len;
  int32_t *pending; /* triangles to scan after an insertion */
  size_t pending_len, pending_cap;
  int gaps;  /* some position has no data: triangles must not mix land and sea */
  Clip clip; /* where new corners may go */
  int failed;
} Work;

/* ---- Storage ------------------------------------------------------------------------- */

static int grow(void **p, size_t *cap, size_t need, size_t size) {
  if (need <= *cap) return 1;
  size_t n = *cap ? *cap : 64;
  while (n < need) n *= 2;
  void *q = realloc(*p, n * size);
  if (q == NULL) return 0;
  *p = q;
  *cap = n;
  return 1;
}

static int32_t add_point(Work *k, int32_t x, int32_t y) {
  size_t cap = k->point_cap;
  if (!grow((void **)&k->px, &cap, k->points + 1, sizeof(int32_t)) ||
      !grow((void **)&k->py, &k->point_cap, k->points + 1, sizeof(int32_t))) {
    k->failed = 1;
    return -1;
  }
  k->px[k->points] = x;
  k->py[k->points] = y;
  return (int32_t)k->points++;
}

static int32_t add_triangle(Work *k) {
  size_t need = k->tris + 1;
  if (need > k->tri_cap) {
    size_t cap = k->tri_cap ? k->tri_cap * 2 : 256;
    int32_t *tv = realloc(k->tv, cap * 3 * sizeof(int32_t));
    if (tv != NULL) k->tv = tv;
    int32_t *twin = realloc(k->twin, cap * 3 * sizeof(int32_t));
    if (twin != NULL) k->twin = twin;
    int32_t *cand = realloc(k->cand, cap * sizeof(int32_t));
    if (cand != NULL) k->cand = cand;
    double *err = realloc(k->err, cap * sizeof(double));
    if (err != NULL) k->err = err;
    int32_t *qpos = realloc(k->qpos, cap * sizeof(int32_t));
    if (qpos != NULL) k->qpos = qpos;
    int32_t *heap = realloc(k->heap, cap * sizeof(int32_t));
    if (heap != NULL) k->heap = heap;
    if (tv == NULL || twin == NULL || cand == NULL || err == NULL || qpos == NULL || heap == NULL) {
      k->failed = 1;
      return -1;
    }
    k->tri_cap = cap;
  }
  int32_t t = (int32_t)k->tris++;
  k->qpos[t] = -1;
  k->cand[t] = -1;
  k->err[t] = 0.0;
  return t;
}

static void set_triangle(Work *k, int32_t t, int32_t a, int32_t b, int32_t c) {
  k->tv[3 * t] = a;
  k->tv[3 * t + 1] = b;
  k->tv[3 * t + 2] = c;
}

static void link(Work *k, int32_t e, int32_t f) {
  k->twin[e] = f;
  if (f >= 0) k->twin[f] = e;
}

static void mark_pending(Work *k, int32_t t) {
  if (!grow((void **)&k->pending, &k->pending_cap, k->pending_len + 1, sizeof(int32_t))) {
    k->failed = 1;
    return;
  }
  k->pending[k->pending_len++] = t;
}

/* ---- The heap, largest error first (ties: the lower triangle number) ------------------ */

static int above(const Work *k, int32_t a, int32_t b) {
  return k->err[a] > k->err[b] || (k->err[a] == k->err[b] && a < b);
}

static void heap_swap(Work *k, size_t i, size_t j) {
  int32_t a = k->heap[i], b = k->heap[j];
  k->heap[i] = b;
  k->heap[j] = a;
  k->qpos[b] = (int32_t)i;
  k->qpos[a] = (int32_t)j;
}

static void heap_up(Work *k, size_t i) {
  while (i > 0) {
    size_t p = (i - 1) / 2;
    if (!above(k, k->heap[i], k->heap[p])) break;
    heap_swap(k, i, p);
    i = p;
  }
}

static void heap_down(Work *k, size_t i) {
  for (;;) {
    size_t l = 2 * i + 1, r = l + 1, m = i;
    if (l < k->heap_len && above(k, k->heap[l], k->heap[m])) m = l;
    if (r < k->heap_len && above(k, k->heap[r], k->heap[m])) m = r;
    if (m == i) return;
    heap_swap(k, i, m);
    i = m;
  }
}

static void heap_push(Work *k, int32_t t) {
  k->heap[k->heap_len] = t;
  k->qpos[t] = (int32_t)k->heap_len;
  heap_up(k, k->heap_len++);
}

static void heap_remove(Work *k, int32_t t) {
  int32_t i = k->qpos[t];
  if (i < 0) return;
  size_t last = --k->heap_len;
  if ((size_t)i != last) {
    heap_swap(k, (size_t)i, last);
    heap_down(k, (size_t)i);
    heap_up(k, (size_t)i);
  }
  k->qpos[t] = -1;
}

/* ---- Scanning a triangle ------------------------------------------------------------- */

// The rows of column x inside the triangle, edges included.
static int column_range(const double vx[3], const double vy[3], int32_t x, int32_t *lo,
                        int32_t *hi) {
  double ymin = 1e300, ymax = -1e300;
  for (int i = 0; i < 3; i++) {
    int j = (i + 1) % 3;
    double x0 = vx[i], x1 = vx[j];
    if ((x < x0 && x < x1) || (x > x0 && x > x1)) continue;
    double y;
    if (x0 == x1) {
      y = vy[i] < vy[j] ? vy[i] : vy[j];
      if (y < ymin) ymin = y;
      y = vy[i] < vy[j] ? vy[j] : vy[i];
      if (y > ymax) ymax = y;
      continue;
    }
    y = vy[i] + (x - x0) * (vy[j] - vy[i]) / (x1 - x0);
    if (y < ymin) ymin = y;
    if (y > ymax) ymax = y;
  }
  if (ymin > ymax) return 0;
  *lo = (int32_t)ceil(ymin - 1e-9);
  *hi = (int32_t)floor(ymax + 1e-9);
  return *lo <= *hi;
}

static double scan_error(const ImportContext *ctx, const int32_t x[3], const int32_t y[3],
                         const Clip *clip, int32_t *worst_at) {
  double *const *z = ctx->grid_sum;
  double vx[3] = {x[0], x[1], x[2]}, vy[3] = {y[0], y[1], y[2]};
  double z0 = z[x[0]][y[0]], z1 = z[x[1]][y[1]], z2 = z[x[2]][y[2]];
  double dx1 = vx[1] - vx[0], dy1 = vy[1] - vy[0], dx2 = vx[2] - vx[0], dy2 = vy[2] - vy[0];
  double det = dx1 * dy2 - dx2 * dy1;
  double gx = ((z1 - z0) * dy2 - (z2 - z0) * dy1) / det;
  double gy = (dx1 * (z2 - z0) - dx2 * (z1 - z0)) / det;
  int32_t xmin = x[0], xmax = x[0];
  for (int i = 1; i < 3; i++) {
    if (x[i] < xmin) xmin = x[i];
    if (x[i] > xmax) xmax = x[i];
  }
  double worst = 0.0;
  int32_t at = -1;
  for (int32_t c = xmin; c <= xmax; c++) {
    int32_t lo, hi;
    if (!column_range(vx, vy, c, &lo, &hi)) continue;
    if (clip != NULL) {
      if (c < clip->c0 || c > clip->c1) continue;
      if (lo < clip->r0) lo = clip->r0;
      if (hi > clip->r1) hi = clip->r1;
    }
    const double *zc = z[c];
    double base = z0 + gx * (double)(c - x[0]) - gy * (double)y[0];
    for (int32_t r = lo; r <= hi; r++) {
      double d = fabs(zc[r] - (base + gy * (double)r));
      if (d > worst) {
        worst = d;
        at = c * ctx->grid_rows + r;
      }
    }
  }
  if (worst_at != NULL) *worst_at = at;
  return worst;
}

double greedy_triangle_error(const ImportContext *ctx, const int32_t x[3], const int32_t y[3],
                             int32_t *worst_at) {
  return scan_error(ctx, x, y, NULL, worst_at);
}

// Whether the positions a triangle covers are land (data), sea (none) or both; for both, the
// position nearest its centre that is not a corner in *SPLIT_AT (else -1), so that splitting
// there halves the triangle rather than shaving a sliver off it.
enum { COVERS_LAND = 1, COVERS_SEA = 2 };
static int is_corner(const int32_t x[3], const int32_t y[3], int32_t c, int32_t r) {
  return (c == x[0] && r == y[0]) || (c == x[1] && r == y[1]) || (c == x[2] && r == y[2]);
}

static int covers(const ImportContext *ctx, const int32_t x[3], const int32_t y[3],
                  const Clip *clip, int32_t *split_at) {
  double vx[3] = {x[0], x[1], x[2]}, vy[3] = {y[0], y[1], y[2]};
  const double cx = (vx[0] + vx[1] + vx[2]) / 3.0, cy = (vy[0] + vy[1] + vy[2]) / 3.0;
  int32_t xmin = x[0], xmax = x[0];
  for (int i = 1; i < 3; i++) {
    if (x[i] < xmin) xmin = x[i];
    if (x[i] > xmax) xmax = x[i];
  }
  int kinds = 0;
  double best = HUGE_VAL;
  *split_at = -1;
  for (int32_t c = xmin; c <= xmax; c++) {
    int32_t lo, hi;
    if (!column_range(vx, vy, c, &lo, &hi)) continue;
    const int32_t *n = ctx->grid_count[c];
    for (int32_t r = lo; r <= hi && kinds != (COVERS_LAND | COVERS_SEA); r++)
      kinds |= n[r] > 0 ? COVERS_LAND : COVERS_SEA;
    // The rows of this column nearest the centre, corners passed over.
    int32_t r0 = (int32_t)floor(cy + 0.5);
    if (r0 < lo) r0 = lo;
    if (r0 > hi) r0 = hi;
    for (int32_t d = 0; d <= 1; d++)
      for (int32_t sgn = -1; sgn <= 1; sgn += 2) {
        int32_t r = r0 + sgn * d;
        if (r < lo || r > hi || is_corner(x, y, c, r)) continue;
        if (c < clip->c0 || c > clip->c1 || r < clip->r0 || r > clip->r1) continue;
        double dist = (c - cx) * (c - cx) + (r - cy) * (r - cy);
        if (dist < best) {
          best = dist;
          *split_at = c * ctx->grid_rows + r;
        }
      }
  }
  if (kinds != (COVERS_LAND | COVERS_SEA)) *split_at = -1;
  return kinds;
}

static void scan(Work *k, int32_t t) {
  int32_t x[3], y[3];
  for (int i = 0; i < 3; i++) {
    x[i] = k->px[k->tv[3 * t + i]];
    y[i] = k->py[k->tv[3 * t + i]];
  }
  int32_t at;
  double e;
  int kinds = k->gaps ? covers(k->ctx, x, y, &k->clip, &at) : COVERS_LAND;
  if (kinds == (COVERS_LAND | COVERS_SEA)) {
    // Land and sea under one triangle: split it before any error counts (a triangle with no
    // position but its corners stays, whatever its corners are).
    e = at >= 0 ? HUGE_VAL : 0.0;
  } else if (kinds == COVERS_SEA) {
    e = 0.0;  // all at sea level, as its corners
    at = -1;
  } else {
    e = scan_error(k->ctx, x, y, &k->clip, &at);
  }
  heap_remove(k, t);
  k->err[t] = e;
  k->cand[t] = at;
  if (e > k->bound && at >= 0) heap_push(k, t);
}

/* ---- Delaunay flips ------------------------------------------------------------------ */

// > 0 when d lies inside the circle through a, b, c (counter-clockwise).
static int64_t in_circle(const Work *k, int32_t a, int32_t b, int32_t c, int32_t d) {
  int64_t adx = k->px[a] - k->px[d], ady = k->py[a] - k->py[d];
  int64_t bdx = k->px[b] - k->px[d], bdy = k->py[b] - k->py[d];
  int64_t cdx = k->px[c] - k->px[d], cdy = k->py[c] - k->py[d];
  int64_t al = adx * adx + ady * ady, bl = bdx * bdx + bdy * bdy, cl = cdx * cdx + cdy * cdy;
  return adx * (bdy * cl - bl * cdy) - ady * (bdx * cl - bl * cdx) + al * (bdx * cdy - bdy * cdx);
}

// Edge e of triangle t, whose opposite corner is the new point: flipped while its other
// triangle's far corner lies inside the circle of t. Iterative, with an explicit stack.
static void legalize(Work *k, int32_t e0) {
  int32_t stack[1024];
  int n = 0;
  stack[n++] = e0;
  while (n > 0) {
    int32_t e = stack[--n];
    int32_t f = k->twin[e];
    if (f < 0) continue;
    int32_t t = e / 3, u = f / 3;
    int32_t ei = e % 3, fi = f % 3;
    // t = (a, b, p) with e = a->b; u = (b, a, q) with f = b->a.
    int32_t a = k->tv[3 * t + ei], b = k->tv[3 * t + (ei + 1) % 3], p = k->tv[3 * t + (ei + 2) % 3];
    int32_t q = k->tv[3 * u + (fi + 2) % 3];
    if (in_circle(k, a, b, p, q) <= 0) continue;
    // Outer halfedges: b->p (t), p->a (t), a->q (u), q->b (u).
    int32_t bp = k->twin[3 * t + (ei + 1) % 3], pa = k->twin[3 * t + (ei + 2) % 3];
    int32_t aq = k->twin[3 * u + (fi + 1) % 3], qb = k->twin[3 * u + (fi + 2) % 3];
    // New t = (p, a, q), u = (q, b, p).
    set_triangle(k, t, p, a, q);
    set_triangle(k, u, q, b, p);
    link(k, 3 * t, pa);
    link(k, 3 * t + 1, aq);
    link(k, 3 * t + 2, 3 * u + 2);
    link(k, 3 * u, qb);
    link(k, 3 * u + 1, bp);
    mark_pending(k, t);
    mark_pending(k, u);
    if (n + 2 <= (int)(sizeof stack / sizeof stack[0])) {
      stack[n++] = 3 * t + 1;  // a->q, opposite p
      stack[n++] = 3 * u;      // q->b, opposite p
    }
  }
}

/* ---- Insertion ----------------------------------------------------------------------- */

static int64_t orient(const Work *k, int32_t a, int32_t b, int32_t px, int32_t py) {
  return (int64_t)(k->px[b] - k->px[a]) * (py - k->py[a]) -
         (int64_t)(k->py[b] - k->py[a]) * (px - k->px[a]);
}

static void insert_point(Work *k, int32_t t, int32_t x, int32_t y) {
  heap_remove(k, t);
  int32_t on_edge = -1;
  for (int i = 0; i < 3; i++)
    if (orient(k, k->tv[3 * t + i], k->tv[3 * t + (i + 1) % 3], x, y) == 0) on_edge = i;
  int32_t p = add_point(k, x, y);
  if (p < 0) return;
  if (on_edge < 0) {
    int32_t a = k->tv[3 * t], b = k->tv[3 * t + 1], c = k->tv[3 * t + 2];
    int32_t ab = k->twin[3 * t], bc = k->twin[3 * t + 1], ca = k->twin[3 * t + 2];
    int32_t t1 = add_triangle(k), t2 = add_triangle(k);
    if (t1 < 0 || t2 < 0) return;
    set_triangle(k, t, a, b, p);
    set_triangle(k, t1, b, c, p);
    set_triangle(k, t2, c, a, p);
    link(k, 3 * t, ab);
    link(k, 3 * t + 1, 3 * t1 + 2);
    link(k, 3 * t + 2, 3 * t2 + 1);
    link(k, 3 * t1, bc);
    link(k, 3 * t1 + 1, 3 * t2 + 2);
    link(k, 3 * t2, ca);
    mark_pending(k, t);
    mark_pending(k, t1);
    mark_pending(k, t2);
    legalize(k, 3 * t);
    legalize(k, 3 * t1);
    legalize(k, 3 * t2);
    return;
  }
  // On edge a->b of t = (a, b, c); its twin b->a in u = (b, a, d), if any.
  int32_t i = on_edge;
  int32_t a = k->tv[3 * t + i], b = k->tv[3 * t + (i + 1) % 3], c = k->tv[3 * t + (i + 2) % 3];
  int32_t bc = k->twin[3 * t + (i + 1) % 3], ca = k->twin[3 * t + (i + 2) % 3];
  int32_t f = k->twin[3 * t + i];
  int32_t t1 = add_triangle(k);
  if (t1 < 0) return;
  // t = (p, b, c), t1 = (a, p, c)
  set_triangle(k, t, p, b, c);
  set_triangle(k, t1, a, p, c);
  link(k, 3 * t + 1, bc);
  link(k, 3 * t + 2, 3 * t1 + 1);
  link(k, 3 * t1 + 2, ca);
  k->twin[3 * t] = -1;
  k->twin[3 * t1] = -1;
  mark_pending(k, t);
  mark_pending(k, t1);
  if (f >= 0) {
    int32_t u = f / 3, fi = f % 3;
    int32_t d = k->tv[3 * u + (fi + 2) % 3];
    int32_t ad = k->twin[3 * u + (fi + 1) % 3], db = k->twin[3 * u + (fi + 2) % 3];
    heap_remove(k, u);
    int32_t u1 = add_triangle(k);
    if (u1 < 0) return;
    // u = (b, p, d), u1 = (p, a, d)
    set_triangle(k, u, b, p, d);
    set_triangle(k, u1, p, a, d);
    link(k, 3 * u, 3 * t);    // b->p with p->b
    link(k, 3 * u1, 3 * t1);  // p->a with a->p
    link(k, 3 * u + 1, 3 * u1 + 2);
    link(k, 3 * u + 2, db);
    link(k, 3 * u1 + 1, ad);
    mark_pending(k, u);
    mark_pending(k, u1);
    legalize(k, 3 * u + 2);
    legalize(k, 3 * u1 + 1);
  }
  legalize(k, 3 * t + 1);
  legalize(k, 3 * t1 + 2);
}

static void insert(Work *k, int32_t t) {
  insert_point(k, t, k->cand[t] / k->h, k->cand[t] % k->h);
}

/* ---- Decimation --------------------------------------------------------------------- */

// Whether some position the triangle covers (within the clip) lies farther than BOUND from its
// plane; stops at the first one. A degenerate or clockwise triangle always exceeds.
static int exceeds(const ImportContext *ctx, const int32_t x[3], const int32_t y[3],
                   const Clip *clip, double bound) {
  double *const *z = ctx->grid_sum;
  double vx[3] = {x[0], x[1], x[2]}, vy[3] = {y[0], y[1], y[2]};
  double z0 = z[x[0]][y[0]], z1 = z[x[1]][y[1]], z2 = z[x[2]][y[2]];
  double dx1 = vx[1] - vx[0], dy1 = vy[1] - vy[0], dx2 = vx[2] - vx[0], dy2 = vy[2] - vy[0];
  double det = dx1 * dy2 - dx2 * dy1;
  if (!(det > 0.0)) return 1;
  double gx = ((z1 - z0) * dy2 - (z2 - z0) * dy1) / det;
  double gy = (dx1 * (z2 - z0) - dx2 * (z1 - z0)) / det;
  int32_t xmin = x[0], xmax = x[0];
  for (int i = 1; i < 3; i++) {
    if (x[i] < xmin) xmin = x[i];
    if (x[i] > xmax) xmax = x[i];
  }
  if (xmin < clip->c0) xmin = clip->c0;
  if (xmax > clip->c1) xmax = clip->c1;
  for (int32_t c = xmin; c <= xmax; c++) {
    int32_t lo, hi;
    if (!column_range(vx, vy, c, &lo, &hi)) continue;
    if (lo < clip->r0) lo = clip->r0;
    if (hi > clip->r1) hi = clip->r1;
    const double *zc = z[c];
    double base = z0 + gx * (double)(c - x[0]) - gy * (double)y[0];
    for (int32_t r = lo; r <= hi; r++)
      if (fabs(zc[r] - (base + gy * (double)r)) > bound) return 1;
  }
  return 0;
}

// Whether a triangle may replace others: within the bound, and where the tile has sea, not
// over land and sea at once (all sea is at sea level, as its corners).
static int fits(const Work *k, const int32_t x[3], const int32_t y[3]) {
  if (k->gaps) {
    int32_t at;
    int kinds = covers(k->ctx, x, y, &k->clip, &at);
    if (kinds == (COVERS_LAND | COVERS_SEA)) return 0;
    if (kinds == COVERS_SEA)
      return (int64_t)(x[1] - x[0]) * (y[2] - y[0]) - (int64_t)(y[1] - y[0]) * (x[2] - x[0]) > 0;
  }
  return !exceeds(k->ctx, x, y, &k->clip, k->bound);
}

#define STAR_MAX 32

// The triangles around corner v, counter-clockwise, from halfedge e (v -> l[0]); 0 when v lies on
// the outline or has more neighbours than a star holds.
static int star(const Work *k, int32_t e, int32_t tri[STAR_MAX], int32_t l[STAR_MAX],
                int32_t outer[STAR_MAX]) {
  int n = 0;
  int32_t f = e;
  do {
    if (n == STAR_MAX) return 0;
    int32_t t = f / 3, i = f % 3;
    tri[n] = t;
    l[n] = k->tv[3 * t + (i + 1) % 3];
    outer[n] = k->twin[3 * t + (i + 1) % 3];
    n++;
    f = k->twin[3 * t + (i + 2) % 3];
    if (f < 0) return 0;
  } while (f != e);
  return n;
}

// Whether v's own height lies beyond the bound from the fan of l[j] over the other neighbours:
// where a fold most often fails, and far cheaper to ask than the whole star.
static int v_exceeds(const Work *k, int32_t v, const int32_t l[], int n, int j) {
  double *const *z = k->ctx->grid_sum;
  const int32_t u = l[j];
  for (int m = 1; m + 1 < n; m++) {
    int32_t a = l[(j + m) % n], b = l[(j + m + 1) % n];
    if (orient(k, u, a, k->px[v], k->py[v]) < 0 || orient(k, a, b, k->px[v], k->py[v]) < 0 ||
        orient(k, b, u, k->px[v], k->py[v]) < 0)
      continue;
    double det = (double)orient(k, u, a, k->px[b], k->py[b]);
    if (!(det > 0.0)) return 1;
    double wa = (double)orient(k, b, u, k->px[v], k->py[v]) / det;
    double wb = (double)orient(k, u, a, k->px[v], k->py[v]) / det;
    double zu = z[k->px[u]][k->py[u]];
    double h = zu + wa * (z[k->px[a]][k->py[a]] - zu) + wb * (z[k->px[b]][k->py[b]] - zu);
    return fabs(z[k->px[v]][k->py[v]] - h) > k->bound * (1.0 + 1e-12);
  }
  return 1;  // in none of them: the fan folds over
}

// Greedy insertion adds some corners that later ones make needless: each corner off the outline
// goes, in the order they came, when folding it into one of its neighbours keeps every position it
// covered within the bound. The triangles left over are marked with corner -1.
static void decimate(Work *k, unsigned char *changed) {
  size_t n_points = k->points;
  int32_t *vedge = malloc((n_points ? n_points : 1) * sizeof(int32_t));
  if (vedge == NULL) {
    k->failed = 1;
    return;
  }
  for (size_t v = 0; v < n_points; v++) vedge[v] = -1;
  for (size_t e = 0; e < 3 * k->tris; e++)
    if (k->tv[e] >= 0) vedge[k->tv[e]] = (int32_t)e;
  int32_t tri[STAR_MAX], l[STAR_MAX], outer[STAR_MAX];
  for (size_t vi = 0; vi < n_points; vi++) {
    int32_t v = (int32_t)vi;
    if (vedge[v] < 0 || !changed[v]) continue;
    changed[v] = 0;  // tried on this star: only a change to it can let v go
    int n = star(k, vedge[v], tri, l, outer);
    if (n < 3) continue;
    int chosen = -1;
    for (int j = 0; j < n && chosen < 0; j++) {
      // Folding v into l[j]: the fan from l[j] over the other neighbours.
      int ok = k->gaps || !v_exceeds(k, v, l, n, j);
      for (int m = 1; m + 1 < n && ok; m++) {
        int a = (j + m) % n, b = (j + m + 1) % n;
        int32_t x[3] = {k->px[l[j]], k->px[l[a]], k->px[l[b]]};
        int32_t y[3] = {k->py[l[j]], k->py[l[a]], k->py[l[b]]};
        ok = fits(k, x, y);
      }
      if (ok) chosen = j;
    }
    if (chosen < 0) continue;
    int32_t u = l[chosen];
    // tri[i] holds (v, l[i], l[i + 1]); those of i = chosen - 1 and chosen go.
    int32_t prev = outer[chosen];  // l[chosen + 1] -> u, outside the star
    for (int m = 1; m + 1 < n; m++) {
      int a = (chosen + m) % n, b = (chosen + m + 1) % n;
      int32_t t = tri[a];
      set_triangle(k, t, u, l[a], l[b]);
      // prev runs l[a] -> u
      link(k, 3 * t, prev);
      link(k, 3 * t + 1, outer[a]);
      prev = 3 * t + 2;
      vedge[u] = 3 * t;
      vedge[l[a]] = 3 * t + 1;
      vedge[l[b]] = 3 * t + 2;
    }
    link(k, prev, outer[(chosen + n - 1) % n]);
    int32_t gone[2] = {tri[(chosen + n - 1) % n], tri[chosen]};
    for (int g = 0; g < 2; g++)
      for (int i = 0; i < 3; i++) {
        k->tv[3 * gone[g] + i] = -1;
        k->twin[3 * gone[g] + i] = -1;
      }
    vedge[v] = -1;
    changed[u] = 1;
    for (int i = 0; i < n; i++) changed[l[i]] = 1;
  }
  free(vedge);
}

// Folding leaves some triangles long and thin: their edges are flipped back towards Delaunay
// where both new triangles keep the bound, in sweeps until none flips (or a few sweeps).
static void restore_delaunay(Work *k, unsigned char *changed) {
  for (int sweep = 0; sweep < 4; sweep++) {
    size_t flips = 0;
    for (size_t e = 0; e < 3 * k->tris; e++) {
      int32_t t = (int32_t)(e / 3), ei = (int32_t)(e % 3);
      int32_t f = k->twin[e];
      if (k->tv[3 * t] < 0 || f < 0 || f < (int32_t)e) continue;
      int32_t u = f / 3, fi = f % 3;
      int32_t a = k->tv[3 * t + ei], b = k->tv[3 * t + (ei + 1) % 3],
              p = k->tv[3 * t + (ei + 2) % 3];
      int32_t q = k->tv[3 * u + (fi + 2) % 3];
      if (in_circle(k, a, b, p, q) <= 0) continue;
      if (orient(k, p, a, k->px[q], k->py[q]) <= 0 || orient(k, q, b, k->px[p], k->py[p]) <= 0)
        continue;
      int32_t x0[3] = {k->px[p], k->px[a], k->px[q]}, y0[3] = {k->py[p], k->py[a], k->py[q]};
      int32_t x1[3] = {k->px[q], k->px[b], k->px[p]}, y1[3] = {k->py[q], k->py[b], k->py[p]};
      if (!fits(k, x0, y0) || !fits(k, x1, y1)) continue;
      int32_t bp = k->twin[3 * t + (ei + 1) % 3], pa = k->twin[3 * t + (ei + 2) % 3];
      int32_t aq = k->twin[3 * u + (fi + 1) % 3], qb = k->twin[3 * u + (fi + 2) % 3];
      set_triangle(k, t, p, a, q);
      set_triangle(k, u, q, b, p);
      link(k, 3 * t, pa);
      link(k, 3 * t + 1, aq);
      link(k, 3 * t + 2, 3 * u + 2);
      link(k, 3 * u, qb);
      link(k, 3 * u + 1, bp);
      changed[a] = changed[b] = changed[p] = changed[q] = 1;
      flips++;
    }
    if (flips == 0) break;
  }
}

// Drops the triangles marked gone and the corners no triangle uses, keeping the order of both.
static void compact(Work *k) {
  int32_t *map = malloc((k->points ? k->points : 1) * sizeof(int32_t));
  if (map == NULL) {
    k->failed = 1;
    return;
  }
  for (size_t v = 0; v < k->points; v++) map[v] = -1;
  size_t tris = 0;
  for (size_t t = 0; t < k->tris; t++) {
    if (k->tv[3 * t] < 0) continue;
    for (int i = 0; i < 3; i++) {
      k->tv[3 * tris + (size_t)i] = k->tv[3 * t + (size_t)i];
      map[k->tv[3 * t + (size_t)i]] = 0;
    }
    tris++;
  }
  size_t points = 0;
  for (size_t v = 0; v < k->points; v++) {
    if (map[v] < 0) continue;
    map[v] = (int32_t)points;
    k->px[points] = k->px[v];
    k->py[points] = k->py[v];
    points++;
  }
  for (size_t e = 0; e < 3 * tris; e++) k->tv[e] = map[k->tv[e]];
  k->tris = tris;
  k->points = points;
  free(map);
}

/* ---- Tile borders -------------------------------------------------------------------- */

// A border between tiles is refined on its own, as a line: both tiles then take the same
// corners along it and never add one there. Position i of the border is (c0 + i dc, r0 + i dr).
typedef struct Line {
  const ImportContext *ctx;
  double bound;
  int32_t c0, r0, dc, dr;
  int32_t *at; /* chosen positions, i */
  size_t count, cap;
  int failed;
} Line;

static void refine_line(Line *l, int32_t a, int32_t b) {
  while (b - a >= 2) {
    double *const *z = l->ctx->grid_sum;
    int32_t *const *n = l->ctx->grid_count;
    int32_t ca = l->c0 + a * l->dc, ra = l->r0 + a * l->dr;
    int32_t cb = l->c0 + b * l->dc, rb = l->r0 + b * l->dr;
    double za = z[ca][ra], zb = z[cb][rb];
    int kinds = (n[ca][ra] > 0 ? 1 : 2) | (n[cb][rb] > 0 ? 1 : 2);
    double worst = 0.0;
    int32_t m = -1;
    for (int32_t i = a + 1; i < b; i++) {
      int32_t c = l->c0 + i * l->dc, r = l->r0 + i * l->dr;
      kinds |= n[c][r] > 0 ? 1 : 2;
      double d = fabs(z[c][r] - (za + (zb - za) * (double)(i - a) / (double)(b - a)));
      if (d > worst) {
        worst = d;
        m = i;
      }
    }
    if (kinds == 3)
      m = a + (b - a) / 2;  // land and sea: halve it
    else if (kinds == 2 || worst <= l->bound)
      return;
    if (!grow((void **)&l->at, &l->cap, l->count + 1, sizeof(int32_t))) {
      l->failed = 1;
      return;
    }
    l->at[l->count++] = m;
    refine_line(l, a, m);
    a = m;
  }
}

/* ---- Tiles --------------------------------------------------------------------------- */

typedef struct Tile {
  ImportContext *ctx;
  double bound;
  int gaps;
  int32_t c0, c1, r0, r1; /* its rectangle */
  int32_t *border;        /* positions (c * rows + r) on its borders with other tiles */
  size_t border_count, border_cap;
  int poll; /* alone on the calling thread: polls the abort key */
  int rc;
  GreedyMesh mesh;
} Tile;

// The triangle with an outline edge through (x, y); -1 when there is none.
static int32_t outline_triangle(const Work *k, int32_t x, int32_t y) {
  for (size_t t = 0; t < k->tris; t++)
    for (int i = 0; i < 3; i++) {
      if (k->twin[3 * t + (size_t)i] >= 0) continue;
      int32_t a = k->tv[3 * t + (size_t)i], b = k->tv[3 * t + (size_t)(i + 1) % 3];
      if (orient(k, a, b, x, y) != 0) continue;
      int32_t lo = k->px[a] < k->px[b] ? k->px[a] : k->px[b];
      int32_t hi = k->px[a] < k->px[b] ? k->px[b] : k->px[a];
      int32_t lo_y = k->py[a] < k->py[b] ? k->py[a] : k->py[b];
      int32_t hi_y = k->py[a] < k->py[b] ? k->py[b] : k->py[a];
      if (x >= lo && x <= hi && y >= lo_y && y <= hi_y) return (int32_t)t;
    }
  return -1;
}

static void run_tile(Tile *tile) {
  ImportContext *ctx = tile->ctx;
  Work k;
  memset(&k, 0, sizeof k);
  k.ctx = ctx;
  k.w = ctx->grid_cols;
  k.h = ctx->grid_rows;
  k.bound = tile->bound;
  k.gaps = tile->gaps;
  k.clip.c0 = tile->c0 == 0 ? 0 : tile->c0 + 1;
  k.clip.c1 = tile->c1 == k.w - 1 ? tile->c1 : tile->c1 - 1;
  k.clip.r0 = tile->r0 == 0 ? 0 : tile->r0 + 1;
  k.clip.r1 = tile->r1 == k.h - 1 ? tile->r1 : tile->r1 - 1;
  int32_t p0 = add_point(&k, tile->c0, tile->r0), p1 = add_point(&k, tile->c1, tile->r0);
  int32_t p2 = add_point(&k, tile->c1, tile->r1), p3 = add_point(&k, tile->c0, tile->r1);
  int32_t t0 = add_triangle(&k), t1 = add_triangle(&k);
  int rc = RESULT_OK;
  if (!k.failed) {
    set_triangle(&k, t0, p0, p1, p2);
    set_triangle(&k, t1, p0, p2, p3);
    for (int i = 0; i < 6; i++) k.twin[i] = -1;
    link(&k, 2, 3);
  }
  for (size_t i = 0; i < tile->border_count && !k.failed; i++) {
    int32_t x = tile->border[i] / k.h, y = tile->border[i] % k.h;
    int32_t t = outline_triangle(&k, x, y);
    if (t >= 0) insert_point(&k, t, x, y);
  }
  for (size_t t = 0; t < k.tris && !k.failed; t++) scan(&k, (int32_t)t);
  size_t insertions = 0;
  while (!k.failed && k.heap_len > 0) {
    // The abort key, every so many points: at the same points on every run.
    if (tile->poll && ++insertions % 256 == 0) {
      rc = poll_abort_key(ctx);
      if (rc != RESULT_OK) break;
    }
    k.pending_len = 0;
    insert(&k, k.heap[0]);
    for (size_t i = 0; i < k.pending_len && !k.failed; i++) scan(&k, k.pending[i]);
  }
  if (!k.failed && rc == RESULT_OK) {
    // Twice: the flips after a first fold let more corners go in a second.
    // A corner is tried again only when its star has changed since its last try.
    unsigned char *changed = malloc(k.points ? k.points : 1);
    if (changed == NULL) k.failed = 1;
    if (changed != NULL) memset(changed, 1, k.points);
    for (int round = 0; round < 2 && !k.failed; round++) {
      decimate(&k, changed);
      if (!k.failed) restore_delaunay(&k, changed);
    }
    free(changed);
    if (!k.failed) compact(&k);
  }
  if (k.failed && rc == RESULT_OK) rc = RESULT_NO_MEMORY;
  free(k.twin);
  free(k.cand);
  free(k.err);
  free(k.qpos);
  free(k.heap);
  free(k.pending);
  tile->mesh.x = k.px;
  tile->mesh.y = k.py;
  tile->mesh.points = k.points;
  tile->mesh.corners = k.tv;
  tile->mesh.triangles = k.tris;
  tile->rc = rc;
}

static void *run_tile_thread(void *arg) {
  run_tile(arg);
  return NULL;
}

static int add_border(Tile *tile, int32_t position) {
  if (!grow((void **)&tile->border, &tile->border_cap, tile->border_count + 1, sizeof(int32_t)))
    return 0;
  tile->border[tile->border_count++] = position;
  return 1;
}

/* ---- Entry points -------------------------------------------------------------------- */

void greedy_free(GreedyMesh *m) {
  free(m->x);
  free(m->y);
  free(m->corners);
  memset(m, 0, sizeof *m);
}

// Tiles of at most so many cells a side (the cells are shared out evenly) are triangulated on
// their own, side by side on as many threads as there are cores; their meshes do not depend on
// how many run at once. Their borders cost triangles where the mesh is coarse, their size time
// where it is fine: the larger tiles from a few metres up (on the sample terrain, 1 to 4 % fewer
// triangles from 5 m up, 1 % more at 1 m), where the area holds enough of them to keep the cores
// busy. The size follows from the bound and the grid alone, so the same input gives the same
// tiles.
static int32_t tile_cells(double bound, int32_t w, int32_t h) {
  const int64_t large = 256;
  if (bound < 2.0 || (int64_t)(w - 1) * (h - 1) < 16 * large * large) return 128;
  return (int32_t)large;
}
#define MAX_THREADS 16

static int32_t tile_edge(int32_t i, int32_t count, int32_t cells) {
  return (int32_t)((int64_t)cells * i / count);
}

static int merge(Tile *tiles, size_t count, GreedyMesh *out) {
  size_t points = 0, triangles = 0;
  for (size_t i = 0; i < count; i++) {
    points += tiles[i].mesh.points;
    triangles += tiles[i].mesh.triangles;
  }
  out->x = malloc((points ? points : 1) * sizeof(int32_t));
  out->y = malloc((points ? points : 1) * sizeof(int32_t));
  out->corners = malloc((triangles ? triangles : 1) * 3 * sizeof(int32_t));
  if (out->x == NULL || out->y == NULL || out->corners == NULL) return RESULT_NO_MEMORY;
  for (size_t i = 0; i < count; i++) {
    const GreedyMesh *m = &tiles[i].mesh;
    memcpy(out->x + out->points, m->x, m->points * sizeof(int32_t));
    memcpy(out->y + out->points, m->y, m->points * sizeof(int32_t));
    for (size_t j = 0; j < 3 * m->triangles; j++)
      out->corners[3 * out->triangles + j] = m->corners[j] + (int32_t)out->points;
    out->points += m->points;
    out->triangles += m->triangles;
  }
  return RESULT_OK;
}

int greedy_triangulate(ImportContext *ctx, double bound, int threads, GreedyMesh *out) {
  memset(out, 0, sizeof *out);
  const int32_t w = ctx->grid_cols, h = ctx->grid_rows;
  const int32_t cells = tile_cells(bound, w, h);
  const int32_t tx = (w - 1 + cells - 1) / cells, ty = (h - 1 + cells - 1) / cells;
  const size_t count = (size_t)tx * (size_t)ty;
  Tile *tiles = calloc(count, sizeof(Tile));
  if (tiles == NULL) return RESULT_NO_MEMORY;
  for (int32_t j = 0; j < ty; j++)
    for (int32_t i = 0; i < tx; i++) {
      Tile *t = &tiles[(size_t)j * (size_t)tx + (size_t)i];
      t->ctx = ctx;
      t->bound = bound;
      t->c0 = tile_edge(i, tx, w - 1);
      t->c1 = tile_edge(i + 1, tx, w - 1);
      t->r0 = tile_edge(j, ty, h - 1);
      t->r1 = tile_edge(j + 1, ty, h - 1);
      // Only a tile with positions without data looks for the coast.
      for (int32_t c = t->c0; c <= t->c1 && !t->gaps; c++)
        for (int32_t r = t->r0; r <= t->r1; r++)
          if (ctx->grid_count[c][r] <= 0) {
            t->gaps = 1;
            break;
          }
      t->poll = count == 1;
    }
  int rc = RESULT_OK;
  // The borders: each column border within each row of tiles, each row border within each
  // column of tiles, given to the tiles on both sides.
  for (int32_t j = 0; j < ty && rc == RESULT_OK; j++)
    for (int32_t i = 0; i < tx && rc == RESULT_OK; i++) {
      Tile *t = &tiles[(size_t)j * (size_t)tx + (size_t)i];
      for (int side = 0; side < 2 && rc == RESULT_OK; side++) {
        // side 0: the east border (to tile i + 1), side 1: the north border (to row j + 1).
        if (side == 0 ? i + 1 >= tx : j + 1 >= ty) continue;
        Tile *u = side == 0 ? t + 1 : t + tx;
        Line l = {ctx,
                  bound,
                  side == 0 ? t->c1 : t->c0,
                  side == 0 ? t->r0 : t->r1,
                  side == 0 ? 0 : 1,
                  side == 0 ? 1 : 0,
                  NULL,
                  0,
                  0,
                  0};
        refine_line(&l, 0, side == 0 ? t->r1 - t->r0 : t->c1 - t->c0);
        if (l.failed) rc = RESULT_NO_MEMORY;
        for (size_t p = 0; p < l.count && rc == RESULT_OK; p++) {
          int32_t position = (l.c0 + l.at[p] * l.dc) * h + (l.r0 + l.at[p] * l.dr);
          if (!add_border(t, position) || !add_border(u, position)) rc = RESULT_NO_MEMORY;
        }
        free(l.at);
      }
    }
  if (rc == RESULT_OK) rc = poll_abort_key(ctx);
  // Batches of as many tiles as threads, the abort key polled between them.
  if (threads < 1) threads = 1;
  if (threads > MAX_THREADS) threads = MAX_THREADS;
  for (size_t first = 0; first < count && rc == RESULT_OK; first += (size_t)threads) {
    size_t n = count - first < (size_t)threads ? count - first : (size_t)threads;
    pthread_t ids[MAX_THREADS];
    int started[MAX_THREADS] = {0};
    for (size_t i = 1; i < n; i++)
      started[i] = pthread_create(&ids[i], NULL, run_tile_thread, &tiles[first + i]) == 0;
    run_tile(&tiles[first]);
    for (size_t i = 1; i < n; i++) {
      if (started[i])
        pthread_join(ids[i], NULL);
      else
        run_tile(&tiles[first + i]);
    }
    for (size_t i = 0; i < n && rc == RESULT_OK; i++) rc = tiles[first + i].rc;
    if (rc == RESULT_OK && first + n < count) rc = poll_abort_key(ctx);
  }
  if (rc == RESULT_OK) rc = merge(tiles, count, out);
  for (size_t i = 0; i < count; i++) {
    free(tiles[i].border);
    greedy_free(&tiles[i].mesh);
  }
  free(tiles);
  if (rc != RESULT_OK) greedy_free(out);
  return rc;
}
