// A fresh temporary directory per test, removed with everything in it afterwards.
#ifndef TESTS_MESH_TEMP_DIR_H
#define TESTS_MESH_TEMP_DIR_H

#include <cstdlib>
#include <filesystem>
#include <string>

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mesh-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs this writable string.
    char *made = mkdtemp(pattern.data());
    // After a failure path_ stays empty, and the destructor then removes nothing.
    if (made != nullptr) path_ = made;
  }
  ~TempDir() {
    std::error_code ignored;
    // The error_code overload reports failure without throwing from the destructor.
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::string &path() const { return path_; }
  std::string file(const std::string &name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

#endif
