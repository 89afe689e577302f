#include "modeler/mesh/mesh_origin.h"

#include <charconv>
#include <cstdio>

#include "modeler/mesh/mesh_store.h"

namespace modeler {

namespace {

std::string shortest(double v) {
  char digits[32];
  std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, v);
  return std::string(digits, r.ptr);
}

OriginField number(const char *name, double v) {
  return OriginField{name, shortest(v), true, v};
}

OriginField text(const char *name, const std::string &v) {
  return OriginField{name, v, false, 0.0};
}

// At most four decimals (about 10 m of ground), without trailing zeros.
std::string brief(double v) {
  char s[48];
  std::snprintf(s, sizeof s, "%.4f", v);
  std::string t = s;
  while (t.back() == '0') t.pop_back();
  if (t.back() == '.') t.pop_back();
  return t == "-0" ? "0" : t;
}

// A latitude or longitude with its hemisphere.
std::string angle(double v, char positive, char negative) {
  return brief(v < 0 ? -v : v) + (v < 0 ? negative : positive);
}

}  // namespace

void mesh_set_origin(HostMesh *mesh, const MeshOrigin &origin) {
  mesh->origin = origin;
}

const MeshOrigin &mesh_origin(const HostMesh *mesh) {
  return mesh->origin;
}

std::vector<OriginField> origin_fields(const MeshOrigin &o) {
  if (!o.known) return {};
  return {
      text("generator", "Orogena"),
      text("data_type", o.data_type),
      text("mode", o.mode),
      number("center_lon", o.center_lon),
      number("center_lat", o.center_lat),
      number("west", o.west),
      number("south", o.south),
      number("east", o.east),
      number("north", o.north),
      number("grid_cols", o.grid_cols),
      number("grid_rows", o.grid_rows),
      text("projection", o.projection),
      text("units", o.units),
      number("scale_x", o.scale_x),
      number("scale_y", o.scale_y),
      number("scale_z", o.scale_z),
  };
}

std::string origin_text(const MeshOrigin &o) {
  std::string line;
  for (const OriginField &f : origin_fields(o))
    line += (line.empty() ? "" : "; ") + f.name + "=" + f.text;
  return line;
}

std::string origin_short_text(const MeshOrigin &o, std::size_t limit) {
  if (!o.known) return "";
  // The projection's own name only: its parameters are the centre and the mode's rules.
  std::string projection = o.projection;
  if (projection.compare(0, 6, "+proj=") == 0)
    projection = projection.substr(6, projection.find(' ') - 6) + " WGS84";
  else
    projection.clear();
  const std::string pieces[] = {
      "Orogena " + o.mode + " at " + angle(o.center_lat, 'N', 'S') + " " +
          angle(o.center_lon, 'E', 'W'),
      "W" + brief(o.west) + " S" + brief(o.south) + " E" + brief(o.east) + " N" + brief(o.north),
      projection,
      o.units + " x" + brief(o.scale_x) + "/" + brief(o.scale_y) + "/" + brief(o.scale_z),
  };
  std::string out;
  for (const std::string &p : pieces) {
    if (p.empty()) continue;
    const std::string next = out.empty() ? p : out + ", " + p;
    if (next.size() > limit) break;
    out = next;
  }
  return out;
}

}  // namespace modeler
