/*
 * mesh_save.h - the writers behind mesh_save (private to modeler/mesh).
 */
#ifndef MODELER_MESH_MESH_SAVE_H
#define MODELER_MESH_MESH_SAVE_H

#include <cstdio>
#include <string>
#include <vector>

#include "modeler/mesh/host_mesh.h"
#include "platform/replace_file.h"

namespace modeler {

// Each may throw (std::bad_alloc, a library's exception); mesh_save catches everything.
bool save_obj(const HostMesh &mesh, const std::string &path, std::vector<std::string> *notes,
              std::string *error);
bool save_glb(const HostMesh &mesh, const std::string &path, std::vector<std::string> *notes,
              std::string *error);
bool save_stl(const HostMesh &mesh, const std::string &path, const MeshSaveOptions &options,
              std::string *error);
bool save_3mf(const HostMesh &mesh, const std::string &path, const MeshSaveOptions &options,
              std::string *error);

// A file being written through the file layer, abandoned (the target left as it was) unless it
// was committed, also when a writer throws.
class SaveFile {
 public:
  SaveFile() : file_() {}
  SaveFile(const SaveFile &) = delete;
  SaveFile &operator=(const SaveFile &) = delete;
  ~SaveFile() { platform_replace_abandon(&file_); }

  // False with "cannot write PATH: reason".
  bool begin(const std::string &path, std::string *error);
  std::FILE *stream() { return file_.stream; }
  PlatformReplace *record() { return &file_; }
  const std::string &path() const { return path_; }

 private:
  PlatformReplace file_;
  std::string path_;
};

// Bytes on their way to a save file, gathered and written a megabyte at a time: far fewer
// writes than one per line or triangle. A failed write stays in the stream's error state for
// the commit to find. The writers append to `bytes_` and end each piece with piece_done().
class SaveBuffer {
 public:
  // LARGEST_PIECE: the most one piece adds, so that the buffer never grows past its reserve.
  SaveBuffer(std::FILE *stream, std::size_t largest_piece) : stream_(stream) {
    bytes_.reserve(kFlushAt + largest_piece);
  }
  SaveBuffer(const SaveBuffer &) = delete;
  SaveBuffer &operator=(const SaveBuffer &) = delete;
  ~SaveBuffer() { flush(); }

  void piece_done() {
    if (bytes_.size() >= kFlushAt) flush();
  }
  void flush() {
    if (!bytes_.empty()) std::fwrite(bytes_.data(), 1, bytes_.size(), stream_);
    bytes_.clear();
  }

 protected:
  std::string bytes_;

 private:
  static constexpr std::size_t kFlushAt = std::size_t(1) << 20;
  std::FILE *stream_;
};

// Commits files that belong together: all or none replace their targets.
bool commit_files(SaveFile *const *files, int count, std::string *error);

// The texture the saved files use: the mesh's, when it is there and the mesh has a UV map to
// bind it to; otherwise empty (with a note when the file is missing).
std::string texture_for_save(const HostMesh &mesh, std::vector<std::string> *notes);

}  // namespace modeler

#endif
