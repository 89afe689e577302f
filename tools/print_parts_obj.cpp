// print-parts-obj: the parts of a saved .3mf as one OBJ whose vertex colours are the parts'
// base materials, in the frame render-mesh draws (x east, y up, north towards -z), so that a
// picture shows the bodies a slicer prints, in their colours and at their printed size.
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "Model/COM/NMR_DLLInterfaces.h"

namespace {

using namespace NMR;

const char kUsage[] = "usage: print-parts-obj --3mf MODEL.3mf --obj PARTS.obj\n";

struct Held {
  std::vector<PLib3MFBase *> all;
  ~Held() {
    for (auto it = all.rbegin(); it != all.rend(); ++it) lib3mf_release(*it);
  }
  PLib3MFBase *keep(PLib3MFBase *p) {
    if (p != nullptr) all.push_back(p);
    return p;
  }
};

int fail(const std::string &what) {
  std::fprintf(stderr, "print-parts-obj: %s\n", what.c_str());
  return 1;
}

}  // namespace

int main(int argc, char **argv) {
  std::string in, out;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--3mf" && i + 1 < argc) {
      in = argv[++i];
    } else if (arg == "--obj" && i + 1 < argc) {
      out = argv[++i];
    } else {
      std::fprintf(stderr, "print-parts-obj: unknown or incomplete argument: %s\n%s", arg.c_str(),
                   kUsage);
      return 2;
    }
  }
  if (in.empty() || out.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  /* --- The model: its base materials, then each mesh with its triangles' materials --- */
  Held held;
  PLib3MFModel *model = nullptr;
  PLib3MFModelReader *reader = nullptr;
  if (lib3mf_createmodel(&model) != LIB3MF_OK) return fail("lib3mf cannot make a model");
  held.keep(model);
  if (lib3mf_model_queryreader(model, "3mf", &reader) != LIB3MF_OK ||
      held.keep(reader) == nullptr ||
      lib3mf_reader_readfromfileutf8(reader, in.c_str()) != LIB3MF_OK)
    return fail(in + ": not a 3MF file lib3mf reads");
  std::vector<std::array<BYTE, 4>> colours;
  PLib3MFModelResourceIterator *it = nullptr;
  BOOL more = false;
  if (lib3mf_model_getbasematerials(model, &it) == LIB3MF_OK && held.keep(it) != nullptr)
    while (lib3mf_resourceiterator_movenext(it, &more) == LIB3MF_OK && more) {
      PLib3MFModelResource *group = nullptr;
      if (lib3mf_resourceiterator_getcurrent(it, &group) != LIB3MF_OK) break;
      held.keep(group);
      DWORD n = 0;
      lib3mf_basematerial_getcount(group, &n);
      for (DWORD i = 0; i < n; i++) {
        std::array<BYTE, 4> c{};
        lib3mf_basematerial_getdisplaycolor(group, i, &c[0], &c[1], &c[2], &c[3]);
        colours.push_back(c);
      }
    }
  std::FILE *obj = std::fopen(out.c_str(), "w");
  if (obj == nullptr) return fail("cannot write " + out);
  std::fprintf(obj, "# the parts of %s in their colours\n", in.c_str());
  std::size_t written = 0;
  if (lib3mf_model_getmeshobjects(model, &it) == LIB3MF_OK && held.keep(it) != nullptr)
    while (lib3mf_resourceiterator_movenext(it, &more) == LIB3MF_OK && more) {
      PLib3MFModelResource *mesh = nullptr;
      if (lib3mf_resourceiterator_getcurrent(it, &mesh) != LIB3MF_OK) break;
      held.keep(mesh);
      DWORD vertices = 0, triangles = 0;
      lib3mf_meshobject_getvertexcount(mesh, &vertices);
      lib3mf_meshobject_gettrianglecount(mesh, &triangles);
      std::vector<MODELMESHVERTEX> v(vertices);
      std::vector<MODELMESHTRIANGLE> t(triangles);
      std::vector<DWORD> groups(triangles), index(triangles);
      PLib3MFPropertyHandler *properties = nullptr;
      if (vertices == 0 || triangles == 0 ||
          lib3mf_meshobject_getvertices(mesh, v.data(), vertices, nullptr) != LIB3MF_OK ||
          lib3mf_meshobject_gettriangleindices(mesh, t.data(), triangles, nullptr) != LIB3MF_OK ||
          lib3mf_meshobject_createpropertyhandler(mesh, &properties) != LIB3MF_OK)
        continue;
      held.keep(properties);
      lib3mf_propertyhandler_getbasematerialarray(properties, groups.data(), index.data());
      // Each triangle's corners of its own, so that a corner shared by two parts keeps both
      // colours.
      for (DWORD k = 0; k < triangles; k++) {
        const std::array<BYTE, 4> c =
            index[k] < colours.size() ? colours[index[k]] : std::array<BYTE, 4>{200, 200, 200, 255};
        for (int j = 0; j < 3; j++) {
          const float *p = v[t[k].m_nIndices[j]].m_fPosition;
          std::fprintf(obj, "v %.6f %.6f %.6f %.4f %.4f %.4f\n", p[0], p[2], -p[1], c[0] / 255.0,
                       c[1] / 255.0, c[2] / 255.0);
        }
        std::fprintf(obj, "f %zu %zu %zu\n", written + 1, written + 2, written + 3);
        written += 3;
      }
    }
  if (std::fclose(obj) != 0) return fail("cannot write " + out);
  if (written == 0) return fail(in + ": no triangles");
  std::printf("%zu triangles of %zu parts in %s\n", written / 3, colours.size(), out.c_str());
  return 0;
}
