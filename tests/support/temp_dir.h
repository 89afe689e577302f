// A fresh folder under the system's temporary folder for one test, removed with everything
// in it when the object goes, even what the test made unreadable.
//
//   test_support::TempDir dir;            // ASSERT_FALSE(dir.path().empty()) if it matters
//   write(dir.file("script.txt"));        // or dir / "script.txt"
#ifndef TESTS_SUPPORT_TEMP_DIR_H
#define TESTS_SUPPORT_TEMP_DIR_H

#include <string>

namespace test_support {

class TempDir {
 public:
  // The folder's name begins with `prefix`; the path is empty when it could not be made.
  explicit TempDir(const std::string &prefix = "orogena-test");
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;

  const std::string &path() const { return path_; }  // without a trailing '/'
  std::string file(const std::string &name) const { return path_ + "/" + name; }
  std::string operator/(const std::string &name) const { return file(name); }

  // Leaves the folder in place, to look into after a failed run.
  void keep() { keep_ = true; }

 private:
  std::string path_;
  bool keep_ = false;
};

}  // namespace test_support

#endif
