// 3MF through lib3mf: one object whose mesh holds the print solid's parts, each closed, with
// vertices of its own and the base material of its colour on its triangles; PrusaSlicer's
// parts file names them. lib3mf is loaded when the first .3mf is saved, so that a host that
// saves none starts without it (and without the shared C++ runtime it brings).
#include "modeler/mesh/mesh_save.h"

#ifdef HOST_MESH_WITHOUT_3MF

namespace modeler {

bool save_3mf(const HostMesh &, const std::string &path, const MeshSaveOptions &,
              std::string *error) {
  *error = "cannot save " + path + ": this build of the host has no 3MF writer (lib3mf)";
  return false;
}

}  // namespace modeler

#else

#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Model/COM/NMR_DLLInterfaces.h"
#include "modeler/mesh/mesh_origin.h"
#include "modeler/mesh/mesh_store.h"
#include "modeler/mesh/print_solid.h"

namespace modeler {

namespace {

using namespace NMR;

/* --- The library's functions, found once --- */
struct Lib3mf {
#define LIB3MF_FUNCTION(name) decltype(&NMR::lib3mf_##name) name = nullptr;
// clang-format off
#define LIB3MF_FUNCTIONS(F) \
  F(createmodel) \
  F(release) \
  F(model_setunit) \
  F(model_addmeshobject) \
  F(model_addbasematerialgroup) \
  F(model_addbuilditem) \
  F(model_addmetadatautf8) \
  F(model_addattachmentutf8) \
  F(model_querywriter) \
  F(model_setbuilduuidutf8) \
  F(meshobject_setgeometry) \
  F(meshobject_createpropertyhandler) \
  F(propertyhandler_setbasematerialarray) \
  F(object_setnameutf8) \
  F(object_settype) \
  F(object_setuuidutf8) \
  F(object_createdefaultpropertyhandler) \
  F(defaultpropertyhandler_setbasematerial) \
  F(basematerial_addmaterialutf8) \
  F(basematerial_setdisplaycolorrgba) \
  F(basematerial_getresourceid) \
  F(resource_getresourceid) \
  F(builditem_setuuidutf8) \
  F(attachment_readfrombuffer) \
  F(writer_writetocallback)
  // clang-format on
  LIB3MF_FUNCTIONS(LIB3MF_FUNCTION)
#undef LIB3MF_FUNCTION
  std::string missing;  // empty when every function was found
};

const Lib3mf &lib3mf() {
  static const Lib3mf lib = [] {
    Lib3mf l;
    void *handle = dlopen("lib3MF.so.1", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char *why = dlerror();
      l.missing = std::string("lib3mf is not installed (") + (why ? why : "lib3MF.so.1") +
                  "): run scripts/install-deps.sh";
      return l;
    }
#define LIB3MF_FUNCTION(name)                                                  \
  l.name = reinterpret_cast<decltype(l.name)>(dlsym(handle, "lib3mf_" #name)); \
  if (l.name == nullptr && l.missing.empty()) l.missing = "lib3mf has no lib3mf_" #name;
    LIB3MF_FUNCTIONS(LIB3MF_FUNCTION)
#undef LIB3MF_FUNCTION
    return l;
  }();
  return lib;
}

// Each instance the library hands out is released with the model, whatever happens.
class Instances {
 public:
  explicit Instances(const Lib3mf &lib) : lib_(lib) {}
  Instances(const Instances &) = delete;
  Instances &operator=(const Instances &) = delete;
  ~Instances() {
    for (auto it = held_.rbegin(); it != held_.rend(); ++it) lib_.release(*it);
  }
  PLib3MFBase *keep(PLib3MFBase *instance) {
    if (instance != nullptr) held_.push_back(instance);
    return instance;
  }

 private:
  const Lib3mf &lib_;
  std::vector<PLib3MFBase *> held_;
};

// Where PrusaSlicer looks for the names and kinds of an object's parts, and how the package
// relates the file to the model.
const char *const kPartsConfigPath = "/Metadata/Slic3r_PE_model.config";
const char *const kPartsConfigRelation = "http://schemas.slic3r.org/3mf/2017/06/model-config";

std::string xml_text(const std::string &text) {
  std::string out;
  for (char ch : text) {
    switch (ch) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += ch;
    }
  }
  return out;
}

std::string summary_of(const HostMesh &mesh, const PrintSolids &solids) {
  std::string text = "terrain of " + std::to_string(mesh.point_count()) + " points and " +
                     std::to_string(mesh.polygon_count()) + " polygons";
  char units[96];
  if (solids.millimetres)
    std::snprintf(units, sizeof units, ", in millimetres at %.6g mm per mesh unit", solids.scale);
  else
    std::snprintf(units, sizeof units, ", in the mesh's units (metres)");
  text += units;
  text += "; parts:";
  for (std::size_t i = 0; i < solids.bodies.size(); i++)
    text += (i ? ", " : " ") + solids.bodies[i].name;
  return text;
}

}  // namespace

bool save_3mf(const HostMesh &mesh, const std::string &path, const MeshSaveOptions &options,
              std::string *error) {
  PrintSolids solids;
  if (!make_print_solids(mesh, options, true, path, &solids, error)) return false;
  const Lib3mf &lib = lib3mf();
  if (!lib.missing.empty()) {
    *error = "cannot save " + path + ": " + lib.missing;
    return false;
  }
  Instances held(lib);
  std::string step;
  auto ok = [&](LIB3MFRESULT rc, const char *what) {
    if (rc != LIB3MF_OK && step.empty()) step = what;
    return rc == LIB3MF_OK;
  };

  /* --- The model, its colours and its parts --- */
  PLib3MFModel *model = nullptr;
  if (!ok(lib.createmodel(&model), "create the model")) model = nullptr;
  held.keep(model);
  PLib3MFModelBaseMaterial *materials = nullptr;
  DWORD group = 0;
  if (model != nullptr &&
      ok(lib.model_setunit(model, solids.millimetres ? MODELUNIT_MILLIMETER : MODELUNIT_METER),
         "set the unit") &&
      ok(lib.model_addbasematerialgroup(model, &materials), "add the materials")) {
    held.keep(materials);
    ok(lib.basematerial_getresourceid(materials, &group), "number the materials");
  }
  // The library numbers its objects at random unless told; equal runs give equal bytes.
  int numbered = 0;
  auto uuid = [&numbered] {
    char text[40];
    std::snprintf(text, sizeof text, "6f726f67-656e-4100-8000-%012x", ++numbered);
    return std::string(text);
  };
  // One mesh of every part's triangles, each part with vertices of its own and its base
  // material on each of its triangles.
  std::vector<MODELMESHVERTEX> vertices;
  std::vector<MODELMESHTRIANGLE> triangles;
  std::vector<DWORD> material_of;  // per triangle
  std::vector<std::size_t> first_triangle;
  for (std::size_t i = 0; step.empty() && i < solids.bodies.size(); i++) {
    const PrintBody &body = solids.bodies[i];
    DWORD index = 0;
    if (!ok(lib.basematerial_addmaterialutf8(materials, body.name.c_str(), body.rgb[0], body.rgb[1],
                                             body.rgb[2], &index),
            "add a material") ||
        // Without an alpha the library writes a transparent colour.
        !ok(lib.basematerial_setdisplaycolorrgba(materials, index, body.rgb[0], body.rgb[1],
                                                 body.rgb[2], 255),
            "colour a material"))
      break;
    const DWORD offset = DWORD(vertices.size());
    first_triangle.push_back(triangles.size());
    for (std::size_t v = 0; v < body.xyz.size() / 3; v++) {
      MODELMESHVERTEX vertex;
      for (int k = 0; k < 3; k++) vertex.m_fPosition[k] = body.xyz[3 * v + std::size_t(k)];
      vertices.push_back(vertex);
    }
    for (std::size_t t = 0; t < body.triangles.size() / 3; t++) {
      MODELMESHTRIANGLE triangle;
      for (int k = 0; k < 3; k++)
        triangle.m_nIndices[k] = offset + body.triangles[3 * t + std::size_t(k)];
      triangles.push_back(triangle);
      material_of.push_back(index);
    }
  }
  first_triangle.push_back(triangles.size());
  if (step.empty() && (vertices.size() > 0xFFFFFFF0u || triangles.size() > 0xFFFFFFF0u)) {
    *error = "cannot save " + path + ": the mesh is too large for one .3mf file";
    return false;
  }
  PLib3MFModelMeshObject *terrain = nullptr;
  PLib3MFPropertyHandler *colours = nullptr;
  PLib3MFDefaultPropertyHandler *first_colour = nullptr;
  if (step.empty() && ok(lib.model_addmeshobject(model, &terrain), "add the object")) {
    held.keep(terrain);
    std::vector<ModelResourceID> groups(triangles.size(), group);
    if (ok(lib.meshobject_setgeometry(terrain, vertices.data(), DWORD(vertices.size()),
                                      triangles.data(), DWORD(triangles.size())),
           "give the object its triangles") &&
        ok(lib.object_setuuidutf8(terrain, uuid().c_str()), "number the object") &&
        ok(lib.object_createdefaultpropertyhandler(terrain, &first_colour), "colour the object")) {
      held.keep(first_colour);
      if (ok(lib.defaultpropertyhandler_setbasematerial(first_colour, group, 0),
             "colour the object") &&
          ok(lib.meshobject_createpropertyhandler(terrain, &colours), "colour the parts")) {
        held.keep(colours);
        ok(lib.propertyhandler_setbasematerialarray(colours, groups.data(), material_of.data()),
           "colour the parts");
      }
    }
  }
  std::vector<MODELMESHVERTEX>().swap(vertices);
  std::vector<MODELMESHTRIANGLE>().swap(triangles);

  // PrusaSlicer reads no 3MF colours and takes the parts of one mesh as one body unless its
  // own file names them: it lists each part's triangles, name and kind.
  DWORD terrain_id = 0;
  if (step.empty()) ok(lib.resource_getresourceid(terrain, &terrain_id), "number the object");
  std::string parts_config =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n"
      " <object id=\"" +
      std::to_string(terrain_id) +
      "\" instances_count=\"1\">\n"
      "  <metadata type=\"object\" key=\"name\" value=\"terrain\"/>\n";
  for (std::size_t i = 0; i < solids.bodies.size() && i + 1 < first_triangle.size(); i++) {
    if (first_triangle[i + 1] == first_triangle[i]) continue;
    parts_config += "  <volume firstid=\"" + std::to_string(first_triangle[i]) + "\" lastid=\"" +
                    std::to_string(first_triangle[i + 1] - 1) + "\">\n" +
                    "   <metadata type=\"volume\" key=\"name\" value=\"" +
                    xml_text(solids.bodies[i].name) + "\"/>\n" +
                    "   <metadata type=\"volume\" key=\"volume_type\" value=\"ModelPart\"/>\n"
                    "  </volume>\n";
  }
  parts_config += " </object>\n</config>\n";
  PLib3MFModelAttachment *config = nullptr;
  if (step.empty() &&
      ok(lib.model_addattachmentutf8(model, const_cast<char *>(kPartsConfigPath),
                                     const_cast<char *>(kPartsConfigRelation), &config),
         "add the parts' names")) {
    held.keep(config);
    ok(lib.attachment_readfrombuffer(config, reinterpret_cast<BYTE *>(&parts_config[0]),
                                     parts_config.size()),
       "add the parts' names");
  }

  /* --- The object on the plate, the core's metadata, the bytes streamed into the file --- */
  PLib3MFModelBuildItem *item = nullptr;
  PLib3MFModelWriter *writer = nullptr;
  // Where on Earth the model lies when a run reported it; otherwise what the mesh holds.
  std::string description = options.description;
  if (description.empty()) description = origin_text(mesh.origin);
  if (description.empty()) description = summary_of(mesh, solids);
  if (step.empty() && ok(lib.object_setnameutf8(terrain, "terrain"), "name the object") &&
      ok(lib.object_settype(terrain, MODELOBJECTTYPE_MODEL), "type the object") &&
      ok(lib.model_addbuilditem(model, terrain, nullptr, &item), "place the object") &&
      held.keep(item) != nullptr &&
      ok(lib.builditem_setuuidutf8(item, uuid().c_str()), "number the object's place") &&
      ok(lib.model_setbuilduuidutf8(model, uuid().c_str()), "number the plate") &&
      ok(lib.model_addmetadatautf8(model, "Title", "terrain"), "add the title") &&
      ok(lib.model_addmetadatautf8(model, "Description", description.c_str()),
         "add the description"))
    ok(lib.model_querywriter(model, "3mf", &writer), "start the writer");
  held.keep(writer);
  if (!step.empty()) {
    *error = "cannot save " + path + ": lib3mf could not " + step;
    return false;
  }
  SaveFile file;
  if (!file.begin(path, error)) return false;
  // lib3mf 1.8 ends the process when a callback reports a failure (its clean-up throws
  // again), so the callbacks always answer 0 ("done"); the first failure is kept, and nothing
  // more is written after it.
  struct Sink {
    std::FILE *stream;
    int failure;  // errno of the first failed write or seek; 0: none
  } sink{file.stream(), 0};
  auto write = [](BYTE *data, std::uint32_t bytes, void *user) -> std::uint32_t {
    Sink *s = static_cast<Sink *>(user);
    if (s->failure == 0 && std::fwrite(data, 1, bytes, s->stream) != bytes)
      s->failure = errno != 0 ? errno : EIO;
    return 0u;
  };
  auto seek = [](std::uint64_t position, void *user) -> std::uint32_t {
    Sink *s = static_cast<Sink *>(user);
    if (s->failure == 0 && fseeko(s->stream, static_cast<off_t>(position), SEEK_SET) != 0)
      s->failure = errno != 0 ? errno : EIO;
    return 0u;
  };
  std::uint32_t (*write_fn)(BYTE *, std::uint32_t, void *) = write;
  std::uint32_t (*seek_fn)(std::uint64_t, void *) = seek;
  errno = 0;
  const LIB3MFRESULT written = lib.writer_writetocallback(
      writer, reinterpret_cast<void *>(write_fn), reinterpret_cast<void *>(seek_fn), &sink);
  if (sink.failure != 0) {
    *error = "cannot write " + path + ": " + std::strerror(sink.failure);
    return false;
  }
  if (written != LIB3MF_OK) {
    *error = "cannot save " + path + ": lib3mf could not write the file";
    return false;
  }
  SaveFile *one[] = {&file};
  return commit_files(one, 1, error);
}

}  // namespace modeler

#endif
