#include "run/check.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "testing/fake_platform.h"
#include "run/setting_items.h"

namespace vortalux {
namespace {

// A complete parameter file: the period of November 2026, exit_to_dos 1, one excluded
// name, the cumulative table on.
std::vector<std::string> items() {
  std::vector<std::string> l = {"11/01/26", "11/30/26", "\\BBS", "1", "JOHN SYSOP", "Calls",
                                "0",        "1",        "1",      "0", "0",          "0"};
  // Items 15 to 32 (no header lines, no download filter).
  for (const char* v : {"1", "1", "1", "1", "1", "1", "1", "1", "2", "1", "1", "1", "1", "2", "0", "10", "1", "0"}) {
    l.push_back(v);
  }
  return l;
}

std::string join(const std::vector<std::string>& l) {
  std::string s;
  for (const auto& i : l) s += i + "\r\n";
  return s;
}

const std::string log_lines =
    "10:00  ANN LEE at 2400 baud on Sun, 11/01/26\r\n"
    "10:20 Signed off NORMALLY.  Time Logged: 20 with 40 minutes remaining.\r\n"
    "11:00  BOB RAY at 9600 baud on Tue, 11/03/26\r\n"
    "12:00  ANN LEE at 2400 baud on Tue, 12/01/26\r\n";

void good_drive(FakePlatform& fp) {
  fp.fs.add_file("\\PLUMO\\QZ.PRM", join(items()));
  fp.fs.add_file("\\PLUMO\\DELOG3.LST", "SOMEONE\r\n");
  fp.fs.add_file("\\PLUMO\\ZAVIVO.DAT", "");
  fp.fs.add_file("\\BBS\\ACTIVITY.LOG", log_lines);
}

TEST(Check, AGoodDriveListsEverySettingAndCountsTheCalls) {
  FakePlatform fp;
  good_drive(fp);
  CheckResult r = check(fp.platform(), RunOptions{});
  EXPECT_EQ(r.status, 0) << r.message;
  EXPECT_EQ(r.message, "");
  for (const SettingItem& i : setting_items()) {
    EXPECT_NE(r.out.find((i.number < 10 ? " " : "") + std::to_string(i.number) + " " + i.name), std::string::npos)
        << i.name;
  }
  EXPECT_NE(r.out.find("\"JOHN SYSOP\""), std::string::npos);
  EXPECT_NE(r.out.find("(not in the file)"), std::string::npos);  // download_filter
  EXPECT_NE(r.out.find("2 calls from 11/01/26 to 11/30/26 in \\BBS\\ACTIVITY.LOG"), std::string::npos) << r.out;
  EXPECT_TRUE(r.out.ends_with("a run would complete\n")) << r.out;
  EXPECT_EQ(fp.fs.files(), (std::vector<std::string>{"BBS\\ACTIVITY.LOG", "PLUMO\\DELOG3.LST", "PLUMO\\QZ.PRM",
                                                     "PLUMO\\ZAVIVO.DAT"}));  // nothing written
  EXPECT_TRUE(fp.programs.attempted.empty());
}

TEST(Check, NamesEachProblemARunWouldMeet) {
  struct Case {
    const char* what;
    std::function<void(FakePlatform&)> change;
    RunOptions options;
    int status;
    std::string named;  // in the problems (status 1) or the findings (status 0)
  };
  auto with_items = [](std::function<void(std::vector<std::string>&)> f) {
    return [f](FakePlatform& fp) {
      auto l = items();
      f(l);
      fp.fs.add_file("\\PLUMO\\QZ.PRM", join(l));
    };
  };
  RunOptions none;
  RunOptions reversed;
  reversed.sets = {{"period_start", "11/30/26"}, {"period_end", "11/01/26"}};
  RunOptions december;
  december.period = "last-month";  // the fake clock says 12/05/26: November
  RunOptions no_handoff;
  no_handoff.no_handoff = true;
  const std::vector<Case> cases = {
      {"no parameter file", [](FakePlatform& fp) { fp.fs.remove("\\PLUMO\\QZ.PRM"); }, none, 1,
       "vortalux: error 53 (file not found): \\PLUMO\\QZ.PRM"},
      {"the file cut short", with_items([](auto& l) { l.resize(20); }), none, 1, "(item 23, dropper_threshold)"},
      {"... and what was not read", with_items([](auto& l) { l.resize(20); }), none, 1, "(item 23, dropper_threshold)"},
      {"a number of 99999", with_items([](auto& l) { l[20] = "99999"; }), none, 1, "(item 23, dropper_threshold)"},
      {"bbs_path missing", with_items([](auto& l) { l[2] = "\\BBSX"; }), none, 1, "bbs_path \\BBSX is not a folder"},
      {"no activity log", [](FakePlatform& fp) { fp.fs.remove("\\BBS\\ACTIVITY.LOG"); }, none, 1,
       "the activity log: error 53 (file not found): \\BBS\\ACTIVITY.LOG"},
      {"an empty log", [](FakePlatform& fp) { fp.fs.add_file("\\BBS\\ACTIVITY.LOG", ""); }, none, 1,
       "no calls from 11/01/26 to 11/30/26 in \\BBS\\ACTIVITY.LOG"},
      {"a day nobody called", with_items([](auto& l) { l[0] = l[1] = "11/02/26"; }), none, 1,
       "no calls from 11/02/26 to 11/02/26"},
      {"reversed dates", nullptr, reversed, 1, "the period: the period ends (11/01/26) before it starts (11/30/26)"},
      {"a date written 2026-11-01", with_items([](auto& l) { l[0] = "2026-11-01"; }), none, 1,
       "'2026-11-01' is not a date written MM/DD/YY"},
      {"a read-only bulletin", [](FakePlatform& fp) { fp.fs.add_file("\\BBS\\BULLET1.BBS", "", true); }, none, 1,
       "\\BBS\\BULLET1.BBS cannot be replaced"},
      {"no menu program with exit_to_dos 0", with_items([](auto& l) { l[7] = "0"; }), none, 1,
       "the menu program \\PLUMO\\MENU.EXE is missing"},
      {"... unless there is no hand-off", with_items([](auto& l) { l[7] = "0"; }), no_handoff, 0, "a run would complete"},
      {"a menu program", [](FakePlatform& fp) {
         fp.fs.add_file("\\PLUMO\\MENU.EXE", "");
         auto l = items();
         l[7] = "0";
         fp.fs.add_file("\\PLUMO\\QZ.PRM", join(l));
       },
       none, 0, "a run would complete"},
      {"more names than excluded_user_count",
       [](FakePlatform& fp) { fp.fs.add_file("\\PLUMO\\DELOG3.LST", "A\r\nB\r\nC\r\n"); }, none, 0,
       "DELOG3.LST holds 3 names; only the first 1 (excluded_user_count) are left out"},
      {"no ZAVIVO.DAT", [](FakePlatform& fp) { fp.fs.remove("\\PLUMO\\ZAVIVO.DAT"); }, none, 0,
       "\\PLUMO\\ZAVIVO.DAT is missing"},
      {"the period of --period", nullptr, december, 0, "2 calls from 11/01/26 to 11/30/26"},
  };
  for (const Case& c : cases) {
    FakePlatform fp;
    good_drive(fp);
    if (c.change) c.change(fp);
    CheckResult r = check(fp.platform(), c.options);
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.out << r.message;
    const std::string& where = c.status == 0 ? r.out : r.message;
    EXPECT_NE(where.find(c.named), std::string::npos) << c.what << "\n" << where;
    if (std::string(c.what) == "... and what was not read") {
      auto line_of = [&](const std::string& head) {
        size_t at = r.out.find(head);
        return at == std::string::npos ? std::string() : r.out.substr(at, r.out.find('\n', at) - at);
      };
      EXPECT_TRUE(line_of("22 show_dropper_list").ends_with(" 1")) << r.out;
      EXPECT_TRUE(line_of("23 dropper_threshold").ends_with(" (not read)")) << r.out;
      EXPECT_TRUE(line_of("33 download_filter").ends_with(" (not read)")) << r.out;
      EXPECT_TRUE(line_of("13 header_line_1").ends_with(" (not in the file)")) << r.out;
    }
    if (c.status == 1) {
      EXPECT_EQ(std::count(r.message.begin(), r.message.end(), '\n'), 0) << c.what << ": one problem, one line";
      EXPECT_NE(r.out.find("a run would not complete: 1 problem\n"), std::string::npos) << c.what << "\n" << r.out;
    }
  }
}

}  // namespace
}  // namespace vortalux
