// The state of one activity log scan, shared by the scanner, the calendar and the event
// recognition for the length of the scan and passed to them explicitly.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "logscan/event_writer.h"
#include "platform/file_system.h"
#include "core/store.h"

namespace vortalux {

// How the caller of the current lines stands.
enum class CallerState {
  fresh,     // a name was read and is not looked up yet (or no name so far)
  excluded,  // the name is in the exclusion list: the lines are skipped
  accepted,  // looked up and not excluded: the lines are processed
};

// A day as it closed: its date, calls and minutes, and weekday_number of the week-day
// field at the time.
struct ClosedDay {
  std::string day;
  Count calls = 0;
  Count minutes = 0;
  int weekday = 0;
};

struct ScanState {
  ScanState() {
    caller_name.reserve(32);
    display_name.reserve(32);
  }

  // The date and week-day field of the most recent log-on line read, processed or not.
  std::string current_date;
  std::string current_weekday;
  // The day being accumulated; empty before the first day of the period.
  std::string current_day;
  Count day_calls = 0;
  Count day_minutes = 0;
  Count logged_minutes = 0;

  bool seeking_start = true;
  std::string caller_name;
  CallerState caller_state = CallerState::fresh;
  std::string display_name;  // caller_name padded or cut to 20, for the progress display

  // Kept from one event line to the next; each holds no character or one.
  std::string protocol_code;
  std::string filter_char;
  Count message_length = 0;

  std::unique_ptr<InputFile> log;
  EventWriter events;

  // A stretch of the log scanned ahead of the lines before it does not know the three
  // texts above that carry over from one call to the next, nor the day it begins in:
  // the first two are marked unknown until the stretch sets them, using one marks the
  // scan as depending on them, and its closed days are kept for judging in order.
  bool protocol_known = true;
  bool filter_known = true;
  bool length_known = true;
  bool used_unknown = false;
  std::vector<ClosedDay>* closed_days = nullptr;
};

}  // namespace vortalux
