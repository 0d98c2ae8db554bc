// Items of a sequential data file held in memory: quoted and unquoted texts and number
// items, separated by commas and line ends, as the parameter file and the cumulative
// totals file are written.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace vortalux {

// The decimal number at the start of a text: leading blanks passed over, then an optional
// sign, digits, an optional point with digits and an optional exponent. Reading stops at
// the first character that cannot continue the number; a text without a number gives 0.
double decimal_value(std::string_view text);

class ItemReader {
 public:
  static constexpr size_t max_item = 255;

  struct Rules {
    // A Ctrl-Z byte ends the data.
    bool ctrl_z_ends = true;
    // What follows an unquoted item cut at max_item characters. false: a comma or line end
    // right after the cut ends the item, anything else begins the next item. true: blanks
    // and tabs are skipped first, as after a quoted text.
    bool skip_blanks_after_cut = false;
  };

  // Reads the file a piece at a time, only as far as the items asked for go: whatever
  // follows the last of them is never read, so a file of any size takes no more memory
  // than one piece and the items.
  explicit ItemReader(InputFile& file) : ItemReader(file, Rules{}) {}
  ItemReader(InputFile& file, Rules rules);
  // The items of bytes held in memory.
  explicit ItemReader(std::string data) : ItemReader(std::move(data), Rules{}) {}
  ItemReader(std::string data, Rules rules);
  ~ItemReader();

  // Each fails with code 62 when no data is left for the item (after leading blanks).
  std::string read_text();
  // Fails with code 6 when the value rounds to a number outside -32768..32767.
  int16_t read_number();

  bool at_end() {
    settle_line_end();
    return peek() == end_of_data;
  }

 private:
  static constexpr int end_of_data = -1;
  static constexpr size_t piece = 4096;

  // The next byte as 0..255, or end_of_data; reads the next piece when one is needed.
  int peek() {
    if (pos_ == len_ && !refill()) return end_of_data;
    return static_cast<unsigned char>(buf_[pos_]);
  }
  bool refill();
  bool is(char c) { return peek() == static_cast<unsigned char>(c); }
  void skip_blanks();
  void skip_blanks_and_tabs();
  // Consumes a CR or LF that begins a line end; false when none is there. The rest of
  // the line end (the LF after a CR or the CR after an LF, then any LFs) is passed over
  // when the next item is asked for, so that the last item's line end reads nothing
  // beyond it.
  bool take_line_end();
  void settle_line_end();
  // Consumes one comma or one line end when one is next.
  void take_separator();
  // Runs over an unquoted item up to one of the stop bytes or max_item characters, and
  // consumes what ends it.
  std::string take_unquoted(bool blank_ends);

  std::string owned_data_;  // the bytes in memory, for the second constructor
  std::unique_ptr<InputFile> owned_;
  InputFile& file_;
  Rules rules_;
  std::unique_ptr<char[]> buf_;
  size_t pos_ = 0;
  size_t len_ = 0;
  bool ended_ = false;  // the file gave nothing more, or a Ctrl-Z ended the data
  char line_end_ = 0;   // the CR or LF that began a line end not yet passed over
};

}  // namespace vortalux
