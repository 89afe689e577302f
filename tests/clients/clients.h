// The real clients of tests/clients (node scripts over npm packages and Chromium), for the
// tests that check saved meshes with them. scripts/install-deps.sh installs all of it, so a
// missing piece is a failure, with what to run.
#ifndef TESTS_CLIENTS_CLIENTS_H
#define TESTS_CLIENTS_CLIENTS_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/support/process.h"

namespace clients {

inline const std::string kDir = std::string(TEST_SOURCE_DIR) + "/tests/clients";

inline std::string quote(const std::string &s) {
  std::string q = "'";
  for (char ch : s) q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return q + "'";
}

// Empty when the clients can run; otherwise what is missing and how to get it.
inline std::string missing(bool browser) {
  if (test_support::run_process("command -v node").status != 0)
    return "node is not installed: run scripts/install-deps.sh";
  if (access((kDir + "/node_modules/gltf-validator").c_str(), F_OK) != 0 ||
      access((kDir + "/node_modules/three").c_str(), F_OK) != 0)
    return "the npm packages of tests/clients are not installed: run scripts/install-deps.sh";
  if (browser && access("/usr/bin/chromium", X_OK) != 0)
    return "chromium is not installed: run scripts/install-deps.sh";
  return "";
}

inline test_support::ProcessResult node(const std::string &script, const std::string &args) {
  return test_support::run_process("node " + quote(kDir + "/" + script) + " " + args);
}

}  // namespace clients

#endif
