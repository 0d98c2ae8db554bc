// The second collation pass shows, for every line of a user on the roster, that user's
// counts and the bytes read and left. What the screen holds at the end of the pass is,
// cell by cell, the text of the last write that reached the cell; this keeps just enough
// of the writes' history to say so without drawing them one by one.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/store.h"

namespace vortalux {

// Where the pass's fields stand on the screen.
inline constexpr int user_label_row = 7, user_label_col = 11;
inline constexpr int user_count_row = 7;
inline constexpr std::array<int, 5> user_count_cols = {42, 49, 56, 62, 68};  // calls, messages, uploads, downloads, drops
inline constexpr int bytes_row = 3, bytes_read_col = 42, bytes_left_col = 65;

// The writes of the lines shown, in order: for each count field and each length of its
// text, the last write of that length, and the last line shown.
class UserDisplayHistory {
 public:
  // One line shown: its order among all lines (from 1, no two alike), its user (a
  // number the caller chooses), the user's five counts and the bytes read up to and
  // including the line.
  void record(uint64_t seq, long long user, const std::array<Count, 5>& counts, long long bytes_read);
  // Takes over another history's writes, as if both had been kept in one; the other's
  // lines were those of `user`.
  void merge(const UserDisplayHistory& other, long long user);

  bool any() const { return last_seq_ != 0; }
  long long last_user() const { return last_user_; }
  long long last_bytes_read() const { return last_bytes_read_; }

  // The cells the count fields leave on their row: for each column from the first field
  // on, the character, or 0 where no write reached.
  std::array<char, 80> count_cells() const;

 private:
  // " -32768 " is the longest text of a 16-bit count: 7 characters.
  static constexpr size_t longest = 7;
  struct Write {
    uint64_t seq = 0;  // 0: none
    Count value = 0;
  };
  std::array<std::array<Write, longest + 1>, 5> by_length_{};
  uint64_t last_seq_ = 0;
  long long last_user_ = 0;
  long long last_bytes_read_ = 0;
  std::array<Count, 5> last_counts_{};
};

}  // namespace vortalux
