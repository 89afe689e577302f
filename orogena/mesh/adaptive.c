#include "orogena/mesh/adaptive.h"

#include <limits.h>
#include <math.h>
#include <pthread.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "orogena/mesh/greedy.h"
#include "platform/memory_info.h"

/*
 * Without greedy insertion (greedy_fits) the triangulation is a right-triangulated irregular
 * network over the smallest square of 2^k cells a side that holds the grid, its south-west
 * corner on the grid's. Every triangle is split at the middle of its long edge; the two
 * triangles sharing that edge (a diamond) are split together, so the mesh never has a crack,
 * and a diamond is split whenever any diamond beneath it is. The choice is a flag per diamond,
 * at its middle point, worked out from the smallest diamonds up; the mesh is then read from
 * the top down.
 *
 * A triangle may stay whole only when it lies inside the grid's cells, all the positions it
 * covers are land or all are sea (the coast is kept), no position it covers lacks a point, and
 * its plane is within the bound of every land position it covers. The smallest triangles, half
 * a cell, always stay.
 */

typedef struct Point2 {
  int32_t x, y; /* column, row */
} Point2;

struct Adaptive {
  ImportContext *ctx;
  MeshBuild *build; /* while the faces are made */
  int32_t w, h;     /* grid columns and rows */
  int32_t n;        /* side of the square in cells */
  double bound;
  int threads;
  uint8_t *split; /* (n + 1)^2 flags at diamond middles, [x * (n + 1) + y] */
  uint64_t *kept; /* w * h bits, position (c, r) at c * h + r */
  uint32_t *rank; /* kept bits before each word */
  size_t kept_count;
  LWPntID *ids; /* kept_count identifiers in grid order */
  size_t triangles;
  double largest_error;
  int greedy;      /* every position has data: greedy insertion instead of the splits */
  GreedyMesh mesh; /* its triangles */
};

/* ---- Positions ----------------------------------------------------------------------- */

static int has_data(const Adaptive *a, int32_t c, int32_t r) {
  return a->ctx->grid_count[c][r] > 0;
}

// A position gets a point when it has data or the sea is made.
static int has_point(const Adaptive *a, int32_t c, int32_t r) {
  return has_data(a, c, r) || a->ctx->make_sea_polygon;
}

static int inside(const Adaptive *a, Point2 p) {
  return p.x < a->w && p.y < a->h;
}

/* ---- Scanning a triangle ------------------------------------------------------------- */

// A triangle's columns, west to east, each with the rows it covers. Its edges run along the
// grid or at 45 degrees, so every bound is a whole row and moves by -1, 0 or 1 a column.
typedef struct Columns {
  Point2 a, b, c; /* the corners by column */
  int32_t s_ac, s_ab, s_bc;
} Columns;

static int32_t slope(Point2 p, Point2 q) {
  return p.x == q.x ? 0 : (q.y - p.y) / (q.x - p.x);
}

static Columns columns_of(const Point2 v[3]) {
  Point2 p[3] = {v[0], v[1], v[2]};
  for (int i = 0; i < 2; i++)
    for (int j = 0; j < 2 - i; j++)
      if (p[j + 1].x < p[j].x) {
        Point2 t = p[j];
        p[j] = p[j + 1];
        p[j + 1] = t;
      }
  Columns k = {p[0], p[1], p[2], slope(p[0], p[2]), slope(p[0], p[1]), slope(p[1], p[2])};
  return k;
}

static void column_rows(const Columns *k, int32_t x, int32_t *lo, int32_t *hi) {
  int32_t y0 = k->a.y + k->s_ac * (x - k->a.x), y1;
  if (x == k->a.x && k->a.x == k->b.x) {
    y0 = k->a.y;
    y1 = k->b.y;
  } else if (x == k->c.x && k->b.x == k->c.x) {
    y0 = k->b.y;
    y1 = k->c.y;
  } else if (x <= k->b.x) {
    y1 = k->a.y + k->s_ab * (x - k->a.x);
  } else {
    y1 = k->b.y + k->s_bc * (x - k->b.x);
  }
  *lo = y0 < y1 ? y0 : y1;
  *hi = y0 < y1 ? y1 : y0;
}

typedef struct Plane {
  double z0, gx, gy;
  int32_t x0, y0;
} Plane;

// The plane through the means at the corners (0 where there is no data: such a triangle is
// either mixed, and split whatever its plane, or all sea, whose error is 0 on this plane too).
static Plane plane_of(const Adaptive *a, const Point2 v[3]) {
  double *const *z = a->ctx->grid_sum;
  Plane p;
  double z0 = z[v[0].x][v[0].y], z1 = z[v[1].x][v[1].y], z2 = z[v[2].x][v[2].y];
  double dx1 = v[1].x - v[0].x, dy1 = v[1].y - v[0].y;
  double dx2 = v[2].x - v[0].x, dy2 = v[2].y - v[0].y;
  double det = dx1 * dy2 - dx2 * dy1;
  p.z0 = z0;
  p.gx = ((z1 - z0) * dy2 - (z2 - z0) * dy1) / det;
  p.gy = (dx1 * (z2 - z0) - dx2 * (z1 - z0)) / det;
  p.x0 = v[0].x;
  p.y0 = v[0].y;
  return p;
}

// 1 when a triangle that is not the smallest must be split; 0 too when it lies outside.
// v[0]-v[1] is its long side.
static int must_split(const Adaptive *a, const Point2 v[3]) {
  int32_t x0 = v[0].x, x1 = v[0].x, y0 = v[0].y, y1 = v[0].y;
  for (int i = 1; i < 3; i++) {
    if (v[i].x < x0) x0 = v[i].x;
    if (v[i].x > x1) x1 = v[i].x;
    if (v[i].y < y0) y0 = v[i].y;
    if (v[i].y > y1) y1 = v[i].y;
  }
  if (x0 >= a->w - 1 || y0 >= a->h - 1) return 0;
  if (x1 > a->w - 1 || y1 > a->h - 1) return 1;
  int32_t *const *count = a->ctx->grid_count;
  double *const *z = a->ctx->grid_sum;
  // The middle of the long side alone often settles it.
  Point2 m = {(v[0].x + v[1].x) / 2, (v[0].y + v[1].y) / 2};
  int corners_land =
      count[v[0].x][v[0].y] > 0 && count[v[1].x][v[1].y] > 0 && count[v[2].x][v[2].y] > 0;
  if (corners_land && count[m.x][m.y] > 0 &&
      fabs(z[m.x][m.y] - (z[v[0].x][v[0].y] + z[v[1].x][v[1].y]) * 0.5) > a->bound)
    return 1;
  Plane p = plane_of(a, v);
  Columns k = columns_of(v);
  int land = 0, other = 0;
  for (int32_t x = x0; x <= x1; x++) {
    int32_t lo, hi;
    column_rows(&k, x, &lo, &hi);
    const double *zc = z[x];
    const int32_t *cc = count[x];
    double base = p.z0 + p.gx * (double)(x - p.x0) - p.gy * (double)p.y0;
    int bad = 0;
    for (int32_t y = lo; y <= hi; y++) {
      land |= cc[y] > 0;
      other |= cc[y] <= 0;
      bad |= fabs(zc[y] - (base + p.gy * (double)y)) > a->bound;
    }
    if (land && other) return 1;
    if (bad && land) return 1;
  }
  return 0;
}

// The largest error of a kept triangle over the land it covers (sea lies on it).
static double triangle_error(const Adaptive *a, const Point2 v[3]) {
  int32_t x0 = v[0].x, x1 = v[0].x;
  for (int i = 1; i < 3; i++) {
    if (v[i].x < x0) x0 = v[i].x;
    if (v[i].x > x1) x1 = v[i].x;
  }
  Plane p = plane_of(a, v);
  Columns k = columns_of(v);
  double worst = 0.0;
  for (int32_t x = x0; x <= x1; x++) {
    int32_t lo, hi;
    column_rows(&k, x, &lo, &hi);
    const double *zc = a->ctx->grid_sum[x];
    const int32_t *cc = a->ctx->grid_count[x];
    for (int32_t y = lo; y <= hi; y++) {
      if (cc[y] <= 0) continue;
      double d = fabs(zc[y] - (p.z0 + p.gx * (double)(x - p.x0) + p.gy * (double)(y - p.y0)));
      if (d > worst) worst = d;
    }
  }
  return worst;
}

/* ---- Diamonds, from the smallest up -------------------------------------------------- */

static uint8_t *split_at(const Adaptive *a, int32_t x, int32_t y) {
  return &a->split[(size_t)x * (size_t)(a->n + 1) + (size_t)y];
}

static int is_split(const Adaptive *a, int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x > a->n || y > a->n) return 0;
  return *split_at(a, x, y);
}

// A diamond whose box lies beyond the grid's cells is never looked at.
static int box_touches_grid(const Adaptive *a, int32_t x, int32_t y, int32_t half) {
  return x - half < a->w - 1 && y - half < a->h - 1;
}

// The diamond of side s about the middle (x, y) of a cell edge of a block of side s: its two
// triangles have that edge as their long side and the blocks' centres as their apexes.
static void edge_diamond(Adaptive *a, int32_t x, int32_t y, int32_t s) {
  int32_t h = s / 2, q = s / 4;
  int need = 0;
  if (q > 0)
    need = is_split(a, x - q, y - q) || is_split(a, x - q, y + q) || is_split(a, x + q, y - q) ||
           is_split(a, x + q, y + q);
  const int vertical = x % s == 0;
  Point2 e0 = vertical ? (Point2){x, y - h} : (Point2){x - h, y};
  Point2 e1 = vertical ? (Point2){x, y + h} : (Point2){x + h, y};
  for (int side = -1; side <= 1 && !need; side += 2) {
    Point2 apex = vertical ? (Point2){x + side * h, y} : (Point2){x, y + side * h};
    if (apex.x < 0 || apex.y < 0 || apex.x > a->n || apex.y > a->n) continue;
    Point2 v[3] = {e0, e1, apex};
    need = must_split(a, v);
  }
  if (need) *split_at(a, x, y) = 1;
}

// The diamond of a block of side s about its centre (x, y): the block's two halves along its
// diagonal, which rises to the east on blocks whose column and row indices have an even sum.
static void block_diamond(Adaptive *a, int32_t x, int32_t y, int32_t s) {
  int32_t h = s / 2;
  int need = is_split(a, x - h, y) || is_split(a, x + h, y) || is_split(a, x, y - h) ||
             is_split(a, x, y + h);
  const int rising = (((x - h) / s + (y - h) / s) & 1) == 0;
  Point2 d0 = rising ? (Point2){x - h, y - h} : (Point2){x - h, y + h};
  Point2 d1 = rising ? (Point2){x + h, y + h} : (Point2){x + h, y - h};
  Point2 apexes[2] = {rising ? (Point2){x + h, y - h} : (Point2){x - h, y - h},
                      rising ? (Point2){x - h, y + h} : (Point2){x + h, y + h}};
  for (int t = 0; t < 2 && !need; t++) {
    Point2 v[3] = {d0, d1, apexes[t]};
    need = must_split(a, v);
  }
  if (need) *split_at(a, x, y) = 1;
}

// Column i of the diamonds of side s: edges at x = i * s / 2, blocks at x = s / 2 + i * s.
static void edge_column(Adaptive *a, int32_t s, int32_t i) {
  int32_t h = s / 2, x = i * h;
  // On a block line the edges run north (middles at odd multiples of h); between two, they
  // run east (middles on the block lines).
  for (int32_t y = x % s == 0 ? h : 0; y <= a->n && y - h < a->h - 1; y += s)
    if (box_touches_grid(a, x, y, h)) edge_diamond(a, x, y, s);
}

static void block_column(Adaptive *a, int32_t s, int32_t i) {
  int32_t h = s / 2, x = h + i * s;
  for (int32_t y = h; y < a->n && y - h < a->h - 1; y += s) block_diamond(a, x, y, s);
}

typedef void (*ColumnPass)(Adaptive *a, int32_t s, int32_t i);

typedef struct Stripe {
  Adaptive *a;
  ColumnPass pass;
  int32_t s, begin, end;
} Stripe;

static void *run_stripe(void *arg) {
  Stripe *t = arg;
  for (int32_t i = t->begin; i < t->end; i++) t->pass(t->a, t->s, i);
  return NULL;
}

// Every diamond of a pass depends only on the passes before it, so the columns are shared
// among threads and the flags come out the same whatever their number.
static void run_columns(Adaptive *a, ColumnPass pass, int32_t s, int32_t begin, int32_t end) {
  enum { MAX_THREADS = 16 };
  Stripe stripes[MAX_THREADS];
  pthread_t threads[MAX_THREADS];
  int32_t count = end - begin;
  int n = a->threads;
  if (n > count / 8) n = count / 8;
  if (n < 1) n = 1;
  int started = 0;
  for (int t = 0; t < n; t++) {
    stripes[t] = (Stripe){a, pass, s, begin + (int32_t)((int64_t)count * t / n),
                          begin + (int32_t)((int64_t)count * (t + 1) / n)};
    if (t > 0 && pthread_create(&threads[t], NULL, run_stripe, &stripes[t]) == 0) {
      started |= 1 << t;
      continue;
    }
    if (t > 0) run_stripe(&stripes[t]);  // no thread: this one does it
  }
  run_stripe(&stripes[0]);
  for (int t = 1; t < n; t++)
    if (started & (1 << t)) pthread_join(threads[t], NULL);
}

static int thread_count(void) {
#ifdef _WIN32
  long n = pthread_num_processors_np();  // winpthreads: Windows has no sysconf
#else
  long n = sysconf(_SC_NPROCESSORS_ONLN);
#endif
  return n < 1 ? 1 : (n > 16 ? 16 : (int)n);
}

// The abort key is polled before every batch of columns, at the same points on every run.
static int choose_splits(ImportContext *ctx, Adaptive *a) {
  enum { BATCH = 256 };
  for (int32_t s = 2; s <= a->n; s *= 2) {
    int32_t h = s / 2;
    int32_t edge_columns = 0, block_columns = 0;
    while (edge_columns * h <= a->n && edge_columns * h - h < a->w - 1) edge_columns++;
    while (h + block_columns * s < a->n && block_columns * s < a->w - 1) block_columns++;
    for (int pass = 0; pass < 2; pass++) {
      int32_t columns = pass == 0 ? edge_columns : block_columns;
      for (int32_t i = 0; i < columns; i += BATCH) {
        int rc = poll_abort_key(ctx);
        if (rc != RESULT_OK) return rc;
        run_columns(a, pass == 0 ? edge_column : block_column, s, i,
                    i + BATCH < columns ? i + BATCH : columns);
      }
    }
  }
  return RESULT_OK;
}

/* ---- The mesh, from the top down ----------------------------------------------------- */

typedef void (*TriangleVisit)(Adaptive *a, Point2 p0, Point2 p1, Point2 p2, int leaf);

// Triangle (a0, b0, apex) with its long side a0-b0.
static void walk(Adaptive *a, Point2 a0, Point2 b0, Point2 apex, TriangleVisit visit) {
  int32_t x0 = a0.x, y0 = a0.y;
  if (b0.x < x0) x0 = b0.x;
  if (apex.x < x0) x0 = apex.x;
  if (b0.y < y0) y0 = b0.y;
  if (apex.y < y0) y0 = apex.y;
  if (x0 >= a->w - 1 || y0 >= a->h - 1) return;
  const int leaf = ((a0.x + b0.x) & 1) != 0;
  Point2 m = {(a0.x + b0.x) / 2, (a0.y + b0.y) / 2};
  if (!leaf && *split_at(a, m.x, m.y)) {
    walk(a, a0, apex, m, visit);
    walk(a, apex, b0, m, visit);
    return;
  }
  visit(a, a0, b0, apex, leaf);
}

static void walk_all(Adaptive *a, TriangleVisit visit) {
  Point2 sw = {0, 0}, ne = {a->n, a->n}, se = {a->n, 0}, nw = {0, a->n};
  walk(a, sw, ne, se, visit);
  walk(a, ne, sw, nw, visit);
}

// What a triangle of the walk becomes: itself, nothing, or - for half a cell whose one missing
// corner lies on its long side - the triangle of the cell's three other corners, made once by
// the half with the western (then southern) apex. Returns the number of corners set in OUT.
static int resolve(const Adaptive *a, Point2 p0, Point2 p1, Point2 p2, int leaf, Point2 out[3]) {
  Point2 v[3] = {p0, p1, p2};
  int missing = 0;
  for (int i = 0; i < 3; i++) {
    if (!inside(a, v[i])) return 0;
    if (!has_point(a, v[i].x, v[i].y)) missing++;
  }
  if (missing == 0) {
    memcpy(out, v, sizeof v);
    return 3;
  }
  if (!leaf) return 0;
  // p0-p1 is the cell's diagonal, p2 one of its other corners.
  Point2 other = {p0.x + p1.x - p2.x, p0.y + p1.y - p2.y};
  if (!has_point(a, p2.x, p2.y) || !has_point(a, other.x, other.y)) return 0;
  if (has_point(a, p0.x, p0.y) == has_point(a, p1.x, p1.y)) return 0;
  if (other.x < p2.x || (other.x == p2.x && other.y < p2.y)) return 0;
  Point2 kept = has_point(a, p0.x, p0.y) ? p0 : p1;
  out[0] = kept;
  out[1] = p2;
  out[2] = other;
  return 3;
}

static size_t bit_index(const Adaptive *a, Point2 p) {
  return (size_t)p.x * (size_t)a->h + (size_t)p.y;
}

static void mark_kept(Adaptive *a, Point2 p0, Point2 p1, Point2 p2, int leaf) {
  Point2 v[3];
  if (resolve(a, p0, p1, p2, leaf, v) == 0) return;
  for (int i = 0; i < 3; i++) {
    size_t b = bit_index(a, v[i]);
    a->kept[b >> 6] |= (uint64_t)1 << (b & 63);
  }
}

static LWPntID kept_id(const Adaptive *a, Point2 p) {
  size_t b = bit_index(a, p);
  uint64_t word = a->kept[b >> 6];
  uint64_t below = word & (((uint64_t)1 << (b & 63)) - 1);
  return a->ids[a->rank[b >> 6] + (size_t)__builtin_popcountll(below)];
}

/* ---- Entry points -------------------------------------------------------------------- */

static void *checked_calloc(size_t count, size_t size) {
  double bytes = (double)count * (double)size;
  unsigned long long available = platform_available_memory();
  if (available != (unsigned long long)-1 && bytes > (double)available) return NULL;
  return calloc(count ? count : 1, size);
}

void adaptive_free(Adaptive *a) {
  if (a == NULL) return;
  greedy_free(&a->mesh);
  free(a->split);
  free(a->kept);
  free(a->rank);
  free(a->ids);
  free(a);
}

// Greedy insertion makes the fewest triangles and keeps the coast, but cannot leave holes
// exactly as the cells do: without the sea it takes only grids with data everywhere.
static int greedy_fits(const ImportContext *ctx) {
  if (ctx->make_sea_polygon) return 1;
  for (int32_t c = 0; c < ctx->grid_cols; c++)
    for (int32_t r = 0; r < ctx->grid_rows; r++)
      if (ctx->grid_count[c][r] <= 0) return 0;
  return 1;
}

int adaptive_plan(ImportContext *ctx, Adaptive **out) {
  *out = NULL;
  Adaptive *a = calloc(1, sizeof *a);
  if (a == NULL) return RESULT_NO_MEMORY;
  a->ctx = ctx;
  a->w = ctx->grid_cols;
  a->h = ctx->grid_rows;
  a->bound = ctx->max_error;
  a->threads = thread_count();
  a->n = 2;
  while (a->n < a->w - 1 || a->n < a->h - 1) a->n *= 2;
  const size_t bits = (size_t)(a->w > 0 ? a->w : 0) * (size_t)(a->h > 0 ? a->h : 0);
  const size_t words = bits / 64 + 1;
  a->split = checked_calloc((size_t)(a->n + 1) * (size_t)(a->n + 1), 1);
  a->kept = checked_calloc(words, sizeof(uint64_t));
  a->rank = checked_calloc(words, sizeof(uint32_t));
  if (a->split == NULL || a->kept == NULL || a->rank == NULL) {
    adaptive_free(a);
    return RESULT_NO_MEMORY;
  }
  *out = a;
  if (a->w < 2 || a->h < 2) return RESULT_OK;  // no cell, no triangle
  a->greedy = greedy_fits(ctx);
  if (a->greedy) {
    int rc = greedy_triangulate(ctx, a->bound, a->threads, &a->mesh);
    if (rc != RESULT_OK) return rc;
    for (size_t i = 0; i < a->mesh.points; i++) {
      size_t b = (size_t)a->mesh.x[i] * (size_t)a->h + (size_t)a->mesh.y[i];
      a->kept[b >> 6] |= (uint64_t)1 << (b & 63);
    }
  } else {
    int rc = choose_splits(ctx, a);
    if (rc != RESULT_OK) return rc;
    walk_all(a, mark_kept);
  }
  size_t total = 0;
  for (size_t i = 0; i < words; i++) {
    a->rank[i] = (uint32_t)total;
    total += (size_t)__builtin_popcountll(a->kept[i]);
  }
  a->kept_count = total;
  a->ids = checked_calloc(total, sizeof(LWPntID));
  return a->ids == NULL ? RESULT_NO_MEMORY : RESULT_OK;
}

int adaptive_keeps(const Adaptive *a, int32_t c, int32_t r) {
  size_t b = (size_t)c * (size_t)a->h + (size_t)r;
  return (int)((a->kept[b >> 6] >> (b & 63)) & 1);
}

void adaptive_set_id(Adaptive *a, int32_t c, int32_t r, LWPntID id) {
  Point2 p = {c, r};
  size_t b = bit_index(a, p);
  uint64_t below = a->kept[b >> 6] & (((uint64_t)1 << (b & 63)) - 1);
  a->ids[a->rank[b >> 6] + (size_t)__builtin_popcountll(below)] = id;
}

// Clockwise seen from above, as the regular cells' polygons; sea when no corner has data.
static void emit_face(Adaptive *a, Point2 v[3], int leaf);

static void make_face(Adaptive *a, Point2 p0, Point2 p1, Point2 p2, int leaf) {
  Point2 v[3];
  if (resolve(a, p0, p1, p2, leaf, v) == 0) return;
  emit_face(a, v, leaf);
}

static void emit_face(Adaptive *a, Point2 v[3], int leaf) {
  long cross =
      (long)(v[1].x - v[0].x) * (v[2].y - v[0].y) - (long)(v[2].x - v[0].x) * (v[1].y - v[0].y);
  if (cross > 0) {
    Point2 t = v[1];
    v[1] = v[2];
    v[2] = t;
  }
  LWPntID points[3];
  int land = 0;
  for (int i = 0; i < 3; i++) {
    points[i] = kept_id(a, v[i]);
    if (points[i] == NULL) return;
    land |= has_data(a, v[i].x, v[i].y);
  }
  const char *surface = NULL;
  if (a->ctx->named_surfaces) surface = land ? a->ctx->land_surface : a->ctx->sea_surface;
  a->build->edit->addPoly(a->build->edit->state, LWPOLTYPE_FACE, NULL, surface, 3, points);
  a->triangles++;
  if (!leaf) {
    double e;
    if (a->greedy) {
      int32_t x[3] = {v[0].x, v[1].x, v[2].x}, y[3] = {v[0].y, v[1].y, v[2].y};
      e = greedy_triangle_error(a->ctx, x, y, NULL);
    } else {
      e = triangle_error(a, v);
    }
    if (e > a->largest_error) a->largest_error = e;
  }
}

int adaptive_faces(ImportContext *ctx, MeshBuild *build, Adaptive *a) {
  int rc = poll_abort_key(ctx);
  if (rc != RESULT_OK) return rc;
  if (a->w < 2 || a->h < 2) return RESULT_OK;
  a->build = build;
  if (a->greedy) {
    for (size_t t = 0; t < a->mesh.triangles; t++) {
      Point2 v[3];
      for (int i = 0; i < 3; i++) {
        int32_t p = a->mesh.corners[3 * t + (size_t)i];
        v[i] = (Point2){a->mesh.x[p], a->mesh.y[p]};
      }
      emit_face(a, v, 0);
    }
  } else {
    walk_all(a, make_face);
  }
  a->build = NULL;
  ctx->adaptive_triangles = (double)a->triangles;
  ctx->adaptive_largest_error = a->largest_error;
  return RESULT_OK;
}
