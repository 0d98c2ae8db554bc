// What the collation passes gather from the condensed event list, gathered in one walk over
// its lines: the first pass's counts and roster, the second pass's counts per caller name
// and bulletins read, the third pass's downloads per file. Names are matched against the
// roster only at the end, so a line counts for a caller whose call line comes later, as
// it does when the second pass reads the list after the first has read all of it.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "stats/name_index.h"
#include "core/store.h"

namespace vortalux {

// The position (0 to 7) of a line's marker in the collation code list, or -1.
int collation_slot(char marker);

// Adds `by` lines of collation code slot (0 to 7) for user u: the user's count and, for
// calls and drops, the run's totals, each wrapping as 16-bit counters do.
void add_user_counts(StatsStore& st, long long u, int slot, long long by);

class EventTally {
 public:
  // The next line of the list, as a reader of the file gets it.
  void line(std::string_view line);

  // A call line too short to hold a name stops the first pass with an error: the pass's
  // display shows the list length up to that line. Nothing after it counts.
  bool first_pass_fails() const { return first_pass_fails_; }
  // The sum of the line lengths, line ends not counted (up to the failing line).
  long long list_length() const { return list_length_; }
  bool any_line() const { return any_line_; }
  // function_counts entries fn::calls to fn::count (index 0 is entry fn::calls).
  const std::array<Count, fn::count - fn::calls + 1>& function_counts() const { return function_counts_; }
  const std::vector<std::string>& roster() const { return roster_; }

  // The second pass's results put into the store: user counts by roster entry, the baud
  // and drop totals, the bulletins read (as many as bulletin_reads has room for).
  void store_user_counts(StatsStore& st) const;
  // The calls of the period, counted without wrapping.
  long long period_calls() const;
  // The figures whose true count lies beyond 32767, each as a few words with the count:
  // "the period's calls (219000)", "the calls of JOHN SMITH (40000)".
  std::vector<std::string> wrapped_counts() const;

  // Adds the tally of the lines that follow those of this one, as if this tally had been
  // given them too: a tally of a list cut into pieces, each tallied apart and merged in
  // order, equals the tally of the whole list.
  void merge(EventTally&& later);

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

  bool any_line_ = false;
  bool first_pass_fails_ = false;
  long long list_length_ = 0;
  std::array<Count, fn::count - fn::calls + 1> function_counts_{};

  NameIndex name_index_;
  std::vector<NameEntry> entries_;
  std::vector<std::string> entry_names_;  // the name of each entry, for merge()
  std::vector<std::string> roster_;
  std::vector<long long> roster_entries_;  // entries_ index of each roster name

  // The bulletin table never has room for more than the largest 16-bit count.
  static constexpr size_t bulletin_room = 32767;
  std::vector<std::array<char, 3>> bulletin_reads_;  // up to two characters, and how many

  bool download_pass_fails_ = false;
  NameIndex download_index_;
  std::vector<std::string> download_names_;
  std::vector<Count> download_counts_;
};

}  // namespace vortalux
