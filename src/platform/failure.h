// Numeric failure codes and the exception that carries one from the point of failure
// to the error handling in force.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace vortalux {

namespace code {
inline constexpr int illegal_argument = 5;
inline constexpr int overflow = 6;
inline constexpr int table_too_large = 7;
inline constexpr int subscript_out_of_range = 9;
inline constexpr int division_by_zero = 11;
inline constexpr int device_timeout = 24;
inline constexpr int device_fault = 25;
inline constexpr int out_of_paper = 27;
inline constexpr int file_not_found = 53;
inline constexpr int bad_file_mode = 54;
inline constexpr int device_io_error = 57;
inline constexpr int disk_full = 61;
inline constexpr int read_past_end = 62;
inline constexpr int device_unavailable = 68;
inline constexpr int path_file_access_error = 75;
inline constexpr int path_not_found = 76;
}  // namespace code

// True for the codes that the printer handling takes.
inline bool is_printer_code(int c) {
  return c == code::device_timeout || c == code::device_fault || c == code::out_of_paper ||
         c == code::bad_file_mode || c == code::device_io_error || c == code::device_unavailable;
}

// A failed operation. Thrown where the failure happens; the run decides what the code
// means by the handling in force at that moment.
struct Failure : std::exception {
  explicit Failure(int c, std::string p = {}) : code(c), path(std::move(p)) {}
  const char* what() const noexcept override { return "vortalux failure"; }
  int code;
  // The DOS path of the file or folder whose operation failed, as the program named it;
  // empty when the failure concerns no file. Filled by the file systems.
  std::string path;
  // A few words on where in the file it failed (an item of the parameter file), or empty.
  std::string detail;
  // What is wrong, told after the path (or alone when there is none): the item, line or
  // record, the value and the limit ("record 311 is cut short (97 of 162 bytes)").
  std::string cause;
};

// A failure with the code and what is wrong, naming dos_path when it is not empty.
[[noreturn]] inline void fail_because(int c, std::string cause, std::string dos_path = {}) {
  Failure f(c, std::move(dos_path));
  f.cause = std::move(cause);
  throw f;
}

[[noreturn]] inline void fail(int c) { throw Failure(c); }

// A file read on past the point where it now ends: it shrank (rotated, truncated) while
// it was read, below the `read` bytes read of it. Code 62; the file system names the file.
[[noreturn]] inline void fail_shrunk(unsigned long long size, unsigned long long read) {
  Failure f(code::read_past_end);
  f.detail = "it shrank to " + std::to_string(size) + " bytes while it was read, " + std::to_string(read) +
             " bytes read";
  throw f;
}

// A file that is no longer the one opened: cut from `at_open` to `size` bytes, or (with
// `replaced`) its name given to another file while it was read. Code 62.
[[noreturn]] inline void fail_changed(unsigned long long at_open, unsigned long long size, bool replaced) {
  Failure f(code::read_past_end);
  f.detail = replaced ? "another file took its name while it was read"
                      : "it shrank from " + std::to_string(at_open) + " to " + std::to_string(size) +
                            " bytes while it was read";
  throw f;
}

// Runs op(); a Failure that comes out of it without a path gets dos_path.
template <class Op>
decltype(auto) naming_path(std::string_view dos_path, Op&& op) {
  try {
    return op();
  } catch (Failure& f) {
    if (f.path.empty()) f.path = std::string(dos_path);
    throw;
  }
}

}  // namespace vortalux
