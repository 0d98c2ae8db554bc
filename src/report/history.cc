/*
 * Names a run's JSON file after its period, and rebuilds the list of recent periods from the files
 * kept in the history folder. read_history drives it: history_key makes the key, each other file's
 * stem and bytes go through is_history_key and past_period_from_json, and periods_to_show orders
 * what is left into fig.past_periods. A file that fails a step becomes a warning and the run goes
 * on. Nothing is written here; the caller gets the path. Keys are compared as plain text, so their
 * year-first, zero-padded form is what keeps periods in date order.
 */
#include "report/history.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "report/web_text.h"

namespace vortalux {

namespace {

constexpr const char* json_suffix = ".json";
// A history file is a few tens of kilobytes; anything much larger is not one of them.
constexpr size_t largest_history_file = 4u << 20;

// The length is tested first, so a short text gives false and is not read past its end.
bool digits(std::string_view s, size_t from, size_t n) {
  if (s.size() < from + n) return false;
  for (size_t i = from; i < from + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
  }
  return true;
}

// Tests the shape, not the calendar: "2026-13-01" passes.
bool is_iso_date(std::string_view s) {
  return s.size() == 10 && digits(s, 0, 4) && s[4] == '-' && digits(s, 5, 2) && s[7] == '-' && digits(s, 8, 2);
}

// The month must be 1 to 12, since it indexes the table. 2000 is a leap year by the 400 rule, 1900
// is not.
int days_in_month(int year, int month) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

// MM/DD/YY of an ISO date.
std::string log_date(std::string_view iso) {
  return std::string(iso.substr(5, 2)) + "/" + std::string(iso.substr(8, 2)) + "/" + std::string(iso.substr(2, 2));
}

}  // namespace

std::optional<std::string> history_key(std::string_view start, std::string_view end) {
  auto from = iso_date(start), to = iso_date(end);
  if (!from || !to) return std::nullopt;
  int year = std::stoi(from->substr(0, 4)), month = std::stoi(from->substr(5, 2));
  // For 2026-11-01 to 2026-11-30 the year and month agree, the start is "01" and 30 is November's
  // length, so the key is "2026-11". An end on the 29th gives the two-date form.
  bool whole_month = from->substr(0, 7) == to->substr(0, 7) && from->substr(8) == "01" &&
                     std::stoi(to->substr(8)) == days_in_month(year, month);
  if (whole_month) return from->substr(0, 7);
  return *from + "--" + *to;
}

bool is_history_key(std::string_view stem) {
  // The length picks the form: 7 for a month, 22 for two dates of 10 with "--" between them.
  if (stem.size() == 7) return digits(stem, 0, 4) && stem[4] == '-' && digits(stem, 5, 2);
  return stem.size() == 22 && is_iso_date(stem.substr(0, 10)) && stem.substr(10, 2) == "--" &&
         is_iso_date(stem.substr(12));
}

std::string history_label(std::string_view key) {
  if (key == undated_key) return "This period";
  static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  if (key.size() == 7) {
    int month = std::stoi(std::string(key.substr(5, 2)));
    // is_history_key lets a month such as 13 through, so the range is tested before the table is
    // indexed; such a key is shown as it stands.
    if (month >= 1 && month <= 12) return std::string(months[month - 1]) + " " + std::string(key.substr(0, 4));
    return std::string(key);
  }
  if (key.size() == 22) return log_date(key.substr(0, 10)) + " to " + log_date(key.substr(12));
  return std::string(key);
}

std::optional<PastPeriod> past_period_from_json(std::string_view key, std::string_view json, std::string& why) {
  // With exceptions turned off, bad text gives a discarded value, which becomes a reason in `why`.
  nlohmann::json d = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
  if (d.is_discarded()) {
    why = "it is not JSON";
    return std::nullopt;
  }
  const nlohmann::json* generator = d.is_object() && d.contains("generator") ? &d["generator"] : nullptr;
  if (!generator || !generator->is_object() || generator->value("name", nlohmann::json()) != "vortalux") {
    why = "it is not the JSON of vortalux";
    return std::nullopt;
  }
  // Here d is known to be an object, which value() requires. The null default makes a missing
  // version compare unequal to 1.
  if (d.value("format_version", nlohmann::json()) != 1) {
    why = "its format_version is not 1";
    return std::nullopt;
  }
  // Each figure by its JSON Pointer; every one must be an integer.
  PastPeriod p;
  p.key = std::string(key);
  const std::pair<const char*, long long*> figures[] = {{"/system_statistics/total_calls", &p.calls},
                                                        {"/average_user/users", &p.callers},
                                                        {"/average_user/messages/total", &p.messages},
                                                        {"/transfers/uploads", &p.uploads},
                                                        {"/transfers/downloads", &p.downloads}};
  for (const auto& [pointer, to] : figures) {
    nlohmann::json::json_pointer at(pointer);
    // contains comes first because d[at] on a non-const value would add a missing member as null.
    // A figure held as text, such as "120", is refused too.
    if (!d.contains(at) || !d[at].is_number_integer()) {
      why = std::string("it has no ") + pointer;
      return std::nullopt;
    }
    *to = d[at].get<long long>();
  }
  return p;
}

std::vector<PastPeriod> periods_to_show(std::vector<PastPeriod> found, PastPeriod current, size_t count) {
  current.current = true;
  // This must run before current is moved from, as the lambda reads its key. A month's key sorts
  // before the longer keys that begin with it.
  std::erase_if(found, [&](const PastPeriod& p) { return p.key == current.key || p.key > current.key; });
  found.push_back(std::move(current));
  std::sort(found.begin(), found.end(), [](const PastPeriod& a, const PastPeriod& b) { return a.key < b.key; });
  // The current period has the greatest key left, so trimming from the front drops the oldest and
  // keeps it.
  if (found.size() > count) found.erase(found.begin(), found.end() - static_cast<std::ptrdiff_t>(count));
  return found;
}

HistoryUpdate read_history(HostFiles& files, const std::string& dir, const std::string& period_start,
                           const std::string& period_end, const std::string& json, ReportFigures& fig) {
  HistoryUpdate update;
  std::optional<std::string> key = history_key(period_start, period_end);
  if (key) {
    update.path = dir + "/" + *key + json_suffix;
  } else {
    update.warnings.push_back("the period " + cp437_to_utf8(period_start) + " to " + cp437_to_utf8(period_end) +
                              " is no span of dates; its JSON is not kept in " + dir);
  }
  std::vector<PastPeriod> found;
  for (const FolderFile& f : files.read_folder(dir, json_suffix, largest_history_file)) {
    std::string stem = f.name.substr(0, f.name.size() - std::string_view(json_suffix).size());
    // Skipped before any check, so an unreadable old copy of the run's own file gives no warning.
    if (key && stem == *key) continue;  // the run's own file, which it replaces
    // The first reason found is the one reported: each later check runs only while `why` is empty.
    std::string why = f.problem;
    if (why.empty() && !is_history_key(stem)) why = "its name is no period's (2026-11.json, 2026-11-01--2026-11-15.json)";
    std::optional<PastPeriod> p;
    if (why.empty()) p = past_period_from_json(stem, f.bytes, why);
    if (!p) {
      update.warnings.push_back(dir + "/" + f.name + " is left out of the past periods: " + why);
      continue;
    }
    found.push_back(std::move(*p));
  }
  std::string why;
  std::optional<PastPeriod> current = past_period_from_json(key.value_or(""), json, why);
  if (current) {
    // "~" sorts after digits, so periods_to_show drops no dated period as later than this one.
    if (!key) current->key = undated_key;
    fig.past_periods = periods_to_show(std::move(found), std::move(*current));
  }
  return update;
}

}  // namespace vortalux
