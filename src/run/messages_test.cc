#include "run/messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/memory_file_system.h"

namespace vortalux {
namespace {

// The drive in memory has no host paths: the lines name the DOS paths alone.
TEST(FailureLine, NamesTheCodeThePathAndWhatWasKept) {
  MemoryFileSystem fs;
  fs.add_file("\\PLUMO\\QZ.PRM", "");
  fs.add_dir("\\BBS");
  struct Case {
    Failure failure;
    std::string line;
  };
  auto with_detail = [](Failure f, std::string d) {
    f.detail = std::move(d);
    return f;
  };
  const std::vector<Case> cases = {
      {Failure(code::path_not_found, "\\BBSX\\FILEINFO.DAT"),
       "vortalux: error 76 (path not found): \\BBSX; the old bulletin is kept"},
      {Failure(code::path_not_found, "\\BBS\\NEW\\DEEP\\X.DAT"),
       "vortalux: error 76 (path not found): \\BBS\\NEW; the old bulletin is kept"},
      {Failure(code::file_not_found, "\\bbs\\activity.log"),
       "vortalux: error 53 (file not found): \\BBS\\ACTIVITY.LOG; the old bulletin is kept"},
      {Failure(code::disk_full, "\\BBS\\BULLET1.$$$"), "vortalux: error 61 (disk full): \\BBS\\BULLET1.$$$; the old bulletin is kept"},
      {with_detail(Failure(code::overflow, "\\PLUMO\\QZ.PRM"), "item 23, dropper_threshold"),
       "vortalux: error 6 (overflow): \\PLUMO\\QZ.PRM (item 23, dropper_threshold); the old bulletin is kept"},
      {Failure(code::division_by_zero), "vortalux: error 11 (division by zero); the old bulletin is kept"},
      {Failure(code::file_not_found, "\\PLUMO\\QZ.PRM"),
       "vortalux: error 53 (file not found): \\PLUMO\\QZ.PRM; name the board's folder with --drive DIR"},
      {Failure(code::path_not_found, "\\PLUMO\\QZ.PRM"),
       "vortalux: error 76 (path not found): \\PLUMO\\QZ.PRM; name the board's folder with --drive DIR"},
  };
  for (const Case& c : cases) EXPECT_EQ(failure_line(fs, c.failure, "the old bulletin is kept"), c.line);
  // A cause follows the path, or stands alone; nothing kept, nothing said of it.
  Failure cut(code::illegal_argument, "\\BBS\\FILEINFO.DAT");
  cut.cause = "record 3 is cut short (97 of 162 bytes)";
  EXPECT_EQ(failure_line(fs, cut),
            "vortalux: error 5 (illegal argument): \\BBS\\FILEINFO.DAT record 3 is cut short (97 of 162 bytes)");
  Failure label(code::illegal_argument);
  label.cause = "high_category_label is 52 characters; at most 48 fit the user table's heading";
  EXPECT_EQ(failure_line(fs, label, "the old bulletin is kept"),
            "vortalux: error 5 (illegal argument): high_category_label is 52 characters; at most 48 fit the user "
            "table's heading; the old bulletin is kept");
}

TEST(FailureLine, SaysWhatIsKeptOnlyWhenItIsThere) {
  EXPECT_EQ(kept_files(true, false, false), "the old bulletin is kept");
  EXPECT_EQ(kept_files(false, false, false), "");
  EXPECT_EQ(kept_files(false, true, true), "the page and JSON are kept");
  EXPECT_EQ(kept_files(true, true, true), "the old bulletin, web page and JSON are kept");
  EXPECT_EQ(kept_files(true, false, true), "the old bulletin and JSON are kept");
  EXPECT_EQ(kept_files(false, true, false), "the web page is kept");
}

TEST(FailureLine, EveryCodeHasItsMeaning) {
  for (int c : {5, 6, 7, 9, 11, 24, 25, 27, 53, 54, 57, 61, 62, 68, 75, 76}) {
    EXPECT_NE(std::string(code_meaning(c)), "error") << c;
  }
  // The names the README and the manual page give the codes a run can end with.
  const std::pair<int, const char*> documented[] = {
      {5, "illegal argument"}, {6, "overflow"},    {7, "table too large"},
      {11, "division by zero"}, {53, "file not found"}, {61, "disk full"},
      {62, "reading past the end of a file"}, {75, "path or file access error"}, {76, "path not found"},
  };
  for (const auto& [c, name] : documented) EXPECT_STREQ(code_meaning(c), name) << c;
}

TEST(NoCallsLine, SaysThePeriodTheLogAndWhy) {
  MemoryFileSystem fs;
  EXPECT_EQ(no_calls_line(fs, "11/01/26", "11/30/26", "\\BBS\\ACTIVITY.LOG", "", "the old bulletin is kept"),
            "vortalux: no calls from 11/01/26 to 11/30/26 in \\BBS\\ACTIVITY.LOG; the old bulletin is kept");
  EXPECT_EQ(no_calls_line(fs, "11/30/26", "11/01/26", "\\BBS\\ACTIVITY.LOG", "the period ends before it starts"),
            "vortalux: no calls from 11/30/26 to 11/01/26 in \\BBS\\ACTIVITY.LOG: the period ends before it starts");
}

}  // namespace
}  // namespace vortalux
