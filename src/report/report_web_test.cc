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
    ctx.store.category_maximum = 9;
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
  EXPECT_NE(p.find(">J\u00FCRGEN &lt;&amp;&gt;</span>"), std::string::npos);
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

}  // namespace
}  // namespace vortalux
