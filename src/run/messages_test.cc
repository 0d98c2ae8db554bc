/*
 * Pins the text of the error lines by comparing whole strings, so a change of wording or
 * punctuation in the message builders has to be made here too. Failures are built by hand and
 * passed straight to the builders; no run takes place. Each test that needs a drive makes its own
 * in memory, so the tests share no state and can run in any order.
 */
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
  // A path-not-found line names the first folder that is missing, so what exists here decides the
  // expected text. With \BBS present, \BBS\NEW\DEEP\X.DAT is cut to \BBS\NEW. For \PLUMO\QZ.PRM
  // the whole path is expected, which needs \PLUMO to count as a folder.
  fs.add_file("\\PLUMO\\QZ.PRM", "");
  fs.add_dir("\\BBS");
  struct Case {
    Failure failure;
    std::string line;
  };
  // Sets the detail on a copy, so that such a case still fits in the list as one expression.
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
  for (const Case& c : cases) EXPECT_EQ(failure_line(fs, c.failure), c.line);
}

TEST(FailureLine, EveryCodeHasItsMeaning) {
  // A code without its own case in code_meaning falls through to the plain "error". The list is
  // kept by hand: a new code is covered only once it is added here.
  for (int c : {5, 6, 7, 9, 11, 24, 25, 27, 53, 54, 57, 61, 62, 68, 75, 76}) {
    // The std::string makes this a comparison of text, not of pointers.
    EXPECT_NE(std::string(code_meaning(c)), "error") << c;
  }
}

TEST(NoCallsLine, SaysThePeriodTheLogAndWhy) {
  MemoryFileSystem fs;
  EXPECT_EQ(no_calls_line(fs, "11/01/26", "11/30/26", "\\BBS\\ACTIVITY.LOG", ""),
            "vortalux: no calls from 11/01/26 to 11/30/26 in \\BBS\\ACTIVITY.LOG; the old bulletin is kept");
  // The dates are printed in the order given, even when the start is after the end; the reason
  // comes from the caller and follows a colon.
  EXPECT_EQ(no_calls_line(fs, "11/30/26", "11/01/26", "\\BBS\\ACTIVITY.LOG", "the period ends before it starts"),
            "vortalux: no calls from 11/30/26 to 11/01/26 in \\BBS\\ACTIVITY.LOG: the period ends before it starts; "
            "the old bulletin is kept");
}

}  // namespace
}  // namespace vortalux
