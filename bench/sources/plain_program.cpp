// The floor of any C++ process start, for the whole-process figures of run_bench.sh: the C++
// runtime loaded and one line written, nothing else.
#include <cstdio>
#include <string>

int main(int argc, char **argv) {
  std::string line = argc > 0 ? argv[0] : "";
  std::puts(line.c_str());
  return 0;
}
