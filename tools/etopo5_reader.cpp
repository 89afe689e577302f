/*
 * Turns a netCDF grid into a Relief: it picks the variable, reads the axes its two dimensions
 * name, checks that they can be latitude and longitude, then copies the samples south row first.
 * Each failing step returns early through fail(), and NcFile closes the handle on every way out.
 * The relief is filled only after the last check, so a load that returns false leaves the caller's
 * grid as it was.
 */
#include "tools/etopo5_reader.h"

#include <netcdf.h>

#include <cmath>
#include <vector>

namespace sample {

const char *const kDefaultEtopo5Path = "/usr/share/ferret-vis/data/etopo5.cdf";

namespace {

struct NcFile {
  int id = -1;
  ~NcFile() {
    if (id >= 0) nc_close(id);
  }
};

bool fail(std::string *error, const std::string &path, const std::string &what, int status) {
  *error = path + ": " + what;
  // NC_NOERR marks a reason found by the checks here, for which the library has no text to add.
  if (status != NC_NOERR) *error += std::string(" (") + nc_strerror(status) + ")";
  return false;
}

/* Reads a 1-D coordinate variable whole. */
bool read_axis(int nc, int dim, std::vector<double> *values, std::string *name) {
  char dim_name[NC_MAX_NAME + 1] = {0};
  size_t length = 0;
  // An axis needs two points, since the steps are later divided by the count less one.
  if (nc_inq_dim(nc, dim, dim_name, &length) != NC_NOERR || length < 2) return false;
  *name = dim_name;
  int var = -1;
  // By netCDF convention a coordinate variable bears the name of its dimension.
  if (nc_inq_varid(nc, dim_name, &var) != NC_NOERR) return false;
  values->resize(length);
  return nc_get_var_double(nc, var, values->data()) == NC_NOERR;
}

}  // namespace

bool load_etopo5(const std::string &path, Relief *relief, std::string *error) {
  NcFile file;
  int status = nc_open(path.c_str(), NC_NOWRITE, &file.id);
  if (status != NC_NOERR) {
    // Keeps the destructor from closing a file that was never opened.
    file.id = -1;
    return fail(error, path, "cannot open", status);
  }

  /* --- Find the relief variable: ROSE, or else the first 2-D numeric one --- */
  int var = -1;
  if (nc_inq_varid(file.id, "ROSE", &var) != NC_NOERR) {
    int count = 0;
    nc_inq_nvars(file.id, &count);
    for (int v = 0; v < count && var < 0; ++v) {
      int ndims = 0;
      nc_type type = NC_NAT;
      nc_inq_var(file.id, v, nullptr, &type, &ndims, nullptr, nullptr);
      if (ndims == 2 && type != NC_CHAR) var = v;
    }
  }
  if (var < 0) return fail(error, path, "no 2-D relief variable", NC_NOERR);
  int ndims = 0;
  int dims[NC_MAX_VAR_DIMS] = {0};
  status = nc_inq_var(file.id, var, nullptr, nullptr, &ndims, dims, nullptr);
  if (status != NC_NOERR || ndims != 2) return fail(error, path, "relief is not 2-D", status);

  /* --- Axes: the first dimension is latitude, the second longitude --- */
  std::vector<double> lat, lon;
  std::string lat_name, lon_name;
  if (!read_axis(file.id, dims[0], &lat, &lat_name) ||
      !read_axis(file.id, dims[1], &lon, &lon_name))
    return fail(error, path, "cannot read the coordinate axes", NC_NOERR);
  double lat_span = lat.back() - lat.front();
  double lon_span = lon.back() - lon.front();
  // Latitude may run either way, hence fabs(), but longitude must ascend.
  if (std::fabs(lat_span) < 1.0 || lon_span < 1.0 || std::fabs(lat.front()) > 90.0 ||
      std::fabs(lat.back()) > 90.0)
    return fail(error, path, "axes " + lat_name + ", " + lon_name + " are not latitude, longitude",
                NC_NOERR);

  /* --- The values --- */
  const size_t rows = lat.size();
  const size_t cols = lon.size();
  std::vector<float> raw(rows * cols);
  status = nc_get_var_float(file.id, var, raw.data());
  if (status != NC_NOERR) return fail(error, path, "cannot read the relief", status);
  // Stays in force when the variable has no missing_value attribute.
  float missing = -9.9999998e33f;
  nc_get_att_float(file.id, var, "missing_value", &missing);

  relief->cols = static_cast<int>(cols);
  relief->rows = static_cast<int>(rows);
  relief->lon0 = lon.front();
  // The stored axis drifts by float rounding (its last value is 359.92 for 359.9167); a
  // global axis is regular by construction, so its step is the whole turn over the count.
  relief->lon_step = lon_span > 350.0 ? 360.0 / static_cast<double>(cols)
                                      : lon_span / static_cast<double>(cols - 1);
  relief->lat_step = std::fabs(lat_span) / static_cast<double>(rows - 1);
  relief->lat0 = lat_span > 0 ? lat.front() : lat.back();
  relief->z.resize(rows * cols);
  for (size_t r = 0; r < rows; ++r) {
    // With 3 rows stored north first, r = 0 reads row 2, the southernmost.
    size_t from = lat_span > 0 ? r : rows - 1 - r;
    for (size_t c = 0; c < cols; ++c) {
      float v = raw[from * cols + c];
      // NaN needs the isfinite() test, because it compares unequal even to itself.
      if (!std::isfinite(v) || v == missing || std::fabs(v) > 1.0e6f) v = -1.0f;
      relief->z[r * cols + c] = v;
    }
  }
  return true;
}

}  // namespace sample
