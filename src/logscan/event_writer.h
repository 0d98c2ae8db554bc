// Writing the condensed event list: lines gathered in a local buffer and handed to the
// file in large chunks, so that the scan makes no file call per line.
#pragma once

#include <cstring>
#include <memory>
#include <string_view>

#include "platform/file_system.h"
#include "core/event_sink.h"

namespace vortalux {

class EventWriter {
 public:
  static constexpr size_t chunk = 1 << 16;

  EventWriter() : buf_(new char[cap_]) {}
  // The sinks, when given, get every byte written, in order.
  void open(std::unique_ptr<OutputFile> file, EventSink* feed = nullptr) {
    file_ = std::move(file);
    feed_ = feed;
  }

  // A line of its own: "@", "/", "!", a protocol code line.
  void line(std::string_view text) {
    char* p = room(text.size() + 2);
    end_line(put(p, text));
  }
  // A caller's or a file's line: the name, a blank and the marker.
  void named(std::string_view name, char marker) {
    char* p = put(room(name.size() + 4), name);
    *p++ = ' ';
    *p++ = marker;
    end_line(p);
  }
  void bulletin(std::string_view number);
  void call(std::string_view caller_name, std::string_view baud_char);

  // Lines written elsewhere, whole, each with its CR LF.
  void append(std::string_view lines);
  // Hands what is buffered to the file.
  void flush();
  // Flushes and closes the file; a failure of either throws.
  void close();

 private:
  // Where n more bytes go; what is buffered is handed on first when they do not fit.
  char* room(size_t n) {
    if (len_ + n > cap_) make_room(n);
    return buf_.get() + len_;
  }
  void make_room(size_t n);
  static char* put(char* p, std::string_view text) {
    // An empty view may hold no pointer at all.
    if (!text.empty()) std::memcpy(p, text.data(), text.size());
    return p + text.size();
  }
  void end_line(char* p) {
    p[0] = '\r';
    p[1] = '\n';
    len_ = static_cast<size_t>(p + 2 - buf_.get());
    if (len_ >= chunk) flush();
  }

  std::unique_ptr<OutputFile> file_;
  EventSink* feed_ = nullptr;
  // A chunk and room for the longest line of a log that can follow it.
  size_t cap_ = chunk + 512;
  std::unique_ptr<char[]> buf_;
  size_t len_ = 0;
};

}  // namespace vortalux
