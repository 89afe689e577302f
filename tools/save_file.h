/*
 * save_file.h - the sample-data tools' saves, whole or not at all, through the project's one
 * write-beside-then-replace (platform/replace_file.h).
 *
 *   SaveFile file;
 *   if (!file.open(path, &error)) return false;
 *   file.write(bytes, size);          // false once any write failed; later writes do nothing
 *   return file.commit(&error);       // the earlier file at PATH stays unless this succeeds
 *
 * A SaveFile that is not committed is abandoned when it goes.
 */
#ifndef TOOLS_SAVE_FILE_H
#define TOOLS_SAVE_FILE_H

#include <cstddef>
#include <string>

#include "platform/replace_file.h"

namespace sample {

class SaveFile {
 public:
  SaveFile() = default;
  SaveFile(const SaveFile &) = delete;
  SaveFile &operator=(const SaveFile &) = delete;
  ~SaveFile() { platform_replace_abandon(&file_); }

  bool open(const std::string &path, std::string *error);
  bool write(const void *data, std::size_t size);
  bool commit(std::string *error);

 private:
  PlatformReplace file_{};
  std::string path_;
  bool failed_ = false;
};

}  // namespace sample

#endif
