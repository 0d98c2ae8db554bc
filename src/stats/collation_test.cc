#include "stats/collation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "testing/fake_platform.h"
#include "platform/failure.h"
#include "stats/collation_test_support.h"

namespace vortalux {
namespace {

using namespace collation_test;

constexpr const char* function_codes = "xcyaXCYA@/igIGeE";

// The header the passes show again: the screen cleared and a title on row 1.
struct HeaderDisplay : StatusDisplay {
  explicit HeaderDisplay(Screen& s) : screen(s) {}
  void show_header() override {
    ++headers;
    screen.clear();
    screen.write("HEADER");
    screen.line_end();
  }
  void show_status_message(const std::string& message) override { messages.push_back(message); }
  Screen& screen;
  int headers = 0;
  std::vector<std::string> messages;
};

// A run that has just finished its scan: the settings read, the calendar tables made
// and the event list on disk.
struct Collation {
  FakePlatform fp;
  StatsStore store;
  GatheredTally gathered;
  HeaderDisplay status{fp.screen};
  CollationContext context{.store = store,
                           .fs = fp.fs,
                           .screen = fp.screen,
                           .status = status,
                           .tally = gathered,
                           .screen_rule = rule,
                           .show_details = false,
                           .high_category = 1};

  explicit Collation(const std::vector<std::string>& lines) {
    store.function_counts.create(fn::count);
    fp.fs.add_dir("\\BBS");
    fp.fs.add_file(log3_path, event_list(lines));
  }
  StatsStore& st() { return store; }
  void read() { read_user_data(context); }
  // What the opening of the bulletin files leaves between the passes: the collation's
  // titles on the screen.
  void open() {
    fp.screen.locate(7, 1);
    fp.screen.write("Collating User data ");
    if (context.show_details) {
      fp.screen.locate(5, 42);
      fp.screen.write("Calls   Msgs   U/L   D/L   CXR");
      for (int r : {6, 8}) {
        fp.screen.locate(r, 1);
        fp.screen.write(rule);
      }
    }
  }
  void collate() { collate_user_data(context); }
  void all() {
    read();
    open();
    collate();
  }
  // The list's bytes handed over as a scan writing it would, in pieces of up to `most`,
  // to a feed that tallies blocks of block_bytes apart (a line or more each).
  void feed(const std::string& bytes, size_t most, std::mt19937& rng,
            size_t block_bytes = TallyFeed::default_block_bytes) {
    TallyFeed& f = gathered.start_feed(block_bytes);
    for (size_t at = 0; at < bytes.size();) {
      size_t n = std::min<size_t>(bytes.size() - at, 1 + rng() % most);
      f.take(std::string_view(bytes).substr(at, n));
      at += n;
    }
  }
  std::vector<std::string> user_names() {
    std::vector<std::string> out;
    for (long long i = 1; i <= st().user_count; ++i) out.push_back(st().user_names[i]);
    return out;
  }
  std::vector<std::pair<std::string, int>> top() {
    std::vector<std::pair<std::string, int>> out;
    for (long long k = 1; k <= 11; ++k) out.emplace_back(st().top_download_names[k], st().top_download_counts[k]);
    return out;
  }
};

// Code lines that give function code k (from 0) k + 1 lines, so that a counter shifted
// by one entry shows.
std::vector<std::string> code_block() {
  std::vector<std::string> out;
  for (int k = 0; k < 16; ++k) {
    for (int r = 0; r <= k; ++r) out.emplace_back(1, function_codes[k]);
  }
  return out;
}

TEST(Collation, EveryLineKind) {
  std::vector<std::string> lines = {
      "ANN SMITH 2", "ANN SMITH ^", "ANN SMITH +",
      "",  // an upload code line with no protocol decoded yet: counts as "x"
      "BOB JONES 4", "BOB JONES -", "GAME.ZIP >", "X",
      "CAROL 5",  // baud character 5: a call and a roster name, no call at a speed
      "DAVE 7",   // baud character 7: no call, not on the roster
      "DAVE ^", "DAVE *",  // a name that never stands on a call line
      "B07 <", "B5  <", "ANN SMITH 6", "ANN SMITH *", "@", "/", "!", "CAROL 3", "CAROL -",
      "GAME.ZIP >", "C", "BOB JONES +", "y", "EVE -", "TEXT.TXT >", "E",
  };
  for (const auto& code : code_block()) lines.push_back(code);
  Collation t(lines);
  // What the scanner counted while it wrote these lines.
  int scanned[7] = {0, 2, 2, 2, 3, 2, 1};
  for (int e = 1; e <= fn::last_scan_counted; ++e) t.st().function_counts[e] = static_cast<Count>(scanned[e]);
  t.all();
  StatsStore& st = t.st();

  EXPECT_EQ(t.user_names(), (std::vector<std::string>{"ANN SMITH", "BOB JONES", "CAROL"}));
  EXPECT_EQ(st.function_counts[fn::calls], 5);
  // Entry 8 + k: k + 1 from the block, plus the code lines of the events above (the
  // empty line as "x", then "X", "C", "y", "E", "@" and "/").
  std::vector<int> codes;
  for (long long e = fn::xmodem_up; e <= fn::count; ++e) codes.push_back(st.function_counts[e]);
  EXPECT_EQ(codes, (std::vector<int>{2, 2, 4, 4, 6, 7, 7, 8, 10, 11, 11, 12, 13, 14, 15, 17}));
  for (int e = 1; e <= fn::last_scan_counted; ++e) EXPECT_EQ(st.function_counts[e], scanned[e]) << e;
  EXPECT_EQ(st.max_function_count, 17);
  EXPECT_EQ(st.bulletin_reads.upper(), 17);
  EXPECT_EQ(st.user_calls.upper(), 3);

  struct User {
    int calls, messages, uploads, downloads, drops;
  } users[] = {{2, 1, 1, 0, 1}, {1, 0, 1, 1, 0}, {1, 0, 0, 1, 0}};
  for (long long i = 1; i <= 3; ++i) {
    SCOPED_TRACE(st.user_names[i]);
    const User& u = users[i - 1];
    EXPECT_EQ(st.user_calls[i], u.calls);
    EXPECT_EQ(st.user_messages[i], u.messages);
    EXPECT_EQ(st.user_uploads[i], u.uploads);
    EXPECT_EQ(st.user_downloads[i], u.downloads);
    EXPECT_EQ(st.user_drops[i], u.drops);
  }
  EXPECT_EQ(st.calls_300, 1);
  EXPECT_EQ(st.calls_1200, 1);
  EXPECT_EQ(st.calls_2400, 1);
  EXPECT_EQ(st.calls_9600, 1);
  EXPECT_EQ(st.total_calls, 4) << "the four baud classes";
  EXPECT_EQ(st.drop_total, 1);

  ASSERT_EQ(st.bulletin_read_count, 2);
  EXPECT_EQ(st.bulletin_reads[1], "07");
  EXPECT_EQ(st.bulletin_reads[2], "5 ");

  EXPECT_EQ(st.download_file_count, 2);
  auto top = t.top();
  EXPECT_EQ(top[0], (std::pair<std::string, int>{"GAME.ZIP", 2}));
  EXPECT_EQ(top[1], (std::pair<std::string, int>{"TEXT.TXT", 1}));
  for (size_t k = 2; k < 11; ++k) EXPECT_EQ(top[k], (std::pair<std::string, int>{"", 0})) << k;
  EXPECT_FALSE(st.download_names.exists());
  EXPECT_FALSE(st.download_counts.exists());
  EXPECT_FALSE(st.user_roster.exists());
  EXPECT_EQ(st.category_maximum, 2);
}

// Each file is downloaded once in the order given, then again as often as its count
// asks, so the first-download order is the order of the names.
std::vector<std::string> downloads(const std::vector<std::pair<std::string, int>>& files) {
  std::vector<std::string> lines = {"SOMEONE 6"};
  auto one = [&](const std::string& name) {
    lines.push_back("SOMEONE -");
    lines.push_back(name + " >");
    lines.push_back("X");
  };
  for (const auto& f : files) one(f.first);
  for (const auto& f : files) {
    for (int r = 1; r < f.second; ++r) one(f.first);
  }
  return lines;
}

TEST(Collation, DownloadRanking) {
  using Top = std::vector<std::pair<std::string, int>>;
  auto padded = [](Top t) {
    while (t.size() < 11) t.emplace_back("", 0);
    return t;
  };
  Top thirteen_in, thirteen_out;
  for (int k = 1; k <= 13; ++k) thirteen_in.emplace_back("F" + std::to_string(k), k);
  for (int k = 13; k >= 3; --k) thirteen_out.emplace_back("F" + std::to_string(k), k);
  struct Case {
    const char* what;
    Top files;
    Top top;
  } cases[] = {
      {"1,2,2,1", {{"A", 1}, {"B", 2}, {"C", 2}, {"D", 1}}, padded({{"C", 2}, {"B", 2}, {"A", 1}, {"D", 1}})},
      {"7,7,7,9,7",
       {{"A", 7}, {"B", 7}, {"C", 7}, {"D", 9}, {"E", 7}},
       padded({{"D", 9}, {"A", 7}, {"C", 7}, {"B", 7}, {"E", 7}})},
      {"3,5,3,5", {{"A", 3}, {"B", 5}, {"C", 3}, {"D", 5}}, padded({{"B", 5}, {"D", 5}, {"A", 3}, {"C", 3}})},
      {"an empty file name", {{"", 2}, {"Z.ZIP", 1}}, padded({{"", 2}, {"Z.ZIP", 1}})},
      {"thirteen files", thirteen_in, thirteen_out},
      {"no downloads", {}, padded({})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Collation t(downloads(c.files));
    int total = 0;
    for (const auto& f : c.files) total += f.second;
    t.st().function_counts[fn::downloads] = static_cast<Count>(total);
    t.all();
    EXPECT_EQ(t.st().download_file_count, static_cast<long long>(c.files.size()));
    EXPECT_EQ(t.top(), c.top);
    EXPECT_EQ(t.st().user_downloads[1], total);
  }
}

TEST(Collation, EveryCallerPastFifteenHundredIsKept) {
  std::vector<std::string> lines;
  auto name = [](int k) { return "CALLER " + std::to_string(10000 + k); };
  for (int k = 1; k <= 1600; ++k) lines.push_back(name(k) + " 4");
  lines.push_back(name(1) + " 4");
  lines.push_back(name(1600) + " ^");
  lines.push_back(name(1501) + " *");
  Collation t(lines);
  t.all();
  StatsStore& st = t.st();
  ASSERT_EQ(st.user_count, 1600);
  for (int k : {1, 1500, 1501, 1600}) EXPECT_EQ(st.user_names[k], name(k));
  EXPECT_EQ(st.user_calls.upper(), 1600);
  EXPECT_EQ(st.user_calls[1], 2);
  EXPECT_EQ(st.user_calls[1600], 1);
  EXPECT_EQ(st.user_messages[1600], 1);
  EXPECT_EQ(st.user_drops[1501], 1);
  EXPECT_EQ(st.calls_2400, 1601);
  EXPECT_EQ(st.function_counts[fn::calls], 1601);
}

TEST(Collation, CallerNamesHoldingTheFileMarkerAreRankedWithoutOverrunningTheTables) {
  const int n = 20;
  std::vector<std::string> lines = {"REAL 2"};
  std::vector<std::string> odd_names;
  for (int k = 1; k <= n; ++k) {
    lines.push_back("M" + std::to_string(k) + " >x ^");
    lines.push_back("D" + std::to_string(k) + " >x *");
    odd_names.push_back("M" + std::to_string(k));
    odd_names.push_back("D" + std::to_string(k));
  }
  for (int r = 0; r < 2; ++r) {
    lines.insert(lines.end(), {"REAL -", "R.ZIP >", "X"});
  }
  Collation t(lines);
  t.st().function_counts[fn::carrier_drops] = n;  // as the scanner counted the drops and messages
  t.st().function_counts[fn::messages] = n;
  t.st().function_counts[fn::downloads] = 2;
  t.all();
  StatsStore& st = t.st();
  ASSERT_EQ(st.max_function_count, n);
  EXPECT_EQ(st.download_file_count, 2 * n + 1);
  auto top = t.top();
  EXPECT_EQ(top[0], (std::pair<std::string, int>{"R.ZIP", 2}));
  for (size_t k = 1; k < 11; ++k) {
    EXPECT_EQ(top[k].second, 1);
    EXPECT_NE(std::find(odd_names.begin(), odd_names.end(), top[k].first), odd_names.end())
        << top[k].first;
  }
}

TEST(Collation, BulletinReadsStayWithinTheirTable) {
  // A call line whose baud character is "<" reads like a bulletin line in the second
  // pass; the table has room for the one bulletin the scan counted.
  Collation t({"ANN 2", "B12 <", "ODD <", "B3  <"});
  t.st().function_counts[fn::bulletins_read] = 1;
  t.all();
  EXPECT_EQ(t.st().bulletin_reads.upper(), 1);
  ASSERT_EQ(t.st().bulletin_read_count, 1);
  EXPECT_EQ(t.st().bulletin_reads[1], "12");
}

TEST(Collation, LinesWithNoRoomForTheirNameFail) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
  } cases[] = {
      {"a file marker at the start of a line", {"ANN 2", ">X"}},
      {"a call line of one digit", {"ANN 2", "4"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Collation t(c.lines);
    try {
      t.all();
      ADD_FAILURE() << "no failure";
    } catch (const Failure& f) {
      EXPECT_EQ(f.code, code::illegal_argument);
    }
  }
}

TEST(Collation, ProgressDisplay) {
  const std::string long_name = "ROBERTO JONES-MILLERSON";  // cut to 20 on the screen
  std::vector<std::string> many(7000, "ANN 2");
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::string row3, row7;
  } cases[] = {
      {"a short name after a long one",
       {long_name + " 4", "ANN 2", "ANN ^", "ANN *", "EVE *", "@"},
       row({{1, "LOG3 file length:"}, {18, " 46 "}, {31, "Bytes read:"}, {42, " 40 "},
            {54, "Bytes left:"}, {65, " 6 "}}),
       row({{1, "Collating data for: ANN"}, {42, " 1 "}, {49, " 1 "}, {56, " 0 "}, {62, " 0 "},
            {68, " 1 "}})},
      {"a long name last",
       {"ANN 2", long_name + " 4", "ANN ^", long_name + " -", "EVE *"},
       row({{1, "LOG3 file length:"}, {18, " 65 "}, {31, "Bytes read:"}, {42, " 60 "},
            {54, "Bytes left:"}, {65, " 5 "}}),
       row({{1, "Collating data for: ROBERTO JONES-MILLER"}, {42, " 1 "}, {49, " 0 "},
            {56, " 0 "}, {62, " 1 "}, {68, " 0 "}})},
      {"a list longer than 32767 bytes", many,
       row({{1, "LOG3 file length:"}, {18, " 35000 "}, {31, "Bytes read:"}, {42, " 35000 "},
            {54, "Bytes left:"}, {65, " 0 "}}),
       row({{1, "Collating data for: ANN"}, {42, " 7000 "}, {49, " 0 "}, {56, " 0 "},
            {62, " 0 "}, {68, " 0 "}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Collation t(c.lines);
    t.context.show_details = true;
    t.fp.screen.locate(12, 1);
    t.fp.screen.write("left from the scan");
    t.read();
    ScreenModel& s = t.fp.screen;
    EXPECT_EQ(t.status.headers, 1);
    EXPECT_EQ(s.row_text(1), row({{1, "HEADER"}}));
    EXPECT_EQ(s.row_text(3).substr(0, 17), "LOG3 file length:");
    EXPECT_EQ(s.row_text(4), row({{1, rule}}));
    EXPECT_EQ(s.row_text(5), row({}));
    EXPECT_EQ(s.row_text(7), row({{1, "Reading User data"}}));
    EXPECT_EQ(s.row_text(12), row({}));
    t.open();
    t.collate();
    EXPECT_EQ(s.row_text(3), c.row3);
    EXPECT_EQ(s.row_text(7), c.row7);
    EXPECT_EQ(s.row_text(4), row({{1, rule}}));
    EXPECT_EQ(s.row_text(8), row({{1, rule}}));
  }
}

TEST(Collation, ProgressDisplayWithoutDetails) {
  Collation t({"ANN 2", "ANN ^", "EVE *"});
  t.all();
  ScreenModel& s = t.fp.screen;
  EXPECT_EQ(t.status.headers, 1);
  EXPECT_EQ(s.row_text(1), row({{1, "HEADER"}}));
  for (int r : {3, 4, 5, 6, 8}) EXPECT_EQ(s.row_text(r), row({})) << r;
  EXPECT_EQ(s.row_text(7), row({{1, "Collating User data "}}));
  EXPECT_EQ(t.st().user_messages[1], 1);
}

TEST(Collation, LinesBeforeACallersFirstCallLineCountForThem) {
  // The second pass looks names up in the whole roster, so a line of a caller whose call
  // line comes later counts for that caller; a name that never calls counts nowhere.
  Collation t({"ANN ^", "ANN *", "BOB 6", "ANN 3", "EVE *", "ANN -", "EVE 8"});
  t.all();
  StatsStore& st = t.st();
  EXPECT_EQ(t.user_names(), (std::vector<std::string>{"BOB", "ANN"}));
  EXPECT_EQ(st.user_messages[2], 1);
  EXPECT_EQ(st.user_drops[2], 1);
  EXPECT_EQ(st.user_downloads[2], 1);
  EXPECT_EQ(st.user_calls[2], 1);
  EXPECT_EQ(st.drop_total, 1);
  EXPECT_EQ(st.calls_300, 1);
  EXPECT_EQ(st.calls_9600, 1);
}

// A random event list of every line kind, names shared between kinds, and the odd
// bytes that a reader of the file treats specially (LFs that follow a line end, lines
// past 255 characters, file markers inside names).
std::vector<std::string> random_event_list(std::mt19937& rng, int n) {
  const std::vector<std::string> names = {"ANN", "BOB JONES", "CAROL", "X>Y", "\nDAVE", "EVE",
                                          std::string(300, 'Q')};
  const std::string markers = "3246578*^-+<>";
  std::vector<std::string> lines;
  auto pick = [&](size_t k) { return static_cast<size_t>(rng() % k); };
  for (int i = 0; i < n; ++i) {
    switch (pick(6)) {
      case 0:
        lines.push_back(std::string(1, "xcyaXCYA@/igIGeE!?"[pick(18)]));
        break;
      case 1:
        lines.push_back("B" + std::to_string(pick(30)) + " <");
        break;
      case 2:
        lines.push_back("FILE" + std::to_string(pick(15)) + ".ZIP >");
        break;
      default:
        lines.push_back(names[pick(names.size())] + " " + markers[pick(markers.size())]);
    }
  }
  return lines;
}

void expect_same_collation(Collation& a, Collation& b) {
  StatsStore& x = a.st();
  StatsStore& y = b.st();
  ASSERT_EQ(a.user_names(), b.user_names());
  for (long long e = fn::calls; e <= fn::count; ++e) EXPECT_EQ(x.function_counts[e], y.function_counts[e]) << e;
  for (long long i = 1; i <= x.user_count; ++i) {
    EXPECT_EQ(x.user_calls[i], y.user_calls[i]) << i;
    EXPECT_EQ(x.user_messages[i], y.user_messages[i]) << i;
    EXPECT_EQ(x.user_uploads[i], y.user_uploads[i]) << i;
    EXPECT_EQ(x.user_downloads[i], y.user_downloads[i]) << i;
    EXPECT_EQ(x.user_drops[i], y.user_drops[i]) << i;
  }
  EXPECT_EQ(x.calls_300, y.calls_300);
  EXPECT_EQ(x.calls_1200, y.calls_1200);
  EXPECT_EQ(x.calls_2400, y.calls_2400);
  EXPECT_EQ(x.calls_9600, y.calls_9600);
  EXPECT_EQ(x.drop_total, y.drop_total);
  ASSERT_EQ(x.bulletin_read_count, y.bulletin_read_count);
  for (long long k = 1; k <= x.bulletin_read_count; ++k) EXPECT_EQ(x.bulletin_reads[k], y.bulletin_reads[k]);
  EXPECT_EQ(x.download_file_count, y.download_file_count);
  EXPECT_EQ(a.top(), b.top());
  EXPECT_EQ(x.category_maximum, y.category_maximum);
}

TEST(Collation, CountsGatheredWhileWritingEqualThoseOfReadingTheList) {
  // Three ways to the same store: the list read back (the progress display needs the
  // second pass to read it), the counts gathered from the bytes as they were written in
  // chunks of any size, and the same without the display.
  std::mt19937 rng(7);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::string> lines = random_event_list(rng, 1 + static_cast<int>(rng() % 400));
    const std::string bytes = event_list(lines);
    Collation shown(lines), gathered(lines), quiet(lines);
    shown.context.show_details = true;
    // Blocks of a line or two up to the whole list: their tallies merged in order.
    gathered.feed(bytes, 700, rng, round % 4 == 0 ? TallyFeed::default_block_bytes : 1 + rng() % 200);
    for (Collation* c : {&shown, &gathered, &quiet}) {
      c->st().function_counts[fn::bulletins_read] = 30000;  // room for every bulletin read
      try {
        c->all();
      } catch (const Failure& f) {
        ADD_FAILURE() << "code " << f.code;
      }
    }
    expect_same_collation(shown, gathered);
    expect_same_collation(shown, quiet);
  }
}

// The second pass's display drawn the plain way: every field of every line of a roster
// user written in turn, on rows that hold what the pass finds on them.
struct DrawnDisplay {
  std::string row3, row7;
  int cursor_row, cursor_col;
};
DrawnDisplay drawn_line_by_line(const std::vector<std::string>& lines) {
  auto number = [](long long v) { return (v < 0 ? "-" : " ") + std::to_string(v < 0 ? -v : v) + " "; };
  std::vector<std::string> roster;
  long long total = 0;
  for (const auto& l : lines) {
    total += static_cast<long long>(l.size());
    if (l.size() >= 2 && l.back() >= '2' && l.back() <= '6') {
      std::string name = l.substr(0, l.size() - 2);
      if (std::find(roster.begin(), roster.end(), name) == roster.end()) roster.push_back(name);
    }
  }
  ScreenModel s;
  auto put = [&](int r, int c, const std::string& t) {
    s.locate(r, c);
    s.write(t);
  };
  put(3, 1, "LOG3 file length:");
  put(3, 18, number(total));
  put(3, 31, "Bytes read:");
  put(3, 54, "Bytes left:");
  put(7, 1, "Collating User data ");
  std::vector<std::array<int, 5>> counts(roster.size());  // calls, messages, uploads, downloads, drops
  long long read = 0;
  for (const auto& l : lines) {
    read += static_cast<long long>(l.size());
    if (l.size() < 2 || l.back() == '>' || l.back() == '<') continue;
    auto at = std::find(roster.begin(), roster.end(), l.substr(0, l.size() - 2));
    if (at == roster.end()) continue;
    std::array<int, 5>& c = counts[static_cast<size_t>(at - roster.begin())];
    const std::string counted = "3246^+-*";
    size_t k = counted.find(l.back());
    if (k != std::string::npos) ++c[k < 4 ? 0 : k - 3];
    std::string label = "data for: " + at->substr(0, 20);
    label.resize(30, ' ');
    put(7, 11, label);
    const int cols[5] = {42, 49, 56, 62, 68};
    for (int f = 0; f < 5; ++f) put(7, cols[f], number(c[static_cast<size_t>(f)]));
    put(3, 42, number(read));
    put(3, 65, number(total - read));
  }
  return {s.row_text(3), s.row_text(7), s.cursor_row(), s.cursor_col()};
}

TEST(Collation, ProgressDisplayEndsAsDrawingEveryLineLeavesIt) {
  // Users with counts of one to four digits in turn leave the ends of longer counts
  // showing; a name's lines before its first call line show once it calls; names that
  // never call show nothing; a long line near the end makes bytes left skip a length.
  std::mt19937 rng(11);
  const std::vector<std::string> names = {"HEAVY USER", "ANN", "BOB JONES", "ROBERTO JONES-MILLERSON", "LATE", "NEVER"};
  const std::string markers = "3246*^-+5";
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::string> lines;
    if (round == 5) {
      // Many names whose lines come before their call lines (or that never call): they
      // show only once the roster holds them.
      for (int k = 0; k < 5000; ++k) lines.push_back("WAITING " + std::to_string(k) + " ^");
      for (int k = 0; k < 5000; k += 7) lines.push_back("WAITING " + std::to_string(k) + " 4");
    }
    if (round == 6) {
      // Upload and download counts of five digits reach into the next count's cells.
      lines.push_back("HEAVY USER 3");
      for (int k = 0; k < 20020; ++k) lines.push_back(k % 2 ? "HEAVY USER +" : "HEAVY USER -");
      for (int k = 0; k < 20; ++k) lines.push_back(k % 3 ? "HEAVY USER *" : "HEAVY USER -");
    }
    const int n = 200 + static_cast<int>(rng() % 9000);
    for (int i = 0; i < n; ++i) {
      size_t who = rng() % 10 < 6 ? 0 : 1 + rng() % (names.size() - 1);
      if (who == 4 && i < n / 2) {
        lines.push_back("LATE ^");  // before LATE's first call line
        continue;
      }
      if (who == 5) {
        lines.push_back("NEVER *");
        continue;
      }
      if (rng() % 8 == 0) lines.push_back("B" + std::to_string(rng() % 40) + " <");
      lines.push_back(names[who] + " " + markers[rng() % markers.size()]);
    }
    // A new caller last, whose counts of one digit leave those of longer ones showing;
    // its first line comes before its call line, and in some rounds a long line between
    // the two makes bytes left fall from three digits to one.
    // A newcomer's messages before its call line hold the last counts of three digits.
    for (int k = 0; k < 100 + static_cast<int>(rng() % 50); ++k) lines.push_back("NEWCOMER ^");
    lines.push_back("NEWCOMER 4");
    lines.push_back("ZED ^");
    if (round % 3 == 0) lines.push_back(std::string(240 + rng() % 10, 'F') + " >");
    lines.push_back("ZED 3");
    for (int k = 0; k < static_cast<int>(rng() % 3); ++k) lines.push_back("@");
    const DrawnDisplay want = drawn_line_by_line(lines);
    for (bool fed : {false, true}) {
      SCOPED_TRACE(fed ? "counts gathered while written" : "counts read from the list");
      Collation t(lines);
      t.context.show_details = true;
      t.st().function_counts[fn::bulletins_read] = 30000;
      if (fed) t.gathered.start_feed().take(event_list(lines));
      t.all();
      EXPECT_EQ(t.fp.screen.row_text(3), want.row3);
      EXPECT_EQ(t.fp.screen.row_text(7), want.row7);
      EXPECT_EQ(t.fp.screen.cursor_row(), want.cursor_row);
      EXPECT_EQ(t.fp.screen.cursor_col(), want.cursor_col);
    }
  }
}

TEST(Collation, AListChangedSinceItWasWrittenIsReadAgain) {
  Collation t({"ANN 2", "ANN ^", "BOB 4"});
  t.gathered.start_feed().take(event_list({"EVE 6", "EVE *"}));
  t.all();
  EXPECT_EQ(t.user_names(), (std::vector<std::string>{"ANN", "BOB"}));
  EXPECT_EQ(t.st().user_messages[1], 1);
  EXPECT_EQ(t.st().drop_total, 0);
}

TEST(FindCategoryMaximum, TheKeyIsTheSlotOfHighCategory) {
  struct Case {
    int high_category;
    int start;
    int maximum;
    int failure;
  } cases[] = {
      {0, 0, 0, 0}, {1, 0, 7, 0}, {2, 0, 5, 0}, {3, 0, 3, 0}, {4, 0, 9, 0}, {5, 0, 6, 0},
      {1, 8, 8, 0},  // raised, never lowered
      {6, 0, 0, 0},  // outside 0 to 5: slot 0, which stays 0
      {-1, 0, 0, 0},
  };
  const int counts[3][5] = {{4, 1, 0, 9, 2}, {7, 0, 3, 1, 2}, {1, 5, 3, 0, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE("high_category " + std::to_string(c.high_category));
    StatsStore st;
    st.user_count = 3;
    Table<Count>* tables[5] = {&st.user_calls, &st.user_messages, &st.user_uploads,
                               &st.user_downloads, &st.user_drops};
    for (int k = 0; k < 5; ++k) {
      tables[k]->create(3);
      for (int i = 1; i <= 3; ++i) (*tables[k])[i] = static_cast<Count>(counts[i - 1][k]);
    }
    st.category_maximum = static_cast<Count>(c.start);
    int failure = 0;
    try {
      find_category_maximum(st, c.high_category);
    } catch (const Failure& f) {
      failure = f.code;
    }
    EXPECT_EQ(failure, c.failure);
    EXPECT_EQ(st.category_maximum, c.maximum);
  }
  // With no users there is no row to take a slot of.
  StatsStore st;
  find_category_maximum(st, 6);
  EXPECT_EQ(st.category_maximum, 0);
}

}  // namespace
}  // namespace vortalux
