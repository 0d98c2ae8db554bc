/*
 * Compares tallies as text: tally_of feeds a range of lines to a fresh EventTally, and described
 * turns what a tally reports into one string, using a StatsStore for the figures that only
 * store_user_counts hands out. For each list of lines the test describes the whole tally once,
 * then rebuilds it with merge from two pieces and from random ones, expecting the same text each
 * time.
 */
#include "stats/event_tally.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace vortalux {
namespace {

// Lines from `from` up to but not including `to`; when the two are equal the tally stays as
// constructed, which gives the test its empty pieces.
EventTally tally_of(const std::vector<std::string>& lines, size_t from, size_t to) {
  EventTally t;
  for (size_t i = from; i < to; ++i) t.line(lines[i]);
  return t;
}

// Everything a tally tells the collation, as one comparable text.
std::string described(const EventTally& t) {
  std::string d = "lines " + std::to_string(t.any_line()) + " length " + std::to_string(t.list_length()) +
                  " fails " + std::to_string(t.first_pass_fails()) + "/" + std::to_string(t.download_pass_fails()) +
                  "\nfunctions";
  for (Count c : t.function_counts()) d += " " + std::to_string(c);
  d += "\nroster";
  for (const std::string& n : t.roster()) d += " [" + n + "]";
  d += "\ndownloads";
  for (size_t k = 0; k < t.download_names().size(); ++k) {
    d += " [" + t.download_names()[k] + "] " + std::to_string(t.download_counts()[k]);
  }
  StatsStore st;
  st.user_count = static_cast<long long>(t.roster().size());
  for (Table<Count>* table : {&st.user_calls, &st.user_messages, &st.user_uploads, &st.user_downloads, &st.user_drops}) {
    table->create(st.user_count);
  }
  // Larger than bulletin_room (32767), so that the size of this table does not cut the list short.
  st.bulletin_reads.create(40000);
  t.store_user_counts(st);
  d += "\nusers";
  for (long long u = 1; u <= st.user_count; ++u) {
    d += " " + std::to_string(st.user_calls[u]) + "," + std::to_string(st.user_messages[u]) + "," +
         std::to_string(st.user_uploads[u]) + "," + std::to_string(st.user_downloads[u]) + "," +
         std::to_string(st.user_drops[u]);
  }
  d += "\nbaud " + std::to_string(st.calls_300) + " " + std::to_string(st.calls_1200) + " " +
       std::to_string(st.calls_2400) + " " + std::to_string(st.calls_9600) + " drops " + std::to_string(st.drop_total);
  d += "\nbulletins";
  for (long long k = 1; k <= st.bulletin_read_count; ++k) d += " [" + st.bulletin_reads[k] + "]";
  d += "\ncalls " + std::to_string(t.period_calls()) + "\nwrapped";
  for (const std::string& w : t.wrapped_counts()) d += " [" + w + "]";
  return d;
}

// A list tallied in pieces, each apart, and merged in order is the list tallied whole:
// cut at every line, and in many pieces at once.
TEST(EventTally, PiecesMergedInOrderAreTheWholeList) {
  std::vector<std::string> wrapping;
  // Every third line is a download: 11000 of them and 22000 calls. Only a count over both kinds
  // passes 32767; 33000 held in 16 bits reads -32536.
  for (int i = 0; i < 33000; ++i) wrapping.push_back(i % 3 ? "ANN 3" : "OLD.ZIP >");
  const struct {
    const char* what;
    std::vector<std::string> lines;
  } cases[] = {
      {"code lines before the caller's first call line",
       {"BOB +", "x", "ANN 4", "BOB 3", "ANN *", "BOB ^", "B1 <", "GAME.ZIP >", "ANN 6", "NEWS.TXT >", "GAME.ZIP >"}},
      {"a call line too short for a name stops everything after it",
       {"ANN 3", "GAME.ZIP >", "B2 <", "5", "BOB 3", "NEWS.ZIP >", "ANN +"}},
      {"a file marker first stops the downloads only",
       {"ANN 3", "GAME.ZIP >", ">BAD >", "BOB 4", "NEWS.ZIP >", "GAME.ZIP >", "BOB *"}},
      {"names that hold the file marker", {"X>Y 3", "X>Y -", "A.ZIP >", "X>Y 2", "B.ZIP >"}},
      {"lines that are too short for a marker", {"", "a", "ANN 3", "", "Q"}},
      {"counts past 32767 wrap", wrapping},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string whole = described(tally_of(c.lines, 0, c.lines.size()));
    const size_t n = c.lines.size();
    // Two pieces, cut at every line of a short list (at a few of a long one).
    for (size_t cut = 0; cut <= n; cut += n > 100 ? n / 7 : 1) {
      // Cuts at 0 and at n leave one side empty. For the 33000 lines the step is 4714, so the last
      // cut, at 32998, leaves two lines.
      EventTally t = tally_of(c.lines, 0, cut);
      t.merge(tally_of(c.lines, cut, n));
      EXPECT_EQ(described(t), whole) << "cut at line " << cut;
    }
    // Random pieces, some of them empty.
    std::mt19937 rng(11);
    for (int round = 0; round < 20; ++round) {
      EventTally t;
      for (size_t at = 0; at < n;) {
        // About one piece in five is empty by choice; the others have up to n / 3 + 1 lines, 0 to
        // 4 for a list of 11. The + 2 lets even the shortest list draw a piece with a line in it,
        // without which the loop would not end.
        size_t k = std::min(n - at, static_cast<size_t>(rng() % 5 ? rng() % (n / 3 + 2) : 0));
        t.merge(tally_of(c.lines, at, at + k));
        at += k;
      }
      EXPECT_EQ(described(t), whole) << "round " << round;
    }
  }
}

}  // namespace
}  // namespace vortalux
