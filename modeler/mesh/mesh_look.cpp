// Surface colours and names for the saved files.
#include "modeler/mesh/mesh_look.h"

#include <iconv.h>

#include <cctype>
#include <cmath>
#include <vector>

namespace modeler {

namespace {

// Display values, chosen to read at once as water and bare ground under any light.
constexpr float kWaterBlue[3] = {0.16f, 0.38f, 0.66f};
constexpr float kEarth[3] = {0.62f, 0.55f, 0.42f};

// The length test comes first, so the three indexed reads stay inside the string. "Sea" and "SEA"
// match, "seabed" and "sea " do not.
bool is_sea(const std::string &surface) {
  if (surface.size() != 3) return false;
  return std::tolower(static_cast<unsigned char>(surface[0])) == 's' &&
         std::tolower(static_cast<unsigned char>(surface[1])) == 'e' &&
         std::tolower(static_cast<unsigned char>(surface[2])) == 'a';
}

// Length of the UTF-8 sequence at s[i], or 0 when it is not a well-formed one.
std::size_t utf8_sequence(const std::string &s, std::size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  std::size_t n;
  unsigned int cp;
  if (c < 0x80) return 1;
  // C0 and C1 could only start overlong two-byte forms, so the range begins at C2 and the overlong
  // test further down needs just the three- and four-byte cases.
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the string is malformed; this also keeps the loop from
  // reading past it.
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; k++) {
    const unsigned char t = static_cast<unsigned char>(s[i + k]);
    if ((t & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E3 81 82 goes from 0x3 to 0xC1 to 0x3042.
    cp = (cp << 6) | (t & 0x3F);
  }
  // Overlong forms, surrogates and values beyond U+10FFFF are not UTF-8.
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return n;
}

bool valid_utf8(const std::string &s) {
  for (std::size_t i = 0; i < s.size();) {
    std::size_t n = utf8_sequence(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

bool from_cp932(const std::string &name, std::string *out) {
  iconv_t cd = iconv_open("UTF-8", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::vector<char> in(name.begin(), name.end());
  // Four output bytes per input byte leave room for any CP932 character in UTF-8, and the extra 4
  // keep the buffer non-empty for an empty name.
  std::vector<char> buffer(name.size() * 4 + 4);
  char *src = in.data(), *dst = buffer.data();
  std::size_t src_left = in.size(), dst_left = buffer.size();
  // An invalid or incomplete sequence makes iconv return -1, so a half-converted name is not
  // handed on.
  bool ok =
      iconv(cd, &src, &src_left, &dst, &dst_left) != static_cast<std::size_t>(-1) && src_left == 0;
  iconv_close(cd);
  if (ok) out->assign(buffer.data(), dst);
  return ok && valid_utf8(*out);
}

}  // namespace

SurfaceLook surface_look(const std::string &surface, bool vertex_colours, bool texture) {
  SurfaceLook look;
  look.sea = is_sea(surface);
  look.white_base = vertex_colours || texture;
  const float *colour = look.white_base ? nullptr : (look.sea ? kWaterBlue : kEarth);
  for (int k = 0; k < 3; k++) look.srgb[k] = colour != nullptr ? colour[k] : 1.0f;
  return look;
}

float srgb_to_linear(float value) {
  // The argument order matters: std::max(0.0, NaN) yields 0.0, so a NaN colour comes out black.
  // 0.5 becomes about 0.214.
  double v = std::min(1.0, std::max(0.0, static_cast<double>(value)));
  double linear = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  return static_cast<float>(linear);
}

std::string utf8_name(const std::string &name) {
  try {
    // UTF-8 is tested before CP932, because many UTF-8 byte sequences also decode as CP932, to the
    // wrong characters.
    if (valid_utf8(name)) return name;
    std::string converted;
    if (from_cp932(name, &converted)) return converted;
    std::string out;
    for (std::size_t i = 0; i < name.size();) {
      std::size_t n = utf8_sequence(name, i);
      // Skipping a single byte lets a valid sequence right after a stray byte survive.
      if (n == 0) {
        out += "\xEF\xBF\xBD";
        i++;
      } else {
        out.append(name, i, n);
        i += n;
      }
    }
    return out;
  } catch (...) {
    return "surface";
  }
}

}  // namespace modeler
