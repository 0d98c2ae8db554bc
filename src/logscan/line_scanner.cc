#include "logscan/line_scanner.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/int16.h"
#include "logscan/calendar.h"
#include "logscan/event_lines.h"
#include "platform/text_reader.h"
#include "core/shown_text.h"

namespace vortalux {

namespace {

constexpr size_t npos = std::string_view::npos;

bool is_excluded(const StatsStore& st, std::string_view name) {
  // Entries the file left empty stay in the look-up; a missing file created no table.
  for (long long k = 1; k <= st.excluded_users.upper(); ++k) {
    if (st.excluded_users[k] == name) return true;
  }
  return false;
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

}  // namespace

void Progress::show(const LineState& at) {
  changed = false;
  if (shown && date == at.current_date && name == at.display_name) return;
  shown = true;
  date = at.current_date;
  name = at.display_name;
  display.set_text(date_field, shown_text(date));
  display.set_text(name_field, shown_text(name));
}

void KeptProgress::show(const LineState& at) {
  changed = false;
  const std::string& d = at.current_date;
  dates[std::min<size_t>(d.size(), 8)] = Date{++writes, d};
  name = at.display_name;
}

void KeptProgress::show_on(Progress& p) const {
  if (writes == 0) return;
  std::array<const Date*, 9> order{};
  size_t n = 0;
  for (const Date& d : dates) {
    if (d.seq != 0) order[n++] = &d;
  }
  std::sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(n),
            [](const Date* a, const Date* b) { return a->seq < b->seq; });
  for (size_t k = 0; k < n; ++k) p.display.set_text(p.date_field, shown_text(order[k]->text));
  p.display.set_text(p.name_field, shown_text(name));
  p.shown = true;
  p.date = order[n - 1]->text;
  p.name = name;
}

bool read_log_on(LineState& at, std::string_view line, LineFacts& f) {
  size_t p = find_text(line, "baud");
  if (p == npos) return false;
  f.date_changed = keep_text(at.current_date, right(line, 8));
  f.weekday_changed = keep_text(at.current_weekday, right(line, 13).substr(0, 3));
  const size_t tail = line.size() - p;
  f.baud_class = tail == 16 ? 1 : tail == 21 ? 2 : 0;
  // Four characters before "baud"; a "baud" at the very start has none.
  f.baud_char = p >= 4 ? line.substr(p - 4, 1) : std::string_view();
  return true;
}

bool starts_afresh(std::string_view line) {
  return line.size() < TextReader::max_line && !is_separator(line) && is_date_line(line) &&
         char_at(line, 6) == ' ' && char_at(line, 8) != ' ' && find_text(line, "baud") != npos &&
         upper_prefix(mid(line, 7, 20)) > 2;
}

void show_working_header(const ScanContext& ctx) {
  Screen& s = ctx.screen;
  s.locate(3, 1);
  s.write(ctx.settings.show_details != 0 ? "Working on day:              User:"
                                         : "Working...           ");
  s.line_end();
}

LineScanner::LineScanner(const ScanContext& ctx, ScanState& scan, const PeriodBounds& bounds,
                         Progress* progress, KeptProgress* kept, Row3 row3)
    : ctx_(ctx), scan_(scan), bounds_(bounds), progress_(progress), kept_(kept), row3_(row3),
      same_day_(scan.at.current_date == scan.at.current_day),
      weekday_(weekday_number(ctx.store, scan.at.current_weekday)) {}

bool LineScanner::line(std::string_view line) {
  if (is_separator(line)) return true;
  LineState& at = scan_.at;
  LineFacts facts;
  facts.date_line = is_date_line(line);
  if (facts.date_line && read_log_on(at, line, facts)) {
    if (facts.date_changed) {
      if (bounds_.past_end(at.current_date, calendar_key(at.current_date))) return false;
      same_day_ = at.current_date == at.current_day;
      changed();
    }
    if (facts.weekday_changed) weekday_ = weekday_number(ctx_.store, at.current_weekday);
  }
  process(line, facts);
  return true;
}

// The end of the caller name handling: the look-up of a fresh (trimmed) name, and the
// name for the progress display.
bool LineScanner::look_up_caller(bool new_name) {
  LineState& at = scan_.at;
  if (at.caller_state == CallerState::fresh) {
    if (is_excluded(ctx_.store, at.caller_name)) {
      at.caller_state = CallerState::excluded;
      return false;
    }
    at.caller_state = CallerState::accepted;
  }
  if (ctx_.settings.show_details != 0 && new_name) {
    at.display_name.assign(at.caller_name);
    at.display_name.resize(20, ' ');
  }
  return true;
}

// The caller name handling of a date line that was not skipped. False when the line is
// to be skipped (the caller is excluded).
bool LineScanner::handle_caller_name(std::string_view line) {
  LineState& at = scan_.at;
  const bool new_name = char_at(line, 8) != ' ';
  if (new_name) {
    std::string_view field = mid(line, 7, 20);
    const size_t prefix = upper_prefix(field);
    if (prefix > 2) {
      // A new name is looked up at once: one leading and one trailing blank go on the way.
      std::string_view name = field.substr(0, prefix - 1);
      if (!name.empty() && name.front() == ' ') name.remove_prefix(1);
      if (!name.empty() && name.back() == ' ') name.remove_suffix(1);
      at.caller_name.assign(name);
      at.caller_state = CallerState::fresh;
      return look_up_caller(new_name);
    }
    at.caller_name.assign(field);
  }
  if (at.caller_state == CallerState::excluded) return false;
  if (at.caller_state == CallerState::fresh) {
    std::string& name = at.caller_name;
    if (!name.empty() && name.front() == ' ') name.erase(0, 1);
    if (!name.empty() && name.back() == ' ') name.pop_back();
  }
  return look_up_caller(new_name);
}

void LineScanner::process(std::string_view line, const LineFacts& facts) {
  ScanState& scan = scan_;
  LineState& at = scan.at;
  if (scan.seeking_start) {
    scan.seeking_start = false;
    if (row3_ == Row3::shown) show_working_header(ctx_);
  }
  if (facts.date_line && char_at(line, 6) != ' ') return;
  if (!same_day_) {
    close_day(ctx_.store, scan);
    add16(scan.counts.day_count);
    at.day_minutes = 0;
  }
  if (facts.date_line) {
    if (!same_day_) {
      at.current_day = at.current_date;
      same_day_ = true;
    }
    if (!handle_caller_name(line)) return;
    changed();
  }
  if (at.caller_state == CallerState::excluded) return;
  const bool timed = char_at(line, 3) == ':';
  if (facts.baud_class != 0) {
    if (timed) count_call_hour(scan.counts, line.substr(0, 2));
    add16(at.day_calls);
    if (facts.baud_class == 2) count_call_weekday(scan.counts, weekday_);
    scan.events.call(at.caller_name, facts.baud_char);
  } else {
    handle_event_line(ctx_.settings, scan, line, at.caller_name);
  }
  if (timed) add_time_logged(scan, line, weekday_);
  if (progress_ && progress_->changed) progress_->show(at);
  if (kept_ && kept_->changed) kept_->show(at);
}

}  // namespace vortalux
