#include "platform/text_reader.h"

#include <cstring>

namespace vortalux {

TextReader::TextReader(InputFile& file, size_t buffer_size)
    : file_(file), buf_(new char[buffer_size]), cap_(buffer_size) {
  carry_.reserve(max_line);
}

bool TextReader::refill() {
  consumed_ += end_;
  pos_ = end_ = 0;
  if (eof_) return false;
  size_t n = file_.read(buf_.get(), cap_);
  if (n == 0) {
    eof_ = true;
    return false;
  }
  if (const void* z = std::memchr(buf_.get(), 0x1A, n)) {
    n = static_cast<size_t>(static_cast<const char*>(z) - buf_.get());
    eof_ = true;
  }
  end_ = n;
  return n > 0;
}

bool TextReader::next_line(std::string_view& line) {
  // Pass over what ended the previous line.
  for (;;) {
    if (pos_ == end_ && !refill()) return false;
    char c = buf_[pos_];
    if (cut_line_) {
      cut_line_ = false;
      if (c == '\r') {
        ++pos_;
        skip_lf_ = true;
        continue;
      }
    }
    if (skip_lf_ && c == '\n') {
      ++pos_;
      continue;
    }
    skip_lf_ = false;
    break;
  }

  carry_.clear();
  for (;;) {
    if (pos_ == end_ && !refill()) {
      line = carry_;  // last line without a CR
      return !carry_.empty();
    }
    const char* start = buf_.get() + pos_;
    size_t avail = end_ - pos_;
    size_t room = max_line - carry_.size();
    size_t lim = avail < room ? avail : room;
    if (const void* cr = std::memchr(start, '\r', lim)) {
      size_t len = static_cast<size_t>(static_cast<const char*>(cr) - start);
      pos_ += len + 1;
      skip_lf_ = true;
      if (carry_.empty()) {
        line = std::string_view(start, len);
      } else {
        carry_.append(start, len);
        line = carry_;
      }
      return true;
    }
    if (lim == room) {
      pos_ += lim;
      cut_line_ = true;
      if (carry_.empty()) {
        line = std::string_view(start, lim);
      } else {
        carry_.append(start, lim);
        line = carry_;
      }
      return true;
    }
    carry_.append(start, avail);
    pos_ = end_;
  }
}

}  // namespace vortalux
