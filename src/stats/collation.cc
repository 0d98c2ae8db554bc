#include "stats/collation.h"

namespace vortalux {

void read_user_data(RunState&) {}  // placeholders
void open_bulletin_files(RunState&) {}
void collate_user_data(RunState&) {}

// Raises category_maximum to the largest ranking key among the users; never lowers it.
// A high_category outside 0..5 reads slot 0, which stays 0.
void find_category_maximum(RunState& run) {
  StatsStore& st = run.store;
  auto& row = st.category_row;
  int c = run.settings.high_category;
  size_t slot = c >= 0 && c <= 5 ? static_cast<size_t>(c) : 0;
  for (long long i = 1; i <= st.user_count; ++i) {
    row[1] = st.user_calls[i];
    row[2] = st.user_messages[i];
    row[3] = st.user_uploads[i];
    row[4] = st.user_downloads[i];
    row[5] = st.user_drops[i];
    if (row[slot] > st.category_maximum) st.category_maximum = row[slot];
  }
}

}  // namespace vortalux
