// The state of one activity log scan, shared by the scanner, the calendar and the event
// rules for the length of the scan and passed to them explicitly: the values carried from
// one line to the next, the counts, and the event list being written.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/store.h"
#include "logscan/event_writer.h"
#include "logscan/scan_counts.h"
#include "platform/file_system.h"

namespace vortalux {

// How the caller of the current lines stands.
enum class CallerState {
  fresh,     // a name was read and is not looked up yet (or no name so far)
  excluded,  // the name is in the exclusion list: the lines are skipped
  accepted,  // looked up and not excluded: the lines are processed
};

// A value carried from one event line to a later one that a stretch of the log scanned
// ahead does not know at its start. Reading it before the stretch set it records that
// the stretch depends on the lines before it, which then scan it again knowing them.
template <class T>
class Carried {
 public:
  // A value not known until set.
  static Carried unknown() {
    Carried c;
    c.known_ = false;
    return c;
  }
  // Reads the value.
  const T& get() {
    note_use();
    return value_;
  }
  // Reads the value to change it in place.
  T& modify() {
    note_use();
    return value_;
  }
  // The value, to be given a new one that does not depend on it.
  T& set() {
    known_ = true;
    return value_;
  }
  // Whether it was read before it was known.
  bool used_unknown() const { return used_unknown_; }
  // What the lines after a stretch see: the stretch's value when it set one.
  void carry_into(Carried& after) const {
    if (known_) after.value_ = value_;
  }
  bool operator==(const Carried&) const = default;

 private:
  void note_use() {
    if (!known_) used_unknown_ = true;
  }

  T value_{};
  bool known_ = true;
  bool used_unknown_ = false;
};

// The day a stretch begins in, before the stretch before it is done: no date equals it.
inline constexpr std::string_view unknown_day = "\x01unknown day";

// What the scan carries from one line to the next.
struct LineState {
  LineState() {
    caller_name.reserve(32);
    display_name.reserve(32);
  }
  // The state at the start of a stretch whose lines before are not scanned yet: the day
  // is unknown_day and the three carried values unknown. The caller starts afresh there.
  static LineState unknown_start() {
    LineState s;
    s.current_day.assign(unknown_day);
    s.protocol_code = Carried<std::string>::unknown();
    s.filter_char = Carried<std::string>::unknown();
    s.message_length = Carried<Count>::unknown();
    return s;
  }
  bool used_unknown() const {
    return protocol_code.used_unknown() || filter_char.used_unknown() || message_length.used_unknown();
  }
  // Goes on from a stretch that followed these lines and left `end`. `afresh`: the
  // stretch began from unknown_start(). Its day counts are those of the day going on.
  void go_on_from(const LineState& end, bool afresh);

  // The date and week-day field of the most recent log-on line read, processed or not.
  std::string current_date;
  std::string current_weekday;
  // The day being accumulated; empty before the first day of the period.
  std::string current_day;
  Count day_calls = 0;
  Count day_minutes = 0;
  Count logged_minutes = 0;

  std::string caller_name;
  CallerState caller_state = CallerState::fresh;
  std::string display_name;  // caller_name padded or cut to 20, for the progress display

  // Kept from one event line to the next; the texts hold no character or one.
  Carried<std::string> protocol_code;
  Carried<std::string> filter_char;
  Carried<Count> message_length;
};

inline void LineState::go_on_from(const LineState& end, bool afresh) {
  // A stretch that ends at its very first line (the end test) has touched nothing but
  // the date fields, and one of no line not even those.
  if (!afresh || !end.current_date.empty()) {
    current_date = end.current_date;
    current_weekday = end.current_weekday;
  }
  if (end.current_day != unknown_day) {
    current_day = end.current_day;
    day_calls = end.day_calls;
    day_minutes = end.day_minutes;
    logged_minutes = end.logged_minutes;
    caller_name = end.caller_name;
    caller_state = end.caller_state;
    display_name = end.display_name;
  }
  end.protocol_code.carry_into(protocol_code);
  end.filter_char.carry_into(filter_char);
  end.message_length.carry_into(message_length);
}

struct ScanState {
  LineState at;
  ScanCounts counts;
  DayRecords days;  // judged here unless closed_days is set
  bool seeking_start = true;

  std::unique_ptr<InputFile> log;
  EventWriter events;

  // A stretch scanned ahead keeps its closed days here, to be judged in log order.
  std::vector<ClosedDay>* closed_days = nullptr;
};

}  // namespace vortalux
