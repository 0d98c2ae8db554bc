// What the collation passes gather from the condensed event list, gathered in one walk over
// its lines: the first pass's counts and roster, the second pass's counts per caller name
// and bulletins read, the third pass's downloads per file. Names are matched against the
// roster only at the end, so a line counts for a caller whose call line comes later, as
// it does when the second pass reads the list after the first has read all of it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <string>
#include <string_view>
#include <vector>

#include "stats/name_index.h"
#include "core/store.h"
#include "stats/user_display_history.h"

namespace vortalux {

// The position (0 to 7) of a line's marker in the collation code list, or -1.
int collation_slot(char marker);

// Adds `by` lines of collation code slot (0 to 7) for user u: the user's count and, for
// calls and drops, the run's totals, each wrapping as 16-bit counters do.
void add_user_counts(StatsStore& st, long long u, int slot, long long by);

class EventTally {
 public:
  // keep_display: the second pass's progress display is kept as well; display_only:
  // only what the display needs (no downloads, no bulletins read), for a tally beside
  // one that counts them.
  explicit EventTally(bool keep_display = false, bool display_only = false)
      : keep_display_(keep_display), display_only_(display_only) {}

  // The display that a display-only tally of the same list kept.
  void take_display(EventTally&& other);

  // The next line of the list, as a reader of the file gets it, and the file position
  // after it.
  void line(std::string_view line, uint64_t next_offset);

  // Where a reader of the list may start afresh: a line's start and the sum of the line
  // lengths before it.
  struct Restart {
    uint64_t offset;
    long long length_before;
  };
  // The history of the second pass's display, when it was kept; false when it was not
  // asked for or grew too large (the display is then drawn line by line).
  bool display_kept() const { return keep_display_; }
  const UserDisplayHistory& display() const { return display_; }
  // Restart points in the list, in order, about every 4096 lines, the first at its start.
  const std::vector<Restart>& restarts() const { return restarts_; }

  // A call line too short to hold a name stops the first pass with an error: the pass's
  // display shows the list length up to that line. Nothing after it counts.
  bool first_pass_fails() const { return first_pass_fails_; }
  // The sum of the line lengths, line ends not counted (up to the failing line).
  long long list_length() const { return list_length_; }
  bool any_line() const { return any_line_; }
  // function_counts entries 7 to 23 (index 0 is entry 7).
  const std::array<Count, 17>& function_counts() const { return function_counts_; }
  const std::vector<std::string>& roster() const { return roster_; }

  // The second pass's results put into the store: user counts by roster entry, the baud
  // and drop totals, the bulletins read (as many as bulletin_reads has room for).
  void store_user_counts(StatsStore& st) const;

  // A line beginning with the file marker stops the third pass with an error.
  bool download_pass_fails() const { return download_pass_fails_; }
  // Files in the order of their first download, with their counts.
  const std::vector<std::string>& download_names() const { return download_names_; }
  const std::vector<Count>& download_counts() const { return download_counts_; }

 private:
  struct NameEntry {
    long long roster_entry = 0;  // 0: no call line so far
    // Lines by collation code: calls at 300, 1200, 2400 and 9600 baud, carrier drops,
    // messages, downloads, uploads.
    std::array<long long, 8> by_code{};
  };
  NameEntry& entry(std::string_view name);
  void count_download(std::string_view line);
  void keep_shown_line(NameEntry& e);
  void keep_restart(std::string_view line, uint64_t next_offset);

  bool any_line_ = false;
  bool first_pass_fails_ = false;
  long long list_length_ = 0;
  std::array<Count, 17> function_counts_{};

  NameIndex name_index_;
  std::vector<NameEntry> entries_;
  std::vector<std::string> roster_;
  std::vector<long long> roster_entries_;  // entries_ index of each roster name

  // The bulletin table never has room for more than the largest 16-bit count.
  static constexpr size_t bulletin_room = 32767;
  std::vector<std::array<char, 3>> bulletin_reads_;  // up to two characters, and how many

  // The display's history: writes of roster users, and of names whose call line may
  // still come, kept apart until it does (a name that never calls shows nothing).
  bool keep_display_;
  bool display_only_;
  uint64_t shown_lines_ = 0;
  UserDisplayHistory display_;
  std::unordered_map<long long, UserDisplayHistory> waiting_;
  static constexpr size_t most_waiting = 4096;
  std::vector<Restart> restarts_ = {Restart{0, 0}};
  uint64_t lines_ = 0;
  size_t previous_size_ = 0;
  bool restart_due_ = false;
  Restart next_restart_{0, 0};

  bool download_pass_fails_ = false;
  NameIndex download_index_;
  std::vector<std::string> download_names_;
  std::vector<Count> download_counts_;
};

}  // namespace vortalux
