/*
 * Checks the popular-files section of the report by running write_popular_files_section against
 * in-memory settings, counters and files, then comparing what reached the bulletin and the screen.
 * Each test builds its own fixture, fills the download ranking and the transfer totals, runs the
 * section once and reads the results back. The expected text follows the section's order: the
 * all-time list copied from a file, the most downloaded file, up to nine others, and the
 * upload/download ratio. The last tests cover the cases where nothing is written and where a
 * failure on the list file leaves a partial section.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/failure.h"
#include "report/report.h"
#include "report/report_test_fixture.h"

namespace vortalux {
namespace {

using namespace testing_support;

// Built as a local object under plain TEST, not through TEST_F, so a loop over cases can start
// each one with a fresh store, file system and output.
struct PopularFiles : ReportFixture {
  PopularFiles() {
    parts.settings.show_popular_files = 1;
    // The 0x1A byte is the end mark: the text after it must not appear in any expected output. The
    // blanks after DOOM.ZIP are there to show that the bulletin keeps them.
    fp.fs.add_file("\\PLUMO\\HF.DAT", "ALL-TIME FAVOURITES\r\n  1  DOOM.ZIP   \r\n\x1aNOT A LINE\r\n");
  }

  // `distinct` is passed separately and need not match the number of names, so a test can store
  // names while the count says there are none, or state a count above the names given.
  void downloads(const std::vector<std::pair<std::string, int>>& files, long long distinct) {
    parts.store.download_file_count = distinct;
    for (size_t k = 0; k < files.size(); ++k) {
      // Ranks are keyed from 1, so files[0] is stored as the most downloaded file.
      parts.store.top_download_names[static_cast<long long>(k) + 1] = files[k].first;
      parts.store.top_download_counts[static_cast<long long>(k) + 1] = static_cast<Count>(files[k].second);
    }
  }

  void transfers(int up, int down) {
    parts.store.function_counts[fn::uploads] = static_cast<Count>(up);
    parts.store.function_counts[fn::downloads] = static_cast<Count>(down);
  }
};

// With a single file there is no list of others and no blank line before it: one rule stands
// between the most popular file and the ratio.
TEST(PopularFiles, OneFileGoesStraightToTheRatio) {
  PopularFiles t;
  t.downloads({{"GAME.ZIP", 7}}, 1);
  t.transfers(0, 7);
  write_popular_files_section(t.ctx);
  EXPECT_EQ(t.bulletin(), file_lines({
                            "ALL-TIME FAVOURITES",
                            "  1  DOOM.ZIP   ",
                            file_rule,
                            "   MOST popular file: GAME.ZIP - which has been downloaded 7 times",
                            file_rule,
                            blanks(10) + "DownLoad/UpLoad Ratio for reporting period was:  7 to 0.",
                            file_rule,
                        }));
  // The two extra rules go to the screen alone.
  EXPECT_EQ(t.screen_lines(), (std::vector<std::string>{
                                screen_rule,
                                "ALL-TIME FAVOURITES",
                                "  1  DOOM.ZIP",
                                screen_rule,
                                screen_rule,
                                "   MOST popular file: GAME.ZIP - which has been downloaded 7 times",
                                screen_rule,
                                blanks(10) + "DownLoad/UpLoad Ratio for reporting period was:  7 to 0.",
                                screen_rule,
                            }));
}

TEST(PopularFiles, TwoFilesShareTheLabelLine) {
  PopularFiles t;
  t.downloads({{"GAME.ZIP", 7}, {"UTIL.ARC", 3}}, 2);
  t.transfers(10, 4);
  write_popular_files_section(t.ctx);
  EXPECT_EQ(t.bulletin(), file_lines({
                            "ALL-TIME FAVOURITES",
                            "  1  DOOM.ZIP   ",
                            file_rule,
                            "   MOST popular file: GAME.ZIP - which has been downloaded 7 times",
                            " ",
                            "     Other popular files: UTIL.ARC --------- downloaded   3 times",
                            file_rule,
                            blanks(10) + "UpLoad/DownLoad Ratio for reporting period was:  2 to 1.",
                            file_rule,
                        }));
}

TEST(PopularFiles, TwelveFilesListNineOthersInOneColumn) {
  PopularFiles t;
  t.downloads({{"MOSTWANTED.ZIP", 12345},
             {"TWELVECHARS.", 12000},  // 12 characters: a blank and five hyphens follow
             {"SEVENTEEN-CHARS.Z", 900},  // 17: a blank alone
             {"LONGER-THAN-18C.ZIP", 80},  // longer than 18: cut
             {"E.ZIP", 9},
             {"F.ZIP", 8},
             {"G.ZIP", 7},
             {"H.ZIP", 6},
             {"I.ZIP", 5},
             {"J.ZIP", 4},
             {"K.ZIP", 3}},
            12);
  t.transfers(3, 40);
  write_popular_files_section(t.ctx);
  // 26 is the width of "     Other popular files: ", so later names line up under the first one.
  std::string indent = blanks(26);
  // Name, blank and hyphens fill 18 columns: E.ZIP takes 5 + 1 + 12. The count then has four
  // columns, so 12000 appears as its last four digits, 2000, right against "downloaded", while the
  // most popular file's 12345 is printed in full.
  EXPECT_EQ(t.bulletin(), file_lines({
                            "ALL-TIME FAVOURITES",
                            "  1  DOOM.ZIP   ",
                            file_rule,
                            "   MOST popular file: MOSTWANTED.ZIP - which has been downloaded 12345 times",
                            " ",
                            "     Other popular files: TWELVECHARS. ----- downloaded2000 times",
                            indent + "SEVENTEEN-CHARS.Z  downloaded 900 times",
                            indent + "LONGER-THAN-18C.ZI downloaded  80 times",
                            indent + "E.ZIP ------------ downloaded   9 times",
                            indent + "F.ZIP ------------ downloaded   8 times",
                            indent + "G.ZIP ------------ downloaded   7 times",
                            indent + "H.ZIP ------------ downloaded   6 times",
                            indent + "I.ZIP ------------ downloaded   5 times",
                            indent + "J.ZIP ------------ downloaded   4 times",
                            file_rule,
                            // 40 / 3 = 13.3; 9.5 blanks of centring go to 10
                            blanks(10) + "DownLoad/UpLoad Ratio for reporting period was:  13 to 1.",
                            file_rule,
                        }));
}

// The larger total comes first and names the label, with uploads first on a tie. The quotient is
// rounded to a whole number, halves to even; when the smaller total is 0 nothing is divided and
// the larger is shown "to 0". Centring example: the 150 to 1 text is 58 characters, so (76 - 58) /
// 2 = 9 blanks.
TEST(PopularFiles, RatioLine) {
  struct Case {
    int up, down;
    std::string line;  // centred on the 76 columns of the rules
  } cases[] = {
      {10, 4, blanks(10) + "UpLoad/DownLoad Ratio for reporting period was:  2 to 1."},  // 2.5 to even
      {7, 2, blanks(10) + "UpLoad/DownLoad Ratio for reporting period was:  4 to 1."},   // 3.5 to even
      {5, 0, blanks(10) + "UpLoad/DownLoad Ratio for reporting period was:  5 to 0."},
      {0, 3, blanks(10) + "DownLoad/UpLoad Ratio for reporting period was:  3 to 0."},
      {6, 6, blanks(10) + "UpLoad/DownLoad Ratio for reporting period was:  1 to 1."},
      {2, 5, blanks(10) + "DownLoad/UpLoad Ratio for reporting period was:  2 to 1."},  // 2.5 to even
      {150, 1, blanks(9) + "UpLoad/DownLoad Ratio for reporting period was:  150 to 1."},
  };
  for (const auto& c : cases) {
    PopularFiles t;
    t.downloads({{"A.ZIP", 1}}, 1);
    t.transfers(c.up, c.down);
    write_popular_files_section(t.ctx);
    std::string tail = file_lines({c.line, file_rule});
    std::string got = t.bulletin();
    // Stops before the subtraction below, which would wrap around on a bulletin shorter than the
    // tail and make substr throw.
    ASSERT_GE(got.size(), tail.size());
    EXPECT_EQ(got.substr(got.size() - tail.size()), tail) << c.up << "/" << c.down;
  }
}

TEST(PopularFiles, NothingWithoutTheSettingOrWithoutDownloads) {
  struct Case {
    int show;
    long long distinct;
  } cases[] = {{0, 3}, {1, 0}};
  for (const auto& c : cases) {
    PopularFiles t;
    // The same three names are stored in both cases, so only the setting or the zero count can be
    // what keeps the section empty, its opening screen rule included.
    t.downloads({{"A.ZIP", 2}, {"B.ZIP", 1}, {"C.ZIP", 1}}, c.distinct);
    t.parts.settings.show_popular_files = static_cast<int16_t>(c.show);
    t.transfers(1, 4);
    write_popular_files_section(t.ctx);
    EXPECT_EQ(t.bulletin(), "");
    EXPECT_TRUE(t.screen_lines().empty());
  }
}

TEST(PopularFiles, MissingAllTimeListEndsTheRun) {
  PopularFiles t;
  t.fp.fs.remove("\\PLUMO\\HF.DAT");
  t.downloads({{"A.ZIP", 2}}, 1);
  try {
    write_popular_files_section(t.ctx);
    FAIL() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.code, code::file_not_found);
  }
}

// A failure while the all-time list is read ends the section after the lines read before
// it: the bulletin and the printed copy hold them, and the screen its rule and them.
TEST(PopularFiles, AFailingReadOfTheListEndsTheSectionAfterTheLinesRead) {
  struct Case {
    const char* what;
    int failing_read;  // the read of HF.DAT that fails, from 1; 0: opening it fails
    // Lines as the screen shows them, without trailing blanks; the bulletin's form is derived from
    // them below.
    std::vector<std::string> written;
  } cases[] = {
      {"the list cannot be opened", 0, {}},
      {"its first read fails", 1, {}},
      {"the read after its lines fails", 2, {"ALL-TIME FAVOURITES", "  1  DOOM.ZIP"}},
  };
  for (const auto& c : cases) {
    PopularFiles t;
    // Without an end mark, the list's end is found by one more read.
    t.fp.fs.add_file("\\PLUMO\\HF.DAT", "ALL-TIME FAVOURITES\r\n  1  DOOM.ZIP   \r\n");
    // Turns on the printed copy, so that print_job can be compared with the bulletin after the
    // failure.
    t.parts.output.printing = true;
    t.downloads({{"A.ZIP", 2}}, 1);
    int reads = 0;
    t.fp.fs.fault = [&](FsOp op, std::string_view path) {
      // Only the list file is made to fail; other paths go through, so the lines already read can
      // still be written.
      if (path != "\\PLUMO\\HF.DAT") return 0;
      if (op == FsOp::open_read && c.failing_read == 0) return code::path_file_access_error;
      // The counter moves on reads alone, because && skips it for other operations. With
      // failing_read 2, the first read delivers both lines and the second fails; with 0 no read
      // ever matches.
      if (op == FsOp::read && ++reads == c.failing_read) return code::device_io_error;
      return 0;
    };
    try {
      write_popular_files_section(t.ctx);
      // ADD_FAILURE lets the remaining checks and cases run, where FAIL would leave the whole
      // test.
      ADD_FAILURE() << c.what << ": no failure";
    } catch (const Failure& f) {
      EXPECT_EQ(f.code, c.failing_read == 0 ? code::path_file_access_error : code::device_io_error) << c.what;
    }
    std::vector<std::string> written = c.written;
    // The screen's rule comes before the list is opened, so it is expected even when opening fails
    // and no line was read.
    std::vector<std::string> on_screen = {screen_rule};
    std::string bytes;
    for (const std::string& line : written) {
      // Puts back the three blanks that the file has after DOOM.ZIP: the bulletin and the printed
      // copy keep them, while the screen lines are compared without them.
      bytes += line + (line == "  1  DOOM.ZIP" ? "   " : "") + "\r\n";
      on_screen.push_back(line);
    }
    EXPECT_EQ(t.bulletin(), bytes) << c.what;
    EXPECT_EQ(t.parts.output.print_job->contents(), bytes) << c.what;
    EXPECT_EQ(t.screen_lines(), on_screen) << c.what;
  }
}

}  // namespace
}  // namespace vortalux
