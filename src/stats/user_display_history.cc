#include "stats/user_display_history.h"

#include "platform/paced_display.h"

namespace vortalux {

void UserDisplayHistory::record(uint64_t seq, long long user, const std::array<Count, 5>& counts,
                                long long bytes_read) {
  // The same user's line right after its last: a count that stayed the same leaves its
  // cells as the last line left them, unless the count before it reaches into them (an
  // upload or download count of five digits), which the later one then covers again.
  const bool again = seq == last_seq_ + 1 && user == last_user_ && last_seq_ != 0;
  size_t previous_length = 0;
  for (size_t f = 0; f < 5; ++f) {
    const Count v = counts[f];
    const size_t length = PacedDisplay::number_length(v);
    const bool covered = (f == 3 || f == 4) && previous_length == longest;
    if (!again || v != last_counts_[f] || covered) by_length_[f][length] = Write{seq, v};
    previous_length = length;
  }
  last_seq_ = seq;
  last_user_ = user;
  last_bytes_read_ = bytes_read;
  last_counts_ = counts;
}

void UserDisplayHistory::merge(const UserDisplayHistory& other, long long user) {
  for (size_t f = 0; f < 5; ++f) {
    for (size_t n = 0; n <= longest; ++n) {
      if (other.by_length_[f][n].seq > by_length_[f][n].seq) by_length_[f][n] = other.by_length_[f][n];
    }
  }
  if (other.last_seq_ > last_seq_) {
    last_seq_ = other.last_seq_;
    last_user_ = user;
    last_bytes_read_ = other.last_bytes_read_;
    last_counts_ = other.last_counts_;
  }
}

std::array<char, 80> UserDisplayHistory::count_cells() const {
  std::array<char, 80> cells{};
  // Each cell shows the latest write that reached it; of two writes of one line, the
  // later field's (they are written in field order).
  std::array<uint64_t, 80> when{};
  std::array<size_t, 80> field{};
  for (size_t f = 0; f < 5; ++f) {
    const size_t col = static_cast<size_t>(user_count_cols[f]) - 1;
    for (size_t n = 3; n <= longest; ++n) {
      const Write& w = by_length_[f][n];
      if (w.seq == 0) continue;
      const std::string text = PacedDisplay::number_text(w.value);
      for (size_t j = 0; j < text.size() && col + j < cells.size(); ++j) {
        size_t c = col + j;
        if (w.seq > when[c] || (w.seq == when[c] && f >= field[c])) {
          when[c] = w.seq;
          field[c] = f;
          cells[c] = text[j];
        }
      }
    }
  }
  return cells;
}

}  // namespace vortalux
