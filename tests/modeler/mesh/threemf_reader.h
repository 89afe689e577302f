// A saved .3mf as lib3mf reads it back: unit, metadata, base materials, and the mesh objects'
// triangles with the base material of each. Tests link lib3mf itself (lib3MF.so); include this
// from one file of a test program only (it tells LeakSanitizer about lib3mf's reader).
#ifndef TESTS_MODELER_MESH_THREEMF_READER_H
#define TESTS_MODELER_MESH_THREEMF_READER_H

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Model/COM/NMR_DLLInterfaces.h"

#if defined(__SANITIZE_ADDRESS__)
// lib3mf 1.8's package reader leaves the zip entries of each file it reads unreleased (libzip
// allocates them; only lib3mf uses libzip here), whatever its caller releases: the library's
// leak, not the writer's under test.
extern "C" const char *__lsan_default_suppressions() {
  return "leak:libzip.so\n";
}
#endif

namespace threemf {

struct Material {
  std::string name;
  std::array<std::uint8_t, 4> rgba{};
};

struct Object {
  std::vector<float> xyz;                // 3 per vertex
  std::vector<std::uint32_t> triangles;  // 3 per triangle
  std::vector<std::uint32_t> material;   // per triangle: index into materials
};

struct Model {
  unsigned unit = 0;  // NMR::MODELUNIT_*
  std::map<std::string, std::string> metadata;
  std::vector<Material> materials;
  std::vector<Object> objects;
  int build_items = 0;

  // The triangles of one material, as their own mesh (positions copied per corner).
  std::vector<std::array<float, 9>> part(std::uint32_t material_index) const {
    std::vector<std::array<float, 9>> out;
    for (const Object &o : objects)
      for (std::size_t t = 0; t < o.material.size(); t++) {
        if (o.material[t] != material_index) continue;
        std::array<float, 9> tri;
        for (int k = 0; k < 3; k++)
          for (int c = 0; c < 3; c++) tri[3 * k + c] = o.xyz[3 * o.triangles[3 * t + k] + c];
        out.push_back(tri);
      }
    return out;
  }
};

// False with the step that failed.
inline bool read(const std::string &path, Model *out, std::string *error) {
  using namespace NMR;
  std::vector<PLib3MFBase *> held;
  auto keep = [&](PLib3MFBase *p) {
    if (p != nullptr) held.push_back(p);
    return p;
  };
  auto release_all = [&] {
    for (auto it = held.rbegin(); it != held.rend(); ++it) lib3mf_release(*it);
  };
  auto fail = [&](const char *what) {
    *error = what;
    release_all();
    return false;
  };
  PLib3MFModel *model = nullptr;
  PLib3MFModelReader *reader = nullptr;
  if (lib3mf_createmodel(&model) != LIB3MF_OK) return fail("createmodel");
  keep(model);
  if (lib3mf_model_queryreader(model, "3mf", &reader) != LIB3MF_OK) return fail("queryreader");
  keep(reader);
  if (lib3mf_reader_readfromfileutf8(reader, path.c_str()) != LIB3MF_OK)
    return fail("readfromfile");
  DWORD unit = 0;
  lib3mf_model_getunit(model, &unit);
  out->unit = unit;
  char text[4096];
  ULONG needed = 0;
  DWORD count = 0;
  lib3mf_model_getmetadatacount(model, &count);
  for (DWORD i = 0; i < count; i++) {
    std::string key, value;
    if (lib3mf_model_getmetadatakeyutf8(model, i, text, sizeof text, &needed) == LIB3MF_OK)
      key = text;
    if (lib3mf_model_getmetadatavalueutf8(model, i, text, sizeof text, &needed) == LIB3MF_OK)
      value = text;
    out->metadata[key] = value;
  }
  PLib3MFModelResourceIterator *it = nullptr;
  BOOL more = false;
  if (lib3mf_model_getbasematerials(model, &it) != LIB3MF_OK) return fail("getbasematerials");
  keep(it);
  while (lib3mf_resourceiterator_movenext(it, &more) == LIB3MF_OK && more) {
    PLib3MFModelResource *group = nullptr;
    if (lib3mf_resourceiterator_getcurrent(it, &group) != LIB3MF_OK) return fail("material");
    keep(group);
    DWORD n = 0;
    lib3mf_basematerial_getcount(group, &n);
    for (DWORD i = 0; i < n; i++) {
      Material m;
      if (lib3mf_basematerial_getnameutf8(group, i, text, sizeof text, &needed) == LIB3MF_OK)
        m.name = text;
      lib3mf_basematerial_getdisplaycolor(group, i, &m.rgba[0], &m.rgba[1], &m.rgba[2], &m.rgba[3]);
      out->materials.push_back(m);
    }
  }
  if (lib3mf_model_getmeshobjects(model, &it) != LIB3MF_OK) return fail("getmeshobjects");
  keep(it);
  while (lib3mf_resourceiterator_movenext(it, &more) == LIB3MF_OK && more) {
    PLib3MFModelResource *mesh = nullptr;
    if (lib3mf_resourceiterator_getcurrent(it, &mesh) != LIB3MF_OK) return fail("mesh");
    keep(mesh);
    DWORD vertices = 0, triangles = 0;
    lib3mf_meshobject_getvertexcount(mesh, &vertices);
    lib3mf_meshobject_gettrianglecount(mesh, &triangles);
    std::vector<MODELMESHVERTEX> v(vertices);
    std::vector<MODELMESHTRIANGLE> t(triangles);
    if ((vertices > 0 &&
         lib3mf_meshobject_getvertices(mesh, v.data(), vertices, nullptr) != LIB3MF_OK) ||
        (triangles > 0 &&
         lib3mf_meshobject_gettriangleindices(mesh, t.data(), triangles, nullptr) != LIB3MF_OK))
      return fail("geometry");
    Object o;
    for (const auto &p : v) o.xyz.insert(o.xyz.end(), p.m_fPosition, p.m_fPosition + 3);
    for (const auto &p : t) o.triangles.insert(o.triangles.end(), p.m_nIndices, p.m_nIndices + 3);
    PLib3MFPropertyHandler *properties = nullptr;
    if (lib3mf_meshobject_createpropertyhandler(mesh, &properties) != LIB3MF_OK)
      return fail("propertyhandler");
    keep(properties);
    std::vector<DWORD> groups(triangles), indices(triangles);
    if (triangles > 0 && lib3mf_propertyhandler_getbasematerialarray(properties, groups.data(),
                                                                     indices.data()) != LIB3MF_OK)
      return fail("getbasematerialarray");
    o.material.assign(indices.begin(), indices.end());
    out->objects.push_back(std::move(o));
  }
  PLib3MFModelBuildItemIterator *items = nullptr;
  if (lib3mf_model_getbuilditems(model, &items) != LIB3MF_OK) return fail("getbuilditems");
  keep(items);
  while (lib3mf_builditemiterator_movenext(items, &more) == LIB3MF_OK && more) out->build_items++;
  release_all();
  return true;
}

}  // namespace threemf

#endif
