/*
 * chunked_array.h - a growing array stored in fixed-size chunks.
 *
 * The host's mesh grows one point or polygon at a time to hundreds of thousands of entries.
 * A std::vector doubles its capacity as it grows, so it can hold twice what it uses and briefly
 * three times while it moves; chunks cost at most one partly filled chunk, never move, and are
 * not touched before they are written. Allocation failure is reported, not thrown.
 */
#ifndef MODELER_MESH_CHUNKED_ARRAY_H
#define MODELER_MESH_CHUNKED_ARRAY_H

#include <cstddef>
#include <cstdlib>
#include <vector>

namespace modeler {

// Asked before every new chunk: whether the machine still has room for it.
class MemoryGate {
 public:
  virtual ~MemoryGate() = default;
  virtual bool allow(std::size_t bytes) = 0;
  // Set once a chunk was refused, by the gate or by the allocator: the mesh then lacks what
  // its module gave, and the host says it ran out of memory.
  bool refused = false;
};

template <class T>
class ChunkedArray {
 public:
  static constexpr std::size_t kChunkShift = 15;
  static constexpr std::size_t kChunkSize = std::size_t(1) << kChunkShift;
  static constexpr std::size_t kChunkBytes = kChunkSize * sizeof(T);

  ChunkedArray() = default;
  ChunkedArray(const ChunkedArray &) = delete;
  ChunkedArray &operator=(const ChunkedArray &) = delete;
  ChunkedArray(ChunkedArray &&other) noexcept { swap(other); }
  ChunkedArray &operator=(ChunkedArray &&other) noexcept {
    clear();
    swap(other);
    return *this;
  }
  ~ChunkedArray() { clear(); }

  std::size_t size() const { return size_; }
  T &operator[](std::size_t i) { return chunks_[i >> kChunkShift][i & (kChunkSize - 1)]; }
  const T &operator[](std::size_t i) const {
    return chunks_[i >> kChunkShift][i & (kChunkSize - 1)];
  }

  // Whether `count` more entries can be added without a chunk that cannot be allocated.
  // Reserves the chunks, so that the following push_back calls cannot fail.
  bool reserve_more(std::size_t count, MemoryGate *gate = nullptr) {
    std::size_t need = size_ + count;
    while (chunks_.size() * kChunkSize < need) {
      T *chunk = gate == nullptr || gate->allow(kChunkBytes)
                     ? static_cast<T *>(std::malloc(kChunkBytes))
                     : nullptr;
      if (chunk != nullptr) {
        try {
          chunks_.push_back(chunk);
          continue;
        } catch (...) {
          std::free(chunk);
        }
      }
      if (gate != nullptr) gate->refused = true;
      return false;
    }
    return true;
  }

  // Only after reserve_more has made room.
  void push_back(const T &value) {
    (*this)[size_] = value;
    size_++;
  }

  // Bytes held, including the unused rest of the last chunk and the chunk table.
  std::size_t bytes() const {
    return chunks_.size() * kChunkBytes + chunks_.capacity() * sizeof(T *);
  }

  void clear() {
    for (T *chunk : chunks_) std::free(chunk);
    chunks_.clear();
    chunks_.shrink_to_fit();
    size_ = 0;
  }

 private:
  void swap(ChunkedArray &other) noexcept {
    chunks_.swap(other.chunks_);
    std::size_t s = size_;
    size_ = other.size_;
    other.size_ = s;
  }

  std::vector<T *> chunks_;
  std::size_t size_ = 0;
};

}  // namespace modeler

#endif
