/*
 * Loads a file in binary mode, appending pieces of up to 64 KiB until a read returns nothing; the
 * byte form is a copy of the string form.
 */
#include "tests/support/files.h"

#include <cstdio>

namespace test_support {

std::string read_file(const std::string &path) {
  std::string data;
  FILE *f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return data;
  char buffer[1 << 16];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) data.append(buffer, n);
  std::fclose(f);
  return data;
}

std::vector<uint8_t> read_bytes(const std::string &path) {
  const std::string data = read_file(path);
  return std::vector<uint8_t>(data.begin(), data.end());
}

}  // namespace test_support
