/*
 * atomic_file.h - writes a file whole or not at all.
 *
 * The bytes go to a temporary file beside the target, which replaces the target only after
 * everything was written and flushed; a failure removes the temporary file and leaves any
 * earlier file at the path untouched.
 */
#ifndef TOOLS_ATOMIC_FILE_H
#define TOOLS_ATOMIC_FILE_H

#include <cstdio>
#include <string>

namespace sample {

class AtomicFile {
 public:
  AtomicFile() = default;
  AtomicFile(const AtomicFile &) = delete;
  AtomicFile &operator=(const AtomicFile &) = delete;
  ~AtomicFile();  // abandons the temporary file unless commit() succeeded

  bool open(const std::string &path, std::string *error);
  bool write(const void *data, std::size_t size);  // false once any write failed
  bool commit(std::string *error);                 // flush, close, rename over the target

 private:
  std::string path_;
  std::string temp_path_;
  std::FILE *file_ = nullptr;
  bool failed_ = false;
};

/* Creates a folder and its parents; true when it exists afterwards. */
bool make_folders(const std::string &path, std::string *error);

}  // namespace sample

#endif
