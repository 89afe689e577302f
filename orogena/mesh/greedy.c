#include "orogena/mesh/greedy.h"

#include <math.h>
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
  int gaps; /* some position has no data: triangles must not mix land and sea */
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

double greedy_triangle_error(const ImportContext *ctx, const int32_t x[3], const int32_t y[3],
                             int32_t *worst_at) {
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

// Whether the positions a triangle covers are land (data), sea (none) or both; for both, the
// position nearest its centre that is not a corner in *SPLIT_AT (else -1), so that splitting
// there halves the triangle rather than shaving a sliver off it.
enum { COVERS_LAND = 1, COVERS_SEA = 2 };
static int is_corner(const int32_t x[3], const int32_t y[3], int32_t c, int32_t r) {
  return (c == x[0] && r == y[0]) || (c == x[1] && r == y[1]) || (c == x[2] && r == y[2]);
}

static int covers(const ImportContext *ctx, const int32_t x[3], const int32_t y[3],
                  int32_t *split_at) {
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
  int kinds = k->gaps ? covers(k->ctx, x, y, &at) : COVERS_LAND;
  if (kinds == (COVERS_LAND | COVERS_SEA)) {
    // Land and sea under one triangle: split it before any error counts (a triangle with no
    // position but its corners stays, whatever its corners are).
    e = at >= 0 ? HUGE_VAL : 0.0;
  } else if (kinds == COVERS_SEA) {
    e = 0.0;  // all at sea level, as its corners
    at = -1;
  } else {
    e = greedy_triangle_error(k->ctx, x, y, &at);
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

static void insert(Work *k, int32_t t) {
  int32_t x = k->cand[t] / k->h, y = k->cand[t] % k->h;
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

/* ---- Entry points -------------------------------------------------------------------- */

void greedy_free(GreedyMesh *m) {
  free(m->x);
  free(m->y);
  free(m->corners);
  memset(m, 0, sizeof *m);
}

int greedy_triangulate(ImportContext *ctx, double bound, GreedyMesh *out) {
  memset(out, 0, sizeof *out);
  Work k;
  memset(&k, 0, sizeof k);
  k.ctx = ctx;
  k.w = ctx->grid_cols;
  k.h = ctx->grid_rows;
  k.bound = bound;
  for (int32_t c = 0; c < k.w && !k.gaps; c++)
    for (int32_t r = 0; r < k.h; r++)
      if (ctx->grid_count[c][r] <= 0) {
        k.gaps = 1;
        break;
      }
  int32_t p0 = add_point(&k, 0, 0), p1 = add_point(&k, k.w - 1, 0);
  int32_t p2 = add_point(&k, k.w - 1, k.h - 1), p3 = add_point(&k, 0, k.h - 1);
  int32_t t0 = add_triangle(&k), t1 = add_triangle(&k);
  int rc = RESULT_OK;
  if (!k.failed) {
    set_triangle(&k, t0, p0, p1, p2);
    set_triangle(&k, t1, p0, p2, p3);
    for (int i = 0; i < 6; i++) k.twin[i] = -1;
    link(&k, 2, 3);
    scan(&k, t0);
    scan(&k, t1);
  }
  size_t insertions = 0;
  while (!k.failed && k.heap_len > 0) {
    // The abort key, every so many points: at the same points on every run.
    if (++insertions % 256 == 0) {
      rc = poll_abort_key(ctx);
      if (rc != RESULT_OK) break;
    }
    k.pending_len = 0;
    insert(&k, k.heap[0]);
    for (size_t i = 0; i < k.pending_len && !k.failed; i++) scan(&k, k.pending[i]);
  }
  if (k.failed && rc == RESULT_OK) rc = RESULT_NO_MEMORY;
  free(k.twin);
  free(k.cand);
  free(k.err);
  free(k.qpos);
  free(k.heap);
  free(k.pending);
  out->x = k.px;
  out->y = k.py;
  out->points = k.points;
  out->corners = k.tv;
  out->triangles = k.tris;
  if (rc != RESULT_OK) greedy_free(out);
  return rc;
}
