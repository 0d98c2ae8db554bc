// The history folder: the keys that name its files, the figures read back from the
// program's JSON, the files left out (with the reason), and the periods the page shows.
#include "report/history.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/host_files.h"

namespace vortalux {
namespace {

// Besides the expected key, each row that has one checks that is_history_key accepts what
// history_key made; otherwise a run could write a file that later runs would leave out.
TEST(History, KeysOfPeriods) {
  struct Case {
    const char* start;
    const char* end;
    std::optional<std::string> key;
  } cases[] = {
      {"11/01/26", "11/30/26", "2026-11"},
      {"02/01/28", "02/29/28", "2028-02"},                  // a leap year's February
      {"02/01/27", "02/28/27", "2027-02"},
      {"02/01/28", "02/28/28", "2028-02-01--2028-02-28"},   // one day short of it
      {"11/01/26", "11/15/26", "2026-11-01--2026-11-15"},
      {"11/02/26", "11/30/26", "2026-11-02--2026-11-30"},
      {"12/01/99", "01/31/00", "1999-12-01--2000-01-31"},   // the log's years: 80-99, 00-79
      {"10/01/87", "10/31/87", "1987-10"},
      {"", "11/30/26", std::nullopt},
      {"13/01/26", "13/31/26", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(history_key(c.start, c.end), c.key) << c.start << " " << c.end;
    if (c.key) {
      EXPECT_TRUE(is_history_key(*c.key)) << *c.key;
    }
  }
  // Near misses: "2026-11-01" has 10 characters, neither 7 nor 22, and the pair of dates joined by
  // a single hyphen has 21.
  for (const char* not_key : {"notes", "2026-1", "2026-11-01", "2026-11-01-2026-11-15", "stats.json"}) {
    EXPECT_FALSE(is_history_key(not_key)) << not_key;
  }
  EXPECT_EQ(history_label("2026-11"), "Nov 2026");
  EXPECT_EQ(history_label("2026-11-01--2026-11-15"), "11/01/26 to 11/15/26");
}

// The smallest document past_period_from_json accepts. Only the calls vary, so a test can tell by
// that figure which file a period came from.
std::string program_json(int calls) {
  nlohmann::json d = {{"format_version", 1},
                      {"generator", {{"name", "vortalux"}, {"version", "1.0"}}},
                      {"system_statistics", {{"total_calls", calls}}},
                      {"average_user", {{"users", 7}, {"messages", {{"total", 30}}}}},
                      {"transfers", {{"uploads", 4}, {"downloads", 9}}}};
  return d.dump();
}

TEST(History, FiguresReadFromTheProgramsJsonOnly) {
  std::string why;
  std::optional<PastPeriod> p = past_period_from_json("2026-10", program_json(120), why);
  ASSERT_TRUE(p) << why;
  // The five values all differ, so two figures read into each other's fields would show.
  EXPECT_EQ((std::vector<long long>{p->calls, p->callers, p->messages, p->uploads, p->downloads}),
            (std::vector<long long>{120, 7, 30, 4, 9}));
  EXPECT_EQ(p->key, "2026-10");
  // Reading leaves the flag off; periods_to_show is what sets it.
  EXPECT_FALSE(p->current);

  // Each variant starts from an accepted document and changes one thing, so the reason given can
  // come from that change alone.
  nlohmann::json other_format = nlohmann::json::parse(program_json(1));
  other_format["format_version"] = 2;
  nlohmann::json no_downloads = nlohmann::json::parse(program_json(1));
  no_downloads["transfers"].erase("downloads");
  nlohmann::json text_count = nlohmann::json::parse(program_json(1));
  text_count["system_statistics"]["total_calls"] = "120";
  struct Case {
    std::string json, why;
  } refused[] = {
      {"{\"format_version\": 1", "it is not JSON"},
      {"[1, 2]", "it is not the JSON of vortalux"},
      {"{\"format_version\": 1, \"generator\": {\"name\": \"other\"}}", "it is not the JSON of vortalux"},
      {other_format.dump(), "its format_version is not 1"},
      {no_downloads.dump(), "it has no /transfers/downloads"},
      {text_count.dump(), "it has no /system_statistics/total_calls"},
  };
  for (const Case& c : refused) {
    // The function leaves `why` alone on success, so it is emptied to keep one row's reason from
    // passing for the next.
    why.clear();
    EXPECT_FALSE(past_period_from_json("2026-10", c.json, why)) << c.json;
    EXPECT_EQ(why, c.why) << c.json;
  }
}

TEST(History, TheLastTwelveUpToTheCurrentPeriod) {
  std::vector<PastPeriod> found;
  // The zero before a single digit keeps text order the same as month order: "2026-09" comes
  // before "2026-10". The month number doubles as the calls.
  for (int m = 1; m <= 12; ++m) found.push_back({"2026-" + std::string(m < 10 ? "0" : "") + std::to_string(m), m});
  // Added last although it is the oldest, so the result depends on the sort.
  found.push_back({"2025-12", 99});
  // The run's own period replaces its old file; periods after it are not past ones.
  std::vector<PastPeriod> shown = periods_to_show(found, PastPeriod{"2026-11", 500});
  // Of the 13 found, 2026-11 and 2026-12 go, which leaves 11; the current one makes 12, just the
  // limit, so 2025-12 stays at the front.
  ASSERT_EQ(shown.size(), 12u);
  EXPECT_EQ(shown.front().key, "2025-12");
  EXPECT_EQ(shown.back().key, "2026-11");
  // 500 is the run's own figure; the old entry of that key had 11.
  EXPECT_EQ(shown.back().calls, 500);
  EXPECT_TRUE(shown.back().current);
  for (size_t i = 0; i + 1 < shown.size(); ++i) {
    // Strictly less, so a key shown twice would fail as well as a wrong order.
    EXPECT_LT(shown[i].key, shown[i + 1].key);
    EXPECT_FALSE(shown[i].current);
  }
  EXPECT_EQ(periods_to_show({}, PastPeriod{"2026-11"}).size(), 1u);
}

TEST(History, FolderReadWithWarningsForWhatIsNotThePrograms) {
  MemoryHostFiles files;
  files.files["/h/2026-09.json"] = program_json(90);
  files.files["/h/2026-10.json"] = program_json(100);
  files.files["/h/2026-11.json"] = program_json(1);  // the run's own period, replaced
  // Its content would be accepted, so the name alone keeps it out; 2026-08.json below is the
  // reverse, a good name with bad content.
  files.files["/h/notes.json"] = program_json(5);
  files.files["/h/2026-08.json"] = "<html>";
  files.files["/h/README.txt"] = "not looked at";
  files.files["/h/sub/2026-07.json"] = program_json(70);
  ReportFigures fig;
  HistoryUpdate u = read_history(files, "/h", "11/01/26", "11/30/26", program_json(110), fig);
  EXPECT_EQ(u.path, "/h/2026-11.json");
  // The whole list is compared, so it also shows that the run's own old file, the text file and
  // the subfolder raise no warning.
  EXPECT_EQ(u.warnings, (std::vector<std::string>{
                            "/h/2026-08.json is left out of the past periods: it is not JSON",
                            "/h/notes.json is left out of the past periods: its name is no period's (2026-11.json, "
                            "2026-11-01--2026-11-15.json)"}));
  ASSERT_EQ(fig.past_periods.size(), 3u);
  EXPECT_EQ(fig.past_periods[0].calls, 90);
  EXPECT_EQ(fig.past_periods[1].calls, 100);
  // 110 comes from the JSON passed in, not from the 1 in the old file.
  EXPECT_EQ(fig.past_periods[2].calls, 110);
  EXPECT_TRUE(fig.past_periods[2].current);

  // A period that is no span of dates keeps no file, and says so; the past ones are shown,
  // the file of November among them, and the run's own period after them.
  ReportFigures undated;
  // Without a key no file counts as the run's own, so 2026-11.json is read like the others.
  HistoryUpdate v = read_history(files, "/h", "", "11/30/26", program_json(110), undated);
  EXPECT_FALSE(v.path);
  // One for the period, then the same two files as before. The period's comes first because it is
  // added before the folder is read.
  ASSERT_EQ(v.warnings.size(), 3u);
  EXPECT_EQ(v.warnings[0], "the period  to 11/30/26 is no span of dates; its JSON is not kept in /h");
  // September, October and November from the folder, then the undated run.
  ASSERT_EQ(undated.past_periods.size(), 4u);
  EXPECT_EQ(history_label(undated.past_periods.back().key), "This period");
}

}  // namespace
}  // namespace vortalux
