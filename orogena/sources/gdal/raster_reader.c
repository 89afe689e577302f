// sched_getaffinity() and CPU_COUNT are GNU extensions.
#define _GNU_SOURCE
#include "orogena/sources/gdal/raster_reader.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal.h>
#include <gdal_alg.h>
#include <math.h>
#include <pthread.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "orogena/core/result_codes.h"
#include "orogena/sources/gdal/raster_files.h"
#include "orogena/sources/grid_index.h"

// Pixels a work unit holds at least: whole blocks, enough of them that a file of single-row
// strips is not read a row per call. Only speed depends on it, never the grids.
#define UNIT_PIXELS 65536
// A block larger than this (a whole image in one strip) is read in bands of rows, on one
// thread: its handle's cache then decodes it once for all of them.
#define UNIT_MAX_PIXELS (4 * 1024 * 1024)
#define MAX_THREADS 32

/* ---- The area, widened by what can still land in it --------------------------------------- */

typedef struct Reach {
  double west, east, south, north; /* degrees; west/east before any shift */
  double max_error;                /* degrees a transformed centre may be off */
} Reach;

// A cell's width; 0 for a grid of one position.
static double cell_of(double span, int32_t n) {
  return n > 1 ? span / (n - 1) : 0.0;
}

static Reach area_reach(const SourceRequest *q) {
  const SourceArea *a = &q->area;
  double dlon = a->east_lon - a->west_lon, dcol = a->south_colat - a->north_colat;
  double cx = cell_of(dlon, q->grid.cols), cy = cell_of(dcol, q->grid.rows);
  double cell = fmin(cx, cy);
  if (q->texture.cols > 0 && q->texture.sum != NULL) {
    double tx = cell_of(dlon, q->texture.cols), ty = cell_of(dcol, q->texture.rows);
    cx = fmax(cx, tx);
    cy = fmax(cy, ty);
    cell = fmin(cell, fmin(tx, ty));
  }
  // The rule cuts toward zero, so the first cell takes what lies up to a cell and a half
  // before the edge (scaled values down to -1); the last one half a cell past it.
  const double mx = cx * 1.5, my = cy * 1.5;
  Reach r;
  r.west = a->west_lon - mx;
  r.east = a->east_lon + mx;
  r.north = 90.0 - a->north_colat + my;
  r.south = 90.0 - a->south_colat - my;
  r.max_error = cell > 0.0 ? cell / 1000.0 : 1e-9;  // a thousandth of a cell, never zero
  return r;
}

static const double k_shifts[3] = {-360.0, 0.0, 360.0};

static int extent_touches(const double e[4], const Reach *r) {
  if (e[1] > r->north || e[3] < r->south) return 0;
  for (int s = 0; s < 3; s++)
    if (e[0] + k_shifts[s] <= r->east && r->west <= e[2] + k_shifts[s]) return 1;
  return 0;
}

/* ---- Pixel windows that can touch the area ------------------------------------------------ */

typedef struct Window {
  int32_t x0, y0, x1, y1; /* [x0, x1) x [y0, y1); empty when x0 >= x1 */
} Window;

static Window clip(const RasterInfo *ri, double x0, double y0, double x1, double y1) {
  Window w = {0, 0, 0, 0};
  if (!(x0 <= x1 && y0 <= y1)) return w;
  x0 = floor(x0) - 1.0;
  y0 = floor(y0) - 1.0;
  x1 = ceil(x1) + 2.0;
  y1 = ceil(y1) + 2.0;
  if (x0 < 0) x0 = 0;
  if (y0 < 0) y0 = 0;
  if (x1 > ri->width) x1 = ri->width;
  if (y1 > ri->height) y1 = ri->height;
  if (x0 >= x1 || y0 >= y1) return w;
  w.x0 = (int32_t)x0;
  w.y0 = (int32_t)y0;
  w.x1 = (int32_t)x1;
  w.y1 = (int32_t)y1;
  return w;
}

// A raster in degrees, north up: each shift of the area is a rectangle of pixels.
static int degree_windows(const RasterInfo *ri, const Reach *r, Window out[3]) {
  int n = 0;
  for (int s = 0; s < 3; s++) {
    double xa = (r->west - k_shifts[s] - ri->gt[0]) / ri->gt[1] - 0.5;
    double xb = (r->east - k_shifts[s] - ri->gt[0]) / ri->gt[1] - 0.5;
    double ya = (r->north - ri->gt[3]) / ri->gt[5] - 0.5;
    double yb = (r->south - ri->gt[3]) / ri->gt[5] - 0.5;
    Window w = clip(ri, fmin(xa, xb), fmin(ya, yb), fmax(xa, xb), fmax(ya, yb));
    if (w.x0 < w.x1) out[n++] = w;
  }
  return n;
}

// Any other raster: the area's outline and inside, taken into the raster's pixels. Where the
// CRS cannot take a point of it, the whole raster is the window.
static int projected_window(const RasterInfo *ri, const Reach *r, Window out[3]) {
  enum { STEPS = 24 };
  double inv[6];
  if (!GDALInvGeoTransform((double *)ri->gt, inv)) return 0;
  OGRCoordinateTransformationH t = raster_to_wgs84(ri, 1);
  if (ri->wkt != NULL && t == NULL) return 0;
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  int all = 1;
  for (int i = 0; i <= STEPS && all; i++) {
    for (int j = 0; j <= STEPS; j++) {
      double x = r->west + (r->east - r->west) * i / STEPS;
      double y = r->south + (r->north - r->south) * j / STEPS;
      if (t != NULL && (!OCTTransform(t, 1, &x, &y, NULL) || !isfinite(x) || !isfinite(y))) {
        all = 0;
        break;
      }
      double px = inv[0] + x * inv[1] + y * inv[2], py = inv[3] + x * inv[4] + y * inv[5];
      x0 = fmin(x0, px);
      x1 = fmax(x1, px);
      y0 = fmin(y0, py);
      y1 = fmax(y1, py);
    }
  }
  if (t != NULL) OCTDestroyCoordinateTransformation(t);
  // A cell of the grid may span many pixels between two outline points: a few more pixels.
  Window w = all ? clip(ri, x0 - 2, y0 - 2, x1 + 2, y1 + 2) : clip(ri, 0, 0, ri->width, ri->height);
  if (w.x0 >= w.x1) return 0;
  out[0] = w;
  return 1;
}

/* ---- Work units: whole blocks, in row-major order ----------------------------------------- */

typedef struct Entry {
  int32_t col, row, count;
  double sum;
} Entry;

typedef struct Entries {
  Entry *items;
  size_t count, capacity;
} Entries;

typedef struct Unit {
  int32_t x, y, w, h; /* pixels to read */
} Unit;

/* What decoding a unit gave, kept until it is added to the grids. */
typedef struct Slot {
  Entries grid, tex;
  int failed;
  char error[512];
} Slot;

typedef struct UnitList {
  Unit *items;
  size_t count, capacity;
} UnitList;

static int push_unit(UnitList *l, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (l->count == l->capacity) {
    size_t cap = l->capacity ? l->capacity * 2 : 64;
    Unit *p = realloc(l->items, sizeof(Unit) * cap);
    if (p == NULL) return RESULT_NO_MEMORY;
    l->items = p;
    l->capacity = cap;
  }
  l->items[l->count++] = (Unit){x, y, w, h};
  return RESULT_OK;
}

static void free_units(UnitList *l) {
  free(l->items);
  memset(l, 0, sizeof *l);
}

// Units over the union of the windows: a unit is a rectangle of whole blocks (cut to the
// windows' box), listed once even when two shifted windows reach it.
static int plan_units(const RasterInfo *ri, const Window *win, int nwin, UnitList *units) {
  const int64_t bw = ri->block_w, bh = ri->block_h;
  int64_t rows_per = bh, cols_per = bw;
  if (bw * bh < UNIT_PIXELS) {
    // Stack blocks downward (strips) or sideways (narrow tiles) up to the unit size.
    if (bw >= ri->width)
      rows_per = bh * ((UNIT_PIXELS + bw * bh - 1) / (bw * bh));
    else
      cols_per = bw * ((UNIT_PIXELS + bw * bh - 1) / (bw * bh));
  } else if (bw * bh > UNIT_MAX_PIXELS) {
    const int64_t w = bw < ri->width ? bw : ri->width;
    rows_per = UNIT_MAX_PIXELS / w > 0 ? UNIT_MAX_PIXELS / w : 1;
  }
  // Only the units inside the windows' box are looked at, however large the raster.
  int64_t wx0 = ri->width, wy0 = ri->height, wx1 = 0, wy1 = 0;
  for (int k = 0; k < nwin; k++) {
    if (win[k].x0 < wx0) wx0 = win[k].x0;
    if (win[k].y0 < wy0) wy0 = win[k].y0;
    if (win[k].x1 > wx1) wx1 = win[k].x1;
    if (win[k].y1 > wy1) wy1 = win[k].y1;
  }
  if (wx0 >= wx1 || wy0 >= wy1) return RESULT_OK;
  for (int64_t uy = wy0 / rows_per; uy <= (wy1 - 1) / rows_per; uy++) {
    for (int64_t ux = wx0 / cols_per; ux <= (wx1 - 1) / cols_per; ux++) {
      int64_t x0 = ux * cols_per, y0 = uy * rows_per;
      int64_t x1 = x0 + cols_per, y1 = y0 + rows_per;
      if (x1 > ri->width) x1 = ri->width;
      if (y1 > ri->height) y1 = ri->height;
      // The part of this unit that any window covers.
      int64_t cx0 = x1, cy0 = y1, cx1 = x0, cy1 = y0;
      for (int k = 0; k < nwin; k++) {
        int64_t a0 = win[k].x0 > x0 ? win[k].x0 : x0, a1 = win[k].x1 < x1 ? win[k].x1 : x1;
        int64_t b0 = win[k].y0 > y0 ? win[k].y0 : y0, b1 = win[k].y1 < y1 ? win[k].y1 : y1;
        if (a0 >= a1 || b0 >= b1) continue;
        if (a0 < cx0) cx0 = a0;
        if (a1 > cx1) cx1 = a1;
        if (b0 < cy0) cy0 = b0;
        if (b1 > cy1) cy1 = b1;
      }
      if (cx0 >= cx1 || cy0 >= cy1) continue;
      int rc =
          push_unit(units, (int32_t)cx0, (int32_t)cy0, (int32_t)(cx1 - cx0), (int32_t)(cy1 - cy0));
      if (rc != RESULT_OK) return rc;
    }
  }
  return RESULT_OK;
}

/* ---- Decoding one unit (worker threads) --------------------------------------------------- */

// Unit columns [first, end) that land in grid column `col`.
typedef struct ColumnRun {
  int32_t col, first, end;
} ColumnRun;

typedef struct Worker {
  const SourceRequest *q;
  const RasterInfo *ri;
  GDALDatasetH ds;
  void *reproject, *approx;
  double *values, *xs, *ys, *zs;
  int *ok;
  ColumnRun *runs; /* [2 grids][3 shifts x row_cap] */
  size_t values_cap, row_cap;
  const Unit *units;
  Slot *slots; /* slots[i - first_of_batch] for unit i */
  size_t batch_first;
  size_t first, end, stride; /* units first, first + stride, ... below end */
  int out_of_memory;
} Worker;

// Adds `count` samples summing to `sum` to cell (col, row).
static int add_entries(Entries *e, int32_t col, int32_t row, double sum, int32_t count) {
  if (e->count > 0) {
    Entry *last = &e->items[e->count - 1];
    if (last->col == col && last->row == row) {
      last->sum += sum;
      last->count += count;
      return 1;
    }
  }
  if (e->count == e->capacity) {
    size_t cap = e->capacity ? e->capacity * 2 : 256;
    Entry *p = realloc(e->items, sizeof(Entry) * cap);
    if (p == NULL) return 0;
    e->items = p;
    e->capacity = cap;
  }
  e->items[e->count++] = (Entry){col, row, count, sum};
  return 1;
}

static int add_entry(Entries *e, int32_t col, int32_t row, double v) {
  return add_entries(e, col, row, v, 1);
}

// The grid's cell rule: the same expressions, in the same order, as the GTOPO30 reader's.
static int32_t row_in(const SourceArea *a, double lat, int32_t m) {
  double colat = 90.0 - lat;
  int32_t t = index_in(
      (colat - a->north_colat) / (a->south_colat - a->north_colat) * (double)(m - 1) + 0.5, m);
  return t < 0 ? -1 : m - 1 - t;
}

static int32_t col_in(const SourceArea *a, double lon, int32_t n) {
  return index_in((lon - a->west_lon) / (a->east_lon - a->west_lon) * (double)(n - 1) + 0.5, n);
}

static int add_sample(const SourceArea *a, const SourceGrid *g, Entries *e, double lon, double lat,
                      double v) {
  int32_t row = row_in(a, lat, g->rows);
  if (row < 0) return 1;
  for (int s = 0; s < 3; s++) {
    double l = s == 1 ? lon : lon + k_shifts[s];
    int32_t col = col_in(a, l, g->cols);
    if (col >= 0 && !add_entry(e, col, row, v)) return 0;
  }
  return 1;
}

static int grow(double **p, size_t *cap, size_t need) {
  if (need <= *cap) return 1;
  double *n = realloc(*p, sizeof(double) * need);
  if (n == NULL) return 0;
  *p = n;
  *cap = need;
  return 1;
}

static int valid_metres(const RasterInfo *ri, double v, double *m) {
  if (isnan(v)) return 0;
  if (ri->has_nodata && (ri->float32 ? (float)v == (float)ri->nodata : v == ri->nodata)) return 0;
  *m = (v * ri->scale + ri->offset) * ri->unit_factor;
  return 1;
}

// Any raster: every centre transformed (approximately, within the area's error bound).
static int place_any(Worker *wk, const Unit *u, Slot *o) {
  const RasterInfo *ri = wk->ri;
  const SourceRequest *q = wk->q;
  const double *gt = ri->gt;
  const int texture = q->texture.sum != NULL && q->texture.cols > 0 && q->texture.rows > 0;
  for (int32_t yy = 0; yy < u->h; yy++) {
    const double py = (double)(u->y + yy) + 0.5;
    for (int32_t xx = 0; xx < u->w; xx++) {
      const double px = (double)(u->x + xx) + 0.5;
      wk->xs[xx] = gt[0] + px * gt[1] + py * gt[2];
      wk->ys[xx] = gt[3] + px * gt[4] + py * gt[5];
      wk->zs[xx] = 0.0;
      wk->ok[xx] = 1;
    }
    if (wk->approx != NULL)
      GDALApproxTransform(wk->approx, FALSE, u->w, wk->xs, wk->ys, wk->zs, wk->ok);
    const double *row = wk->values + (size_t)yy * (size_t)u->w;
    for (int32_t xx = 0; xx < u->w; xx++) {
      double m;
      if (!wk->ok[xx] || !valid_metres(ri, row[xx], &m)) continue;
      if (!add_sample(&q->area, &q->grid, &o->grid, wk->xs[xx], wk->ys[xx], m)) return 0;
      if (texture && !add_sample(&q->area, &q->texture, &o->tex, wk->xs[xx], wk->ys[xx], m))
        return 0;
    }
  }
  return 1;
}

// A north-up raster in degrees: a centre's longitude depends on its column only and its
// latitude on its row only, so each column's cells are found once per unit, as runs of
// columns that share a cell; a run's samples are summed before they go to the cell (a
// different order of additions from place_any's, within rounding). The expressions are
// those of place_any (py * 0.0 adds nothing), so both give the same cells.
static int place_north_up(Worker *wk, const Unit *u, Slot *o) {
  const RasterInfo *ri = wk->ri;
  const SourceRequest *q = wk->q;
  const double *gt = ri->gt;
  const int texture = q->texture.sum != NULL && q->texture.cols > 0 && q->texture.rows > 0;
  const SourceGrid *grids[2] = {&q->grid, &q->texture};
  Entries *entries[2] = {&o->grid, &o->tex};

  /* --- Runs of unit columns that land in one grid column, each shift in turn --- */
  ColumnRun *runs[2] = {wk->runs, wk->runs + 3 * (size_t)u->w};
  int32_t run_count[2] = {0, 0};
  for (int g = 0; g < 1 + texture; g++) {
    for (int sh = 0; sh < 3; sh++) {
      int open = 0;
      for (int32_t xx = 0; xx < u->w; xx++) {
        const double lon = gt[0] + ((double)(u->x + xx) + 0.5) * gt[1];
        const double l = sh == 1 ? lon : lon + k_shifts[sh];
        const int32_t c = col_in(&q->area, l, grids[g]->cols);
        if (c < 0) {
          open = 0;
        } else if (open && runs[g][run_count[g] - 1].col == c) {
          runs[g][run_count[g] - 1].end = xx + 1;
        } else {
          runs[g][run_count[g]++] = (ColumnRun){c, xx, xx + 1};
          open = 1;
        }
      }
    }
  }

  /* --- Each row: a run's valid samples summed, then added to its cell at once --- */
  for (int32_t yy = 0; yy < u->h; yy++) {
    const double lat = gt[3] + ((double)(u->y + yy) + 0.5) * gt[5];
    const double *row = wk->values + (size_t)yy * (size_t)u->w;
    for (int g = 0; g < 1 + texture; g++) {
      const int32_t r = row_in(&q->area, lat, grids[g]->rows);
      if (r < 0) continue;
      for (int32_t i = 0; i < run_count[g]; i++) {
        const ColumnRun *run = &runs[g][i];
        double sum = 0.0;
        int32_t k = 0;
        for (int32_t xx = run->first; xx < run->end; xx++) {
          double m;
          if (!valid_metres(ri, row[xx], &m)) continue;
          sum += m;
          k++;
        }
        if (k > 0 && !add_entries(entries[g], run->col, r, sum, k)) return 0;
      }
    }
  }
  return 1;
}

static int decode_unit(Worker *wk, const Unit *u, Slot *o) {
  const RasterInfo *ri = wk->ri;
  const size_t n = (size_t)u->w * (size_t)u->h;
  if (!grow(&wk->values, &wk->values_cap, n)) return 0;
  if ((size_t)u->w > wk->row_cap) {
    size_t cap = (size_t)u->w;
    double *xs = realloc(wk->xs, sizeof(double) * cap);
    if (xs != NULL) wk->xs = xs;
    double *ys = realloc(wk->ys, sizeof(double) * cap);
    if (ys != NULL) wk->ys = ys;
    double *zs = realloc(wk->zs, sizeof(double) * cap);
    if (zs != NULL) wk->zs = zs;
    int *ok = realloc(wk->ok, sizeof(int) * cap);
    if (ok != NULL) wk->ok = ok;
    ColumnRun *runs = realloc(wk->runs, sizeof(ColumnRun) * 6 * cap);
    if (runs != NULL) wk->runs = runs;
    if (xs == NULL || ys == NULL || zs == NULL || ok == NULL || runs == NULL) return 0;
    wk->row_cap = cap;
  }

  /* --- Decode --- */
  CPLErrorReset();
  GDALRasterBandH band = GDALGetRasterBand(wk->ds, 1);
  if (GDALRasterIO(band, GF_Read, u->x, u->y, u->w, u->h, wk->values, u->w, u->h, GDT_Float64, 0,
                   0) != CE_None) {
    const char *why = CPLGetLastErrorMsg();
    snprintf(o->error, sizeof o->error, "%s", why[0] != '\0' ? why : "read failed");
    o->failed = 1;
    return 1;
  }

  /* --- Place every valid sample --- */
  return ri->wkt == NULL && ri->gt[2] == 0.0 && ri->gt[4] == 0.0 ? place_north_up(wk, u, o)
                                                                 : place_any(wk, u, o);
}

static void *work(void *arg) {
  Worker *wk = arg;
  CPLPushErrorHandler(CPLQuietErrorHandler);
  for (size_t i = wk->first; i < wk->end; i += wk->stride) {
    if (!decode_unit(wk, &wk->units[i], &wk->slots[i - wk->batch_first])) {
      wk->out_of_memory = 1;
      break;
    }
  }
  CPLPopErrorHandler();
  return NULL;
}

static void close_worker(Worker *wk) {
  if (wk->approx != NULL) GDALDestroyApproxTransformer(wk->approx);
  if (wk->reproject != NULL) GDALDestroyReprojectionTransformer(wk->reproject);
  if (wk->ds != NULL) GDALClose(wk->ds);
  free(wk->values);
  free(wk->xs);
  free(wk->ys);
  free(wk->zs);
  free(wk->ok);
  free(wk->runs);
  memset(wk, 0, sizeof *wk);
}

// Its own dataset handle and transformer: GDAL's handles are not shared between threads.
static int open_worker(Worker *wk, const SourceRequest *q, const RasterInfo *ri,
                       const Reach *reach) {
  memset(wk, 0, sizeof *wk);
  wk->q = q;
  wk->ri = ri;
  wk->ds = GDALOpenEx(ri->path, GDAL_OF_RASTER | GDAL_OF_READONLY, NULL, NULL, NULL);
  if (wk->ds == NULL) return 0;
  if (ri->wkt != NULL) {
    OGRSpatialReferenceH src = OSRNewSpatialReference(ri->wkt);
    OGRSpatialReferenceH wgs = OSRNewSpatialReference(NULL);
    OSRSetWellKnownGeogCS(wgs, "WGS84");
    OSRSetAxisMappingStrategy(src, OAMS_TRADITIONAL_GIS_ORDER);
    OSRSetAxisMappingStrategy(wgs, OAMS_TRADITIONAL_GIS_ORDER);
    wk->reproject = GDALCreateReprojectionTransformerEx(src, wgs, NULL);
    OSRDestroySpatialReference(src);
    OSRDestroySpatialReference(wgs);
    if (wk->reproject == NULL) return 0;
    wk->approx =
        GDALCreateApproxTransformer(GDALReprojectionTransform, wk->reproject, reach->max_error);
    if (wk->approx == NULL) return 0;
  }
  return 1;
}

/* ---- Adding a unit's sums, in unit order (calling thread) --------------------------------- */

static void merge(const Entries *e, const SourceGrid *g) {
  for (size_t i = 0; i < e->count; i++) {
    g->sum[e->items[i].col][e->items[i].row] += e->items[i].sum;
    g->count[e->items[i].col][e->items[i].row] += e->items[i].count;
  }
}

// Emptied for the next batch; the entries' memory is kept for it.
static void clear_slot(Slot *o) {
  o->grid.count = 0;
  o->tex.count = 0;
  o->failed = 0;
  o->error[0] = '\0';
}

static void free_slots(Slot *slots, size_t n) {
  for (size_t i = 0; slots != NULL && i < n; i++) {
    free(slots[i].grid.items);
    free(slots[i].tex.items);
  }
  free(slots);
}

// The processors this process may run on (a container or taskset may allow fewer than the
// machine has), unless the request names a number.
static int thread_count(const SourceRequest *q) {
  long n = q->threads;
  if (n <= 0) {
    cpu_set_t set;
    n = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set)
                                                    : sysconf(_SC_NPROCESSORS_ONLN);
  }
  if (n < 1) n = 1;
  if (n > MAX_THREADS) n = MAX_THREADS;
  return (int)n;
}

/* ---- One raster --------------------------------------------------------------------------- */

static int read_one(const SourceRequest *q, const RasterInfo *ri, const Reach *reach,
                    UnitList *units) {
  const SourceHooks *hooks = q->hooks;
  const int texture = q->texture.sum != NULL && q->texture.cols > 0 && q->texture.rows > 0;
  int threads = thread_count(q);
  if ((int64_t)ri->block_w * ri->block_h > UNIT_MAX_PIXELS) threads = 1;
  if ((size_t)threads > units->count) threads = (int)units->count;
  if (threads < 1) return RESULT_OK;

  Worker workers[MAX_THREADS];
  int rc = RESULT_OK;
  for (int k = 0; k < threads; k++) {
    if (!open_worker(&workers[k], q, ri, reach)) {
      report_file_warning(hooks, "Raster skipped: GDAL cannot open it", ri->path,
                          CPLGetLastErrorMsg());
      for (int j = 0; j <= k; j++) close_worker(&workers[j]);
      return RESULT_OK;
    }
  }

  const size_t batch = (size_t)threads * 4;
  Slot *slots = calloc(batch, sizeof(Slot));
  if (slots == NULL) rc = RESULT_NO_MEMORY;
  int told = 0;
  for (size_t b = 0; b < units->count && rc == RESULT_OK; b += batch) {
    size_t end = b + batch < units->count ? b + batch : units->count;

    /* --- Decode the batch on the workers --- */
    pthread_t ids[MAX_THREADS];
    int started[MAX_THREADS] = {0};
    for (int k = 0; k < threads; k++) {
      workers[k].units = units->items;
      workers[k].slots = slots;
      workers[k].batch_first = b;
      workers[k].first = b + (size_t)k;
      workers[k].end = end;
      workers[k].stride = (size_t)threads;
      started[k] = k > 0 && pthread_create(&ids[k], NULL, work, &workers[k]) == 0;
    }
    work(&workers[0]);  // the calling thread takes its share too
    for (int k = 1; k < threads; k++) {
      if (started[k]) {
        pthread_join(ids[k], NULL);
      } else {
        work(&workers[k]);  // no thread to be had: the same work, here
      }
    }
    for (int k = 0; k < threads; k++)
      if (workers[k].out_of_memory) rc = RESULT_NO_MEMORY;

    /* --- Add in unit order, whatever thread decoded it --- */
    for (size_t i = b; i < end && rc == RESULT_OK; i++) {
      Slot *o = &slots[i - b];
      if (o->failed && !told) {
        report_file_warning(hooks, "Can't Read...", ri->path, o->error);
        told = 1;
      }
      merge(&o->grid, &q->grid);
      if (texture) merge(&o->tex, &q->texture);
      clear_slot(o);
      if (hooks != NULL && hooks->step != NULL) hooks->step(hooks->user);
    }
    if (rc == RESULT_OK && hooks != NULL && hooks->poll_abort != NULL)
      rc = hooks->poll_abort(hooks->user);
  }
  for (int k = 0; k < threads; k++) close_worker(&workers[k]);
  free_slots(slots, batch);
  return rc;
}

/* ---- The data set ------------------------------------------------------------------------- */

static pthread_once_t g_registered = PTHREAD_ONCE_INIT;
static void register_drivers(void) {
  GDALAllRegister();
}

static void tell_failure(const SourceHooks *hooks, const char *line1, const char *line2) {
  if (hooks != NULL && hooks->fail != NULL) hooks->fail(hooks->user, line1, line2);
}

static int read_all(const SourceRequest *q, SourceResult *res, RasterList *list) {
  const SourceHooks *hooks = q->hooks;
  int rc = find_rasters(q->data_set, hooks, list);
  if (rc != RESULT_OK) return rc;
  res->rasters = list->count;
  if (list->count == 0) {
    char line[1024];
    struct stat st;
    if (stat(q->data_set, &st) == 0 && S_ISDIR(st.st_mode))
      snprintf(line, sizeof line, "%s holds %d file%s, none a raster GDAL reads", q->data_set,
               (int)list->files_seen, list->files_seen == 1 ? "" : "s");
    else
      snprintf(line, sizeof line, "%s is not a raster GDAL reads", q->data_set);
    tell_failure(hooks, "No elevation raster", line);
    return RESULT_REPORTED;
  }
  for (int32_t i = 0; i < list->count; i++) {
    const double *e = list->items[i].extent;
    if (i == 0) memcpy(res->extent, e, sizeof res->extent);
    res->extent[0] = fmin(res->extent[0], e[0]);
    res->extent[1] = fmin(res->extent[1], e[1]);
    res->extent[2] = fmax(res->extent[2], e[2]);
    res->extent[3] = fmax(res->extent[3], e[3]);
  }
  if (q->grid.sum == NULL || q->grid.cols <= 0 || q->grid.rows <= 0) return RESULT_OK;

  /* --- Plan: the units of every raster that touches the area --- */
  const Reach reach = area_reach(q);
  UnitList *plans = calloc((size_t)list->count, sizeof(UnitList));
  if (plans == NULL) return RESULT_NO_MEMORY;
  size_t total = 0;
  for (int32_t i = 0; i < list->count && rc == RESULT_OK; i++) {
    const RasterInfo *ri = &list->items[i];
    if (!extent_touches(ri->extent, &reach)) continue;
    Window win[3];
    int nwin = ri->wkt == NULL && ri->gt[2] == 0.0 && ri->gt[4] == 0.0
                   ? degree_windows(ri, &reach, win)
                   : projected_window(ri, &reach, win);
    rc = plan_units(ri, win, nwin, &plans[i]);
    total += plans[i].count;
  }

  /* --- Read --- */
  const int begun = rc == RESULT_OK && hooks != NULL && hooks->begin != NULL;
  if (begun) hooks->begin(hooks->user, (unsigned int)(total < 0xffffffffu ? total : 0xffffffffu));
  for (int32_t i = 0; i < list->count && rc == RESULT_OK; i++) {
    if (plans[i].count == 0) continue;
    res->rasters_read++;
    rc = read_one(q, &list->items[i], &reach, &plans[i]);
  }
  if (begun && hooks->end != NULL) hooks->end(hooks->user);  // only a monitor it began
  for (int32_t i = 0; i < list->count; i++) free_units(&plans[i]);
  free(plans);
  return rc;
}

int gdal_read_raster(const SourceRequest *q, SourceResult *res) {
  memset(res, 0, sizeof *res);
  if (q == NULL || q->data_set == NULL) return RESULT_QUIET;
  pthread_once(&g_registered, register_drivers);
  CPLPushErrorHandler(CPLQuietErrorHandler);
  RasterList list;
  int rc = read_all(q, res, &list);
  free_rasters(&list);
  CPLPopErrorHandler();
  return rc;
}
