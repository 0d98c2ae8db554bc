// A run outcome thrown from inside a phase: the run ends through the common error exit with
// no message and no code of its own (for example a reporting period without any call).
#pragma once

#include <exception>

namespace vortalux {

struct QuietExit : std::exception {
  const char* what() const noexcept override { return "vortalux quiet exit"; }
};

}  // namespace vortalux
