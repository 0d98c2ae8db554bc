// A progress display whose fields change many times a second: each field keeps its latest
// value, and the screen gets the texts only when it is about to draw a frame and at the
// end, with the very cells and cursor that writing every value in turn would have left.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen.h"

namespace vortalux {

class PacedDisplay {
 public:
  explicit PacedDisplay(Screen& screen) : screen_(screen) {}
  // Hands what is pending to the screen. A stop signal (the screen throws Stopped) is not
  // let out of a destructor; the run's next platform call throws it again.
  ~PacedDisplay() {
    try {
      flush();
    } catch (...) {
    }
  }
  PacedDisplay(const PacedDisplay&) = delete;
  PacedDisplay& operator=(const PacedDisplay&) = delete;

  // A place written to: its texts start at row, col (1-based), each followed by a line
  // end when end_line is set. Returns the field's number for the setters.
  int add_field(int row, int col, bool end_line = false);
  // As locate, write (and line_end) with the text.
  void set_text(int field, std::string_view text);
  // As set_text with a whole number the way the progress displays show it: the sign
  // place (a blank or "-"), the digits, one blank.
  void set_number(int field, long long value) {
    // The common case in place: a number as long as the field's last one or longer.
    Field& f = fields_[static_cast<size_t>(field)];
    const size_t length = number_length(value);
    if (direct_ || static_cast<size_t>(f.col - 1) + length > static_cast<size_t>(screen_cols) ||
        (f.pending && f.length > length)) {
      set_number_slow(field, value);
      return;
    }
    keep_number(field, f, value, length);
  }
  // Writes what is pending. Nothing else may write to the screen while something is.
  void flush();

  // The text set_number shows for a value, and its length.
  static std::string number_text(long long v) {
    char buf[24];
    return std::string(buf, format_number(v, buf));
  }
  static size_t number_length(long long v) {
    const unsigned long long a =
        v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    const int bits = 64 - std::countl_zero(a | 1);
    const int t = (bits * 1233) >> 12;  // floor(log10) is bits * log10(2) or one less
    const size_t digits = static_cast<size_t>(t + 1 - (a < powers_of_ten[t] ? 1 : 0));
    return (digits == 0 ? 1 : digits) + 2;
  }

 private:
  struct Field;
  // The value is kept for the next frame.
  void keep_number(int field, Field& f, long long value, size_t length);

  struct Field {
    int row = 0, col = 0;
    bool end_line = false;
    bool pending = false;
    uint64_t written = 0;  // when the pending text was written, in set calls
    bool is_number = false;
    long long number = 0;
    std::string text;
    size_t length = 0;  // of the pending text
  };

  // For number_length: the digits from the bit length, and two.
  static constexpr unsigned long long powers_of_ten[20] = {
      1ull,
      10ull,
      100ull,
      1000ull,
      10000ull,
      100000ull,
      1000000ull,
      10000000ull,
      100000000ull,
      1000000000ull,
      10000000000ull,
      100000000000ull,
      1000000000000ull,
      10000000000000ull,
      100000000000000ull,
      1000000000000000ull,
      10000000000000000ull,
      100000000000000000ull,
      1000000000000000000ull,
      10000000000000000000ull};
  void set_number_slow(int field, long long value);
  static size_t format_number(long long v, char* out);
  // Keeps the pending texts written up to `until` in the copy of the rows, in the order
  // they were written, so that where texts overlap the later one shows.
  void settle(uint64_t until);
  // Before f takes a text of `length`: keeps what a shorter text would leave showing,
  // or, for a text that would run past the row, gives up pacing. False when given up.
  bool prepare(Field& f, size_t length);
  void write_directly(const Field& f, std::string_view text);
  void tick() {
    if (++calls_ % calls_per_check == 0 && screen_.frame_due()) flush();
  }
  // Calls between two questions to the screen whether a frame is due: the question costs
  // a clock reading, the calls come once per line of a file.
  static constexpr unsigned calls_per_check = 256;

  Screen& screen_;
  std::vector<Field> fields_;
  // The rows as the screen should show them where `touched` is set.
  std::array<std::array<char, screen_cols>, screen_rows> rows_{};
  std::array<std::array<bool, screen_cols>, screen_rows> touched_{};
  bool any_pending_ = false;
  int last_ = -1;  // the field written last: its write leaves the cursor
  uint64_t writes_ = 0;
  bool direct_ = false;
  unsigned calls_ = 0;
};

}  // namespace vortalux
