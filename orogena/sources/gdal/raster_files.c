#include "orogena/sources/gdal/raster_files.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_string.h>
#include <dirent.h>
#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

#include "orogena/core/result_codes.h"

// Folders nested deeper than this are a link loop, not a data set.
#define MAX_DEPTH 64

void report_warning(const SourceHooks *hooks, const char *line1, const char *line2) {
  if (hooks != NULL && hooks->warn != NULL) hooks->warn(hooks->user, line1, line2);
}

void report_file_warning(const SourceHooks *hooks, const char *line1, const char *path,
                         const char *why) {
  char line[1024];
  if (why == NULL || why[0] == '\0') why = "not readable";
  // GDAL's own text often names the file already.
  if (strncmp(why, path, strlen(path)) == 0)
    snprintf(line, sizeof line, "%s", why);
  else
    snprintf(line, sizeof line, "%s: %s", path, why);
  report_warning(hooks, line1, line);
}

/* ---- Names that are never rasters of their own ------------------------------------------- */

static int ends_with(const char *name, const char *tail) {
  size_t n = strlen(name), t = strlen(tail);
  return n >= t && strcasecmp(name + n - t, tail) == 0;
}

// Sidecars describe a raster beside them; GDAL reads them with it.
static int is_sidecar(const char *name) {
  static const char *const tails[] = {".aux.xml", ".aux", ".ovr", ".hdr", ".prj",     ".tfw",
                                      ".tifw",    ".wld", ".jgw", ".pgw", ".bpw",     ".xml",
                                      ".stx",     ".clr", ".msk", ".rrd", ".vat.dbf", ".md5"};
  for (size_t i = 0; i < sizeof tails / sizeof tails[0]; i++)
    if (ends_with(name, tails[i])) return 1;
  return 0;
}

/* ---- Walking the folder ------------------------------------------------------------------ */

typedef struct PathList {
  char **items;
  int32_t count, capacity;
} PathList;

static int push_path(PathList *l, const char *path) {
  if (l->count == l->capacity) {
    int32_t cap = l->capacity ? l->capacity * 2 : 64;
    char **p = realloc(l->items, sizeof(char *) * (size_t)cap);
    if (p == NULL) return RESULT_NO_MEMORY;
    l->items = p;
    l->capacity = cap;
  }
  l->items[l->count] = strdup(path);
  if (l->items[l->count] == NULL) return RESULT_NO_MEMORY;
  l->count++;
  return RESULT_OK;
}

static void free_paths(PathList *l) {
  for (int32_t i = 0; i < l->count; i++) free(l->items[i]);
  free(l->items);
  memset(l, 0, sizeof *l);
}

static int by_name(const void *a, const void *b) {
  return strcmp(*(char *const *)a, *(char *const *)b);
}

static char *join_path(const char *dir, const char *name) {
  size_t n = strlen(dir) + strlen(name) + 2;
  char *p = malloc(n);
  if (p == NULL) return NULL;
  snprintf(p, n, "%s/%s", dir, name);
  return p;
}

static int walk(const char *dir, int depth, PathList *files, int32_t *seen) {
  if (depth > MAX_DEPTH) return RESULT_OK;
  DIR *d = opendir(dir);
  if (d == NULL) return RESULT_OK;
  PathList names = {0};
  int rc = RESULT_OK;
  struct dirent *e;
  while (rc == RESULT_OK && (e = readdir(d)) != NULL) {
    if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
    rc = push_path(&names, e->d_name);
  }
  closedir(d);
  if (names.count > 1) qsort(names.items, (size_t)names.count, sizeof(char *), by_name);
  for (int32_t i = 0; rc == RESULT_OK && i < names.count; i++) {
    char *path = join_path(dir, names.items[i]);
    if (path == NULL) {
      rc = RESULT_NO_MEMORY;
      break;
    }
    struct stat st;
    if (stat(path, &st) == 0) {
      if (S_ISDIR(st.st_mode)) {
        rc = walk(path, depth + 1, files, seen);
      } else if (S_ISREG(st.st_mode)) {
        (*seen)++;
        if (!is_sidecar(names.items[i])) rc = push_path(files, path);
      }
    }
    free(path);
  }
  free_paths(&names);
  return rc;
}

/* ---- One raster --------------------------------------------------------------------------- */

static int is_wgs84_degrees(OGRSpatialReferenceH srs) {
  OGRSpatialReferenceH wgs = OSRNewSpatialReference(NULL);
  OSRSetWellKnownGeogCS(wgs, "WGS84");
  OSRSetAxisMappingStrategy(wgs, OAMS_TRADITIONAL_GIS_ORDER);
  const char *opts[] = {"IGNORE_DATA_AXIS_TO_SRS_AXIS_MAPPING=YES", "CRITERION=EQUIVALENT", NULL};
  int same = OSRIsSameEx(srs, wgs, opts);
  OSRDestroySpatialReference(wgs);
  return same;
}

OGRCoordinateTransformationH raster_to_wgs84(const RasterInfo *r, int inverse) {
  if (r->wkt == NULL) return NULL;
  OGRSpatialReferenceH src = OSRNewSpatialReference(r->wkt);
  OGRSpatialReferenceH wgs = OSRNewSpatialReference(NULL);
  OSRSetWellKnownGeogCS(wgs, "WGS84");
  OSRSetAxisMappingStrategy(src, OAMS_TRADITIONAL_GIS_ORDER);
  OSRSetAxisMappingStrategy(wgs, OAMS_TRADITIONAL_GIS_ORDER);
  OGRCoordinateTransformationH t =
      inverse ? OCTNewCoordinateTransformation(wgs, src) : OCTNewCoordinateTransformation(src, wgs);
  OSRDestroySpatialReference(src);
  OSRDestroySpatialReference(wgs);
  return t;
}

// The raster's footprint in WGS 84: its edges sampled, since a projected rectangle bends.
static int raster_extent(RasterInfo *r) {
  enum { STEPS = 32 };
  OGRCoordinateTransformationH t = raster_to_wgs84(r, 0);
  if (r->wkt != NULL && t == NULL) return 0;
  double w = INFINITY, s = INFINITY, e = -INFINITY, n = -INFINITY;
  for (int side = 0; side < 4; side++) {
    for (int k = 0; k <= STEPS; k++) {
      double f = (double)k / STEPS;
      double px = side == 0 ? f : side == 1 ? 1.0 : side == 2 ? 1.0 - f : 0.0;
      double py = side == 0 ? 0.0 : side == 1 ? f : side == 2 ? 1.0 : 1.0 - f;
      px *= r->width;
      py *= r->height;
      double x = r->gt[0] + px * r->gt[1] + py * r->gt[2];
      double y = r->gt[3] + px * r->gt[4] + py * r->gt[5];
      if (t != NULL && !OCTTransform(t, 1, &x, &y, NULL)) continue;
      if (!isfinite(x) || !isfinite(y)) continue;
      if (x < w) w = x;
      if (x > e) e = x;
      if (y < s) s = y;
      if (y > n) n = y;
    }
  }
  if (t != NULL) OCTDestroyCoordinateTransformation(t);
  if (!(w <= e && s <= n)) return 0;
  r->extent[0] = w;
  r->extent[1] = s;
  r->extent[2] = e;
  r->extent[3] = n;
  return 1;
}

static double unit_factor(GDALRasterBandH band) {
  const char *unit = GDALGetRasterUnitType(band);
  if (unit == NULL) return 1.0;
  if (strcasecmp(unit, "US survey foot") == 0 || strcasecmp(unit, "ftUS") == 0 ||
      strcasecmp(unit, "us-ft") == 0)
    return 1200.0 / 3937.0;
  if (strcasecmp(unit, "ft") == 0 || strcasecmp(unit, "foot") == 0 ||
      strcasecmp(unit, "feet") == 0 || strcasecmp(unit, "international foot") == 0)
    return 0.3048;
  return 1.0;
}

// A geo-referenced single-band numeric raster fills *r and returns 1; 0 skips the file (told
// through warn when it looked like a raster), -1 is out of memory.
static int describe(GDALDatasetH ds, const char *path, const SourceHooks *hooks, RasterInfo *r) {
  memset(r, 0, sizeof *r);
  if (GDALGetRasterCount(ds) != 1) return 0;
  GDALRasterBandH band = GDALGetRasterBand(ds, 1);
  GDALDataType type = GDALGetRasterDataType(band);
  if (GDALDataTypeIsComplex(type) || type == GDT_Unknown) return 0;
  // A palette image (a shaded-relief GIF beside the tiles) is a picture, not heights.
  if (GDALGetRasterColorInterpretation(band) == GCI_PaletteIndex) return 0;
  if (GDALGetGeoTransform(ds, r->gt) != CE_None) {
    report_warning(hooks, "Raster skipped: no geo-reference", path);
    return 0;
  }
  r->width = GDALGetRasterXSize(ds);
  r->height = GDALGetRasterYSize(ds);
  int bw = 0, bh = 0;
  GDALGetBlockSize(band, &bw, &bh);
  r->block_w = bw > 0 ? bw : r->width;
  r->block_h = bh > 0 ? bh : 1;
  OGRSpatialReferenceH srs = GDALGetSpatialRef(ds);
  if (srs != NULL && !is_wgs84_degrees(srs)) {
    char *wkt = NULL;
    const char *opts[] = {"FORMAT=WKT2_2019", NULL};
    if (OSRExportToWktEx(srs, &wkt, opts) != OGRERR_NONE || wkt == NULL) {
      CPLFree(wkt);
      report_warning(hooks, "Raster skipped: its CRS cannot be written down", path);
      return 0;
    }
    r->wkt = strdup(wkt);
    CPLFree(wkt);
    if (r->wkt == NULL) return -1;
  }
  // Without a CRS, a raster whose corners are longitudes and latitudes is taken as such.
  if (srs == NULL) {
    double x0 = r->gt[0], y0 = r->gt[3];
    double x1 = r->gt[0] + r->width * r->gt[1] + r->height * r->gt[2];
    double y1 = r->gt[3] + r->width * r->gt[4] + r->height * r->gt[5];
    if (fabs(x0) > 540.0 || fabs(x1) > 540.0 || fabs(y0) > 90.5 || fabs(y1) > 90.5) {
      report_warning(hooks, "Raster skipped: no CRS, and not in degrees", path);
      return 0;
    }
  }
  r->has_nodata = 0;
  r->nodata = GDALGetRasterNoDataValue(band, &r->has_nodata);
  r->float32 = type == GDT_Float32;
  int ok = 0;
  r->scale = GDALGetRasterScale(band, &ok);
  if (!ok || r->scale == 0.0) r->scale = 1.0;
  r->offset = GDALGetRasterOffset(band, &ok);
  if (!ok) r->offset = 0.0;
  r->unit_factor = unit_factor(band);
  if (!raster_extent(r)) {
    free(r->wkt);
    r->wkt = NULL;
    report_warning(hooks, "Raster skipped: its CRS does not reach WGS 84", path);
    return 0;
  }
  r->path = strdup(path);
  if (r->path == NULL) {
    free(r->wkt);
    return -1;
  }
  return 1;
}

static int push_raster(RasterList *l, const RasterInfo *r) {
  if (l->count == l->capacity) {
    int32_t cap = l->capacity ? l->capacity * 2 : 16;
    RasterInfo *p = realloc(l->items, sizeof(RasterInfo) * (size_t)cap);
    if (p == NULL) return RESULT_NO_MEMORY;
    l->items = p;
    l->capacity = cap;
  }
  l->items[l->count++] = *r;
  return RESULT_OK;
}

static char *canonical(const char *path) {
  char *p = realpath(path, NULL);
  return p != NULL ? p : strdup(path);
}

static int in_list(char **list, int32_t n, const char *path) {
  for (int32_t i = 0; i < n; i++)
    if (list[i] != NULL && strcmp(list[i], path) == 0) return 1;
  return 0;
}

/* ---- The data set ------------------------------------------------------------------------- */

int find_rasters(const char *data_set, const SourceHooks *hooks, RasterList *list) {
  memset(list, 0, sizeof *list);
  char *root = strdup(data_set);
  if (root == NULL) return RESULT_NO_MEMORY;
  size_t n = strlen(root);
  while (n > 1 && root[n - 1] == '/') root[--n] = '\0';

  /* --- Candidates --- */
  PathList files = {0};
  struct stat st;
  int rc = RESULT_OK;
  if (stat(root, &st) == 0 && S_ISDIR(st.st_mode)) {
    rc = walk(root, 0, &files, &list->files_seen);
  } else if (stat(root, &st) == 0 && S_ISREG(st.st_mode)) {
    // Only a regular file: opening a pipe or a device to look at it could wait for ever.
    list->files_seen = 1;
    rc = push_path(&files, root);
  }
  free(root);

  /* --- Open each once; remember the files each one reads besides itself --- */
  PathList members = {0};
  char **canon = calloc(files.count > 0 ? (size_t)files.count : 1, sizeof(char *));
  int32_t *owner = calloc(files.count > 0 ? (size_t)files.count : 1, sizeof(int32_t));
  if (canon == NULL || owner == NULL) rc = RESULT_NO_MEMORY;
  for (int32_t i = 0; rc == RESULT_OK && i < files.count; i++) {
    const char *path = files.items[i];
    owner[i] = -1;
    canon[i] = canonical(path);
    if (GDALIdentifyDriverEx(path, GDAL_OF_RASTER, NULL, NULL) == NULL) continue;
    CPLErrorReset();
    GDALDatasetH ds = GDALOpenEx(path, GDAL_OF_RASTER | GDAL_OF_READONLY, NULL, NULL, NULL);
    if (ds == NULL) {
      report_file_warning(hooks, "Raster skipped: GDAL cannot open it", path, CPLGetLastErrorMsg());
      continue;
    }
    char **own = GDALGetFileList(ds);
    for (int k = 1; own != NULL && own[k] != NULL && rc == RESULT_OK; k++) {
      char *c = canonical(own[k]);
      if (c == NULL) {
        rc = RESULT_NO_MEMORY;
        break;
      }
      rc = push_path(&members, c);
      free(c);
    }
    CSLDestroy(own);
    RasterInfo r;
    int got = describe(ds, path, hooks, &r);
    GDALClose(ds);
    if (got < 0) rc = RESULT_NO_MEMORY;
    if (got > 0 && rc == RESULT_OK) {
      rc = push_raster(list, &r);
      owner[i] = list->count - 1;
    }
  }

  /* --- A file another raster reads (a mosaic's tile) is not read again on its own --- */
  if (rc == RESULT_OK && members.count > 0) {
    int32_t kept = 0;
    for (int32_t i = 0; i < files.count; i++) {
      if (owner[i] < 0) continue;
      RasterInfo *r = &list->items[owner[i]];
      if (in_list(members.items, members.count, canon[i])) {
        free(r->path);
        free(r->wkt);
        r->path = NULL;
      }
    }
    for (int32_t i = 0; i < list->count; i++)
      if (list->items[i].path != NULL) list->items[kept++] = list->items[i];
    list->count = kept;
  }
  for (int32_t i = 0; canon != NULL && i < files.count; i++) free(canon[i]);
  free(canon);
  free(owner);
  free_paths(&members);
  free_paths(&files);
  if (rc != RESULT_OK) free_rasters(list);
  return rc;
}

void free_rasters(RasterList *list) {
  for (int32_t i = 0; i < list->count; i++) {
    free(list->items[i].path);
    free(list->items[i].wkt);
  }
  free(list->items);
  int32_t seen = list->files_seen;
  memset(list, 0, sizeof *list);
  list->files_seen = seen;
}
