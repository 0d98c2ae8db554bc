/*
 * Pulls records out of separated text with one character of lookahead. next_record asks for a name
 * and then its counts; each item runs through begin_item, its own scan and end_item, which leaves
 * the position where the next item starts. They all move through peek and get, which share the
 * buffer, the position in it and the end flag.
 */
#include "report/cumulative_file.h"

#include "platform/failure.h"
#include "core/item_reader.h"
#include "core/int16.h"

namespace vortalux {

namespace {

constexpr int cr = '\r';
constexpr int lf = '\n';
constexpr int ctrl_z = 0x1a;

}  // namespace

int CumulativeFile::peek() {
  if (at_end_) return end_of_data;
  if (pos_ == end_) {
    pos_ = 0;
    end_ = file_.read(buf_.get(), buffer_size);
    if (end_ == 0) {
      at_end_ = true;
      return end_of_data;
    }
  }
  // Unsigned, so that a byte 0xFF comes out as 255; as a signed char it would be -1, the same as
  // end_of_data.
  int c = static_cast<unsigned char>(buf_[pos_]);
  if (c == ctrl_z) {
    at_end_ = true;
    return end_of_data;
  }
  return c;
}

int CumulativeFile::get() {
  int c = peek();
  if (c != end_of_data) ++pos_;
  return c;
}

void CumulativeFile::begin_item() {
  if (peek() == end_of_data) fail(code::read_past_end);
}

// An item stops after 255 characters; what follows is left for the next item, as a long
// line of a text file goes on as the next line.
std::string CumulativeFile::text_item() {
  begin_item();
  while (peek() == ' ') get();
  std::string text;
  if (peek() == '"') {
    get();
    while (text.size() < max_item) {
      int c = get();
      if (c == '"' || c == end_of_data) break;
      text += static_cast<char>(c);
    }
  } else {
    while (text.size() < max_item) {
      int c = peek();
      if (c == ',' || c == cr || c == lf || c == end_of_data) break;
      text += static_cast<char>(get());
    }
  }
  end_item();
  return text;
}

Count CumulativeFile::number_item() {
  begin_item();
  while (peek() == ' ') get();
  std::string text;
  while (text.size() < max_item) {
    int c = peek();
    // A blank ends a number too, and end_item does not insist on a separator after it: "1 2" gives
    // two counts.
    if (c == ',' || c == ' ' || c == cr || c == lf || c == end_of_data) break;
    text += static_cast<char>(get());
  }
  end_item();
  return store16(decimal_value(text));
}

void CumulativeFile::end_item() {
  while (peek() == ' ' || peek() == '\t') get();
  int c = peek();
  if (c == ',') {
    get();
  } else if (c == cr) {
    get();
    while (peek() == lf) get();
  } else if (c == lf) {
    get();
    // One CR may follow an LF, so LF CR is a single line end. After CR LF a further CR is left in
    // place and gives an empty item.
    if (peek() == cr || peek() == lf) get();
    while (peek() == lf) get();
  }
}

bool CumulativeFile::next_record(CumulativeRecord& record) {
  // Tested before the name only: once a record has begun, begin_item turns the end of the data
  // into a failure.
  if (peek() == end_of_data) return false;
  record.name = text_item();
  for (Count& n : record.counts) n = number_item();
  return true;
}

}  // namespace vortalux
