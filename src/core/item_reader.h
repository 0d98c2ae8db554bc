// Items of a sequential data file held in memory: quoted and unquoted texts and number
// items, separated by commas and line ends, as the parameter file and the cumulative
// totals file are written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace vortalux {

// The decimal number at the start of a text: leading blanks passed over, then an optional
// sign, digits, an optional point with digits and an optional exponent. Reading stops at
// the first character that cannot continue the number; a text without a number gives 0.
double decimal_value(std::string_view text);

// The whole file as bytes; the file is closed again before this returns.
std::string read_whole_file(FileSystem& fs, std::string_view dos_path);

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

  explicit ItemReader(std::string data) : ItemReader(std::move(data), Rules{}) {}
  ItemReader(std::string data, Rules rules);

  // Each fails with code 62 when no data is left for the item (after leading blanks).
  std::string read_text();
  // Fails with code 6 when the value rounds to a number outside -32768..32767.
  int16_t read_number();

  bool at_end() const { return pos_ >= end_; }

 private:
  bool is(size_t at, char c) const { return at < end_ && data_[at] == c; }
  void skip_blanks();
  void skip_blanks_and_tabs();
  // Consumes CR, LF, CR LF or LF CR and any LFs right after it; false when none is there.
  bool take_line_end();
  // Consumes one comma or one line end when one is next.
  void take_separator();
  // Runs over an unquoted item up to one of the stop bytes or max_item characters, and
  // consumes what ends it.
  std::string_view take_unquoted(bool blank_ends);

  std::string data_;
  size_t pos_ = 0;
  size_t end_ = 0;
  Rules rules_;
};

}  // namespace vortalux
