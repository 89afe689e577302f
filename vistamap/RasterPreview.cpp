#include "vistamap/RasterPreview.h"

#include <gdal.h>
#include <ogr_srs_api.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

#include "vistamap/FileUtil.h"

namespace fs = std::filesystem;

namespace {

/* ---- What lies below the folder ---------------------------------------------------------- */

// Files that only describe a raster beside them.
bool is_sidecar(const std::string &name) {
  static const char *const endings[] = {".aux.xml", ".aux", ".ovr",  ".msk", ".xml", ".prj",
                                        ".hdr",     ".tfw", ".tifw", ".wld", ".jgw", ".pgw",
                                        ".bpw",     ".ref", ".txt",  ".md5", ".stx"};
  const std::string lower = LowerASCII(name);
  for (const char *ending : endings) {
    const size_t n = strlen(ending);
    if (lower.size() >= n && lower.compare(lower.size() - n, n, ending) == 0) return true;
  }
  return false;
}

std::vector<std::string> candidate_files(const std::string &folder) {
  std::vector<std::string> files;
  std::error_code ec;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::error_code type_ec;
    if (!it->is_regular_file(type_ec)) continue;
    const std::string name = it->path().filename().string();
    if (!is_sidecar(name)) files.push_back(it->path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// What a folder holds, for a message: its files' endings, the first few.
std::string kinds_of(const std::vector<std::string> &files) {
  std::vector<std::string> kinds;
  for (const std::string &path : files) {
    const std::string name = fs::path(path).filename().string();
    const size_t dot = name.rfind('.');
    const std::string kind =
        dot == std::string::npos || dot == 0 ? "no extension" : LowerASCII(name.substr(dot));
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(kind);
  }
  std::string text;
  for (size_t i = 0; i < kinds.size() && i < 6; i++) text += (i ? ", " : "") + kinds[i];
  if (kinds.size() > 6) text += ", ...";
  return text;
}

/* ---- GDAL, one handle a thread ----------------------------------------------------------- */

void register_gdal() {
  static std::once_flag once;
  std::call_once(once, [] { GDALAllRegister(); });
}

// GDAL's messages go to the thread's last error, read by whoever needs them, not to stderr.
struct QuietErrors {
  QuietErrors() {
    CPLPushErrorHandler(CPLQuietErrorHandler);
    CPLErrorReset();
  }
  ~QuietErrors() { CPLPopErrorHandler(); }
};

// GDAL's message for the file, without the file's name that the warning puts first anyway.
std::string last_error(const char *otherwise, const std::string &path = std::string()) {
  const char *text = CPLGetLastErrorMsg();
  std::string message = text != nullptr && *text != '\0' ? text : otherwise;
  while (!path.empty() && message.compare(0, path.size(), path) == 0 &&
         message.size() > path.size() && message[path.size()] == ':') {
    message.erase(0, path.size() + 1);
    while (!message.empty() && message[0] == ' ') message.erase(0, 1);
  }
  return message.empty() ? otherwise : message;
}

struct Dataset {
  GDALDatasetH h = nullptr;
  explicit Dataset(const std::string &path) {
    h = GDALOpenEx(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
  }
  ~Dataset() {
    if (h != nullptr) GDALClose(h);
  }
  Dataset(const Dataset &) = delete;
  Dataset &operator=(const Dataset &) = delete;
};

struct Srs {
  OGRSpatialReferenceH h = nullptr;
  explicit Srs(OGRSpatialReferenceH owned) : h(owned) {
    if (h != nullptr) OSRSetAxisMappingStrategy(h, OAMS_TRADITIONAL_GIS_ORDER);
  }
  ~Srs() {
    if (h != nullptr) OSRDestroySpatialReference(h);
  }
  Srs(const Srs &) = delete;
  Srs &operator=(const Srs &) = delete;
};

OGRSpatialReferenceH new_wgs84() {
  OGRSpatialReferenceH h = OSRNewSpatialReference(nullptr);
  if (h != nullptr && OSRSetWellKnownGeogCS(h, "WGS84") != OGRERR_NONE) {
    OSRDestroySpatialReference(h);
    return nullptr;
  }
  return h;
}

struct Transform {
  OGRCoordinateTransformationH h = nullptr;
  Transform(OGRSpatialReferenceH from, OGRSpatialReferenceH to) {
    if (from != nullptr && to != nullptr) h = OCTNewCoordinateTransformation(from, to);
  }
  ~Transform() {
    if (h != nullptr) OCTDestroyCoordinateTransformation(h);
  }
  Transform(const Transform &) = delete;
  Transform &operator=(const Transform &) = delete;
};

/* ---- One raster -------------------------------------------------------------------------- */

struct Raster {
  std::string path;
  bool usable = false;
  std::string skipped;  // why not, for the warning
  double west = 0, south = 0, east = 0, north = 0;
  // Filled by the read: the preview pixels it covers, NaN where it has no sample.
  int col0 = 0, row0 = 0, cols = 0, rows = 0;
  std::vector<float> metres;
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
};

bool is_feet(const char *unit) {
  if (unit == nullptr) return false;
  const std::string u = LowerASCII(unit);
  return u == "ft" || u == "foot" || u == "feet" || u == "international foot";
}

bool is_us_feet(const char *unit) {
  if (unit == nullptr) return false;
  const std::string u = LowerASCII(unit);
  return u == "us survey foot" || u == "ftus" || u == "us_survey_foot" || u == "us-ft";
}

// Checks what makes a file an elevation raster, and opens its coordinate system.
bool describe_handle(Dataset &ds, Raster &r, double gt[6], OGRSpatialReferenceH *srs) {
  if (ds.h == nullptr) {
    r.skipped = last_error("GDAL cannot open it as a raster", r.path);
    return false;
  }
  const int bands = GDALGetRasterCount(ds.h);
  if (bands != 1) {
    r.skipped = bands == 0 ? "it holds no raster band"
                           : Format("it has %d bands, not one band of heights", bands);
    return false;
  }
  GDALRasterBandH band = GDALGetRasterBand(ds.h, 1);
  const GDALDataType type = GDALGetRasterDataType(band);
  if (type == GDT_Unknown || GDALDataTypeIsComplex(type)) {
    r.skipped = "its samples are not real numbers";
    return false;
  }
  if (GDALGetGeoTransform(ds.h, gt) != CE_None || gt[1] == 0.0 || gt[5] == 0.0) {
    r.skipped = "it has no geo-reference";
    return false;
  }
  OGRSpatialReferenceH found = GDALGetSpatialRef(ds.h);
  if (found == nullptr) {
    r.skipped = "it has no coordinate system";
    return false;
  }
  *srs = OSRClone(found);
  return *srs != nullptr;
}

// The raster's extent in WGS 84, from points along its four edges.
void find_extent(Raster &r) {
  QuietErrors quiet;
  Dataset ds(r.path);
  double gt[6];
  OGRSpatialReferenceH raw = nullptr;
  if (!describe_handle(ds, r, gt, &raw)) return;
  Srs src(raw), wgs84(new_wgs84());
  Transform to_wgs84(src.h, wgs84.h);
  if (to_wgs84.h == nullptr) {
    r.skipped = last_error("its coordinate system cannot be turned into WGS 84");
    return;
  }
  const double xs = GDALGetRasterXSize(ds.h), ys = GDALGetRasterYSize(ds.h);
  // A lattice over the whole raster, not only its edges: a polar raster's far latitudes lie
  // inside it.
  const int steps = 32;
  std::vector<double> x, y;
  for (int j = 0; j <= steps; j++) {
    for (int i = 0; i <= steps; i++) {
      const double px = xs * i / steps, py = ys * j / steps;
      x.push_back(gt[0] + px * gt[1] + py * gt[2]);
      y.push_back(gt[3] + px * gt[4] + py * gt[5]);
    }
  }
  std::vector<int> ok(x.size());
  OCTTransformEx(to_wgs84.h, static_cast<int>(x.size()), x.data(), y.data(), nullptr, ok.data());
  std::vector<double> lons;
  double south = 90, north = -90;
  for (size_t i = 0; i < x.size(); i++) {
    if (!ok[i] || !std::isfinite(x[i]) || !std::isfinite(y[i])) continue;
    lons.push_back(x[i]);
    south = std::min(south, y[i]);
    north = std::max(north, y[i]);
  }
  if (lons.empty()) {
    r.skipped = "no point of it can be placed in WGS 84";
    return;
  }
  double west = *std::min_element(lons.begin(), lons.end());
  double east = *std::max_element(lons.begin(), lons.end());
  // Across 180 degrees the points come out at both ends: the raster lies east of its west
  // edge, past 180, when that makes it narrower (a whole globe stays as it is).
  if (east - west > 180.0 && west < 0.0) {
    std::vector<double> shifted = lons;
    for (double &lon : shifted)
      if (lon < 0.0) lon += 360.0;
    const double w2 = *std::min_element(shifted.begin(), shifted.end());
    const double e2 = *std::max_element(shifted.begin(), shifted.end());
    if (e2 - w2 < east - west) {
      west = w2;
      east = e2;
    }
  }
  // A pole inside the raster: the extent reaches it, all the way round.
  Transform to_source(wgs84.h, src.h);
  double inv[6];
  if (to_source.h != nullptr && GDALInvGeoTransform(gt, inv)) {
    for (double pole : {90.0, -90.0}) {
      double lon = 0.0, lat = pole;
      int done = 0;
      if (!OCTTransformEx(to_source.h, 1, &lon, &lat, nullptr, &done) || !done) continue;
      const double px = inv[0] + lon * inv[1] + lat * inv[2];
      const double py = inv[3] + lon * inv[4] + lat * inv[5];
      if (px >= 0 && px <= xs && py >= 0 && py <= ys) {
        if (pole > 0) north = 90.0;
        if (pole < 0) south = -90.0;
        west = -180.0;
        east = 180.0;
      }
    }
  }
  r.west = west;
  r.east = east;
  r.south = std::max(south, -90.0);
  r.north = std::min(north, 90.0);
  r.usable = r.west < r.east && r.south < r.north;
  if (!r.usable) r.skipped = "its extent in WGS 84 is empty";
}

// The band to read: the coarsest overview still at least cols x rows, else the band itself.
GDALRasterBandH finest_enough(GDALRasterBandH band, int cols, int rows) {
  GDALRasterBandH best = band;
  const int count = GDALGetOverviewCount(band);
  for (int i = 0; i < count; i++) {
    GDALRasterBandH ov = GDALGetOverview(band, i);
    if (ov == nullptr) continue;
    const int w = GDALGetRasterBandXSize(ov), h = GDALGetRasterBandYSize(ov);
    if (w >= cols && h >= rows && w < GDALGetRasterBandXSize(best)) best = ov;
  }
  return best;
}

// A level read whole, block by block straight into the caller's buffer of floats: through
// GDAL's block cache every block of a mosaic would be fresh memory, dear to touch, kept until
// the cache is full.
bool read_whole(GDALRasterBandH band, float *out, const std::atomic<bool> *stop) {
  const int w = GDALGetRasterBandXSize(band), h = GDALGetRasterBandYSize(band);
  int bx = 0, by = 0;
  GDALGetBlockSize(band, &bx, &by);
  const GDALDataType type = GDALGetRasterDataType(band);
  const int size = GDALGetDataTypeSizeBytes(type);
  if (bx <= 0 || by <= 0 || size <= 0) return false;
  thread_local std::vector<uint8_t> block;
  block.resize(static_cast<size_t>(bx) * by * size);
  for (int j = 0; j * by < h; j++) {
    if (stop != nullptr && *stop) return false;
    for (int i = 0; i * bx < w; i++) {
      if (GDALReadBlock(band, i, j, block.data()) != CE_None) return false;
      const int cols = std::min(bx, w - i * bx), rows = std::min(by, h - j * by);
      for (int y = 0; y < rows; y++)
        GDALCopyWords64(block.data() + static_cast<size_t>(y) * bx * size, type, size,
                        out + static_cast<size_t>(j * by + y) * w + static_cast<size_t>(i) * bx,
                        GDT_Float32, sizeof(float), cols);
    }
  }
  return true;
}

const int kLattice = 16;  // preview pixels between exactly transformed points

void read_raster(Raster &r, const PreviewRasterRef &ref, const std::atomic<bool> *stop) {
  QuietErrors quiet;
  Dataset ds(r.path);
  double gt[6];
  OGRSpatialReferenceH raw = nullptr;
  if (!describe_handle(ds, r, gt, &raw)) {
    r.usable = false;
    return;
  }
  Srs src(raw), wgs84(new_wgs84());
  Transform to_source(wgs84.h, src.h);
  double inv[6];
  if (to_source.h == nullptr || !GDALInvGeoTransform(gt, inv)) {
    r.usable = false;
    r.skipped = "its position cannot be inverted";
    return;
  }

  /* --- The preview pixels it may cover --- */
  const double c_west = std::floor(preview_raster_lon_to_col(&ref, r.west));
  const double c_east = std::ceil(preview_raster_lon_to_col(&ref, r.east));
  const double r_north = std::floor(preview_raster_lat_to_row(&ref, r.north));
  const double r_south = std::ceil(preview_raster_lat_to_row(&ref, r.south));
  r.col0 = static_cast<int>(std::clamp(c_west, 0.0, double{PREVIEW_SIDE}));
  r.row0 = static_cast<int>(std::clamp(r_north, 0.0, double{PREVIEW_SIDE}));
  r.cols = static_cast<int>(std::clamp(c_east, 0.0, double{PREVIEW_SIDE})) - r.col0;
  r.rows = static_cast<int>(std::clamp(r_south, 0.0, double{PREVIEW_SIDE})) - r.row0;
  if (r.cols <= 0 || r.rows <= 0) return;

  /* --- Read it about as fine as the preview, from an overview where one is fine enough --- */
  const int xs = GDALGetRasterXSize(ds.h), ys = GDALGetRasterYSize(ds.h);
  int bw = std::clamp(r.cols, 1, xs), bh = std::clamp(r.rows, 1, ys);
  GDALRasterBandH band = GDALGetRasterBand(ds.h, 1);
  GDALRasterBandH from = finest_enough(band, bw, bh);
  const int fw = GDALGetRasterBandXSize(from), fh = GDALGetRasterBandYSize(from);
  // A level not much larger than the buffer is read whole, sample for sample, and decimated
  // below: GDAL copies whole blocks then, where a decimating read looks blocks up row by row
  // under its cache's lock, which several threads reading at once wait on.
  if (static_cast<double>(fw) * fh <= 4.0 * bw * bh) {
    bw = fw;
    bh = fh;
  }
  // One buffer a thread, kept from raster to raster: fresh pages are dear to touch, and a
  // mosaic's tiles all want about the same size.
  thread_local std::vector<float> buffer;
  buffer.resize(static_cast<size_t>(bw) * bh);
  // A stop asked for ends even one long read of a large raster.
  GDALRasterIOExtraArg extra;
  INIT_RASTERIO_EXTRA_ARG(extra);
  extra.pfnProgress = [](double, const char *, void *flag) -> int {
    return flag == nullptr || !*static_cast<const std::atomic<bool> *>(flag);
  };
  extra.pProgressData = const_cast<std::atomic<bool> *>(stop);
  const bool read = bw == fw && bh == fh
                        ? read_whole(from, buffer.data(), stop)
                        : GDALRasterIOEx(from, GF_Read, 0, 0, fw, fh, buffer.data(), bw, bh,
                                         GDT_Float32, 0, 0, &extra) == CE_None;
  if (!read) {
    r.usable = false;
    r.skipped = last_error("it cannot be read", r.path);
    return;
  }
  if (stop != nullptr && *stop) return;

  int has_nodata = 0, has_scale = 0, has_offset = 0;
  const double nodata = GDALGetRasterNoDataValue(band, &has_nodata);
  const float nodata_f = static_cast<float>(nodata);
  double scale = GDALGetRasterScale(band, &has_scale);
  double offset = GDALGetRasterOffset(band, &has_offset);
  if (!has_scale || scale == 0.0) scale = 1.0;
  if (!has_offset) offset = 0.0;
  const char *unit = GDALGetRasterUnitType(band);
  const double to_metres = is_feet(unit) ? 0.3048 : is_us_feet(unit) ? 1200.0 / 3937.0 : 1.0;

  /* --- Pixel centres into the raster: a lattice of exact points, linear between --- */
  const int lc = (r.cols - 1) / kLattice + 2, lr = (r.rows - 1) / kLattice + 2;
  std::vector<double> lx(static_cast<size_t>(lc) * lr), ly(lx.size());
  std::vector<int> ok(lx.size());
  for (int j = 0; j < lr; j++) {
    for (int i = 0; i < lc; i++) {
      const double c = std::min(r.col0 + i * kLattice, r.col0 + r.cols - 1) + 0.5;
      const double rr = std::min(r.row0 + j * kLattice, r.row0 + r.rows - 1) + 0.5;
      lx[j * lc + i] = preview_raster_col_to_lon(&ref, c);
      ly[j * lc + i] = preview_raster_row_to_lat(&ref, rr);
    }
  }
  OCTTransformEx(to_source.h, static_cast<int>(lx.size()), lx.data(), ly.data(), nullptr,
                 ok.data());
  std::vector<double> px(lx.size()), py(lx.size());
  for (size_t k = 0; k < lx.size(); k++) {
    if (!ok[k] || !std::isfinite(lx[k]) || !std::isfinite(ly[k])) {
      px[k] = py[k] = std::numeric_limits<double>::quiet_NaN();
      continue;
    }
    // In samples of the buffer, not of the raster: no division a pixel below.
    px[k] = (inv[0] + lx[k] * inv[1] + ly[k] * inv[2]) * bw / xs;
    py[k] = (inv[3] + lx[k] * inv[4] + ly[k] * inv[5]) * bh / ys;
  }
  const bool plain = scale == 1.0 && offset == 0.0 && to_metres == 1.0;

  r.metres.assign(static_cast<size_t>(r.cols) * r.rows, std::numeric_limits<float>::quiet_NaN());
  std::vector<double> row_x(static_cast<size_t>(lc)), row_y(static_cast<size_t>(lc));
  for (int y = 0; y < r.rows; y++) {
    // The lattice's two rows around this one, blended into one row of points.
    const int j = y / kLattice;
    const int y_a = j * kLattice, y_b = std::min((j + 1) * kLattice, r.rows - 1);
    const double v = y_b > y_a ? static_cast<double>(y - y_a) / (y_b - y_a) : 0.0;
    for (int i = 0; i < lc; i++) {
      const size_t above = static_cast<size_t>(j) * lc + i, below = above + lc;
      row_x[i] = px[above] * (1 - v) + px[below] * v;
      row_y[i] = py[above] * (1 - v) + py[below] * v;
    }
    float *out = r.metres.data() + static_cast<size_t>(y) * r.cols;
    for (int i = 0; i * kLattice < r.cols; i++) {
      const int x_a = i * kLattice, x_end = std::min(x_a + kLattice, r.cols);
      const int x_b = std::min(x_a + kLattice, r.cols - 1);
      const double span = x_b > x_a ? x_b - x_a : 1;
      const double dx = (row_x[i + 1] - row_x[i]) / span, dy = (row_y[i + 1] - row_y[i]) / span;
      for (int x = x_a; x < x_end; x++) {
        const double sx = row_x[i] + dx * (x - x_a), sy = row_y[i] + dy * (x - x_a);
        if (!(sx >= 0.0 && sx < bw && sy >= 0.0 && sy < bh)) continue;  // NaN too
        const int bx = std::min(static_cast<int>(sx), bw - 1);
        const int by = std::min(static_cast<int>(sy), bh - 1);
        const float sample = buffer[static_cast<size_t>(by) * bw + bx];
        if (std::isnan(sample) || (has_nodata && sample == nodata_f)) continue;
        const double metres = plain ? sample : (sample * scale + offset) * to_metres;
        if (!std::isfinite(metres)) continue;
        out[x] = static_cast<float>(metres);
        if (metres < r.low) r.low = metres;
        if (metres > r.high) r.high = metres;
      }
    }
  }
}

// A raster too large for the memory left is skipped like any other that cannot be read: an
// exception must not leave a worker thread.
void guarded(Raster &r, const std::function<void()> &work) {
  try {
    work();
  } catch (const std::bad_alloc &) {
    r.usable = false;
    r.metres = std::vector<float>();
    r.skipped = "there is not enough memory to read it";
  }
}

/* ---- Work on worker threads, the caller pumping ------------------------------------------ */

void run_jobs(int count, const RasterPreviewOptions &options, int progress_from, int progress_to,
              const std::function<void(int)> &job) {
  if (count == 0) return;
  int threads = options.threads;
  if (threads <= 0)
    threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
  threads = std::min(threads, count);
  std::atomic<int> next{0}, done{0};
  std::mutex mutex;
  std::condition_variable finished;
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; t++) {
    workers.emplace_back([&] {
      for (;;) {
        const int i = next++;
        if (i >= count) break;
        if (!(options.stop != nullptr && *options.stop)) job(i);
        std::lock_guard<std::mutex> lock(mutex);
        ++done;
        finished.notify_one();
      }
    });
  }
  std::unique_lock<std::mutex> lock(mutex);
  while (done < count) {
    finished.wait_for(lock, std::chrono::milliseconds(20));
    lock.unlock();
    if (options.pump) options.pump();
    if (options.on_progress)
      options.on_progress(progress_from + (progress_to - progress_from) * done / count, 100);
    lock.lock();
  }
  lock.unlock();
  for (std::thread &w : workers) w.join();
}

}  // namespace

RasterPreviewResult BuildRasterPreview(const std::string &folder, uint8_t *image,
                                       const RasterPreviewOptions &options) {
  RasterPreviewResult result;
  register_gdal();
  auto stopped = [&] { return options.stop != nullptr && *options.stop; };

  /* --- Every raster's place --- */
  std::vector<std::string> files = candidate_files(folder);
  std::vector<Raster> rasters(files.size());
  for (size_t i = 0; i < files.size(); i++) rasters[i].path = files[i];
  run_jobs(static_cast<int>(rasters.size()), options, 0, 10,
           [&](int i) { guarded(rasters[i], [&] { find_extent(rasters[i]); }); });
  if (stopped()) {
    result.stopped = true;
    return result;
  }
  double west = INFINITY, south = INFINITY, east = -INFINITY, north = -INFINITY;
  for (const Raster &r : rasters) {
    if (!r.usable) continue;
    west = std::min(west, r.west);
    east = std::max(east, r.east);
    south = std::min(south, r.south);
    north = std::max(north, r.north);
  }
  auto warn_skipped = [&] {
    for (const Raster &r : rasters)
      if (!r.usable && !r.skipped.empty())
        result.warnings.push_back(r.path + ": skipped, " + r.skipped);
  };
  if (!(west < east)) {
    warn_skipped();
    result.nothing =
        files.empty() ? "The folder " + folder + " holds no file but sidecars. Nothing was saved."
                      : Format(
                            "No elevation raster GDAL reads was found in %s or below it (%zu files "
                            "looked at: %s). Nothing was saved.",
                            folder.c_str(), files.size(), kinds_of(files).c_str());
    return result;
  }
  if (east - west > 360.0) {  // rasters on either side of 180 degrees that together wrap
    west = -180.0;
    east = 180.0;
  }

  /* --- Read each into the window --- */
  PreviewRasterRef ref{};
  if (preview_raster_ref_make(west, south, east, north, 0.0, 0.0, &ref) != PREVIEW_REF_OK) {
    result.nothing = Format("The rasters' extent (%.6f %.6f %.6f %.6f) cannot be mapped.", west,
                            south, east, north);
    return result;
  }
  run_jobs(static_cast<int>(rasters.size()), options, 10, 100, [&](int i) {
    if (rasters[i].usable) guarded(rasters[i], [&] { read_raster(rasters[i], ref, options.stop); });
  });
  if (stopped()) {
    result.stopped = true;
    return result;
  }
  warn_skipped();

  /* --- The height range, then the classes, later rasters over earlier ones --- */
  double low = INFINITY, high = -INFINITY;
  for (const Raster &r : rasters) {
    if (!r.usable || r.metres.empty()) continue;
    low = std::min(low, r.low);
    high = std::max(high, r.high);
  }
  if (!(low <= high)) {
    result.nothing =
        Format("The rasters below %s hold no valid sample. Nothing was saved.", folder.c_str());
    return result;
  }
  ref.low = low;
  ref.high = high;
  // Bands of image rows, each on one thread, the rasters in order within it: later rasters
  // over earlier ones, and no two threads on one byte.
  const int band_rows = 64;
  run_jobs(PREVIEW_SIDE / band_rows, options, 100, 100, [&](int band) {
    const int first = band * band_rows, end = first + band_rows;
    for (const Raster &r : rasters) {
      if (!r.usable || r.metres.empty()) continue;
      for (int row = std::max(first, r.row0); row < std::min(end, r.row0 + r.rows); row++) {
        uint8_t *out = image + preview_offset(row, r.col0);
        const float *in = r.metres.data() + static_cast<size_t>(row - r.row0) * r.cols;
        preview_raster_classes(&ref, in, out, static_cast<size_t>(r.cols));
      }
    }
  });
  for (const Raster &r : rasters) result.rasters += r.usable && !r.metres.empty();
  ref.image_check = preview_raster_image_check(image);
  result.ref = ref;
  result.made = true;
  return result;
}
