// Reading a saved GLB back: the typed data behind one of its accessors.
#pragma once

#include <tiny_gltf.h>

template <class T>
const T *accessor_data(const tinygltf::Model &model, int index) {
  const tinygltf::Accessor &a = model.accessors.at(index);
  const tinygltf::BufferView &v = model.bufferViews.at(a.bufferView);
  return reinterpret_cast<const T *>(model.buffers.at(v.buffer).data.data() + v.byteOffset +
                                     a.byteOffset);
}
