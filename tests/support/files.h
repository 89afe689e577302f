// Whole files read into memory for comparison; a file that cannot be read reads as empty.
#ifndef TESTS_SUPPORT_FILES_H
#define TESTS_SUPPORT_FILES_H

#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

std::string read_file(const std::string &path);
std::vector<uint8_t> read_bytes(const std::string &path);

}  // namespace test_support

#endif
