/*
 * staged_file.h - a file written beside its final name, moved over it only when complete.
 *
 * A save that fails half-way (full disk, size limit, I/O error) must not destroy the good file
 * an earlier save left at the path. The data goes to a new file in the same directory; commit
 * flushes it to disk and renames it over the final name in one step. A staged file that is not
 * committed is removed when it goes out of scope.
 *
 *   StagedFile out;
 *   if (!out.open("terrain.obj", &error)) return false;
 *   fputs("...", out.stream());
 *   return out.commit(&error);
 */
#ifndef MODELER_MESH_STAGED_FILE_H
#define MODELER_MESH_STAGED_FILE_H

#include <cstdio>
#include <string>

namespace modeler {

class StagedFile {
 public:
  StagedFile() = default;
  StagedFile(const StagedFile &) = delete;
  StagedFile &operator=(const StagedFile &) = delete;
  ~StagedFile();

  bool open(const std::string &path, std::string *error);
  std::FILE *stream() { return stream_; }
  bool commit(std::string *error);

 private:
  void discard();

  std::string path_;
  std::string staged_path_;
  std::FILE *stream_ = nullptr;
};

}  // namespace modeler

#endif
