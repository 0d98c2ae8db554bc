// Writing the condensed event list: lines gathered in a local buffer and handed to the
// file in large chunks, so that the scan makes no file call per line.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace vortalux {

class EventWriter {
 public:
  static constexpr size_t chunk = 1 << 16;

  EventWriter() { buf_.reserve(chunk + 1024); }
  void open(std::unique_ptr<OutputFile> file) { file_ = std::move(file); }

  // A line of its own: "@", "/", "!", a protocol code line.
  void line(std::string_view text) {
    buf_.append(text);
    end_line();
  }
  // A caller's or a file's line: the name, a blank and the marker.
  void named(std::string_view name, char marker) {
    buf_.append(name);
    buf_ += ' ';
    buf_ += marker;
    end_line();
  }
  void bulletin(std::string_view number);
  void call(std::string_view caller_name, std::string_view baud_char);

  // Hands what is buffered to the file.
  void flush();
  // Flushes and closes the file; a failure of either throws.
  void close();

 private:
  void end_line() {
    buf_ += "\r\n";
    if (buf_.size() >= chunk) flush();
  }

  std::unique_ptr<OutputFile> file_;
  std::string buf_;
};

}  // namespace vortalux
