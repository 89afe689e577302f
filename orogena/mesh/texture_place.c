#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include "orogena/mesh/mesh_build.h"
#include "platform/paths.h"
#include "platform/replace_file.h"

// Geographic WGS 84 in the ESRI form GIS programs read from a .prj.
static const char k_wgs84_prj[] =
    "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,"
    "298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";

/* ---- Names beside the texture ---------------------------------------------------------- */

// PATH with its extension replaced: by EXT, or, when EXT is null, by the world-file extension
// of the image's own (first and last letters and a "w": .bmp gives .bpw; none gives .wld).
// Returns 0, or -1 when the name does not fit.
static int sibling_path(const char *path, const char *ext, char *out, size_t size) {
  const char *slash = strrchr(path, PLATFORM_SEP);
  const char *dot = strrchr(path, '.');
  if (dot != NULL && slash != NULL && dot < slash) dot = NULL;
  const size_t stem = dot != NULL ? (size_t)(dot - path) : strlen(path);
  char world[5] = "wld";
  if (ext == NULL && dot != NULL && strlen(dot + 1) >= 2) {
    world[0] = dot[1];
    world[1] = dot[strlen(dot) - 1];
    world[2] = 'w';
    world[3] = '\0';
  }
  int n = snprintf(out, size, "%.*s.%s", (int)stem, path, ext != NULL ? ext : world);
  return n < 0 || (size_t)n >= size ? -1 : 0;
}

// TEXT replaces the file at PATH whole, or leaves it as it was. Returns 0 or -1.
static int write_whole(const char *path, const char *text) {
  PlatformReplace out;
  if (platform_replace_begin(&out, path) != 0) return -1;
  if (fputs(text, out.stream) == EOF) {
    platform_replace_abandon(&out);
    return -1;
  }
  return platform_replace_commit(&out) == 0 ? 0 : -1;
}

/* ---- World file and .prj --------------------------------------------------------------- */

// The texture's pixel centres lie on the area's edges, as its grid's do: the first pixel's
// centre is the north-west corner and a step is the width over size - 1.
int write_texture_place(ImportContext *ctx) {
  const int32_t n = ctx->texture_size;
  if (n <= 0 || ctx->texture_path[0] == '\0') return RESULT_QUIET;
  // A texture written to a device (/dev/null) has no place, and its folder takes no files.
  struct stat st;
  if (stat(ctx->texture_path, &st) != 0 || !S_ISREG(st.st_mode)) return RESULT_QUIET;
  const double span_lon = ctx->east_lon - ctx->west_lon;
  const double span_lat = ctx->south_colat - ctx->north_colat;
  const double steps = n > 1 ? (double)(n - 1) : 1.0;
  char world[512];
  int len = snprintf(world, sizeof world, "%.12f\n0.0\n0.0\n%.12f\n%.12f\n%.12f\n",
                     span_lon / steps, -span_lat / steps, ctx->west_lon, 90.0 - ctx->north_colat);
  if (len < 0 || (size_t)len >= sizeof world) return RESULT_QUIET;
  char path[PLATFORM_PATH_SIZE];
  int rc = RESULT_OK;
  if (sibling_path(ctx->texture_path, NULL, path, sizeof path) != 0 ||
      write_whole(path, world) != 0)
    rc = RESULT_CANT_WRITE;
  if (sibling_path(ctx->texture_path, "prj", path, sizeof path) != 0 ||
      write_whole(path, k_wgs84_prj) != 0)
    rc = RESULT_CANT_WRITE;
  if (rc != RESULT_OK && ctx->message_funcs != NULL && ctx->message_funcs->warning != NULL)
    ctx->message_funcs->warning("Can't Write...", "the texture's world file or .prj");
  return rc;
}
