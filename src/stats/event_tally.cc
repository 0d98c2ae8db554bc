#include "stats/event_tally.h"

#include "core/event_list.h"
#include "core/line_text.h"
#include "core/int16.h"

namespace vortalux {

namespace {

// The position of each byte's first occurrence in a code list, or -1: the code tests
// made on every line of the list without a search.
struct CodePositions {
  explicit constexpr CodePositions(std::string_view codes) {
    for (int& p : at) p = -1;
    for (size_t k = codes.size(); k-- > 0;) at[static_cast<unsigned char>(codes[k])] = static_cast<int>(k);
  }
  int operator[](char c) const { return at[static_cast<unsigned char>(c)]; }
  int at[256];
};

constexpr CodePositions function_code_at(event_list::function_codes);
constexpr CodePositions collation_code_at(event_list::collation_codes);

// Where the whole line occurs in the function code list, as a search of the list for it
// finds it (0 for the empty line), or npos.
size_t function_code_position(std::string_view line) {
  if (line.size() == 1) {
    int k = function_code_at[line[0]];
    return k < 0 ? std::string_view::npos : static_cast<size_t>(k);
  }
  // A longer line occurs only when its last byte does, which no name line's does.
  if (line.size() > 1 && function_code_at[line.back()] < 0) return std::string_view::npos;
  return event_list::function_codes.find(line);
}

// The last character read as a number: a digit gives its value, anything else 0.
int last_digit(std::string_view line) {
  if (line.empty()) return 0;
  char c = line.back();
  return c >= '0' && c <= '9' ? c - '0' : 0;
}

}  // namespace

int collation_slot(char marker) { return collation_code_at[marker]; }

void add_user_counts(StatsStore& st, long long u, int slot, long long by) {
  if (slot >= 0 && slot < 4) {
    Count* const calls_at[4] = {&st.calls_300, &st.calls_1200, &st.calls_2400, &st.calls_9600};
    add16(*calls_at[slot], by);
    add16(st.user_calls[u], by);
  } else if (slot == 4) {
    add16(st.user_drops[u], by);
    add16(st.drop_total, by);
  } else if (slot == 5) {
    add16(st.user_messages[u], by);
  } else if (slot == 6) {
    add16(st.user_downloads[u], by);
  } else if (slot == 7) {
    add16(st.user_uploads[u], by);
  }
}

EventTally::NameEntry& EventTally::entry(std::string_view name) {
  long long i = name_index_.find(name);
  if (i == 0) {
    entries_.emplace_back();
    entry_names_.emplace_back(name);
    i = static_cast<long long>(entries_.size());
    name_index_.add(name, i);
  }
  return entries_[static_cast<size_t>(i - 1)];
}

void EventTally::merge(EventTally&& later) {
  // Nothing after a failing call line counts, in this tally or any that follows it.
  if (first_pass_fails_ || !later.any_line_) return;
  any_line_ = true;
  list_length_ += later.list_length_;
  first_pass_fails_ = later.first_pass_fails_;
  // The counters wrap as 16-bit counters do, so adding a wrapped part gives what adding
  // its lines one by one would.
  for (size_t k = 0; k < function_counts_.size(); ++k) add16(function_counts_[k], later.function_counts_[k]);

  // The roster grows in the order of first call lines: those of the later lines come
  // after every one of this tally's.
  for (size_t r = 0; r < later.roster_.size(); ++r) {
    NameEntry& e = entry(later.roster_[r]);
    if (e.roster_entry == 0) {
      roster_.push_back(later.roster_[r]);
      e.roster_entry = static_cast<long long>(roster_.size());
      roster_entries_.push_back(static_cast<long long>(&e - entries_.data()) + 1);
    }
  }
  for (size_t i = 0; i < later.entries_.size(); ++i) {
    NameEntry& e = entry(later.entry_names_[i]);
    for (size_t slot = 0; slot < e.by_code.size(); ++slot) e.by_code[slot] += later.entries_[i].by_code[slot];
  }

  for (const std::array<char, 3>& read : later.bulletin_reads_) {
    if (bulletin_reads_.size() >= bulletin_room) break;
    bulletin_reads_.push_back(read);
  }

  // Files in the order of their first download; none once a line has stopped the pass.
  if (download_pass_fails_) return;
  for (size_t d = 0; d < later.download_names_.size(); ++d) {
    const std::string& name = later.download_names_[d];
    if (long long i = download_index_.find(name); i != 0) {
      add16(download_counts_[static_cast<size_t>(i - 1)], later.download_counts_[d]);
    } else {
      download_names_.push_back(name);
      download_counts_.push_back(later.download_counts_[d]);
      download_index_.add(name, static_cast<long long>(download_names_.size()));
    }
  }
  download_pass_fails_ = later.download_pass_fails_;
}

void EventTally::line(std::string_view line) {
  if (first_pass_fails_) return;
  any_line_ = true;
  list_length_ += static_cast<long long>(line.size());

  // First pass: a call line puts its name on the roster, a code line counts its code.
  NameEntry* caller = nullptr;
  const int number = last_digit(line);
  if (number > 1 && number < 7) {
    add16(function_counts_[fn::calls - fn::calls]);
    if (line.size() < 2) {
      first_pass_fails_ = true;
      return;
    }
    caller = &entry(line.substr(0, line.size() - 2));
    if (caller->roster_entry == 0) {
      roster_.emplace_back(line.substr(0, line.size() - 2));
      caller->roster_entry = static_cast<long long>(roster_.size());
      roster_entries_.push_back(static_cast<long long>(caller - entries_.data()) + 1);
    }
  } else {
    size_t k = function_code_position(line);
    // Code k of the list counts in entry fn::xmodem_up + k.
    if (k != std::string_view::npos) add16(function_counts_[fn::xmodem_up - fn::calls + k]);
  }

  // Second pass: counts by the marker for the name before it; bulletins read.
  if (line.size() >= 2) {
    const char marker = line.back();
    if (marker == event_list::bulletin_marker) {
      if (bulletin_reads_.size() < bulletin_room) {
        std::string_view text = line.substr(0, line.size() - 2);
        std::array<char, 3> read{};
        if (text.size() > 1) {
          std::string_view number_text = text.substr(1, 2);
          number_text.copy(read.data(), 2);
          read[2] = static_cast<char>(number_text.size());
        }
        bulletin_reads_.push_back(read);
      }
    } else if (marker != event_list::file_marker) {
      const int slot = collation_slot(marker);
      if (slot >= 0) {
        if (!caller) caller = &entry(line.substr(0, line.size() - 2));
        ++caller->by_code[static_cast<size_t>(slot)];
      }
    }
  }

  // Third pass: every line holding the file marker names a downloaded file.
  if (!download_pass_fails_) count_download(line);
}

void EventTally::count_download(std::string_view line) {
  // Lines are short: searched in place rather than with a library call each.
  const char* end = line.data() + line.size();
  const char* at = find_byte(line.data(), end, event_list::file_marker);
  if (at == end) return;
  const size_t q = static_cast<size_t>(at - line.data());
  // A line that begins with ">" leaves a negative name length.
  if (q == 0) {
    download_pass_fails_ = true;
    return;
  }
  std::string_view name = line.substr(0, q - 1);
  if (long long i = download_index_.find(name); i != 0) {
    add16(download_counts_[static_cast<size_t>(i - 1)]);
    return;
  }
  download_names_.emplace_back(name);
  download_counts_.push_back(1);
  download_index_.add(name, static_cast<long long>(download_names_.size()));
}

void EventTally::store_user_counts(StatsStore& st) const {
  for (size_t r = 0; r < roster_entries_.size(); ++r) {
    const NameEntry& c = entries_[static_cast<size_t>(roster_entries_[r] - 1)];
    const long long u = static_cast<long long>(r) + 1;
    for (int slot = 0; slot < 8; ++slot) {
      if (c.by_code[static_cast<size_t>(slot)] != 0) {
        add_user_counts(st, u, slot, c.by_code[static_cast<size_t>(slot)]);
      }
    }
  }
  for (const std::array<char, 3>& read : bulletin_reads_) {
    if (st.bulletin_read_count >= st.bulletin_reads.upper()) break;
    ++st.bulletin_read_count;
    st.bulletin_reads[st.bulletin_read_count] = std::string(read.data(), static_cast<size_t>(read[2]));
  }
}

long long EventTally::period_calls() const {
  long long calls = 0;
  for (long long e : roster_entries_) {
    const NameEntry& c = entries_[static_cast<size_t>(e - 1)];
    for (int slot = 0; slot < 4; ++slot) calls += c.by_code[static_cast<size_t>(slot)];
  }
  return calls;
}

std::vector<std::string> EventTally::wrapped_counts() const {
  constexpr long long most = 32767;
  std::vector<std::string> wrapped;
  long long drops = 0;
  std::vector<std::string> users;
  size_t more_users = 0;
  static constexpr const char* figures[] = {"messages", "downloads", "uploads"};
  for (size_t r = 0; r < roster_entries_.size(); ++r) {
    const NameEntry& c = entries_[static_cast<size_t>(roster_entries_[r] - 1)];
    long long calls = c.by_code[0] + c.by_code[1] + c.by_code[2] + c.by_code[3];
    drops += c.by_code[4];
    std::vector<std::pair<const char*, long long>> of_user = {{"calls", calls}, {"carrier drops", c.by_code[4]}};
    for (int slot = 5; slot < 8; ++slot) of_user.emplace_back(figures[slot - 5], c.by_code[static_cast<size_t>(slot)]);
    for (const auto& [what, n] : of_user) {
      if (n <= most) continue;
      if (users.size() < 3) {
        users.push_back("the " + std::string(what) + " of " + roster_[r] + " (" + std::to_string(n) + ")");
      } else {
        ++more_users;
      }
    }
  }
  if (long long calls = period_calls(); calls > most) wrapped.push_back("the period's calls (" + std::to_string(calls) + ")");
  if (drops > most) wrapped.push_back("the period's carrier drops (" + std::to_string(drops) + ")");
  wrapped.insert(wrapped.end(), users.begin(), users.end());
  if (more_users > 0) wrapped.push_back(std::to_string(more_users) + " more figures of users");
  return wrapped;
}

}  // namespace vortalux
