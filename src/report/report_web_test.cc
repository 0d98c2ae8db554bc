// The page and the JSON made from the figures the sections leave: the same numbers as the
// bulletin's lines, wrapped counts flagged, sections absent as on the bulletin, the board's
// texts converted and escaped, and the files written only when the bulletin is put in place.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "platform/failure.h"
#include "report/bulletin_file.h"
#include "report/report.h"
#include "report/report_json.h"
#include "report/report_page.h"
#include "report/report_test_fixture.h"
#include "report/web_text.h"

namespace vortalux {
namespace {

using namespace testing_support;
using nlohmann::json;

constexpr const char* page_path = "/srv/www/stats.html";
constexpr const char* json_path = "/srv/www/stats.json";

// The user table of a few users, with the page and the JSON asked for.
struct WebReport : ReportFixture {
  WebReport() {
    set_users({
        {"AL <B> & \"C\"", 9, 2, 0, 3, 1},
        {"BEA\x1B\x8E\x94", 5, 0, 1000, 0, -3},
    });
    parts.settings.high_category = 1;
    parts.settings.high_category_label = "Calls";
    parts.store.category_maximum = 9;
    ctx.output.exports.html_path = page_path;
    ctx.output.exports.json_path = json_path;
    ctx.output.exports.files = &fp.host_files;
    ctx.output.figures.keep_rows = true;
  }
  // The report to its end, with the page and the JSON put in place as the run does.
  void complete() {
    write_user_statistics(ctx);
    settle_exports(ctx.output);
    put_exports_in_place(ctx.output);
  }
  json document() const { return json::parse(fp.host_files.files.at(json_path)); }
  const std::string& page() const { return fp.host_files.files.at(page_path); }
};

TEST(ReportWeb, UserRowsAsTheBulletinCountsThem) {
  WebReport t;
  t.complete();
  ASSERT_TRUE(t.fp.fs.exists(ReportFixture::final_bulletin));
  json d = t.document();
  const json& rows = d["users"]["rows"];
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["name"], "AL <B> & \"C\"");
  EXPECT_EQ(rows[0]["calls"], 9);
  // The bulletin shows the last three digits of 1000 and -3 as it is; the JSON has the
  // 16-bit counts, and the negative one flagged as wrapped.
  EXPECT_NE(t.fp.fs.contents(ReportFixture::final_bulletin).value_or("").find("000"), std::string::npos);
  EXPECT_EQ(rows[1]["name"], "BEA?\u00C4\u00F6");  // a control byte shown as on the bulletin
  EXPECT_EQ(rows[1]["uploads"], 1000);
  EXPECT_EQ(rows[1]["drops"], -3);
  EXPECT_EQ(d["wrapped_counts"], json::array({"/users/rows/1/drops"}));
  EXPECT_EQ(d["users"]["high_category"], "Calls");
  EXPECT_TRUE(d["cumulative_users"].is_null());
  EXPECT_TRUE(t.fp.host_files.staged.empty());
}

TEST(ReportWeb, PageEscapesAndConvertsTheBoardsTexts) {
  WebReport t;
  t.ctx.output.figures.header_lines = {"\xC9\xCD THE <BOARD> \xCD\xBB", "line & two"};
  t.ctx.output.figures.shape.sysop_name = "J\x81RGEN <&>";
  t.complete();
  const std::string& p = t.page();
  EXPECT_NE(p.find("<td>AL &lt;B&gt; &amp; &quot;C&quot;</td>"), std::string::npos);
  EXPECT_NE(p.find("<td>BEA?\u00C4\u00F6</td>"), std::string::npos);
  EXPECT_NE(p.find("<h1>\u2554\u2550 THE &lt;BOARD&gt; \u2550\u2557</h1>"), std::string::npos);
  EXPECT_NE(p.find("<p>line &amp; two</p>"), std::string::npos);
  // The bulletin never prints the sysop's name, and neither does the page.
  EXPECT_EQ(p.find("RGEN"), std::string::npos);
  EXPECT_EQ(p.find("<B>"), std::string::npos);
  EXPECT_EQ(p.find("<script"), std::string::npos);
  // Counts right-aligned; the wrapped one says so on hover.
  EXPECT_NE(p.find("<td class=\"n\">1000</td>"), std::string::npos);
  EXPECT_NE(p.find("wrapped, as the bulletin's does\">-3</td>"), std::string::npos);
}

TEST(ReportWeb, NothingWrittenWhenNotAsked) {
  WebReport t;
  t.ctx.output.exports = {};
  write_user_statistics(t.ctx);
  EXPECT_TRUE(t.fp.fs.exists(ReportFixture::final_bulletin));
  EXPECT_TRUE(t.fp.host_files.files.empty());
}

TEST(ReportWeb, RowsKeptOnlyForAPageOrJson) {
  WebReport t;
  t.ctx.output.exports = {};
  t.ctx.output.figures.keep_rows = false;
  write_user_statistics(t.ctx);
  EXPECT_TRUE(t.ctx.output.figures.current.rows.empty());
}

// A page or JSON that cannot be staged fails before anything is put in place: the old
// bulletin, page and JSON stay, and nothing staged is left behind.
TEST(ReportWeb, FailedStagingKeepsEveryOldFile) {
  for (const char* failing : {page_path, json_path}) {
    WebReport t;
    t.fp.fs.add_file(ReportFixture::final_bulletin, "OLD");
    t.fp.host_files.files[page_path] = "old page";
    t.fp.host_files.files[json_path] = "old json";
    t.fp.host_files.failing_stage[failing] = code::path_not_found;
    try {
      t.complete();
      FAIL() << "no failure for " << failing;
    } catch (const ExportFailure& f) {
      EXPECT_EQ(f.code, code::path_not_found);
      EXPECT_EQ(f.host_path, failing);
    }
    discard_bulletin(t.ctx.output);  // as the run's error exit does
    EXPECT_EQ(t.fp.fs.contents(ReportFixture::final_bulletin), "OLD") << failing;
    EXPECT_EQ(t.fp.host_files.files[page_path], "old page") << failing;
    EXPECT_EQ(t.fp.host_files.files[json_path], "old json") << failing;
    EXPECT_TRUE(t.fp.host_files.staged.empty()) << failing;
  }
}

// A file the disk refuses only as it is renamed into place: the failure names it, and the
// files put in place before it stay.
TEST(ReportWeb, FailedCommitNamesTheFile) {
  WebReport t;
  t.fp.host_files.files[json_path] = "old json";
  t.fp.host_files.failing_commit[json_path] = code::disk_full;
  try {
    t.complete();
    FAIL() << "no failure";
  } catch (const ExportFailure& f) {
    EXPECT_EQ(f.code, code::disk_full);
    EXPECT_EQ(f.host_path, json_path);
  }
  EXPECT_TRUE(t.fp.host_files.files.count(page_path));
  EXPECT_EQ(t.fp.host_files.files[json_path], "old json");
}
// The figures of sections that the settings leave out are absent from the page and null
// in the JSON; those that are shown carry the numbers of the bulletin's lines.
TEST(ReportWeb, SectionsFollowTheSettings) {
  ReportFigures fig;
  fig.period_start = "11/01/26";
  fig.period_end = "11/30/26";
  fig.total_calls = figure_of_sum(20000LL + 20000LL);
  fig.calls_by_speed = {{"300", figure(0)}, {"1200", figure(0)}, {"2400", figure(20000)}, {"9600", figure(20000)}};
  const std::string page = report_page(fig);
  for (const char* absent : {"id=\"top-performers\"", "id=\"carrier-droppers\"", "id=\"popular-files\"",
                             "id=\"bulletins\"", "id=\"chart-weekdays\"", "id=\"chart-transfers\"",
                             "id=\"users-cumulative\"", "id=\"calls-by-speed\""}) {
    EXPECT_EQ(page.find(absent), std::string::npos) << absent;
  }
  for (const char* present : {"id=\"system-statistics\"", "id=\"chart-hours\"", "id=\"chart-functions\"",
                              "id=\"averages\"", "id=\"users-current\""}) {
    EXPECT_NE(page.find(present), std::string::npos) << present;
  }
  EXPECT_NE(page.find("data-figure=\"total-calls\">-25536<"), std::string::npos);

  json d = json::parse(report_json(fig));
  EXPECT_EQ(d["format_version"], 1);
  for (const char* null_member : {"top_performers", "carrier_droppers", "popular_files", "bulletin_readership",
                                  "cumulative_users"}) {
    EXPECT_TRUE(d[null_member].is_null()) << null_member;
  }
  EXPECT_TRUE(d["system_statistics"]["calls_by_weekday"].is_null());
  EXPECT_TRUE(d["system_statistics"]["speed_percentages"].is_null());
  EXPECT_EQ(d["system_statistics"]["total_calls"], -25536);
  EXPECT_EQ(d["wrapped_counts"], json::array({"/system_statistics/total_calls"}));
}

TEST(ReportWeb, ChartsCarryEveryBarsValue) {
  ReportFigures fig;
  for (int h = 0; h < 24; ++h) {
    std::string label = (h < 10 ? "0" : "") + std::to_string(h);
    fig.calls_by_hour.push_back({label, figure(static_cast<Count>(h * 3)), h});
  }
  const std::string page = report_page(fig);
  EXPECT_NE(page.find("<title>07:00: 21 calls (7%)</title>"), std::string::npos);
  EXPECT_NE(page.find(">69</text>"), std::string::npos);  // the number over the last bar
  EXPECT_NE(page.find(">Hour of the day</text>"), std::string::npos);
  EXPECT_NE(page.find(">Calls</text>"), std::string::npos);
}

TEST(ReportWeb, ShownValuesAsNumbers) {
  EXPECT_EQ(shown_number(" 22.2%"), 22.2);
  EXPECT_EQ(shown_number(".1"), 0.1);
  EXPECT_EQ(shown_number(" 0%      "), 0.0);
  EXPECT_EQ(shown_number(" (N/A)"), std::nullopt);
  EXPECT_EQ(cp437_to_utf8(std::string("a\x01\x7f\xDB", 4)), "a??\u2588");
  EXPECT_EQ(html_text("<'&\">"), "&lt;&#39;&amp;&quot;&gt;");
}

// The sysop's header lines as the callers see them: colour sequences drawn as the PC's
// colours (bold and blink as the bright ones), any other control byte '?'.
TEST(ReportWeb, HeaderLinesWithColourSequences) {
  struct Case {
    std::string line, html;
    bool coloured;
  } cases[] = {
      {"PLAIN & <B>", "PLAIN &amp; &lt;B&gt;", false},
      {"\x1B[1;33mGOLD\x1B[0m BOARD", "<span class=\"f11 hi\">GOLD</span> BOARD", true},
      {"\x1B[31mRED\x1B[44mON BLUE\x1B[m.", "<span class=\"f1\">RED</span><span class=\"f1 b4\">ON BLUE</span>.", true},
      {"\x1B[5mBLINK", "<span class=\"f15 hi\">BLINK</span>", true},
      {"\x1B[1;37;40mWHITE\x1B[22mGREY", "<span class=\"f15 b0 hi\">WHITE</span><span class=\"f7 b0\">GREY</span>", true},
      {"\x1B[2JCLEAR\x07\x1B", "?[2JCLEAR??", false},
      {"\x1B[1;3", "?[1;3", false},
  };
  for (const Case& c : cases) {
    bool coloured = !c.coloured;
    EXPECT_EQ(ansi_line_html(c.line, coloured), c.html) << c.line;
    EXPECT_EQ(coloured, c.coloured) << c.line;
  }
  EXPECT_EQ(without_ansi("\x1B[1;33mGOLD\x1B[0m BOARD"), "GOLD BOARD");

  ReportFigures fig;
  fig.header_lines = {"\x1B[1;33mTHE BOARD\x1B[0m", "\x1B[36mline two"};
  const std::string page = report_page(fig);
  EXPECT_NE(page.find("<h1><span class=\"ansi\"><span class=\"f11 hi\">THE BOARD</span></span></h1>"), std::string::npos);
  EXPECT_NE(page.find("<p><span class=\"ansi\"><span class=\"f6\">line two</span></span></p>"), std::string::npos);
  EXPECT_NE(page.find("<title>THE BOARD &#8211;"), std::string::npos);
  EXPECT_EQ(page.find("?["), std::string::npos);
}

// The page's values carry the zero the bulletin leaves out; its dates are ISO 8601 in
// datetime, and every average is labelled with what it is per.
TEST(ReportWeb, ValuesDatesAndAverageLabels) {
  for (const auto& [shown, page] : std::vector<std::pair<std::string, std::string>>{
           {".1", "0.1"}, {" .5%", "0.5%"}, {"-.5", "-0.5"}, {"12.3", "12.3"}, {" (N/A)", "(N/A)"}, {"0%", "0%"}}) {
    EXPECT_EQ(with_leading_zero(shown), page) << shown;
  }
  EXPECT_EQ(iso_date("11/01/26"), "2026-11-01");
  EXPECT_EQ(iso_date("02/29/88"), "1988-02-29");
  EXPECT_EQ(iso_date("02/29/27"), std::nullopt);
  EXPECT_EQ(iso_date("11/31/26"), std::nullopt);
  EXPECT_EQ(iso_date("1/1/26"), std::nullopt);

  ReportFigures fig;
  fig.period_start = "11/01/26";
  fig.period_end = "11/30/26";
  fig.averages = {{"Calls", "  .7"}, {"Minutes per call", " 12.5"}, {"Message length", " 36"}};
  fig.busiest_hour = {"21", "22", figure(86), "  .1"};
  const std::string page = report_page(fig);
  EXPECT_NE(page.find("<time data-figure=\"period-start\" datetime=\"2026-11-01\">11/01/26</time>"), std::string::npos);
  EXPECT_NE(page.find("<th scope=\"row\">Calls per day</th><td class=\"n\">0.7</td>"), std::string::npos);
  EXPECT_NE(page.find("<th scope=\"row\">Minutes per call</th><td class=\"n\">12.5</td>"), std::string::npos);
  EXPECT_NE(page.find("<th scope=\"row\">Length of a message</th>"), std::string::npos);
  EXPECT_NE(page.find("<td class=\"n\">0.1</td>"), std::string::npos);
  EXPECT_EQ(page.find("Per day</th>"), std::string::npos);
}

TEST(ReportWeb, PastPeriodsTableAndChart) {
  ReportFigures fig;
  EXPECT_EQ(report_page(fig).find("id=\"past-periods\""), std::string::npos);
  fig.past_periods = {{"2026-10", 100, 20, 30, 4, 50}, {"2026-11", 120, 22, 31, 5, 60, true}};
  const std::string page = report_page(fig);
  EXPECT_NE(page.find("<tr><th scope=\"row\">Oct 2026</th><td class=\"n\">100</td><td class=\"n\">20</td>"
                      "<td class=\"n\">30</td><td class=\"n\">4</td><td class=\"n\">50</td></tr>"),
            std::string::npos);
  EXPECT_NE(page.find("<tr class=\"current\"><th scope=\"row\">Nov 2026 (this period)</th><td class=\"n\">120</td>"),
            std::string::npos);
  EXPECT_NE(page.find("<title>Nov 2026: 60 downloads</title>"), std::string::npos);
  EXPECT_NE(page.find("<text class=\"cur\""), std::string::npos);
  // The section comes last, after the user tables.
  EXPECT_GT(page.find("id=\"past-periods\""), page.find("id=\"users\""));
}

}  // namespace
}  // namespace vortalux
