#include "logscan/scanner.h"

#include <bit>
#include <cstdint>
#include <condition_variable>
#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "logscan/calendar.h"
#include "logscan/event_lines.h"
#include "core/event_list.h"
#include "core/line_text.h"
#include "logscan/log_dates.h"
#include "logscan/scan_state.h"
#include "platform/failure.h"
#include "platform/paced_display.h"
#include "platform/text_reader.h"
#include "run/control.h"
#include "core/int16.h"

namespace vortalux {

namespace {

constexpr const char* exclusion_list_path = "\\PLUMO\\DELOG3.LST";
constexpr size_t npos = std::string_view::npos;
constexpr size_t log_buffer = 1 << 18;
constexpr std::string_view start_prior_message = "START DATE PRIOR TO ACTIVITY LOG!";

bool is_excluded(const StatsStore& st, std::string_view name) {
  // Entries the file left empty stay in the look-up; a missing file created no table.
  for (long long k = 1; k <= st.excluded_users.upper(); ++k) {
    if (st.excluded_users[k] == name) return true;
  }
  return false;
}

// The end of the caller name handling: the look-up of a fresh (trimmed) name, and the
// name for the progress display.
bool look_up_caller(RunState& run, ScanState& scan, bool new_name) {
  if (scan.caller_state == CallerState::fresh) {
    if (is_excluded(run.store, scan.caller_name)) {
      scan.caller_state = CallerState::excluded;
      return false;
    }
    scan.caller_state = CallerState::accepted;
  }
  if (run.settings.show_details != 0 && new_name) {
    scan.display_name.assign(scan.caller_name);
    scan.display_name.resize(20, ' ');
  }
  return true;
}

// How many characters of a name field come before the first character above "Z" (a
// lower-case letter ends the prefix). Eight at a time: a byte's top bit is set in the
// sum when the byte is above "Z", and in the byte itself from 128 on.
size_t upper_prefix(std::string_view field) {
  constexpr uint64_t low7 = 0x7F7F7F7F7F7F7F7FULL;
  constexpr uint64_t to_top = 0x2525252525252525ULL;  // 0x5B + 0x25 == 0x80
  constexpr uint64_t tops = 0x8080808080808080ULL;
  size_t at = 0;
  for (; std::endian::native == std::endian::little && at + 8 <= field.size(); at += 8) {
    uint64_t w;
    std::memcpy(&w, field.data() + at, 8);
    const uint64_t above = (((w & low7) + to_top) | w) & tops;
    if (above != 0) return at + static_cast<size_t>(std::countr_zero(above)) / 8;
  }
  while (at < field.size() && static_cast<unsigned char>(field[at]) <= 'Z') ++at;
  return at;
}

// The caller name handling of a date line that was not skipped. False when the line is
// to be skipped (the caller is excluded).
bool handle_caller_name(RunState& run, ScanState& scan, std::string_view line) {
  const bool new_name = char_at(line, 8) != ' ';
  if (new_name) {
    std::string_view field = mid(line, 7, 20);
    const size_t prefix = upper_prefix(field);
    if (prefix > 2) {
      // A new name is looked up at once: one leading and one trailing blank go on the way.
      std::string_view name = field.substr(0, prefix - 1);
      if (!name.empty() && name.front() == ' ') name.remove_prefix(1);
      if (!name.empty() && name.back() == ' ') name.remove_suffix(1);
      scan.caller_name.assign(name);
      scan.caller_state = CallerState::fresh;
      return look_up_caller(run, scan, new_name);
    }
    scan.caller_name.assign(field);
  }
  if (scan.caller_state == CallerState::excluded) return false;
  if (scan.caller_state == CallerState::fresh) {
    std::string& name = scan.caller_name;
    if (!name.empty() && name.front() == ' ') name.erase(0, 1);
    if (!name.empty() && name.back() == ' ') name.pop_back();
  }
  return look_up_caller(run, scan, new_name);
}

void show_working_header(RunState& run) {
  Screen& s = run.platform.screen;
  s.locate(3, 1);
  s.write(run.settings.show_details != 0 ? "Working on day:              User:"
                                         : "Working...           ");
  s.line_end();
}

// The date and the caller shown on row 3 after a processed line; written only when they
// changed, since the screen already shows the same text otherwise. A long period changes
// them many times a second: the screen gets them when it draws a frame and at the end.
struct Progress {
  explicit Progress(Screen& s) : display(s) {
    date.reserve(16);
    name.reserve(32);
  }
  void show(const ScanState& scan) {
    changed = false;
    if (shown && date == scan.current_date && name == scan.display_name) return;
    shown = true;
    date = scan.current_date;
    name = scan.display_name;
    display.set_text(date_field, date);
    display.set_text(name_field, name);
  }
  PacedDisplay display;
  int date_field = display.add_field(3, 17, true);
  int name_field = display.add_field(3, 36, true);
  bool shown = false;
  // Set where current_date or display_name may have changed since the last show.
  bool changed = true;
  std::string date;
  std::string name;
};

// What a stretch of the log scanned ahead would have shown on row 3, kept to be shown
// when the stretch is taken: the last date text of each length, in the order they came
// (a shorter date leaves the end of a longer one showing), and the last name, which is
// always 20 characters.
struct KeptProgress {
  void show(const ScanState& scan) {
    changed = false;
    const std::string& d = scan.current_date;
    dates[std::min<size_t>(d.size(), 8)] = Date{++writes, d};
    name = scan.display_name;
  }
  // Shows them as the stretch's lines would have, one after another.
  void show_on(Progress& p) const {
    if (writes == 0) return;
    std::array<const Date*, 9> order{};
    size_t n = 0;
    for (const Date& d : dates) {
      if (d.seq != 0) order[n++] = &d;
    }
    std::sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(n),
              [](const Date* a, const Date* b) { return a->seq < b->seq; });
    for (size_t k = 0; k < n; ++k) p.display.set_text(p.date_field, order[k]->text);
    p.display.set_text(p.name_field, name);
    p.shown = true;
    p.date = order[n - 1]->text;
    p.name = name;
  }
  struct Date {
    uint64_t seq = 0;
    std::string text;
  };
  bool changed = true;
  uint64_t writes = 0;
  std::array<Date, 9> dates;
  std::string name;
};

// Left to the implementer: "START DATE PRIOR TO ACTIVITY LOG!" is shown when the whole
// period lies before the log, that is when the first line of the log that ends in an
// MM/DD/YY date (the log's own "created on" line, a local log-on or a caller's log-on
// line) is later in calendar order than both period_start and period_end. Such a run
// could only end without a bulletin; the message tells the sysop why. A period that the
// log covers only in part still gets its bulletin, of the days the log holds, rather
// than none. Returns true once the first date is found.
bool check_period_in_log(RunState& run, const PeriodBounds& bounds, std::string_view line) {
  int first = calendar_key(right(line, 8));
  if (first < 0) return false;
  if (bounds.start_key() < first && bounds.end_key() < first) {
    show_status_message(run, std::string(start_prior_message));
    throw QuietExit();
  }
  return true;
}

bool is_separator(std::string_view line) { return text_at(line, 1, "-----"); }

// What the line loop takes from a line before it tests the period.
struct LineFacts {
  bool date_line = false;
  int baud_class = 0;           // 1 or 2 for a log-on line that counts as a call
  std::string_view baud_char;   // of a log-on line; a view into the line
  bool date_changed = false;    // a log-on line with another current_date than the last
  bool weekday_changed = false;  // the same for current_weekday
};

// Sets text to v unless it holds v already; true when it changed. Most log-on lines
// carry the date and the week-day field of the one before.
bool keep_text(std::string& text, std::string_view v) {
  if (text.size() == v.size()) {
    const bool same = v.size() == 8   ? same_bytes<8>(text.data(), v.data())
                      : v.size() == 3 ? same_bytes<3>(text.data(), v.data())
                                      : text == v;
    if (same) return false;
  }
  text.assign(v);
  return true;
}

// The fields of a date line that holds "baud" (a log-on line): its date and week-day
// into the scan state, its baud class and character into f, and which of the two
// texts changed. False for any other line.
bool read_log_on(ScanState& scan, std::string_view line, LineFacts& f) {
  size_t p = find_text(line, "baud");
  if (p == npos) return false;
  f.date_changed = keep_text(scan.current_date, right(line, 8));
  f.weekday_changed = keep_text(scan.current_weekday, right(line, 13).substr(0, 3));
  const size_t tail = line.size() - p;
  f.baud_class = tail == 16 ? 1 : tail == 21 ? 2 : 0;
  // Four characters before "baud"; a "baud" at the very start has none.
  f.baud_char = p >= 4 ? line.substr(p - 4, 1) : std::string_view();
  return true;
}

// Where a call's "baud" stands; any other place is searched for.
bool holds_baud(std::string_view line) {
  const size_t n = line.size();
  if (n >= 16 && std::memcmp(line.data() + n - 16, "baud", 4) == 0) return true;
  if (n >= 21 && std::memcmp(line.data() + n - 21, "baud", 4) == 0) return true;
  return find_text(line, "baud") != npos;
}

// The date and week-day fields of the last log-on line passed over before the period,
// kept here instead of in the scan state's texts until the search ends.
struct LastLogOn {
  void keep(std::string_view line) {
    std::string_view d = right(line, 8), w = right(line, 13).substr(0, 3);
    // Copies of a known length are a load and a store each.
    if (d.size() == sizeof date) {
      std::memcpy(date, d.data(), sizeof date);
      date_len = sizeof date;
    } else {
      date_len = d.copy(date, sizeof date);
    }
    if (w.size() == sizeof weekday) {
      std::memcpy(weekday, w.data(), sizeof weekday);
      weekday_len = sizeof weekday;
    } else {
      weekday_len = w.copy(weekday, sizeof weekday);
    }
    seen = true;
  }
  bool has_date(std::string_view d) const {
    if (!seen || d.size() != date_len) return false;
    return date_len == 8 ? same_bytes<8>(d.data(), date) : d == std::string_view(date, date_len);
  }
  void store(ScanState& scan) const {
    if (!seen) return;
    scan.current_date.assign(date, date_len);
    scan.current_weekday.assign(weekday, weekday_len);
  }
  char date[8];
  char weekday[3];
  size_t date_len = 0;
  size_t weekday_len = 0;
  bool seen = false;
};

// The scan of one line after another once the period has begun: the per-line tests
// and the state they keep between lines.
class LineScanner {
 public:
  LineScanner(RunState& run, ScanState& scan, const PeriodBounds& bounds, Progress* progress,
              KeptProgress* kept = nullptr)
      : run_(run), scan_(scan), bounds_(bounds), progress_(progress), kept_(kept),
        same_day_(scan.current_date == scan.current_day),
        weekday_(weekday_number(run.store, scan.current_weekday)) {}

  // The next line of the log; false when it ends the period (the end test).
  bool line(std::string_view line) {
    if (is_separator(line)) return true;
    LineFacts facts;
    facts.date_line = is_date_line(line);
    if (facts.date_line && read_log_on(scan_, line, facts)) {
      if (facts.date_changed) {
        if (bounds_.past_end(scan_.current_date, calendar_key(scan_.current_date))) return false;
        same_day_ = scan_.current_date == scan_.current_day;
        changed();
      }
      if (facts.weekday_changed) weekday_ = weekday_number(run_.store, scan_.current_weekday);
    }
    process(line, facts);
    return true;
  }

  // The line that ended the search for the period, its log-on fields read.
  void first(std::string_view line, const LineFacts& facts) { process(line, facts); }

 private:
  void changed() {
    if (progress_) progress_->changed = true;
    if (kept_) kept_->changed = true;
  }

  void process(std::string_view line, const LineFacts& facts) {
    RunState& run = run_;
    ScanState& scan = scan_;
    StatsStore& st = run.store;
    if (scan.seeking_start) {
      scan.seeking_start = false;
      show_working_header(run);
    }
    if (facts.date_line && char_at(line, 6) != ' ') return;
    if (!same_day_) {
      close_day(run, scan);
      add16(st.day_count);
      scan.day_minutes = 0;
    }
    if (facts.date_line) {
      if (!same_day_) {
        scan.current_day = scan.current_date;
        same_day_ = true;
      }
      if (!handle_caller_name(run, scan, line)) return;
      changed();
    }
    if (scan.caller_state == CallerState::excluded) return;
    const bool timed = char_at(line, 3) == ':';
    if (facts.baud_class != 0) {
      if (timed) count_call_hour(run, line.substr(0, 2));
      add16(scan.day_calls);
      if (facts.baud_class == 2) count_call_weekday(run, weekday_);
      scan.events.call(scan.caller_name, facts.baud_char);
    } else {
      handle_event_line(run, scan, line, scan.caller_name);
    }
    if (timed) add_time_logged(run, scan, line, weekday_);
    if (progress_ && progress_->changed) progress_->show(scan);
    if (kept_ && kept_->changed) kept_->show(scan);
  }

  RunState& run_;
  ScanState& scan_;
  const PeriodBounds& bounds_;
  Progress* progress_;  // with show_details only
  KeptProgress* kept_;  // the same in a stretch scanned ahead
  // current_date == current_day, kept up to date where either changes.
  bool same_day_;
  // weekday_number of current_weekday, worked out where that changes.
  int weekday_;
};

// Searches the log for the period's first line, handling the lines before it as the
// period's start test wants. Returns true with that line in `line` and its log-on
// fields read, or false with how the scan ended.
bool find_period_start(RunState& run, ScanState& scan, TextReader& reader, const PeriodBounds& bounds,
                       std::string_view& line, LineFacts& facts, ScanEnd& how) {
  // Before the period only the date lines matter: a log-on line moves current_date, and
  // the first date of the log tells whether the period lies before it. Every other line
  // is skipped at the start test without touching anything. (When the first line already
  // passes the start test, period_start is empty and the period check is off.)
  bool check_period = bounds.start_key() >= 0 && bounds.end_key() >= 0;
  LastLogOn last;
  for (;;) {
    // A date line holds "/": the reader passes over the lines without one unread.
    if (!reader.next_line_holding(line, '/')) {
      last.store(scan);
      how = ScanEnd::log_ran_out;
      return false;
    }
    if (!is_date_line(line) || is_separator(line)) continue;
    if (check_period && check_period_in_log(run, bounds, line)) check_period = false;
    if (!holds_baud(line)) continue;
    std::string_view date = right(line, 8);
    // The date of the last line passed over is still before the period.
    if (!last.has_date(date)) {
      int key = calendar_key(date);
      if (bounds.past_end(date, key) || !bounds.before_start(date, key)) break;
    }
    last.keep(line);
  }
  facts = LineFacts();
  facts.date_line = true;
  read_log_on(scan, line, facts);
  if (bounds.past_end(scan.current_date, calendar_key(scan.current_date))) {
    how = ScanEnd::end_test;
    return false;
  }
  return true;
}

// ---- Scanning ahead --------------------------------------------------------------
//
// A long period is scanned in stretches of whole lines, several at a time on other
// threads. Every stretch but the first begins at a caller's log-on line with a new name,
// where the caller's state starts afresh; what else carries over from the lines before
// (the day being counted, the last protocol code, filter character and message length)
// is not known when such a stretch is scanned. Its days are kept to be judged in order,
// and a stretch that needed one of the three texts before setting it is scanned again
// once the stretch before it is done. The stretches' counts, days and event lines are
// then taken in log order, so the outcome is the one scan of the whole would give.

// Reads from a text in memory.
class TextInput : public InputFile {
 public:
  explicit TextInput(std::string_view bytes) : bytes_(bytes) {}
  size_t read(char* buf, size_t n) override {
    size_t k = std::min(n, bytes_.size() - pos_);
    if (k != 0) std::memcpy(buf, bytes_.data() + pos_, k);
    pos_ += k;
    return k;
  }
  void seek(uint64_t offset) override { pos_ = std::min<uint64_t>(offset, bytes_.size()); }
  uint64_t size() override { return bytes_.size(); }

 private:
  std::string_view bytes_;
  size_t pos_ = 0;
};

// Appends to a text in memory.
class TextOutput : public OutputFile {
 public:
  explicit TextOutput(std::string& to) : to_(to) {}
  void write(std::string_view bytes) override { to_.append(bytes); }
  void close() override {}

 private:
  std::string& to_;
};

// The day a stretch begins in, before the stretch before it is done: no date equals it.
constexpr std::string_view unknown_day = "\x01unknown day";

// A call's log-on line with a new name: the lines before it leave nothing of the caller.
bool starts_afresh(std::string_view line) {
  return line.size() < TextReader::max_line && !is_separator(line) && is_date_line(line) &&
         char_at(line, 6) == ' ' && char_at(line, 8) != ' ' && find_text(line, "baud") != npos &&
         upper_prefix(mid(line, 7, 20)) > 2;
}

struct Stretch {
  std::string bytes;
  bool afresh = false;  // begins at a line that starts_afresh, its state before unknown
  // Filled by scan_stretch.
  bool done = false;
  std::exception_ptr failure;
  ScanEnd how = ScanEnd::log_ran_out;
  bool data_ended = false;  // a Ctrl-Z in it ends the log
  StatsStore store;
  ScanState scan;
  std::vector<ClosedDay> days;
  std::string events;
  KeptProgress progress;
};

// Scans the stretch's lines with a store of its own; `before` is the state the lines
// before it left, or null when that is not known yet.
void scan_stretch(const RunState& run, const PeriodBounds& bounds, const ScanState* before, Stretch& w) {
  RunState own(run.platform);
  own.settings = run.settings;
  create_calendar_tables(own);
  own.store.excluded_users = run.store.excluded_users;
  ScanState& sc = w.scan;
  sc.seeking_start = false;
  if (before) {
    sc.current_date = before->current_date;
    sc.current_weekday = before->current_weekday;
    sc.current_day = before->current_day;
    sc.day_calls = before->day_calls;
    sc.day_minutes = before->day_minutes;
    sc.logged_minutes = before->logged_minutes;
    sc.caller_name = before->caller_name;
    sc.caller_state = before->caller_state;
    sc.display_name = before->display_name;
    sc.protocol_code = before->protocol_code;
    sc.filter_char = before->filter_char;
    sc.message_length = before->message_length;
  } else {
    sc.current_day.assign(unknown_day);
    sc.protocol_known = sc.filter_known = sc.length_known = false;
  }
  sc.closed_days = &w.days;
  sc.events.open(std::make_unique<TextOutput>(w.events));
  TextInput input(w.bytes);
  TextReader reader(input, std::min<size_t>(w.bytes.size() + 1, 1 << 16));
  LineScanner scanner(own, sc, bounds, nullptr, run.settings.show_details != 0 ? &w.progress : nullptr);
  std::string_view line;
  // A Ctrl-Z in the line it was cut at makes the first line another one: that line then
  // goes on with the caller before it.
  if (!before && reader.next_line(line)) {
    if (!starts_afresh(line)) sc.used_unknown = true;
    if (!scanner.line(line)) w.how = ScanEnd::end_test;
  }
  while (w.how != ScanEnd::end_test && reader.next_line(line)) {
    if (!scanner.line(line)) {
      w.how = ScanEnd::end_test;
      break;
    }
  }
  sc.events.close();
  w.data_ended = std::memchr(w.bytes.data(), 0x1A, w.bytes.size()) != nullptr;
  w.store = std::move(own.store);
}

// Takes a scanned stretch into the run: its counts, its days judged in order, its event
// lines, and the state it leaves.
void take_stretch(RunState& run, ScanState& scan, Stretch& w, Progress* progress) {
  StatsStore& st = run.store;
  const StatsStore& s = w.store;
  for (long long e = 1; e <= 6; ++e) add16(st.function_counts[e], s.function_counts[e]);
  for (long long h = 1; h <= 24; ++h) add16(st.calls_by_hour[h], s.calls_by_hour[h]);
  for (long long d = 1; d <= 7; ++d) add16(st.calls_by_weekday[d], s.calls_by_weekday[d]);
  if (s.weekday_seen) st.weekday_seen = s.weekday_seen;
  for (auto [to, from] : {std::pair{&st.message_length_count, &s.message_length_count},
                          {&st.message_length_total, &s.message_length_total},
                          {&st.new_user_count, &s.new_user_count},
                          {&st.forced_off_count, &s.forced_off_count},
                          {&st.time_limit_count, &s.time_limit_count},
                          {&st.inactivity_count, &s.inactivity_count},
                          {&st.sysop_attempt_count, &s.sysop_attempt_count},
                          {&st.illegal_logon_count, &s.illegal_logon_count},
                          {&st.total_minutes, &s.total_minutes},
                          {&st.daytime_minutes, &s.daytime_minutes},
                          {&st.nighttime_minutes, &s.nighttime_minutes},
                          {&st.weekend_minutes, &s.weekend_minutes},
                          {&st.weekday_minutes, &s.weekday_minutes}}) {
    add16(*to, *from);
  }

  ScanState& sc = w.scan;
  long long new_days = s.day_count;
  Count day_calls = sc.day_calls, day_minutes = sc.day_minutes;
  if (w.afresh && !w.days.empty() && w.days.front().day == unknown_day) {
    // The stretch's first line closed the day before it, unknown then, and began its
    // own: the day that the second close closes, or the one still open at its end.
    const std::string& first_day = w.days.size() > 1 ? w.days[1].day : sc.current_day;
    if (scan.current_day == first_day) {
      // The same day goes on: it did not close there, and its counts go on.
      w.days.erase(w.days.begin());
      --new_days;
      if (!w.days.empty()) {
        add16(w.days.front().calls, scan.day_calls);
        add16(w.days.front().minutes, scan.day_minutes);
      } else {
        add16(day_calls, scan.day_calls);
        add16(day_minutes, scan.day_minutes);
      }
    } else {
      // The day before closed there, with its own counts.
      w.days.front().day = scan.current_day;
      w.days.front().calls = scan.day_calls;
      w.days.front().minutes = scan.day_minutes;
    }
  }
  for (const ClosedDay& d : w.days) judge_day(st, d);
  add16(st.day_count, new_days);
  scan.events.append(w.events);
  if (progress) w.progress.show_on(*progress);

  // The state it leaves. A stretch that ends at its very first line (the end test) has
  // touched nothing but the date fields, and one of no line not even those.
  if (!w.afresh || !sc.current_date.empty()) {
    scan.current_date = sc.current_date;
    scan.current_weekday = sc.current_weekday;
  }
  if (sc.current_day != unknown_day) {
    scan.current_day = sc.current_day;
    scan.day_calls = day_calls;
    scan.day_minutes = day_minutes;
    scan.logged_minutes = sc.logged_minutes;
    scan.caller_name = sc.caller_name;
    scan.caller_state = sc.caller_state;
    scan.display_name = sc.display_name;
  }
  if (sc.protocol_known) scan.protocol_code = sc.protocol_code;
  if (sc.filter_known) scan.filter_char = sc.filter_char;
  if (sc.length_known) scan.message_length = sc.message_length;
}

// The rest of the log in stretches, from where the reader stands. Returns how the scan
// ended, or nothing when the machine has no other core to scan on.
std::optional<ScanEnd> scan_ahead(RunState& run, ScanState& scan, TextReader& reader,
                                  const PeriodBounds& bounds, Progress* progress) {
  unsigned workers = 0;
  if (run.scan_ahead.workers < 0) {
    const unsigned cores = std::thread::hardware_concurrency();
    workers = cores < 2 ? 0 : std::min(cores - 1, 4u);
  } else {
    workers = static_cast<unsigned>(run.scan_ahead.workers);
  }
  if (workers == 0) return std::nullopt;
  const size_t stretch_bytes = std::max<size_t>(run.scan_ahead.stretch_bytes, 1);
  const size_t read_bytes = std::max<size_t>(stretch_bytes, 1 << 16);
  const size_t longest = std::max(run.scan_ahead.longest_stretch, stretch_bytes);
  // Stretches cut and not yet taken; with their event lines they hold about 1.4 times
  // their bytes.
  const size_t in_flight = workers + 1;

  // The bytes not yet in a stretch: whole lines from a line start, and the start of the
  // next line.
  TextReader::Rest rest = reader.rest();
  std::string pending(rest.bytes);
  bool skip_lf = rest.after_cr, after_cut = rest.after_cut, log_done = rest.ended;
  std::exception_ptr read_failure;
  // Passes over what ends the last line where the pending bytes begin.
  auto settle_head = [&] {
    size_t s = 0;
    if (after_cut && !pending.empty()) {
      after_cut = false;
      if (pending[0] == '\r') {
        s = 1;
        skip_lf = true;
      }
    }
    if (skip_lf) {
      while (s < pending.size() && pending[s] == '\n') ++s;
      if (s < pending.size()) skip_lf = false;
    }
    if (s != 0) pending.erase(0, s);
  };
  settle_head();
  auto read_more = [&] {
    if (log_done) return false;
    const size_t have = pending.size();
    pending.resize(have + read_bytes);
    size_t n = 0;
    try {
      n = scan.log->read(pending.data() + have, read_bytes);
    } catch (...) {
      // The lines before it are scanned, not the part of one after the last CR.
      read_failure = std::current_exception();
      pending.resize(have);
      const void* cr = have != 0 ? memrchr(pending.data(), '\r', have) : nullptr;
      pending.resize(cr ? static_cast<size_t>(static_cast<const char*>(cr) - pending.data()) + 1 : 0);
      log_done = true;
      return false;
    }
    pending.resize(have + n);
    if (n == 0) log_done = true;
    if (have == 0) settle_head();
    return n != 0;
  };
  // The start of the first line at or after `from` that starts afresh, or npos when the
  // pending bytes end first.
  auto find_boundary = [&](size_t from) -> size_t {
    for (;;) {
      const void* cr = from < pending.size() ? std::memchr(pending.data() + from, '\r', pending.size() - from) : nullptr;
      if (!cr) return npos;
      size_t s = static_cast<size_t>(static_cast<const char*>(cr) - pending.data()) + 1;
      while (s < pending.size() && pending[s] == '\n') ++s;
      const void* end = s < pending.size() ? std::memchr(pending.data() + s, '\r', pending.size() - s) : nullptr;
      if (!end) return npos;
      const size_t e = static_cast<size_t>(static_cast<const char*>(end) - pending.data());
      if (starts_afresh(std::string_view(pending.data() + s, e - s))) return s;
      from = e;
    }
  };

  std::deque<std::unique_ptr<Stretch>> stretches;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Stretch*> queue;
  bool stop = false;
  auto work = [&] {
    for (;;) {
      Stretch* w;
      {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return stop || !queue.empty(); });
        if (stop) return;
        w = queue.front();
        queue.pop_front();
      }
      try {
        scan_stretch(run, bounds, nullptr, *w);
      } catch (...) {
        w->failure = std::current_exception();
      }
      {
        std::lock_guard<std::mutex> lock(mutex);
        w->done = true;
      }
      changed.notify_all();
    }
  };
  std::vector<std::thread> threads;
  struct Joiner {
    std::vector<std::thread>& threads;
    std::mutex& mutex;
    std::condition_variable& changed;
    bool& stop;
    ~Joiner() {
      {
        std::lock_guard<std::mutex> lock(mutex);
        stop = true;
      }
      changed.notify_all();
      for (std::thread& t : threads) t.join();
    }
  } joiner{threads, mutex, changed, stop};
  for (unsigned k = 0; k < workers; ++k) threads.emplace_back(work);

  // The first stretch goes on from the lines before it, whose state is known: it is
  // scanned here, as the stretches after it are cut and handed out.
  bool first = true;
  bool cut_done = false;
  // The start of the last line that begins in the pending bytes after a CR, or npos.
  auto last_line_start = [&]() -> size_t {
    for (size_t to = pending.size(); to > 0;) {
      const void* cr = memrchr(pending.data(), '\r', to);
      if (!cr) return npos;
      const size_t c = static_cast<size_t>(static_cast<const char*>(cr) - pending.data());
      size_t s = c + 1;
      while (s < pending.size() && pending[s] == '\n') ++s;
      if (s < pending.size()) return s;
      to = c;
    }
    return npos;
  };
  // Whether the pending bytes begin at a line that starts afresh.
  bool pending_afresh = false;
  auto cut_next = [&]() -> std::unique_ptr<Stretch> {
    if (cut_done) return nullptr;
    auto w = std::make_unique<Stretch>();
    w->afresh = pending_afresh;
    size_t at = npos;
    bool cut_line = false;
    bool at_afresh = false;
    for (;;) {
      if (pending.size() >= stretch_bytes) at = find_boundary(first ? 0 : stretch_bytes);
      if (at != npos) {
        at_afresh = true;
        break;
      }
      if (pending.size() >= longest) {
        // No caller's log-on line for long: the stretch ends at a line start (or, in a
        // text without CRs, where the reader cuts its 255-character lines) and is
        // scanned once the one before it is done.
        at = last_line_start();
        if (at == npos && pending.size() >= TextReader::max_line) {
          at = pending.size() / TextReader::max_line * TextReader::max_line;
          cut_line = true;
        }
        if (at != npos) break;
      }
      if (!read_more()) break;
    }
    if (at == npos) {
      w->bytes.swap(pending);
      cut_done = true;
      if (w->bytes.empty()) return nullptr;
    } else {
      w->bytes.assign(pending, 0, at);
      pending.erase(0, at);
      if (cut_line) {
        after_cut = true;
        settle_head();
      }
    }
    pending_afresh = at_afresh;
    first = false;
    return w;
  };

  std::unique_ptr<Stretch> head = cut_next();
  if (!head) {
    if (read_failure) std::rethrow_exception(read_failure);
    return ScanEnd::log_ran_out;
  }
  auto fill = [&] {
    while (stretches.size() < in_flight) {
      std::unique_ptr<Stretch> w = cut_next();
      if (!w) return;
      Stretch* raw = w.get();
      stretches.push_back(std::move(w));
      if (!raw->afresh) continue;
      {
        std::lock_guard<std::mutex> lock(mutex);
        queue.push_back(raw);
      }
      changed.notify_one();
    }
  };
  fill();
  scan_stretch(run, bounds, &scan, *head);
  for (std::unique_ptr<Stretch> w = std::move(head);;) {
    if (w->failure) std::rethrow_exception(w->failure);
    if (w->afresh && w->scan.used_unknown) {
      // It needed what the lines before it left: scanned again, knowing it now.
      auto again = std::make_unique<Stretch>();
      again->bytes.swap(w->bytes);
      scan_stretch(run, bounds, &scan, *again);
      w = std::move(again);
    }
    take_stretch(run, scan, *w, progress);
    if (w->how == ScanEnd::end_test) return ScanEnd::end_test;
    if (w->data_ended) return ScanEnd::log_ran_out;
    if (stretches.empty()) break;
    w = std::move(stretches.front());
    stretches.pop_front();
    fill();
    if (!w->afresh) {
      scan_stretch(run, bounds, &scan, *w);
      continue;
    }
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return w->done; });
  }
  if (read_failure) std::rethrow_exception(read_failure);
  return ScanEnd::log_ran_out;
}

// The line loop. Returns how it ended.
ScanEnd run_line_loop(RunState& run, ScanState& scan) {
  const Settings& set = run.settings;
  const bool details = set.show_details != 0;
  Progress progress(run.platform.screen);
  TextReader reader(*scan.log, log_buffer);

  // The start and end tests depend on current_date alone, which only a log-on line
  // changes: they are worked out there and hold for the lines after it. Both compare in
  // calendar order when both dates are MM/DD/YY digits (log_dates.h), so that logs after
  // 1989 and periods across New Year are scanned from and to the right lines.
  const PeriodBounds bounds(set.period_start, set.period_end);
  std::string_view line;
  LineFacts facts;
  bool have_line = false;
  if (bounds.before_start(scan.current_date, calendar_key(scan.current_date))) {
    ScanEnd how;
    if (!find_period_start(run, scan, reader, bounds, line, facts, how)) return how;
    have_line = true;
  }
  LineScanner scanner(run, scan, bounds, details ? &progress : nullptr);
  if (have_line) scanner.first(line, facts);
  // The rest of the log is scanned in stretches on other threads where the machine has
  // them.
  if (auto ahead = scan_ahead(run, scan, reader, bounds, details ? &progress : nullptr)) return *ahead;
  for (;;) {
    if (!reader.next_line(line)) return ScanEnd::log_ran_out;
    if (!scanner.line(line)) return ScanEnd::end_test;
  }
}

}  // namespace

void load_exclusion_list(RunState& run) {
  const long long count = run.settings.excluded_user_count;
  if (count == 0) return;
  Table<std::string>& names = run.store.excluded_users;
  // A 53 while the list is opened or read, not only a missing file, leaves nobody
  // excluded: the handling in force forgives that code for the whole step.
  try {
    std::unique_ptr<InputFile> file = run.platform.fs.open_read(exclusion_list_path);
    names.create(count);
    TextReader reader(*file);
    std::string_view line;
    // Left to the implementer: lines past excluded_user_count are not read at all; only
    // the first excluded_user_count names take part in the look-up.
    for (long long k = 1; k <= count && reader.next_line(line); ++k) names[k] = line;
  } catch (const Failure& f) {
    if (f.code != code::file_not_found) throw;
    names.release();
  }
}

void scan_activity_log(RunState& run) {
  ScanState scan;
  scan.log = run.platform.fs.open_read(run.settings.bbs_path + "\\activity.log");
  std::unique_ptr<OutputFile> events = run.platform.fs.create(event_list::create_path);
  scan.events.open(std::move(events), &run.gathered.start_feed());
  ScanEnd how = run_line_loop(run, scan);
  end_scan(run, scan, how);
}

}  // namespace vortalux
