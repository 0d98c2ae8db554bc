// The history folder (--history DIR): each completed run's JSON kept under its period's
// name, and the last periods read back for the page's "Past periods" section.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_files.h"
#include "report/figures.h"

namespace vortalux {

inline constexpr size_t past_periods_shown = 12;
// The key of a run's own period that has no dates: after every dated key, so that it is
// shown last.
inline constexpr const char* undated_key = "~";

// The period's key, which names its file: "2026-11" when the period is a whole calendar
// month, "2026-11-01--2026-11-15" (the ISO 8601 interval form) for any other span of
// dates; nothing when either bound is no date.
std::optional<std::string> history_key(std::string_view start, std::string_view end);
// Whether a file name's stem is such a key.
bool is_history_key(std::string_view stem);
// The key as the page labels it: "Nov 2026", or "11/01/26 to 11/15/26".
std::string history_label(std::string_view key);

// The figures a past period shows, read from the program's JSON; nothing when the text is
// not the program's JSON of format version 1, with the reason in `why`.
std::optional<PastPeriod> past_period_from_json(std::string_view key, std::string_view json, std::string& why);

// The periods to show: those found and the current one (which takes the place of a file
// of its key), the last `count` up to and including the current one, oldest first.
std::vector<PastPeriod> periods_to_show(std::vector<PastPeriod> found, PastPeriod current,
                                        size_t count = past_periods_shown);

// What the history adds to a run that completes: the past periods in `fig`, the warnings
// for the files skipped, and the path and bytes of the run's own file (nothing to write
// when the period has no key, which a warning says).
struct HistoryUpdate {
  std::optional<std::string> path;
  std::vector<std::string> warnings;
};
HistoryUpdate read_history(HostFiles& files, const std::string& dir, const std::string& period_start,
                           const std::string& period_end, const std::string& json, ReportFigures& fig);

}  // namespace vortalux
