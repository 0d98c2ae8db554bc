#include "stats/collation.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "core/board_files.h"
#include "core/event_list.h"
#include "platform/failure.h"
#include "platform/paced_display.h"
#include "platform/text_reader.h"
#include "core/gap_sort.h"
#include "core/int16.h"
#include "stats/name_index.h"
#include "core/shown_text.h"

namespace vortalux {

namespace {

constexpr long long roster_start_size = 1500;


// Makes room for entry i, doubling so that a long list of new names grows in few steps.
template <class T>
void make_room(Table<T>& t, long long i) {
  if (i > t.upper()) t.grow_to(std::max(i, 2 * t.upper()));
}

std::unique_ptr<InputFile> open_event_list(FileSystem& fs) { return fs.open_read(board_files::event_list); }

void show_at(Screen& s, int row, int col, std::string_view text) {
  s.locate(row, col);
  s.write(text);
}

void first_pass(CollationContext& c) {
  StatsStore& st = c.store;
  Table<Count>& fc = st.function_counts;

  c.tally.take(*open_event_list(c.fs));
  const EventTally& tally = c.tally.tally();
  if (c.show_details && tally.any_line()) {
    // The list length after the last line read, as the pass shows it line by line.
    PacedDisplay display(c.screen);
    display.set_number(display.add_field(3, 18), tally.list_length());
  }
  // A call line of one character has no room for its marker and the blank before it: a
  // negative name length, which the run takes as an illegal argument.
  if (tally.first_pass_fails()) fail(code::illegal_argument);
  for (size_t k = 0; k < tally.function_counts().size(); ++k) {
    add16(fc[fn::calls + static_cast<long long>(k)], tally.function_counts()[k]);
  }
  // The roster keeps every caller: past its first 1500 names it grows.
  for (const std::string& name : tally.roster()) {
    ++st.user_count;
    make_room(st.user_roster, st.user_count);
    st.user_roster[st.user_count] = name;
  }
  st.event_list_length = c.show_details ? tally.list_length() : 0;
}

// Where the second pass's fields stand on the screen.
constexpr int user_label_row = 7, user_label_col = 11;
constexpr int user_count_row = 7;
constexpr std::array<int, 5> user_count_cols = {42, 49, 56, 62, 68};  // calls, messages, uploads, downloads, drops
constexpr int bytes_row = 3, bytes_read_col = 42, bytes_left_col = 65;

// "data for: " and the user's name padded or cut to 20: the second pass's label.
std::string user_label(const std::string& name) {
  std::string label = "data for: " + shown_text(name.substr(0, 20));
  label.resize(30, ' ');
  return label;
}

// The second pass's display of the user whose line it is, and the byte counts.
struct UserDisplay {
  explicit UserDisplay(Screen& s) : display(s) {}
  void show(const StatsStore& st, long long u, long long bytes_read, long long bytes_left) {
    // The label's 30 columns end before the first count: for the same user it would be
    // the same text in the same cells, which no other field reaches.
    if (u != shown_user) {
      shown_user = u;
      display.set_text(label_field, user_label(st.user_names[u]));
    }
    const Count counts[5] = {st.user_calls[u], st.user_messages[u], st.user_uploads[u],
                             st.user_downloads[u], st.user_drops[u]};
    for (int k = 0; k < 5; ++k) {
      // While no count has reached into the next one's columns, each count's cells hold
      // its own last text, which the same value would write again unchanged. A count
      // takes its digits and two columns: five digits overrun the six columns of the
      // uploads and downloads; the others have room for any 16-bit count.
      if (shown[k] && counts[k] == shown_count[k] && !crowded) continue;
      shown[k] = true;
      shown_count[k] = counts[k];
      if ((k == 2 || k == 3) && (counts[k] >= 10000 || counts[k] <= -10000)) crowded = true;
      display.set_number(count_fields[k], counts[k]);
    }
    display.set_number(read_field, bytes_read);
    display.set_number(left_field, bytes_left);
  }
  // Written once per line: the screen gets them when it draws a frame and at the end.
  PacedDisplay display;
  int label_field = display.add_field(user_label_row, user_label_col);
  // Calls, messages, uploads, downloads, drops.
  int count_fields[5] = {display.add_field(user_count_row, user_count_cols[0]),
                         display.add_field(user_count_row, user_count_cols[1]),
                         display.add_field(user_count_row, user_count_cols[2]),
                         display.add_field(user_count_row, user_count_cols[3]),
                         display.add_field(user_count_row, user_count_cols[4])};
  int read_field = display.add_field(bytes_row, bytes_read_col);
  int left_field = display.add_field(bytes_row, bytes_left_col);
  long long shown_user = 0;
  bool shown[5] = {};
  Count shown_count[5] = {};
  bool crowded = false;
};

void second_pass(CollationContext& c) {
  StatsStore& st = c.store;
  if (!c.show_details) {
    // Nothing to show: the counts gathered while the list was written serve.
    c.tally.tally().store_user_counts(st);
    return;
  }
  // The display shows each line's user with the counts up to that line, so the list is
  // read again line by line. The first entry of a name is the one kept, so a look-up
  // finds what a search from entry 1 would find.
  NameIndex index;
  for (long long i = 1; i <= st.user_count; ++i) {
    if (index.find(st.user_names[i]) == 0) index.add(st.user_names[i], i);
  }

  std::unique_ptr<InputFile> list = open_event_list(c.fs);
  TextReader reader(*list);
  long long bytes_read = 0;
  long long bytes_left = 0;
  UserDisplay display(c.screen);
  std::string_view line;
  while (reader.next_line(line)) {
    bytes_read += static_cast<long long>(line.size());
    bytes_left = st.event_list_length - bytes_read;
    if (line.size() < 2) continue;
    char marker = line.back();
    std::string_view text = line.substr(0, line.size() - 2);
    if (marker == event_list::file_marker) continue;
    if (marker == event_list::bulletin_marker) {
      // The table has room for every bulletin line the scan counted. A line that only
      // ends like one (a call line with "<" for its baud character) past that room is
      // left out, so the readership tables, made as large, hold every entry.
      if (st.bulletin_read_count < st.bulletin_reads.upper()) {
        ++st.bulletin_read_count;
        st.bulletin_reads[st.bulletin_read_count] =
            text.size() > 1 ? std::string(text.substr(1, 2)) : std::string();
      }
      continue;
    }
    long long u = index.find(text);
    // A name off the roster counts nothing and shows nothing: the display belongs to
    // the user whose line it is.
    if (u == 0) continue;
    add_user_counts(st, u, collation_slot(marker), 1);
    display.show(st, u, bytes_read, bytes_left);
  }
}

void download_pass(CollationContext& c) {
  StatsStore& st = c.store;
  st.download_file_count = 0;

  // Opened as the pass reads it; the downloads were counted while it was written.
  open_event_list(c.fs);
  const EventTally& tally = c.tally.tally();
  // A line that begins with ">" leaves a negative name length.
  if (tally.download_pass_fails()) fail(code::illegal_argument);
  // The tables hold max_function_count names, at least one per downloaded-file line the
  // scan counted. Caller names holding ">" can bring more; the tables then grow, so that
  // those names are ranked like the rest.
  for (size_t k = 0; k < tally.download_names().size(); ++k) {
    long long c = ++st.download_file_count;
    make_room(st.download_names, c);
    make_room(st.download_counts, c);
    st.download_names[c] = tally.download_names()[k];
    st.download_counts[c] = tally.download_counts()[k];
  }

  gap_sort_descending(st.download_names, st.download_counts, st.download_file_count);
  for (long long k = 1; k <= 11; ++k) {
    bool present = k <= st.download_file_count;
    st.top_download_names[k] = present ? st.download_names[k] : std::string();
    st.top_download_counts[k] = present ? st.download_counts[k] : Count{0};
  }
  st.download_names.release();
  st.download_counts.release();
}

}  // namespace

void read_user_data(CollationContext& c) {
  StatsStore& st = c.store;
  Screen& screen = c.screen;
  c.status.show_header();
  st.user_roster.create(roster_start_size);
  st.user_count = 0;
  if (c.show_details) {
    show_at(screen, 3, 1, "LOG3 file length:");
    show_at(screen, 3, 31, "Bytes read:");
    show_at(screen, 3, 54, "Bytes left:");
    show_at(screen, 4, 1, c.screen_rule);
  }
  show_at(screen, 7, 1, "Reading User data");

  first_pass(c);

  Count largest = 0;
  for (long long e = 1; e <= fn::count; ++e) {
    if (st.function_counts[e] > largest) largest = st.function_counts[e];
  }
  st.max_function_count = largest;

  st.user_names.create(st.user_count);
  for (long long i = 1; i <= st.user_count; ++i) st.user_names[i] = std::move(st.user_roster[i]);
  st.user_roster.release();
  for (Table<Count>* t : {&st.user_calls, &st.user_messages, &st.user_drops, &st.user_uploads,
                          &st.user_downloads}) {
    t->create(st.user_count);
  }
  st.download_names.create(st.max_function_count);
  st.download_counts.create(st.max_function_count);
  st.bulletin_reads.create(st.max_function_count);
}

void collate_user_data(CollationContext& c) {
  StatsStore& st = c.store;
  second_pass(c);
  // The calls of the four baud classes, added in 16 bits.
  st.total_calls = wrap16(static_cast<long long>(st.calls_1200) + st.calls_300 + st.calls_2400 + st.calls_9600);
  download_pass(c);
  find_transfer_counts(st);
  find_category_maximum(st, c.high_category);
}

void find_transfer_counts(StatsStore& st) {
  constexpr int pairs[7][2] = {{fn::imodem_up, fn::imodem_down},       {fn::xmodem_up, fn::xmodem_down},
                               {fn::xmodem_crc_up, fn::xmodem_crc_down}, {fn::ymodem_up, fn::ymodem_down},
                               {fn::ymodem_g_up, fn::ymodem_g_down},     {fn::ascii_up, fn::ascii_down},
                               {fn::external_up, fn::external_down}};
  if (!st.transfer_counts.exists()) return;
  for (int p = 0; p < 7; ++p) {
    st.transfer_counts[2 * p + 1] = st.function_counts[pairs[p][0]];
    st.transfer_counts[2 * p + 2] = st.function_counts[pairs[p][1]];
  }
}

void find_category_maximum(StatsStore& st, int high_category) {
  for (long long i = 1; i <= st.user_count; ++i) {
    Count key = st.ranking_key(i, high_category);
    if (key > st.category_maximum) st.category_maximum = key;
  }
}

}  // namespace vortalux
