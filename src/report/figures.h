// The report's figures. Each section works out its own figures first, from the settings and
// the store read as const, and writes its bulletin lines from them; the web page and the
// JSON read the same figures, so they show exactly the numbers of the bulletin. Texts are
// the board's bytes (code page 437); counts are the bulletin's 16-bit counts.
#pragma once

#include <exception>
#include <optional>
#include <stdexcept>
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

// The settings that shaped the report.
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

// A section's figures as far as its figure step got. A step that fails keeps what it had
// worked out and the failure: the section writes the lines those figures make, then throws
// it where the line of the figure that failed would begin, so a failing run's bulletin and
// printed copy end exactly there.
//
// The failure is kept as it was thrown (a Failure, or a stop signal while a file is read),
// so that it leaves the section as it would have left the step.
template <class F>
struct Worked {
  F figures;
  std::exception_ptr failure;
  // Throws the step's failure unless the figures a line shows are `ready`.
  void need(bool ready) const {
    if (ready) return;
    if (!failure) throw std::logic_error("a figure is missing though its step did not fail");
    std::rethrow_exception(failure);
  }
};

// Runs a figure step on a fresh value of F, keeping what it throws.
template <class F, class Step>
Worked<F> work_out(Step&& step) {
  Worked<F> w;
  try {
    step(w.figures);
  } catch (...) {
    w.failure = std::current_exception();
  }
  return w;
}

// The header: the title and the period, the top performers and the carrier droppers.
struct HeaderFigures {
  ReportShape shape;
  std::string title_line;
  std::vector<std::string> header_lines;
  std::string period_start, period_end;
  bool performers_shown = false;
  std::vector<Performer> performers;
  // The list is shown when a caller was admitted to it, even one whose count is negative,
  // which the list leaves out.
  bool droppers_shown = false;
  std::vector<NamedCount> droppers;
};

// System statistics. calls_by_hour, the two frames, speed_shares and calls_by_weekday are
// worked out in that order; each can fail (a division by zero).
struct SystemFigures {
  std::string busiest_day;
  FigureCount busiest_day_calls;
  FigureCount total_calls;
  std::vector<ChartBar> calls_by_hour;  // 24, "00" to "23"
  bool frames_found = false;  // the busiest and quietest hours were worked out
  HourFrame busiest_hour, quietest_hour;
  bool speed_totals_shown = false;
  std::vector<NamedCount> calls_by_speed;  // "300", "1200", "2400", "9600"
  bool speed_shares_shown = false;
  std::vector<ShownValue> speed_shares;
  bool weekday_chart_shown = false;
  Count weekday_days = 0;                  // for the chart's title
  std::vector<ChartBar> calls_by_weekday;  // empty when the chart is not drawn
};

// The functions chart, carrier drops left out of the bars but not of the scale.
struct FunctionsFigures {
  Count functions_days = 0;  // for the chart's title
  std::vector<ChartBar> functions;
  // A column of no width: its share counts for the scale only.
  ChartBar carrier_drops;
  // The largest share without the 0.05 that the bars add: the top row less one.
  int functions_scale = 0;
};

// Averages, efficiency and events.
struct AveragesFigures {
  FigureCount day_count;
  bool message_length_shown = false;   // messages of some length were written
  std::vector<ShownValue> averages;    // per day, in the bulletin's order
  std::vector<ShownValue> efficiency;  // overall, daytime, ..., peak
  std::string peak_day;
  FigureCount all_uploads, all_downloads;
  std::vector<ProtocolRow> protocols;
  std::vector<EventFigure> events;  // the events that happened, in the bulletin's order
  bool transfer_chart_shown = false;
  std::vector<ChartBar> transfer_uploads, transfer_downloads;  // by protocol
};

// Popular files and the transfer ratio.
struct PopularFilesFigures {
  bool popular_files_shown = false;
  // The all-time list's lines as the file database phase wrote them, and its ranks.
  std::vector<std::string> all_time_lines;
  std::vector<NamedCount> all_time_files;
  std::vector<NamedCount> period_files;
  bool ratio_found = false;  // the ratio was worked out
  std::string ratio_text;
  RatioFigure ratio;
};

// One row of a readership list: the bulletin of the left column, of the right, or both,
// each named as the list prints it (a one-digit number keeps its blank).
struct ReadershipRow {
  std::optional<NamedCount> left, right;
};

struct ReadershipList {
  std::vector<ReadershipRow> rows;
  bool ruled = false;  // a column holds a bulletin: a rule closes the list
};

// Bulletin readership.
struct BulletinFigures {
  bool bulletins_shown = false;
  long long distinct_bulletins = 0;   // one screen dot for each
  std::vector<ReadershipList> lists;  // bulletins 1 to 9, then the decades side by side
  std::vector<NamedCount> bulletin_reads;  // in the order the lists show them
  std::optional<NamedCount> most_read_bulletin;
};

// The average user: the number of users and the averages by what they count.
struct AverageUserFigures {
  long long user_count = 0;
  std::vector<PerUser> average_user;
  Count table_days = 0;  // for the user tables' title
};

// The user tables.
struct UserTableFigures {
  std::optional<long long> listed_only;  // the limit, when the list is limited
  UserTable current;
  std::optional<UserTable> cumulative;
};

// Every section's figures, kept for the web page and the JSON.
struct ReportFigures : HeaderFigures,
                       SystemFigures,
                       FunctionsFigures,
                       AveragesFigures,
                       PopularFilesFigures,
                       BulletinFigures,
                       AverageUserFigures,
                       UserTableFigures {
  // Whether the per-user rows are kept once written: only a page or JSON needs them.
  bool keep_rows = false;

  // The periods of the history folder, oldest first, when one is kept; empty otherwise.
  std::vector<PastPeriod> past_periods;
};

}  // namespace vortalux
