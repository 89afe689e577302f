// Binary glTF 2.0 through tinygltf.
#include <tiny_gltf.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <streambuf>

#include "modeler/mesh/mesh_frame.h"
#include "modeler/mesh/mesh_look.h"
#include "modeler/mesh/mesh_save.h"
#include "modeler/mesh/mesh_store.h"
#include "modeler/mesh/mesh_texture.h"

namespace modeler {

namespace {

// tinygltf writes to a std::ostream; this one passes the bytes to the file layer's stream,
// whose error state the commit checks.
class FileOut : public std::streambuf {
 public:
  explicit FileOut(std::FILE *stream) : stream_(stream) {}

 protected:
  std::streamsize xsputn(const char *s, std::streamsize n) override {
    return static_cast<std::streamsize>(std::fwrite(s, 1, static_cast<std::size_t>(n), stream_));
  }
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    return std::fputc(c, stream_) == EOF ? traits_type::eof() : c;
  }

 private:
  std::FILE *stream_;
};

// The binary chunk's length is a 32-bit field.
constexpr std::uint64_t kMaxBinary = 0xFFFFFF00u;

int add_view(tinygltf::Model *model, std::size_t offset, std::size_t length, int target) {
  tinygltf::BufferView view;
  view.buffer = 0;
  view.byteOffset = offset;
  view.byteLength = length;
  view.target = target;
  model->bufferViews.push_back(view);
  return static_cast<int>(model->bufferViews.size() - 1);
}

int add_accessor(tinygltf::Model *model, int view, std::size_t offset, int component,
                 std::size_t count, int type) {
  tinygltf::Accessor accessor;
  accessor.bufferView = view;
  accessor.byteOffset = offset;
  accessor.componentType = component;
  accessor.count = count;
  accessor.type = type;
  model->accessors.push_back(accessor);
  return static_cast<int>(model->accessors.size() - 1);
}

using Attributes = std::map<std::string, int>;

// The buffer's bytes that the next view takes: `length` more at its end.
unsigned char *grow(tinygltf::Model *model, std::size_t length, std::size_t *offset) {
  std::vector<unsigned char> &data = model->buffers[0].data;
  *offset = data.size();
  data.resize(*offset + length);
  return data.data() + *offset;
}

/* The run's texture as PNG; without a UV map it has nothing to be bound to. */
std::vector<unsigned char> texture_png(const VertexMap *uv, const std::string &texture,
                                       std::vector<std::string> *notes) {
  std::vector<unsigned char> png;
  if (uv == nullptr || texture.empty()) return png;
  std::string why;
  if (!texture_as_png(texture, &png, &why)) {
    notes->push_back("texture " + texture + " left out: " + why);
    png.clear();
  }
  return png;
}

/* POSITION, north turned to -z, relative to `centre`, with the bounds the format requires. */
bool add_positions(const HostMesh &mesh, const double centre[3], tinygltf::Model *model,
                   Attributes *attributes, std::string *error) {
  const std::size_t points = mesh.point_count();
  float fmin[3] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                   std::numeric_limits<float>::max()};
  float fmax[3] = {-fmin[0], -fmin[1], -fmin[2]};
  std::size_t offset = 0;
  float *out = reinterpret_cast<float *>(grow(model, points * 12, &offset));
  for (std::size_t p = 0; p < points; p++)
    for (int k = 0; k < 3; k++) {
      float v = static_cast<float>(mesh.xyz[3 * p + k] - centre[k]);
      if (k == 2) v = -v;
      if (!std::isfinite(v)) {
        *error = "the mesh's coordinates are too large for a .glb file";
        return false;
      }
      out[3 * p + k] = v;
      fmin[k] = std::min(fmin[k], v);
      fmax[k] = std::max(fmax[k], v);
    }
  int view = add_view(model, offset, points * 12, TINYGLTF_TARGET_ARRAY_BUFFER);
  int acc = add_accessor(model, view, 0, TINYGLTF_COMPONENT_TYPE_FLOAT, points, TINYGLTF_TYPE_VEC3);
  model->accessors[acc].minValues.assign(fmin, fmin + 3);
  model->accessors[acc].maxValues.assign(fmax, fmax + 3);
  (*attributes)["POSITION"] = acc;
  return true;
}

/* A per-point float attribute of `width` components: room for it in the buffer, filled by
 * the caller through the pointer returned, then its view and accessor once `finish` is called. */
struct FloatAttribute {
  tinygltf::Model *model;
  std::size_t points, width, offset = 0;
  float *data;
  FloatAttribute(tinygltf::Model *m, std::size_t n, std::size_t w)
      : model(m),
        points(n),
        width(w),
        data(reinterpret_cast<float *>(grow(m, n * w * 4, &offset))) {}
  int finish() const {
    int view = add_view(model, offset, points * width * 4, TINYGLTF_TARGET_ARRAY_BUFFER);
    return add_accessor(model, view, 0, TINYGLTF_COMPONENT_TYPE_FLOAT, points,
                        width == 2 ? TINYGLTF_TYPE_VEC2 : TINYGLTF_TYPE_VEC3);
  }
};

/* NORMAL: smooth, unit length. */
void add_normals(const HostMesh &mesh, tinygltf::Model *model, Attributes *attributes) {
  const std::size_t points = mesh.point_count();
  std::vector<float> n = smooth_normals(mesh);
  FloatAttribute normals(model, points, 3);
  std::memcpy(normals.data, n.data(), points * 12);
  (*attributes)["NORMAL"] = normals.finish();
}

/* COLOR_0: linear, as glTF defines it; points without a colour are white. */
void add_colours(const HostMesh &mesh, const VertexMap &rgb, tinygltf::Model *model,
                 Attributes *attributes) {
  const std::size_t points = mesh.point_count();
  FloatAttribute colours(model, points, 3);
  for (std::size_t p = 0; p < points; p++) {
    float c[4];
    if (!rgb.get(static_cast<std::uint32_t>(p), c)) c[0] = c[1] = c[2] = 1.0f;
    for (int k = 0; k < 3; k++) colours.data[3 * p + k] = srgb_to_linear(c[k]);
  }
  (*attributes)["COLOR_0"] = colours.finish();
}

/* TEXCOORD_0: glTF counts v from the top of the image, the map from the bottom. */
void add_uvs(const HostMesh &mesh, const VertexMap &uv, tinygltf::Model *model,
             Attributes *attributes) {
  const std::size_t points = mesh.point_count();
  FloatAttribute uvs(model, points, 2);
  for (std::size_t p = 0; p < points; p++) {
    float t[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (!uv.get(static_cast<std::uint32_t>(p), t)) t[0] = t[1] = 0.0f;
    uvs.data[2 * p] = t[0];
    uvs.data[2 * p + 1] = 1.0f - t[1];
  }
  (*attributes)["TEXCOORD_0"] = uvs.finish();
}

/* The triangle indices, one run per surface, in one view: the view, and where each surface's
 * run begins (`first`, in indices). */
int add_indices(const HostMesh &mesh, const std::vector<std::uint64_t> &triangles,
                tinygltf::Model *model, std::vector<std::size_t> *first) {
  first->assign(triangles.size(), 0);
  std::size_t at = 0;
  for (std::size_t s = 0; s < triangles.size(); s++) {
    (*first)[s] = at;
    at += static_cast<std::size_t>(triangles[s]) * 3;
  }
  std::size_t index_offset = 0;
  std::uint32_t *out = reinterpret_cast<std::uint32_t *>(grow(model, at * 4, &index_offset));
  std::vector<std::size_t> next = *first;
  for_each_saved_triangle(
      mesh, [&](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint16_t surface) {
        std::size_t &w = next[surface];
        out[w++] = a;
        out[w++] = b;
        out[w++] = c;
      });
  return add_view(model, index_offset, at * 4, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
}

/* The texture image, embedded, with its sampler: the texture's index. */
int add_texture(const std::vector<unsigned char> &png, tinygltf::Model *model) {
  std::vector<unsigned char> &data = model->buffers[0].data;
  std::size_t offset = data.size();
  data.insert(data.end(), png.begin(), png.end());
  int image_view = add_view(model, offset, png.size(), 0);
  while (data.size() % 4 != 0) data.push_back(0);
  tinygltf::Image image;
  image.name = "texture";
  image.bufferView = image_view;
  image.mimeType = "image/png";
  model->images.push_back(image);
  tinygltf::Sampler sampler;
  sampler.magFilter = TINYGLTF_TEXTURE_FILTER_LINEAR;
  sampler.minFilter = TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR;
  sampler.wrapS = TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE;
  sampler.wrapT = TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE;
  model->samplers.push_back(sampler);
  tinygltf::Texture gtexture;
  gtexture.sampler = 0;
  gtexture.source = 0;
  model->textures.push_back(gtexture);
  return 0;
}

/* One material and one primitive per surface that has triangles. */
void add_surfaces(const HostMesh &mesh, const std::vector<std::uint64_t> &triangles,
                  const std::vector<std::size_t> &first, int index_view, bool coloured,
                  int texture_index, const Attributes &attributes, tinygltf::Model *model,
                  tinygltf::Mesh *gmesh) {
  for (std::size_t s = 0; s < triangles.size(); s++) {
    if (triangles[s] == 0) continue;
    SurfaceLook look = surface_look(mesh.surface_names[s], coloured, texture_index >= 0);
    tinygltf::Material material;
    material.name = utf8_name(mesh.surface_names[s]);
    material.pbrMetallicRoughness.baseColorFactor = {srgb_to_linear(look.srgb[0]),
                                                     srgb_to_linear(look.srgb[1]),
                                                     srgb_to_linear(look.srgb[2]), 1.0};
    material.pbrMetallicRoughness.metallicFactor = 0.0;
    material.pbrMetallicRoughness.roughnessFactor = 1.0;
    if (texture_index >= 0) {
      material.pbrMetallicRoughness.baseColorTexture.index = texture_index;
      material.pbrMetallicRoughness.baseColorTexture.texCoord = 0;
    }
    model->materials.push_back(material);

    tinygltf::Primitive prim;
    prim.attributes = attributes;
    prim.mode = TINYGLTF_MODE_TRIANGLES;
    prim.material = static_cast<int>(model->materials.size() - 1);
    prim.indices =
        add_accessor(model, index_view, first[s] * 4, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT,
                     static_cast<std::size_t>(triangles[s]) * 3, TINYGLTF_TYPE_SCALAR);
    gmesh->primitives.push_back(prim);
  }
}

/* The node that puts the centre back, and the scene, whose extras say where the mesh lies. */
void add_scene(const HostMesh &mesh, const double centre[3], tinygltf::Model *model) {
  tinygltf::Node node;
  node.mesh = 0;
  node.name = "terrain";
  if (centre[0] != 0.0 || centre[1] != 0.0 || centre[2] != 0.0)
    node.translation = {centre[0], centre[1], -centre[2]};
  model->nodes.push_back(node);
  tinygltf::Scene scene;
  scene.nodes.push_back(0);
  const std::vector<OriginField> origin = origin_fields(mesh.origin);
  if (!origin.empty()) {
    tinygltf::Value::Object extras;
    for (const OriginField &f : origin)
      extras[f.name] = f.is_number ? tinygltf::Value(f.number) : tinygltf::Value(f.text);
    scene.extras = tinygltf::Value(extras);
  }
  model->scenes.push_back(scene);
  model->defaultScene = 0;
}

// Builds the whole asset in glTF's frame (mesh_frame.h). Positions are stored as floats
// relative to the centre of the mesh's bounds, which the node puts back as its translation: a
// geocentric terrain lies 6,400 km from the origin, where a float alone would keep only half a
// metre. TEXTURE is the path of the run's texture, or empty.
bool build_model(const HostMesh &mesh, const std::string &texture, tinygltf::Model *model,
                 std::vector<std::string> *notes, std::string *error) {
  model->asset.version = "2.0";
  model->asset.generator = "Orogena modeler stand-in";
  const std::size_t points = mesh.point_count();
  if (points == 0) return true;

  const VertexMap *rgb = first_vmap(mesh, LWVMAP_RGB);
  const VertexMap *uv = first_vmap(mesh, LWVMAP_TXUV);
  if (rgb != nullptr && rgb->dim < 3) rgb = nullptr;
  if (uv != nullptr && uv->dim < 2) uv = nullptr;
  const std::vector<unsigned char> png = texture_png(uv, texture, notes);
  // glTF multiplies vertex colours into the texture; both show the same ramp, so the image,
  // the finer of the two, is shown alone.
  if (!png.empty()) rgb = nullptr;

  /* --- Triangles per surface: a polygon of n corners is a fan of n - 2 --- */
  std::vector<std::uint64_t> triangles(mesh.surface_names.size(), 0);
  std::uint64_t total_triangles = 0;
  for (std::size_t f = 0; f < mesh.polygon_count(); f++) {
    triangles[mesh.polygon_surfaces[f]] += mesh.corner_counts[f] - 2u;
    total_triangles += mesh.corner_counts[f] - 2u;
  }
  const bool normals = total_triangles != 0;
  std::uint64_t bytes =
      std::uint64_t(points) * (12 + (normals ? 12 : 0) + (rgb ? 12 : 0) + (uv ? 8 : 0)) +
      total_triangles * 12 + png.size() + 4;
  if (bytes > kMaxBinary) {
    *error = "the mesh is too large for one .glb file";
    return false;
  }

  double centre[3];
  mesh_centre(mesh, centre);
  model->buffers.resize(1);
  model->buffers[0].data.reserve(static_cast<std::size_t>(bytes));

  Attributes attributes;
  if (!add_positions(mesh, centre, model, &attributes, error)) return false;
  if (normals) add_normals(mesh, model, &attributes);
  if (rgb != nullptr) add_colours(mesh, *rgb, model, &attributes);
  if (uv != nullptr) add_uvs(mesh, *uv, model, &attributes);

  tinygltf::Mesh gmesh;
  gmesh.name = "terrain";
  if (total_triangles == 0) {
    // Points without polygons still make a valid asset: one point primitive.
    tinygltf::Primitive prim;
    prim.attributes = attributes;
    prim.mode = TINYGLTF_MODE_POINTS;
    gmesh.primitives.push_back(prim);
  } else {
    std::vector<std::size_t> first;
    const int index_view = add_indices(mesh, triangles, model, &first);
    const int texture_index = png.empty() ? -1 : add_texture(png, model);
    add_surfaces(mesh, triangles, first, index_view, rgb != nullptr, texture_index, attributes,
                 model, &gmesh);
  }
  model->meshes.push_back(gmesh);
  add_scene(mesh, centre, model);
  return true;
}

}  // namespace

bool save_glb(const HostMesh &mesh, const std::string &path, std::vector<std::string> *notes,
              std::string *error) {
  tinygltf::Model model;
  const std::string texture = texture_for_save(mesh, notes);
  if (!build_model(mesh, texture, &model, notes, error)) {
    *error = "cannot save " + path + ": " + *error;
    return false;
  }
  SaveFile file;
  if (!file.begin(path, error)) return false;
  {
    FileOut buffer(file.stream());
    std::ostream stream(&buffer);
    tinygltf::TinyGLTF writer;
    if (!writer.WriteGltfSceneToStream(&model, stream, false, true) || !stream) {
      // The file layer kept the errno of the write that failed.
      const int err = platform_replace_finish(file.record());
      *error = "cannot write " + path + ": " + std::strerror(err != 0 ? err : EIO);
      return false;
    }
  }
  SaveFile *one[] = {&file};
  return commit_files(one, 1, error);
}

}  // namespace modeler
