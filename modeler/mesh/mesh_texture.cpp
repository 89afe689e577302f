// The texture image, read through the file layer and encoded as PNG.
#include "modeler/mesh/mesh_texture.h"

#include <stb_image.h>
#include <stb_image_write.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_open.h"

namespace modeler {

namespace {

// The texture is at most a few megabytes (1024 x 1024 at 3 bytes a pixel, a little more when
// the area caps enlarge it); anything far larger is not the run's texture.
constexpr off_t kMaxTextureBytes = off_t(256) << 20;

bool read_file(const std::string &path, std::vector<unsigned char> *bytes, std::string *why) {
  int fd = platform_open_regular(path.c_str());
  if (fd < 0) {
    *why = std::strerror(errno);
    return false;
  }
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && st.st_size <= kMaxTextureBytes;
  if (!ok) *why = "not a texture image";
  if (ok) {
    bytes->resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (ok && got < bytes->size()) {
      ssize_t n = read(fd, bytes->data() + got, bytes->size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        *why = n < 0 ? std::strerror(errno) : "the file got shorter while it was read";
        ok = false;
      } else {
        got += static_cast<std::size_t>(n);
      }
    }
  }
  close(fd);
  return ok;
}

struct PngOut {
  std::vector<unsigned char> *bytes;
  bool failed = false;
};

// Called from C: nothing may be thrown through it.
void append(void *context, void *data, int size) {
  auto *out = static_cast<PngOut *>(context);
  const auto *bytes = static_cast<const unsigned char *>(data);
  try {
    if (!out->failed) out->bytes->insert(out->bytes->end(), bytes, bytes + size);
  } catch (...) {
    out->failed = true;
  }
}

}  // namespace

bool texture_present(const std::string &path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool texture_as_png(const std::string &path, std::vector<unsigned char> *png, std::string *why) {
  std::vector<unsigned char> file;
  if (!read_file(path, &file, why)) return false;
  if (file.empty() || file.size() > static_cast<std::size_t>(INT32_MAX)) {
    *why = "not a texture image";
    return false;
  }
  int w = 0, h = 0, channels = 0;
  unsigned char *pixels =
      stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &w, &h, &channels, 3);
  if (pixels == nullptr || w <= 0 || h <= 0) {
    if (pixels != nullptr) stbi_image_free(pixels);
    const char *reason = stbi_failure_reason();
    *why = std::string("not a readable image (") + (reason != nullptr ? reason : "?") + ")";
    return false;
  }
  png->clear();
  PngOut out{png};
  int ok = stbi_write_png_to_func(append, &out, w, h, 3, pixels, w * 3);
  stbi_image_free(pixels);
  if (ok == 0 || out.failed || png->empty()) {
    *why = "cannot encode it as PNG";
    return false;
  }
  return true;
}

}  // namespace modeler
