// Buffered line reading of a text file by the DOS rules: a line ends at CR, line feeds
// right after it are passed over, a line holds at most 255 characters, Ctrl-Z ends the file.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace vortalux {

class TextReader {
 public:
  static constexpr size_t max_line = 255;

  explicit TextReader(InputFile& file, size_t buffer_size = 1 << 18);

  // The next line, without its end. Returns false at the end of the data. The view stays
  // valid until the next call. A line longer than 255 characters ends after its 255th
  // character and the rest is read as the next line.
  bool next_line(std::string_view& line);

  // Bytes consumed so far (line ends included).
  uint64_t position() const { return consumed_ + pos_; }

 private:
  bool refill();

  InputFile& file_;
  std::unique_ptr<char[]> buf_;
  size_t cap_;
  size_t pos_ = 0;
  size_t end_ = 0;
  uint64_t consumed_ = 0;
  bool eof_ = false;        // no more data after the buffer (end of file or Ctrl-Z seen)
  bool skip_lf_ = false;    // the previous line ended at a CR: pass over the LFs after it
  bool cut_line_ = false;   // the previous line was cut at 255: a CR right after it ends it
  std::string carry_;
};

// Writes bytes followed by CR LF.
inline void write_line(OutputFile& f, std::string_view text) {
  f.write(text);
  f.write("\r\n");
}

}  // namespace vortalux
