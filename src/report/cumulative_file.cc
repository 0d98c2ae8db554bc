/*
 * Reads the totals as records of a name and several numbers, separated by commas or line ends.
 * next_record takes the items in order through text_item and number_item, and both go through peek
 * and get, which refill the buffer. The line, record and item counters it keeps along the way
 * exist for the failure messages.
 */
#include "report/cumulative_file.h"

#include "core/board_files.h"

#include "platform/failure.h"
#include "core/item_reader.h"
#include "core/int16.h"

namespace vortalux {

namespace {

constexpr int cr = '\r';
constexpr int lf = '\n';
constexpr int ctrl_z = 0x1a;

// Indexed by item_: 0 is the name, and the counts follow in the order of record.counts.
constexpr const char* item_names[] = {"name", "calls", "messages", "uploads", "downloads", "carrier drops"};

}  // namespace

void CumulativeFile::fail_here(int c, const std::string& what) const { fail_because(c, what, board_files::cumulative_totals); }

// The end is sticky: after an empty read or a Ctrl-Z, whatever follows is ignored. The Ctrl-Z
// itself is not consumed.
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
  if (peek() != end_of_data) return;
  // An empty line where a number belongs reads as 0 and moves every later item up one:
  // that line, not the end, is what the sysop has to mend.
  if (empty_line_ > 0) fail_here(code::read_past_end, "line " + std::to_string(empty_line_) + " is empty where a number belongs");
  if (name_.empty() && item_ == 1) {
    fail_here(code::read_past_end, "line " + std::to_string(record_line_) + " is empty where a name belongs");
  }
  fail_here(code::read_past_end, "record " + std::to_string(record_) + (name_.empty() ? "" : " (" + name_ + ")") +
                                     " is cut short: the file ends at line " + std::to_string(line_) +
                                     " where its " + item_names[item_] + " belong");
}

// An item stops after 255 characters; what follows is left for the next item, as a long
// line of a text file goes on as the next line.
std::string CumulativeFile::text_item() {
  begin_item();
  while (peek() == ' ') get();
  std::string text;
  if (peek() == '"') {
    get();
    // Inside quotes a comma is part of the text.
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
    if (c == ',' || c == ' ' || c == cr || c == lf || c == end_of_data) break;
    text += static_cast<char>(get());
  }
  if (text.empty() && (peek() == cr || peek() == lf) && empty_line_ == 0) empty_line_ = line_;
  // Kept because end_item may move line_ on to the next line before the range is checked.
  long long line = line_;
  end_item();
  double value = round_even(decimal_value(text));
  // Checked after rounding, so 32767.4 passes as 32767 and 32767.5 fails. The negated form would
  // refuse a NaN too.
  if (!(value >= -32768.0 && value <= 32767.0)) {
    fail_here(code::overflow, "line " + std::to_string(line) + ": " + text + " is outside -32768..32767");
  }
  return store16(value);
}

// Without a separator nothing more is consumed, and the next item goes on from there. After a CR
// the LFs are taken but a second CR is left, so an empty line in CR LF text reads as an empty
// item.
void CumulativeFile::end_item() {
  while (peek() == ' ' || peek() == '\t') get();
  int c = peek();
  if (c == ',') {
    get();
  } else if (c == cr) {
    get();
    ++line_;
    while (peek() == lf) get();
  } else if (c == lf) {
    get();
    ++line_;
    if (peek() == cr || peek() == lf) get();
    while (peek() == lf) get();
  }
}

bool CumulativeFile::next_record(CumulativeRecord& record) {
  // Data ending between records is the normal end; ending inside a record makes begin_item fail.
  if (peek() == end_of_data) return false;
  ++record_;
  record_line_ = line_;
  item_ = 0;
  name_.clear();
  record.name = text_item();
  name_ = record.name;
  for (Count& n : record.counts) {
    ++item_;
    n = number_item();
  }
  return true;
}

}  // namespace vortalux
