/*
 * Checks the sentences about the average user and the way their numbers are divided and cut.
 * Profile sets the user count and a 30-day period, and its totals method fills in the nine counts
 * behind the sentences. The tests compare the whole text for one user, the first sentence for
 * other roster sizes, and what is left in the bulletin and the printed copy when there are no
 * users.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/failure.h"
#include "report/report.h"
#include "report/report_test_fixture.h"

namespace vortalux {
namespace {

using namespace testing_support;

// The user count is a long long, as a roster may pass the 16-bit range; the counts given to totals
// are cast to Count and have to fit it.
struct Profile : ReportFixture {
  explicit Profile(long long users) {
    parts.store.user_count = users;
    parts.store.day_count = 30;
  }
  // The arguments follow the order of the sentences. The time limit count has a field of its own
  // in the store, outside function_counts.
  void totals(int calls, int bulletins, int messages, int uploads, int downloads, int pages, int over_time,
              int logoffs, int drops) {
    auto& f = parts.store.function_counts;
    f[fn::calls] = static_cast<Count>(calls);
    f[fn::bulletins_read] = static_cast<Count>(bulletins);
    f[fn::messages] = static_cast<Count>(messages);
    f[fn::uploads] = static_cast<Count>(uploads);
    f[fn::downloads] = static_cast<Count>(downloads);
    f[fn::sysop_pages] = static_cast<Count>(pages);
    parts.store.time_limit_count = static_cast<Count>(over_time);
    f[fn::normal_logoffs] = static_cast<Count>(logoffs);
    f[fn::carrier_drops] = static_cast<Count>(drops);
  }
};

// Dividing by one leaves the totals as they are, so the text shows the number form alone: 12
// becomes 12.05 and then "12.0", while 2 becomes "2" and 0 stays "0".
TEST(UserProfile, SingleUser) {
  Profile t(1);
  t.totals(12, 2, 0, 1, 4, 0, 1, 10, 2);
  write_user_profile(t.ctx);
  // Each average is the total + 0.05, cut to one decimal; ".0" goes after a single digit.
  EXPECT_EQ(t.bulletin(), file_lines({
                              blanks(10) + "Profile of the Average User During the Reporting Period",
                              file_rule,
                              "The average user on this system has called 12.0 times and they have read 2",
                              "bulletins.  They have also written 0 messages.  As for files, Mr./Ms.",
                              "User has uploaded 1 files and downloaded 4.  They are talkative also",
                              "as they have paged the SysOp 0 times to ask very important questions!",
                              "Seems they just hate to leave this wonderful board as they have exceeded",
                              "their time limit 1 times.  When taking their leave, they have logged off",
                              "normally 10.0 times and those who had a cab to catch have dropped CXR ",
                              "2 times.  All in all, Mr./Ms. User are nice folks and we appreciate them.",
                              file_rule,
                              " ",
                              " ",
                              file_rule,
                              blanks(13) + "User statistics during the 30 day reporting period",
                              file_rule,
                              " ",
                          }));
}

// For 3 users, 10 / 3 + 0.05 is 3.38, cut to 3.3, and 100 / 3 + 0.05 is 33.38, cut to 33.3. The
// 40000 users do not fit 16 bits, where they would turn into -25536 and give a negative average;
// divided in full, 20000 calls give 0.55, shown as ".5".
TEST(UserProfile, AveragesDivideByTheWholeRoster) {
  struct Case {
    long long users;
    int calls, bulletins;
    std::string line;
  } cases[] = {
      {3, 10, 100, "The average user on this system has called 3.3 times and they have read 33.3"},
      {40000, 20000, 0, "The average user on this system has called .5 times and they have read 0"},
  };
  for (const auto& c : cases) {
    Profile t(c.users);
    t.totals(c.calls, c.bulletins, 0, 0, 0, 0, 0, 0, 0);
    write_user_profile(t.ctx);
    std::string b = t.bulletin();
    size_t at = b.find("The average");
    // Ends the test here, as substr throws when it is given npos as its start.
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(b.substr(at, b.find("\r\n", at) - at), c.line) << c.users;
  }
}

// The averages divide by the user count: with none the section ends after its heading.
TEST(UserProfile, NoUsersIsADivisionFailure) {
  Profile t(0);
  // Turned on so that the printed copy collects the heading too and can be compared below.
  t.parts.output.printing = true;
  try {
    write_user_profile(t.ctx);
    FAIL() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.code, code::division_by_zero);
  }
  // The heading and its rule are written before the averages are asked for, so they remain.
  const std::string heading = file_lines({blanks(10) + "Profile of the Average User During the Reporting Period", file_rule});
  EXPECT_EQ(t.bulletin(), heading);
  EXPECT_EQ(t.parts.output.print_job->contents(), heading);
}

}  // namespace
}  // namespace vortalux
