// The report's figures as the sections work them out: each section puts its values here
// first and writes its bulletin lines from them, so the web page and the JSON, which read
// only this model, show exactly the numbers of the bulletin. Texts are the board's bytes
// (code page 437); counts are the bulletin's 16-bit counts.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/store.h"

namespace vortalux {

// A count with a flag for a count known to have wrapped: the sum of counts that did not
// fit 16 bits, or a count of events that has turned negative.
struct FigureCount {
  Count value = 0;
  bool wrapped = false;
};

inline FigureCount figure(Count v) { return {v, v < 0}; }
// A sum worked out in full and kept in 16 bits as the bulletin keeps it.
FigureCount figure_of_sum(long long sum);

struct NamedCount {
  std::string name;
  FigureCount count;
};

// The bulletins of the readership lists in bulletin-number order (1, 2, ... 10, 11, ...),
// where the bulletin prints its decades side by side (10 beside 20); bulletins of the
// same number keep their order.
std::vector<NamedCount> in_bulletin_number_order(std::vector<NamedCount> reads);

// A bar of one of the charts: its label, its count and the whole percentage that sets its
// height on the bulletin.
struct ChartBar {
  std::string label;
  FigureCount count;
  int share = 0;
};

// A computed value as the bulletin shows it ("22.2%", ".1", "(N/A)").
struct ShownValue {
  std::string label;
  std::string text;
};

// A period's total and its average per user, as the average user's profile gives it.
struct PerUser {
  std::string key;  // "calls", "bulletins_read", ...
  FigureCount total;
  std::string average;
};

struct Performer {
  std::string role;  // "High Caller", ...
  std::string name;
  FigureCount count;
  std::optional<FigureCount> other;  // an uploader's downloads, a downloader's uploads
};

// An event of the period, by a key that stays the same and the label the bulletin shows.
struct EventFigure {
  std::string key, label;
  FigureCount count;
};

struct HourFrame {
  std::string from, to;  // "21", "22"
  FigureCount calls;
  std::string average;  // calls per day as shown
};

struct ProtocolRow {
  std::string name;
  FigureCount uploads, downloads;
  std::string upload_share, download_share;  // "3.6%"
};

struct UserRow {
  long long rank = 0;
  std::string name;
  FigureCount calls, messages, uploads, downloads, drops;
};

struct UserTable {
  std::string high_category_label;
  std::vector<UserRow> rows;
};

// The settings that shaped the report, as they stood when it began.
// The transfer ratio as the bulletin's sentence gives it: the larger of the period's uploads
// and downloads to the smaller ("first to 1"), or the larger to 0 when the smaller is 0.
struct RatioFigure {
  bool uploads_first = true;  // "UpLoad/DownLoad"; else "DownLoad/UpLoad"
  Count first = 0;            // the rounded quotient, or the larger count when second is 0
  Count second = 1;           // 1, or 0
};

// One period of the history folder (or the run's own), as its JSON gives it.
struct PastPeriod {
  std::string key;  // "2026-11" for a calendar month, "2026-11-01--2026-11-15" otherwise
  long long calls = 0, callers = 0, messages = 0, uploads = 0, downloads = 0;
  bool current = false;  // the run's own period
};

struct ReportShape {
  std::string bbs_path, bulletin_number, sysop_name;
  int high_category = 0;
  bool show_quotes = false, show_high_caller = false, show_high_writer = false,
       show_high_uploader = false, show_high_downloader = false, show_high_dropper = false,
       show_dropper_list = false, show_system_stats = false, show_call_breakdown = false,
       show_popular_files = false, show_bulletin_stats = false, show_cumulative_stats = false,
       limit_user_list = false;
  int dropper_threshold = 0, bulletin_group_count = 0, user_list_limit = 0;
};

struct ReportFigures {
  // Whether the per-user rows are kept once written: only a page or JSON needs them.
  bool keep_rows = false;

  ReportShape shape;
  // The header.
  std::string title_line;
  std::vector<std::string> header_lines;
  std::string period_start, period_end;
  bool performers_shown = false;
  std::vector<Performer> performers;
  bool droppers_shown = false;
  std::vector<NamedCount> droppers;

  // System statistics.
  std::string busiest_day;
  FigureCount busiest_day_calls;
  FigureCount total_calls;
  std::vector<ChartBar> calls_by_hour;  // 24, "00" to "23"
  HourFrame busiest_hour, quietest_hour;
  bool speed_totals_shown = false;
  std::vector<NamedCount> calls_by_speed;  // "300", "1200", "2400", "9600"
  bool speed_shares_shown = false;
  std::vector<ShownValue> speed_shares;
  std::vector<ChartBar> calls_by_weekday;  // empty when the chart is not drawn
  std::vector<ChartBar> functions;         // the functions chart, carrier drops left out

  // Averages, efficiency and events.
  FigureCount day_count;
  std::vector<ShownValue> averages;    // per day, in the bulletin's order
  std::vector<ShownValue> efficiency;  // overall, daytime, ..., peak
  std::string peak_day;
  FigureCount all_uploads, all_downloads;
  std::vector<ProtocolRow> protocols;
  std::vector<EventFigure> events;  // the events that happened, in the bulletin's order
  bool transfer_chart_shown = false;
  std::vector<ChartBar> transfer_uploads, transfer_downloads;  // by protocol

  // Popular files and the transfer ratio.
  bool popular_files_shown = false;
  std::vector<NamedCount> all_time_files;
  std::vector<NamedCount> period_files;
  std::string ratio_text;
  RatioFigure ratio;

  // Bulletin readership.
  bool bulletins_shown = false;
  std::vector<NamedCount> bulletin_reads;  // in the order the lists show them
  std::optional<NamedCount> most_read_bulletin;

  // The average user: the number of users and the averages by what they count.
  long long user_count = 0;
  std::vector<PerUser> average_user;

  // The user tables.
  std::optional<long long> listed_only;  // the limit, when the list is limited
  UserTable current;
  std::optional<UserTable> cumulative;

  // The periods of the history folder, oldest first, when one is kept; empty otherwise.
  std::vector<PastPeriod> past_periods;
};

}  // namespace vortalux
