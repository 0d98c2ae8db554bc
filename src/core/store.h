// The statistics store: every counter and table that the scan, the collation and the
// report share. Counts are 16-bit signed and wrap; tables are used from entry 1.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/table.h"

namespace vortalux {

using Count = int16_t;

// The entries of function_counts. Entries 1 to 6 are counted by the scan as it writes the
// event list, 7 from the call lines and 8 to 23 from the one-character code lines, the
// entry being 7 + the code's position in event_list::function_codes.
namespace fn {
inline constexpr int bulletins_read = 1;
inline constexpr int carrier_drops = 2;
inline constexpr int messages = 3;
inline constexpr int downloads = 4;
inline constexpr int uploads = 5;
inline constexpr int online_programs = 6;
inline constexpr int calls = 7;
inline constexpr int xmodem_up = 8;
inline constexpr int xmodem_crc_up = 9;
inline constexpr int ymodem_up = 10;
inline constexpr int ascii_up = 11;
inline constexpr int xmodem_down = 12;
inline constexpr int xmodem_crc_down = 13;
inline constexpr int ymodem_down = 14;
inline constexpr int ascii_down = 15;
inline constexpr int normal_logoffs = 16;
inline constexpr int sysop_pages = 17;
inline constexpr int imodem_up = 18;
inline constexpr int ymodem_g_up = 19;
inline constexpr int imodem_down = 20;
inline constexpr int ymodem_g_down = 21;
inline constexpr int external_up = 22;
inline constexpr int external_down = 23;
inline constexpr int count = 23;
// The last entry that the scan counts.
inline constexpr int last_scan_counted = online_programs;
}  // namespace fn

// The counters that the scan adds up line by line, one field each. The store holds them,
// and so does each part of the log that is scanned on a thread of its own: a new counter
// is a field here and the rule that counts it; add_counts merges them without naming them.
struct EventCounts {
  Count day_count = 0;
  Count total_minutes = 0;
  Count daytime_minutes = 0;
  Count nighttime_minutes = 0;
  Count weekend_minutes = 0;
  Count weekday_minutes = 0;
  Count message_length_total = 0;
  Count message_length_count = 0;
  Count new_user_count = 0;
  Count forced_off_count = 0;
  Count time_limit_count = 0;
  Count inactivity_count = 0;
  Count sysop_attempt_count = 0;
  Count illegal_logon_count = 0;
  // The one flag: 1 once a call was counted in a week-day. Merged as "either".
  Count weekday_seen = 0;

  bool operator==(const EventCounts&) const = default;
};

// Adds the counters of `later` to those of `to` (16-bit, wrapping), field by field.
void add_counts(EventCounts& to, const EventCounts& later);

// The count that high_category names among a user's five (1 to 5: calls, messages,
// uploads, downloads, drops). A high_category outside 1 to 5 names no count: every user
// has the key 0 and the user table lists them in roster order.
inline Count category_key(const std::array<Count, 5>& counts, int high_category) {
  return high_category >= 1 && high_category <= 5 ? counts[static_cast<size_t>(high_category - 1)] : Count{0};
}

struct StatsStore : EventCounts {
  // The days judged by the scan.
  Count busiest_day_calls = 0;
  std::string busiest_day;
  Count peak_day_minutes = 0;
  std::string peak_day;
  Count weekend_day_count = 0;
  Count weekday_day_count = 0;

  // Tables filled while the activity log is read.
  Table<std::string> hour_labels;   // 24
  Table<Count> calls_by_hour;       // 24
  Table<Count> calls_by_weekday;    // 7, 1 = Sunday
  Table<Count> function_counts;     // 23
  Table<std::string> excluded_users;  // excluded_user_count
  std::string weekday_names;        // "  SunMonTueWedThuFriSat"

  // Filled by the collation passes. The roster keeps every caller, so its size is not a
  // 16-bit count.
  Table<std::string> user_roster;
  long long user_count = 0;
  Table<std::string> user_names;
  Table<Count> user_calls;
  Table<Count> user_messages;
  Table<Count> user_uploads;
  Table<Count> user_downloads;
  Table<Count> user_drops;
  Count calls_300 = 0;
  Count calls_1200 = 0;
  Count calls_2400 = 0;
  Count calls_9600 = 0;
  Count drop_total = 0;
  Count max_function_count = 0;
  long long bulletin_read_count = 0;
  Table<std::string> bulletin_reads;
  long long download_file_count = 0;
  Table<std::string> download_names;
  Table<Count> download_counts;
  Table<std::string> top_download_names;  // fixed upper bound 11
  Table<Count> top_download_counts;       // fixed upper bound 11
  // The event list's length in bytes (line ends not counted), for the progress display.
  long long event_list_length = 0;

  // The largest ranking key of the user table.
  Count category_maximum = 0;

  // User i's ranking key for high_category (category_key of the user's five counts).
  Count ranking_key(long long i, int high_category) const {
    return category_key({user_calls[i], user_messages[i], user_uploads[i], user_downloads[i], user_drops[i]},
                        high_category);
  }

  // Worked out at the end of the collation.
  Count total_calls = 0;
  Table<Count> transfer_counts;  // 14

  StatsStore() {
    top_download_names.create(11);
    top_download_counts.create(11);
  }
};

}  // namespace vortalux
