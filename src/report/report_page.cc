/*
 * Builds the report as one self-contained HTML page, with its style sheet and SVG charts inside
 * it. Small helpers make cells, tables and bar charts as strings, and a page writer appends them
 * section by section to a single output buffer, so the order of its calls is the order on the
 * page. Sections that are switched off or have no data add nothing. Strings are joined straight
 * into markup, which means board text has to be converted to HTML before it reaches a table or a
 * chart. Many cells and words carry a data-figure name, by which a figure can be found in the page
 * without relying on its layout.
 */
#include "report/report_page.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <utility>
#include <string_view>
#include <vector>

#include "core/board_files.h"
#include "report/history.h"
#include "report/web_text.h"

namespace vortalux {

namespace {

// Okabe-Ito blue and vermillion: told apart with every common colour-vision deficiency,
// and the downloads are hatched as well, so the two series differ in grey print too.
constexpr const char* style_sheet = R"(
:root{color-scheme:light dark;--fg:#1b1b1b;--bg:#fdfdfb;--muted:#5a5a5a;--rule:#c8c8c8;--stripe:#f1f1ec;
--bar:#0072b2;--bar2:#d55e00;--head:#e8eef3;--mark:#fff3c4}
@media (prefers-color-scheme:dark){:root{--fg:#e6e6e6;--bg:#16181b;--muted:#a8a8a8;--rule:#3c4046;
--stripe:#1f2226;--bar:#56b4e9;--bar2:#e69f00;--head:#232a31;--mark:#3d3413}}
*{box-sizing:border-box}
body{margin:0 auto;max-width:60rem;padding:1rem;font:16px/1.45 system-ui,-apple-system,"Segoe UI",Roboto,sans-serif;
color:var(--fg);background:var(--bg);overflow-wrap:break-word}
header{border-bottom:2px solid var(--rule);margin-bottom:1rem}
h1{font-size:1.6rem;margin:.2rem 0}
h2{font-size:1.25rem;border-bottom:1px solid var(--rule);padding-bottom:.2rem;margin-top:2rem}
h3{font-size:1.05rem;margin:1.2rem 0 .4rem}
.title{font-family:ui-monospace,Menlo,Consolas,monospace;color:var(--muted);font-size:.85rem;margin:0}
.period{font-weight:600}
.ansi{display:inline-block;max-width:100%;font-family:ui-monospace,Menlo,Consolas,monospace;white-space:pre-wrap;
background:#000;color:#aaa;padding:.1rem .4rem}
.ansi .hi{font-weight:700}
.f0{--f:#000}.f1{--f:#a00}.f2{--f:#0a0}.f3{--f:#a50}.f4{--f:#00a}.f5{--f:#a0a}.f6{--f:#0aa}.f7{--f:#aaa}
.f8{--f:#555}.f9{--f:#f55}.f10{--f:#5f5}.f11{--f:#ff5}.f12{--f:#55f}.f13{--f:#f5f}.f14{--f:#5ff}.f15{--f:#fff}
.b0{--b:#000}.b1{--b:#a00}.b2{--b:#0a0}.b3{--b:#a50}.b4{--b:#00a}.b5{--b:#a0a}.b6{--b:#0aa}.b7{--b:#aaa}
.ansi span{color:var(--f,#aaa);background:var(--b,transparent)}
.scroll{overflow-x:auto;-webkit-overflow-scrolling:touch;max-width:100%}
table{border-collapse:collapse;margin:.4rem 0 1rem;font-variant-numeric:tabular-nums}
th,td{padding:.25rem .6rem;border-bottom:1px solid var(--rule);text-align:left;white-space:nowrap}
thead th{background:var(--head)}
tbody tr:nth-child(even){background:var(--stripe)}
tr.current{background:var(--mark)!important;font-weight:600}
td.n,th.n{text-align:right}
figure{margin:.5rem 0 1.2rem}
figcaption{font-weight:600;margin-bottom:.3rem}
svg{width:100%;height:auto;max-width:46rem;display:block}
svg text{fill:var(--fg);font:11px system-ui,sans-serif}
svg .axis{stroke:var(--muted);stroke-width:1}
svg .grid{stroke:var(--rule);stroke-width:.5}
svg .bar{fill:var(--bar)}
svg .bar2{fill:url(#hatch)}
svg .hatchbg{fill:var(--bar2)}
svg .hatchline{stroke:var(--bg);stroke-width:2}
svg .legend{font-size:12px}
svg .s0{fill:#0072b2}svg .s1{fill:#d55e00}svg .s2{fill:#009e73}svg .s3{fill:#cc79a7}svg .s4{fill:#e69f00}
svg .cur{font-weight:700;text-decoration:underline}
footer{margin-top:2rem;color:var(--muted);font-size:.85rem}
@media (max-width:40rem){body{padding:.6rem;font-size:15px}h1{font-size:1.3rem}
th,td{padding:.2rem .35rem;white-space:normal}td.n,th.n{white-space:nowrap}
svg text{font-size:18px}svg .legend{font-size:18px}svg.wide .val{display:none}}
@media print{:root{--fg:#000;--bg:#fff;--muted:#333;--rule:#999;--stripe:#f2f2f2;--head:#e6e6e6;
--bar:#0072b2;--bar2:#d55e00;--mark:#fff3c4}body{max-width:none;padding:0;font-size:11pt}.scroll{overflow:visible}
table{font-size:9pt;line-height:1.2}th,td{padding:.05rem .5rem}
table,figure,tr{break-inside:avoid}thead{display:table-header-group}
h1,h2,h3,figcaption,section>p:not(:last-child){break-after:avoid}
*{-webkit-print-color-adjust:exact;print-color-adjust:exact}}
)";

// Board text goes through here before it is joined into markup. Helpers that take captions, ids,
// heads, rows or bar texts write them as they are and expect finished markup.
std::string h(std::string_view bytes) { return html_text(bytes); }
// Prints the stored value, so a count that wrapped may come out negative.
std::string num(const FigureCount& c) { return std::to_string(c.value); }

// A table cell holding a count, right-aligned; a count that wrapped says so on hover.
std::string count_cell(const FigureCount& c, std::string_view figure = {}) {
  std::string td = "<td class=\"n\"";
  // The name is an optional handle for finding the figure in the page; an empty one leaves the
  // attribute out.
  if (!figure.empty()) td += " data-figure=\"" + std::string(figure) + "\"";
  if (c.wrapped) td += " title=\"this count went past 32767 and wrapped, as the bulletin's does\"";
  return td + ">" + num(c) + "</td>";
}
std::string text_cell(std::string_view bytes, std::string_view figure = {}) {
  std::string td = "<td";
  if (!figure.empty()) td += " data-figure=\"" + std::string(figure) + "\"";
  return td + ">" + h(bytes) + "</td>";
}
std::string value_cell(std::string_view shown) { return "<td class=\"n\">" + h(with_leading_zero(shown)) + "</td>"; }

// The flag in each pair marks a column of numbers, whose heading is then right-aligned like the
// cells below it. The labels are written unescaped, so they must be plain literals.
std::string head_row(std::initializer_list<std::pair<const char*, bool>> columns) {
  std::string s = "<thead><tr>";
  for (const auto& [label, numeric] : columns)
    s += std::string(numeric ? "<th class=\"n\" scope=\"col\">" : "<th scope=\"col\">") + label + "</th>";
  return s + "</tr></thead>";
}

// The surrounding box lets a wide table scroll sideways by itself instead of widening the whole
// page on a narrow screen. The head must bring its own thead element, while the rows are wrapped
// in a tbody here.
std::string table(std::string_view id, const std::string& head, const std::string& rows) {
  std::string t = "<div class=\"scroll\"><table";
  if (!id.empty()) t += " id=\"" + std::string(id) + "\"";
  return t + ">" + head + "<tbody>" + rows + "</tbody></table></div>\n";
}

// One bar of a chart. Its three texts are written into the SVG unescaped and must already be
// markup. The callers fill the fields by position, so a new field belongs at the end.
struct Bar {
  std::string label;  // under the bar
  double height;      // what the bar's height shows
  std::string shown;  // the number over the bar
  std::string title;  // on hover
  // Draws the bar hatched, as the downloads are; it has no effect when a series number is set.
  bool second = false;
  int series = -1;      // of several series: its colour, 0 to 4
  bool marked = false;  // its label stands out (the current period)
};

// Gives one decimal place, so 27.67 becomes "27.7", which is fine enough for chart coordinates. It
// relies on the C locale's decimal point: a decimal comma would break the SVG numbers.
std::string fmt(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.1f", v);
  return b;
}

// A bar chart with its axes labelled. The y axis runs from 0 to the largest height, with
// four grid lines; each bar carries its number above it and its title for hover.
std::string bar_chart(std::string_view id, std::string_view caption, std::string_view x_label,
                      std::string_view y_label, const std::vector<Bar>& bars, size_t group = 1,
                      std::string_view legend = {}) {
  // One width for every chart, so that their texts come out the same size on the page.
  const double width = 720, left = 48, right = 8, top = 22, bottom = 60, plot_h = 180;
  // Only grouped charts leave space between groups. With 15 bars in groups of five there are three
  // groups, so 30 units go to gaps and each bar's slot is (664 - 30) / 15, about 42.3 units wide.
  const double gap = group > 1 ? 10 : 0;
  const double groups = static_cast<double>((bars.size() + group - 1) / group);
  // Counting at least one bar avoids a division by zero when the chart is empty.
  const double slot = (width - left - right - gap * groups) / static_cast<double>(std::max<size_t>(bars.size(), 1));
  const double height = top + plot_h + bottom;
  // Starting at zero keeps the scale from going below the base line when there are no bars.
  double top_value = 0;
  for (const Bar& b : bars) top_value = std::max(top_value, b.height);
  // Four grid steps of a whole, round size (1, 1.5, 2, 2.5, 3, 4, 5, 6 or 8 times a power
  // of ten) that reach the tallest bar.
  double step = 1;
  // For a tallest bar of 130 the first round ends at step 8, which reaches only 32. The next round
  // tries 10, 15, 20, 25 and 30, then stops at 40, giving a scale of 160. Steps that are not
  // whole, such as 1.5 in the first round, are passed over. Up to 4 the loop does not run and the
  // step stays 1, so the scale cannot be zero.
  for (double power = 1; step * 4 < top_value; power *= 10) {
    for (double m : {1.0, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0}) {
      step = m * power;
      if (step == static_cast<long long>(step) && step * 4 >= top_value) break;
    }
  }
  const double scale = step * 4;
  // SVG's y grows downwards, so zero lies at the bottom of the plot (202) and the full scale at
  // its top (22).
  auto y_of = [&](double v) { return top + plot_h - v / scale * plot_h; };

  // A chart scales to the page's width. One of many bars ("wide") leaves the numbers over
  // its bars out on a narrow screen, where they would run together; each bar's title and
  // the tables beside the chart still give them.
  const bool wide = bars.size() > 14;
  // The caption is used again below as the drawing's spoken label, inside an attribute, so it must
  // not contain a double quote.
  std::string s = "<figure id=\"" + std::string(id) + "\"><figcaption>" + std::string(caption) + "</figcaption>";
  s += "<div class=\"scroll\">";
  s += "<svg" + std::string(wide ? " class=\"wide\"" : "") + " viewBox=\"0 0 " + fmt(width) + " " + fmt(height) +
       "\" role=\"img\" aria-label=\"" + std::string(caption) + "\" xmlns=\"http://www.w3.org/2000/svg\">";
  // The hatching of the second series, defined once on the page: only the transfer chart
  // has one.
  if (std::any_of(bars.begin(), bars.end(), [](const Bar& b) { return b.second; })) {
    // The style sheet fills the second series through this pattern's id, so the id must stay the
    // same in both places.
    s += "<defs><pattern id=\"hatch\" width=\"6\" height=\"6\" patternUnits=\"userSpaceOnUse\" "
         "patternTransform=\"rotate(45)\"><rect class=\"hatchbg\" width=\"6\" height=\"6\"/>"
         "<line class=\"hatchline\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"6\"/></pattern></defs>";
  }
  // Four steps need five lines, the base line included.
  for (int k = 0; k <= 4; ++k) {
    double v = scale * k / 4;
    double y = y_of(v);
    s += "<line class=\"grid\" x1=\"" + fmt(left) + "\" x2=\"" + fmt(width - right) + "\" y1=\"" + fmt(y) +
         "\" y2=\"" + fmt(y) + "\"/>";
    // Whole values are shown without a decimal part: a scale of 160 is labelled 0, 40, 80, 120 and
    // 160.
    std::string tick = v == static_cast<long long>(v) ? std::to_string(static_cast<long long>(v)) : fmt(v);
    s += "<text x=\"" + fmt(left - 4) + "\" y=\"" + fmt(y + 4) + "\" text-anchor=\"end\">" + tick + "</text>";
  }
  s += "<line class=\"axis\" x1=\"" + fmt(left) + "\" x2=\"" + fmt(left) + "\" y1=\"" + fmt(top) + "\" y2=\"" +
       fmt(top + plot_h) + "\"/>";
  s += "<line class=\"axis\" x1=\"" + fmt(left) + "\" x2=\"" + fmt(width - right) + "\" y1=\"" +
       fmt(top + plot_h) + "\" y2=\"" + fmt(top + plot_h) + "\"/>";
  // The turn is made about the text's own position, so the coordinates in the rotation must match
  // x and y. Otherwise the label would swing away from the axis.
  s += "<text x=\"12\" y=\"" + fmt(top + plot_h / 2) + "\" text-anchor=\"middle\" transform=\"rotate(-90 12 " +
       fmt(top + plot_h / 2) + ")\">" + std::string(y_label) + "</text>";
  s += "<text x=\"" + fmt(left + (width - left - right) / 2) + "\" y=\"" + fmt(height - 4) +
       "\" text-anchor=\"middle\">" + std::string(x_label) + "</text>";
  // Half a gap goes before the first group and the other half remains after the last, which adds
  // up to the one gap per group taken off when the slot was worked out.
  double x = left + gap / 2;
  for (size_t i = 0; i < bars.size(); ++i) {
    if (group > 1 && i > 0 && i % group == 0) x += gap;
    const Bar& b = bars[i];
    double y = y_of(b.height);
    // The bar fills 70 percent of its slot and is centred in it, so neighbours do not touch.
    double w = slot * 0.7;
    double bx = x + (slot - w) / 2;
    // The title comes first inside the group, where browsers look for the hover text, and the
    // group lets it cover both the bar and its number.
    s += "<g><title>" + b.title + "</title>";
    // A series number takes precedence over the second-series flag. The style sheet has colours
    // for s0 to s4 only.
    std::string kind = b.series >= 0 ? "s" + std::to_string(b.series) : b.second ? "bar2" : "bar";
    s += "<rect class=\"" + kind + "\" x=\"" + fmt(bx) + "\" y=\"" + fmt(y) +
         "\" width=\"" + fmt(w) + "\" height=\"" + fmt(top + plot_h - y) + "\"/>";
    s += "<text class=\"val\" x=\"" + fmt(x + slot / 2) + "\" y=\"" + fmt(y - 4) + "\" text-anchor=\"middle\">" +
         b.shown + "</text></g>";
    if (!b.label.empty()) {
      // In a grouped chart the label belongs to the group's first bar. At that point x is still
      // the group's left edge, so half of the group's slots leads to its middle; the other bars
      // must have empty labels.
      double lx = group > 1 ? x + slot * static_cast<double>(group) / 2 : x + slot / 2;
      // A label of words takes a line per word, so that it stays within its bar's width.
      s += "<text" + std::string(b.marked ? " class=\"cur\"" : "") + " x=\"" + fmt(lx) + "\" y=\"" +
           fmt(top + plot_h + 15) + "\" text-anchor=\"middle\">";
      // Splits the label at its spaces: "AB CD" gives "AB" from 0 to 2, then "CD" from 3 to 5,
      // after which from is 6 and the loop ends. Every piece repeats the x position, since it
      // would otherwise continue to the right of the word before it.
      size_t from = 0, line = 0;
      for (size_t to; from <= b.label.size(); from = to + 1, ++line) {
        to = std::min(b.label.find(' ', from), b.label.size());
        s += "<tspan x=\"" + fmt(lx) + "\" dy=\"" + std::string(line == 0 ? "0" : "1.1em") + "\">" +
             b.label.substr(from, to - from) + "</tspan>";
      }
      s += "</text>";
    }
    x += slot;
  }
  // The legend is drawn inside the SVG, so it uses the chart's coordinates and has to be placed by
  // the caller.
  if (!legend.empty()) s += std::string(legend);
  return s + "</svg></div></figure>\n";
}

// Collects the page in one buffer. The section methods append to it and return nothing, which is
// why they work only in the order page() calls them.
class PageWriter {
 public:
  explicit PageWriter(const ReportFigures& fig) : fig_(fig) {}

  std::string page() {
    // The title element cannot hold markup, so the colour codes are removed from the first header
    // line here, while the h1 below keeps its colours.
    std::string heading =
        fig_.header_lines.empty() ? "Statistics bulletin" : h(trimmed_text(without_ansi(fig_.header_lines[0])));
    // Assigning instead of appending starts the page afresh. The version macro must be a string
    // literal, since it is joined to its neighbours by the compiler.
    out_ = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<meta name=\"generator\" content=\"vortalux " VORTALUX_VERSION "\">\n<title>" +
           heading + " &#8211; " + h(fig_.period_start) + " to " + h(fig_.period_end) + "</title>\n<style>" +
           style_sheet + "</style>\n</head>\n<body>\n";
    header();
    out_ += "<main>\n";
    performers();
    droppers();
    system_statistics();
    averages();
    popular_files();
    bulletins();
    average_user();
    users();
    past_periods();
    out_ += "</main>\n<footer><p>Made by vortalux " VORTALUX_VERSION " from the board's activity log, beside "
            "its bulletin " + h(board_files::bulletin(fig_.shape.bbs_path, fig_.shape.bulletin_number)) +
            ".</p></footer>\n</body>\n</html>\n";
    return out_;
  }

 private:
  // The header lines as the bulletin shows them; a line that the sysop coloured is drawn
  // as on the callers' screens, light grey on black with its colours. The sysop's name is
  // not shown: the bulletin does not print it.
  static std::string header_line(const std::string& line) {
    // Set by the conversion through its second argument. The converted line is therefore stored
    // first, and the flag is read only afterwards.
    bool coloured = false;
    std::string shown = ansi_line_html(trimmed_text(line), coloured);
    return coloured ? "<span class=\"ansi\">" + shown + "</span>" : shown;
  }

  // The first header line becomes the main heading and the rest become paragraphs. With no header
  // lines a fixed heading is used, and the loop, which starts at 1, adds nothing.
  void header() {
    out_ += "<header>\n<p class=\"title\">" + h(trimmed_text(fig_.title_line)) + "</p>\n<h1>" +
            (fig_.header_lines.empty() ? std::string("Statistics bulletin") : header_line(fig_.header_lines[0])) +
            "</h1>\n";
    for (size_t i = 1; i < fig_.header_lines.size(); ++i) out_ += "<p>" + header_line(fig_.header_lines[i]) + "</p>\n";
    out_ += "<p class=\"period\">Reporting period: <time data-figure=\"period-start\"" + datetime(fig_.period_start) +
            ">" + h(fig_.period_start) + "</time> to <time data-figure=\"period-end\"" + datetime(fig_.period_end) + ">" +
            h(fig_.period_end) + "</time></p>\n</header>\n";
  }

  // Returns the whole attribute with its leading space, or nothing for a text that is no date. The
  // text itself is still shown in that case, just without a machine-readable form.
  static std::string datetime(const std::string& mmddyy) {
    auto iso = iso_date(mmddyy);
    return iso ? " datetime=\"" + *iso + "\"" : "";
  }

  // Each call must be matched by end_section(). Methods that may skip their section return before
  // they open it, so the tags stay balanced.
  void section(const char* id, const char* title) {
    out_ += "<section id=\"" + std::string(id) + "\">\n<h2>" + title + "</h2>\n";
  }
  void end_section() { out_ += "</section>\n"; }

  void performers() {
    if (!fig_.performers_shown) return;
    section("top-performers", "Top performers");
    std::string rows;
    for (const Performer& p : fig_.performers) {
      // Only the top caller's row gets figure names, "top-caller-name" and "top-caller-count". The
      // comparison is with the exact role text, so a change of that text would silently drop them.
      std::string key = p.role == "High Caller" ? "top-caller" : "";
      rows += "<tr><th scope=\"row\">" + h(p.role) + "</th>" + text_cell(p.name, key.empty() ? "" : key + "-name") +
              count_cell(p.count, key.empty() ? "" : key + "-count") + "<td class=\"n\">" +
              (p.other ? num(*p.other) + (p.role == "High Uploader" ? " downloads" : " uploads") : "") + "</td></tr>";
    }
    out_ += table("performers", head_row({{"", false}, {"User", false}, {"Count", true}, {"Versus", true}}), rows);
    end_section();
  }

  void droppers() {
    if (!fig_.droppers_shown) return;
    section("carrier-droppers", "Carrier droppers");
    out_ += "<p>These users dropped carrier more often than the norm.</p>\n";
    std::string rows;
    for (const NamedCount& d : fig_.droppers) rows += "<tr>" + text_cell(d.name) + count_cell(d.count) + "</tr>";
    out_ += table("droppers", head_row({{"User", false}, {"Carrier drops", true}}), rows);
    end_section();
  }

  // Turns counts into chart bars. The suffix goes into the hover text only, so an hour labelled
  // "13" with 42 calls reads "13:00: 42 calls (7%)" on hover but keeps the short "13" under its
  // bar.
  static std::vector<Bar> count_bars(const std::vector<ChartBar>& v, const char* unit, const char* label_suffix = "") {
    std::vector<Bar> bars;
    for (const ChartBar& b : v) {
      std::string label = h(b.label) + label_suffix;
      // A wrapped count can be negative and would give the bar a negative height. The height is
      // held at zero, while the number shown keeps its real value.
      bars.push_back({h(b.label), static_cast<double>(std::max<Count>(b.count.value, 0)), num(b.count),
                      label + ": " + num(b.count) + " " + unit + " (" + std::to_string(b.share) + "%)"});
    }
    return bars;
  }

  void system_statistics() {
    section("system-statistics", "System statistics");
    out_ += "<p>Most active day was <strong data-figure=\"busiest-day\">" + h(fig_.busiest_day) +
            "</strong>, with a total of <strong data-figure=\"busiest-day-calls\">" + num(fig_.busiest_day_calls) +
            "</strong> calls.</p>\n";
    out_ += "<p>Total calls received during the reporting period: <strong data-figure=\"total-calls\">" +
            num(fig_.total_calls) + "</strong>.</p>\n";
    out_ += bar_chart("chart-hours", "Calls by hour", "Hour of the day", "Calls",
                      count_bars(fig_.calls_by_hour, "calls", ":00"));
    std::string rows;
    // Appends one row to the shared row text, so both calls below must come before the table is
    // made from it. The key prefixes the figure names, as in "busiest-hour" and "busiest-calls".
    auto frame = [&](const char* what, const HourFrame& f, const char* key) {
      rows += "<tr><th scope=\"row\">" + std::string(what) + "</th><td data-figure=\"" + key + "-hour\">" + h(f.from) +
              ":00 to " + h(f.to) + ":00</td>" + count_cell(f.calls, std::string(key) + "-calls") +
              value_cell(f.average) + "</tr>";
    };
    frame("Most traffic", fig_.busiest_hour, "busiest");
    frame("Least traffic", fig_.quietest_hour, "quietest");
    out_ += table("hour-frames", head_row({{"", false}, {"Hour", false}, {"Calls", true}, {"Calls per day", true}}),
                  rows);
    // Totals and shares are switched separately, and either one is enough to bring up the table.
    // The rows, the total line and the head each test the same two flags, so that their columns
    // match.
    if (fig_.speed_totals_shown || fig_.speed_shares_shown) {
      out_ += "<h3>Calls by speed</h3>\n";
      rows.clear();
      for (size_t i = 0; i < fig_.calls_by_speed.size(); ++i) {
        const NamedCount& c = fig_.calls_by_speed[i];
        rows += "<tr><th scope=\"row\">" + h(c.name) + " baud</th>";
        if (fig_.speed_totals_shown) rows += count_cell(c.count, "calls-" + c.name);
        // Shares are matched to speeds by position, so the two lists must run in the same order
        // and there must be a share for every speed.
        if (fig_.speed_shares_shown) rows += value_cell(fig_.speed_shares[i].text);
        rows += "</tr>";
      }
      if (fig_.speed_totals_shown) {
        // The empty cell fills the share column, which has no total.
        rows += "<tr><th scope=\"row\">Total</th>" + count_cell(fig_.total_calls) +
                (fig_.speed_shares_shown ? "<td></td>" : "") + "</tr>";
      }
      // Written by hand because the number of columns varies, while head_row() takes a fixed list.
      std::string head = "<thead><tr><th scope=\"col\">Speed</th>";
      if (fig_.speed_totals_shown) head += "<th class=\"n\" scope=\"col\">Calls</th>";
      if (fig_.speed_shares_shown) head += "<th class=\"n\" scope=\"col\">Share</th>";
      out_ += table("calls-by-speed", head + "</tr></thead>", rows);
    }
    if (!fig_.calls_by_weekday.empty()) {
      out_ += bar_chart("chart-weekdays", "Calls by day of the week", "Day of the week", "Calls",
                        count_bars(fig_.calls_by_weekday, "calls"));
    }
    // There is no unit to name here, so the hover texts made by count_bars() are replaced below.
    // The new ones also say what the percentage is a share of.
    std::vector<Bar> functions = count_bars(fig_.functions, "");
    for (size_t i = 0; i < functions.size(); ++i) {
      const ChartBar& b = fig_.functions[i];
      functions[i].title = h(b.label) + ": " + num(b.count) + " (" + std::to_string(b.share) + "% of all functions)";
    }
    out_ += bar_chart("chart-functions", "System functions", "Function", "Count", functions);
    end_section();
  }

  void averages() {
    section("averages", "Averages, efficiency and events");
    out_ += "<p>All system areas reviewed over the <span data-figure=\"day-count\">" + num(fig_.day_count) +
            "</span> day reporting period.</p>\n";
    // Most of the averages are per day; two are per call and per message, and each row
    // says what it is an average of.
    static constexpr std::pair<const char*, const char*> average_labels[] = {
        {"Calls", "Calls per day"},
        {"Minutes per call", "Minutes per call"},
        {"Messages written", "Messages written per day"},
        {"Message length", "Length of a message"},
        {"Uploads", "Uploads per day"},
        {"Downloads", "Downloads per day"},
        {"Bulletins read", "Bulletins read per day"},
        {"Online programs run", "Online programs run per day"}};
    std::string rows;
    for (const ShownValue& v : fig_.averages) {
      // A label without an entry in the list above is shown unchanged, so a new average still gets
      // its row.
      std::string label = v.label;
      for (const auto& [key, text] : average_labels) {
        if (v.label == key) label = text;
      }
      rows += "<tr><th scope=\"row\">" + h(label) + "</th>" + value_cell(v.text) + "</tr>";
    }
    out_ += "<h3>Averages</h3>\n" + table("averages-per-day", head_row({{"Average", false}, {"Value", true}}), rows);
    rows.clear();
    for (const ShownValue& v : fig_.efficiency) {
      // The peak day's row also names the date. Both branches already convert their text, so the
      // label is added below without a second conversion, unlike in the averages table.
      std::string label = v.label == "Peak day" ? "Peak day (" + h(fig_.peak_day) + ")" : h(v.label);
      rows += "<tr><th scope=\"row\">" + label + "</th>" + value_cell(v.text) + "</tr>";
    }
    out_ += "<h3>Average system efficiency</h3>\n<p>The share of the day's minutes spent on line.</p>\n" +
            table("efficiency", head_row({{"Time", false}, {"Share", true}}), rows);
    rows.clear();
    for (const ProtocolRow& p : fig_.protocols) {
      rows += "<tr><th scope=\"row\">" + h(p.name) + "</th>" + count_cell(p.uploads) + value_cell(p.upload_share) +
              count_cell(p.downloads) + value_cell(p.download_share) + "</tr>";
    }
    // The empty cells keep the totals under their own columns, as the shares have none.
    rows += "<tr><th scope=\"row\">All</th>" + count_cell(fig_.all_uploads, "uploads") + "<td></td>" +
            count_cell(fig_.all_downloads, "downloads") + "<td></td></tr>";
    out_ += "<h3>File transfer totals</h3>\n" +
            table("transfers", head_row({{"Protocol", false}, {"Uploads", true}, {"Share of uploads", true},
                                                {"Downloads", true}, {"Share of downloads", true}}),
                  rows);
    if (!fig_.events.empty()) {
      rows.clear();
      for (const EventFigure& e : fig_.events) rows += "<tr><th scope=\"row\">" + h(e.label) + "</th>" + count_cell(e.count) + "</tr>";
      out_ += "<h3>Events</h3>\n" + table("events", head_row({{"Event", false}, {"Count", true}}), rows);
    }
    if (fig_.transfer_chart_shown) {
      std::vector<Bar> bars;
      // Every protocol gives two neighbouring bars, uploads first, which fits the group size of 2
      // passed to the chart. The downloads list is read by the same index and must be as long as
      // the uploads list. Heights are percentages of each direction's own total, so the pair can
      // be compared even when far more files went one way.
      for (size_t i = 0; i < fig_.transfer_uploads.size(); ++i) {
        const ChartBar& u = fig_.transfer_uploads[i];
        const ChartBar& d = fig_.transfer_downloads[i];
        bars.push_back({h(u.label), static_cast<double>(u.share), std::to_string(u.share) + "%",
                        h(u.label) + " uploads: " + num(u.count) + " (" + std::to_string(u.share) + "% of uploads)"});
        // The label is left empty because the upload bar's label is already centred under the
        // pair.
        bars.push_back({"", static_cast<double>(d.share), std::to_string(d.share) + "%",
                        h(d.label) + " downloads: " + num(d.count) + " (" + std::to_string(d.share) + "% of downloads)",
                        true});
      }
      // Placed by hand in the 22 units left free above the plot.
      std::string legend =
          "<g class=\"legend\"><rect class=\"bar\" x=\"60\" y=\"4\" width=\"12\" height=\"12\"/>"
          "<text x=\"76\" y=\"14\">uploads</text><rect class=\"bar2\" x=\"140\" y=\"4\" width=\"12\" height=\"12\"/>"
          "<text x=\"156\" y=\"14\">downloads</text></g>";
      out_ += bar_chart("chart-transfers", "File transfers by protocol", "Protocol",
                        "% of uploads / of downloads", bars, 2, legend);
    }
    end_section();
  }

  // Ranks follow the order of the list, counted from 1. Marking the first row gives it the
  // "top-file" figure names; only the period's table asks for this, so the names occur once on the
  // page.
  void file_table(const char* id, const std::vector<NamedCount>& files, bool mark_first) {
    std::string rows;
    long long rank = 0;
    for (const NamedCount& f : files) {
      ++rank;
      bool first = mark_first && rank == 1;
      rows += "<tr><td class=\"n\">" + std::to_string(rank) + "</td>" + text_cell(f.name, first ? "top-file-name" : "") +
              count_cell(f.count, first ? "top-file-count" : "") + "</tr>";
    }
    out_ += table(id, head_row({{"#", true}, {"File", false}, {"Downloads", true}}), rows);
  }

  void popular_files() {
    if (!fig_.popular_files_shown) return;
    section("popular-files", "Popular files");
    out_ += "<h3>Most popular files of all time</h3>\n";
    file_table("files-all-time", fig_.all_time_files, false);
    out_ += "<h3>Files downloaded during the reporting period</h3>\n";
    file_table("files-period", fig_.period_files, true);
    out_ += "<p data-figure=\"ratio\">" + h(trimmed_text(fig_.ratio_text)) + "</p>\n";
    end_section();
  }

  void bulletins() {
    if (!fig_.bulletins_shown) return;
    section("bulletins", "Bulletin readership");
    std::string rows;
    for (const NamedCount& b : fig_.bulletin_reads) rows += "<tr><th scope=\"row\">Bulletin " + h(b.name) + "</th>" + count_cell(b.count) + "</tr>";
    out_ += table("bulletin-reads", head_row({{"Bulletin", false}, {"Times read", true}}), rows);
    // Having no most-read bulletin is a normal outcome and gets a sentence of its own instead of
    // an empty name.
    if (fig_.most_read_bulletin) {
      out_ += "<p>Bulletin read most was <strong data-figure=\"most-read-bulletin\">" + h(fig_.most_read_bulletin->name) +
              "</strong>, for a total of <strong data-figure=\"most-read-count\">" + num(fig_.most_read_bulletin->count) +
              "</strong> times.</p>\n";
    } else {
      out_ += "<p>No bulletin in these lists was read.</p>\n";
    }
    end_section();
  }

  void average_user() {
    section("average-user", "The average user");
    // The keys are the ones used as member names in the JSON, paired here with wording for
    // readers. A key without an entry is shown as it is.
    static constexpr std::pair<const char*, const char*> labels[] = {
        {"calls", "Calls"}, {"bulletins_read", "Bulletins read"}, {"messages", "Messages written"},
        {"uploads", "Files uploaded"}, {"downloads", "Files downloaded"}, {"sysop_pages", "Pages to the sysop"},
        {"time_limit_exceeded", "Time limit exceeded"}, {"normal_logoffs", "Normal log-offs"},
        {"carrier_drops", "Carrier drops"}};
    std::string rows;
    for (const PerUser& p : fig_.average_user) {
      std::string label = p.key;
      for (const auto& [key, text] : labels) {
        if (p.key == key) label = text;
      }
      rows += "<tr><th scope=\"row\">" + h(label) + "</th>" + count_cell(p.total) + value_cell(p.average) + "</tr>";
    }
    out_ += "<p>Over the period's " + std::to_string(fig_.user_count) + " users.</p>\n";
    out_ += table("average-user-table",
                  head_row({{"During the period", false}, {"All users", true}, {"Per user", true}}), rows);
    end_section();
  }

  // Writes the period's table and the cumulative one. Rank and order come from the rows
  // themselves; nothing is sorted or cut here.
  void user_table(const char* id, const UserTable& t) {
    out_ += "<p>" + h(trimmed_text(t.high_category_label)) + " selected as high category.</p>\n";
    std::string rows;
    for (const UserRow& r : t.rows) {
      rows += "<tr><td class=\"n\">" + std::to_string(r.rank) + "</td>" + text_cell(r.name) + count_cell(r.calls) +
              count_cell(r.messages) + count_cell(r.uploads) + count_cell(r.downloads) + count_cell(r.drops) + "</tr>";
    }
    out_ += table(id, head_row({{"#", true}, {"User", false}, {"Calls", true}, {"Messages", true},
                                {"Uploads", true}, {"Downloads", true}, {"Carrier drops", true}}),
                  rows);
  }

  void users() {
    section("users", "User statistics");
    out_ += "<p>User statistics during the " + num(fig_.day_count) + " day reporting period.</p>\n";
    // Said once, ahead of both tables, since the same limit is not repeated for the cumulative
    // one.
    if (fig_.listed_only) {
      out_ += "<p>Your sysop has elected to list only the high " + std::to_string(*fig_.listed_only) + " users.</p>\n";
    }
    user_table("users-current", fig_.current);
    if (fig_.cumulative) {
      out_ += "<h3>Cumulative user statistics</h3>\n";
      user_table("users-cumulative", *fig_.cumulative);
    }
    end_section();
  }

  // The periods of the history folder beside this one: calls, callers, messages, uploads
  // and downloads of each, as a table and as a chart of one group of bars per period.
  void past_periods() {
    // Without any history entries there is no section at all, not an empty chart.
    if (fig_.past_periods.empty()) return;
    section("past-periods", "Past periods");
    out_ += "<p>The last " + std::to_string(fig_.past_periods.size()) +
            (fig_.past_periods.size() == 1 ? " period" : " periods") +
            " kept in the history folder, this one marked.</p>\n";
    // This order is shared by the values array, the table's head, the series colours and the
    // legend. The group size and both loops count five, so another measure has to be added in each
    // of these places.
    static constexpr const char* measures[] = {"calls", "callers", "messages", "uploads", "downloads"};
    std::string rows;
    std::vector<Bar> bars;
    for (const PastPeriod& p : fig_.past_periods) {
      const long long values[] = {p.calls, p.callers, p.messages, p.uploads, p.downloads};
      std::string label = h(history_label(p.key));
      rows += std::string(p.current ? "<tr class=\"current\">" : "<tr>") + "<th scope=\"row\">" + label +
              (p.current ? " (this period)" : "") + "</th>";
      // Each period adds one table row and five bars. Only the first bar carries the period's
      // label, which the chart centres under the group, and the series number picks the colour.
      // Negative values get a bar of no height but keep their number.
      for (size_t m = 0; m < 5; ++m) {
        rows += "<td class=\"n\">" + std::to_string(values[m]) + "</td>";
        bars.push_back({m == 0 ? label : "", static_cast<double>(std::max(values[m], 0LL)), std::to_string(values[m]),
                        label + ": " + std::to_string(values[m]) + " " + measures[m], false, static_cast<int>(m),
                        p.current});
      }
      rows += "</tr>";
    }
    out_ += table("past-periods-table", head_row({{"Period", false}, {"Calls", true}, {"Callers", true},
                                                  {"Messages", true}, {"Uploads", true}, {"Downloads", true}}),
                  rows);
    // The entries stand 130 units apart, at 60, 190, 320, 450 and 580, so the last one still fits
    // into the chart's width of 720.
    std::string legend = "<g class=\"legend\">";
    for (size_t m = 0; m < 5; ++m) {
      double x = 60 + 130 * static_cast<double>(m);
      legend += "<rect class=\"s" + std::to_string(m) + "\" x=\"" + fmt(x) + "\" y=\"4\" width=\"12\" height=\"12\"/>" +
                "<text x=\"" + fmt(x + 16) + "\" y=\"14\">" + measures[m] + "</text>";
    }
    legend += "</g>";
    // The group size must equal the number of bars added per period. From three periods on there
    // are 15 bars or more, so the numbers over the bars are hidden on narrow screens and the table
    // above carries them.
    out_ += bar_chart("chart-past-periods", "Calls, callers, messages, uploads and downloads by period", "Period",
                      "Count", bars, 5, legend);
    end_section();
  }

  const ReportFigures& fig_;
  // The page so far; every section method adds to its end.
  std::string out_;
};

}  // namespace

// The writer only borrows the figures and is gone once the text has been returned.
std::string report_page(const ReportFigures& fig) { return PageWriter(fig).page(); }

}  // namespace vortalux
