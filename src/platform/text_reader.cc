#include "platform/text_reader.h"

#include <algorithm>
#include <cstring>

namespace vortalux {

TextReader::TextReader(InputFile& file, size_t buffer_size)
    : file_(file),
      chunk_(std::max<size_t>(buffer_size, 1)),
      // Zeroed, so that the slack a block read passes over never holds undefined bytes,
      // and buf_[end_] is never an LF.
      buf_(new char[max_line + chunk_ + block]()) {}

bool TextReader::refill(size_t keep_from) {
  size_t keep = end_ - keep_from;
  if (keep != 0 && keep_from != 0) std::memmove(buf_.get(), buf_.get() + keep_from, keep);
  consumed_ += keep_from;
  pos_ = 0;
  end_ = keep;
  buf_[end_] = 0;
  mask_base_ = no_block;
  if (eof_) return false;
  size_t n = file_.read(buf_.get() + keep, chunk_);
  if (n == 0) {
    eof_ = true;
    return false;
  }
  end_ = keep + n;
  buf_[end_] = 0;
  return true;
}

bool TextReader::next_line_slow(std::string_view& line) {
  // Pass over what ended the previous line.
  for (;;) {
    if (pos_ == end_ && !refill(pos_)) return false;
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

  size_t start = pos_;
  size_t scanned = pos_;  // the bytes before this hold no CR and no Ctrl-Z
  for (;;) {
    size_t limit = std::min(end_, start + max_line);
    size_t stop = find_stop(scanned, limit);
    if (stop < limit) {
      if (buf_[stop] == '\r') {
        line = std::string_view(buf_.get() + start, stop - start);
        pos_ = stop + 1;
        skip_lf_ = true;
        return true;
      }
      // Ctrl-Z: the data ends here (and buf_[end_] is no LF).
      end_ = limit = stop;
      eof_ = true;
    }
    if (limit - start == max_line) {
      line = std::string_view(buf_.get() + start, max_line);
      pos_ = limit;
      cut_line_ = true;
      return true;
    }
    // The line goes on past the buffer: keep it (fewer than 255 bytes) and read more.
    size_t have = end_ - start;
    bool more = refill(start);
    if (!more) {
      line = std::string_view(buf_.get(), have);  // the last line, without a CR
      pos_ = end_;
      return have != 0;
    }
    start = 0;
    scanned = have;
  }
}

}  // namespace vortalux
