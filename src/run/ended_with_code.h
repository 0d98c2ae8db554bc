// Test check: a RunResult that ended with a failure code and the one line on standard
// error that names it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "run/control.h"

namespace vortalux {

inline testing::AssertionResult ended_with_code(const RunResult& r, int c) {
  std::string head = "vortalux: error " + std::to_string(c) + " (";
  if (r.status == c && r.message.rfind(head, 0) == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "status " << r.status << ", message '" << r.message << "'; wanted " << c;
}

}  // namespace vortalux
