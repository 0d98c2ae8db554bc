/*
 * Turns the report's finished figures into one JSON object and returns it as indented text. A
 * writer made for a single call builds the object section by section, each section method
 * returning the value of one top-level member, and the ordered JSON type keeps the members as
 * inserted. Board text is converted to UTF-8 on the way in, and counts pass through one helper
 * that notes where a wrapped one was put. Those notes become the last member, so the sections have
 * to be built before it. A section the bulletin leaves out stays in the object as null, which sets
 * it apart from one that is shown but empty.
 */
#include "report/report_json.h"

#include <cctype>
#include <nlohmann/json.hpp>
#include <vector>

#include "report/web_text.h"

namespace vortalux {

namespace {

using Json = nlohmann::ordered_json;

// Builds the object and keeps the JSON Pointer of every count that has wrapped.
class JsonWriter {
 public:
  // Only a reference is kept, so the figures must outlive the writer.
  explicit JsonWriter(const ReportFigures& fig) : fig_(fig) {}

  // Meant to be called once per writer: the list of wrapped counts is not cleared, so a second
  // call would list the same places twice.
  Json document() {
    Json j;
    j["format_version"] = json_format_version;
    j["format_minor_version"] = json_format_minor_version;
    // A braced list whose elements are all pairs starting with a string becomes an object; any
    // other braced list becomes an array. The section methods below rely on this rule as well.
    j["generator"] = {{"name", "vortalux"}, {"version", VORTALUX_VERSION}};
    j["period"] = {{"start", text(fig_.period_start)},
                   {"end", text(fig_.period_end)},
                   {"day_count", count(fig_.day_count, "/period/day_count")},
                   {"start_iso", date(fig_.period_start)},
                   {"end_iso", date(fig_.period_end)}};
    j["board"] = {{"title_line", text(fig_.title_line)}, {"header_lines", texts(fig_.header_lines)},
                  {"sysop_name", text(fig_.shape.sysop_name)}};
    j["settings"] = settings();
    j["top_performers"] = performers();
    // The path repeats the member's name because the pointers are put together by hand. Renaming a
    // member means changing its path too, or the wrapped counts point at nothing.
    j["carrier_droppers"] = named_counts(fig_.droppers_shown, fig_.droppers, "/carrier_droppers", "drops");
    j["system_statistics"] = system_statistics();
    j["averages"] = averages();
    j["transfers"] = transfers();
    j["events"] = events();
    j["popular_files"] = popular_files();
    j["bulletin_readership"] = bulletins();
    j["average_user"] = average_user();
    j["users"] = user_table(fig_.current, "/users");
    // A default-made value is null, so the member is present even when there is no cumulative
    // table.
    j["cumulative_users"] = fig_.cumulative ? user_table(*fig_.cumulative, "/cumulative_users") : Json();
    // Last, as it is known only once every count is in.
    j["wrapped_counts"] = wrapped_;
    return j;
  }

 private:
  // The JSON library throws while writing out a string that is not valid UTF-8, so board bytes
  // above 127 must be converted before they go in.
  static std::string text(const std::string& bytes) { return cp437_to_utf8(bytes); }
  static Json texts(const std::vector<std::string>& v) {
    // Starting from an array makes an empty list come out as [] and not as null.
    Json a = Json::array();
    for (const auto& s : v) a.push_back(text(s));
    return a;
  }
  // Makes a member name or role code from a printed label: "High Caller" becomes "high_caller".
  // The cast to unsigned char is needed because tolower is undefined for negative values.
  static std::string key_of(const std::string& label) {
    std::string k;
    for (char c : label) k += c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return k;
  }
  // The ISO 8601 form of an MM/DD/YY text, null for a text that is no date.
  static Json date(const std::string& mmddyy) {
    auto iso = iso_date(mmddyy);
    return iso ? Json(*iso) : Json();
  }
  // Reads the number back from the text the figures hold for display, so no second calculation can
  // disagree with it. The result is null when the text yields no number.
  static Json number(const std::string& shown) {
    auto v = shown_number(shown);
    return v ? Json(*v) : Json();
  }

  // Returns the value as it stands, wrapped or not, and notes the place when it has wrapped. The
  // path must be exactly where the caller puts the value, such as "/top_performers/0/count", and
  // each place should be counted once.
  Json count(const FigureCount& c, const std::string& at) {
    if (c.wrapped) wrapped_.push_back(at);
    return c.value;
  }

  // Holds no counts that can wrap, so it needs no paths and can be const.
  Json settings() const {
    const ReportShape& s = fig_.shape;
    return {{"bbs_path", text(s.bbs_path)},
            {"bulletin_number", text(s.bulletin_number)},
            {"show_quotes", s.show_quotes},
            {"show_high_caller", s.show_high_caller},
            {"show_high_writer", s.show_high_writer},
            {"show_high_uploader", s.show_high_uploader},
            {"show_high_downloader", s.show_high_downloader},
            {"show_high_dropper", s.show_high_dropper},
            {"show_dropper_list", s.show_dropper_list},
            {"dropper_threshold", s.dropper_threshold},
            {"show_system_stats", s.show_system_stats},
            {"show_call_breakdown", s.show_call_breakdown},
            {"show_popular_files", s.show_popular_files},
            {"show_bulletin_stats", s.show_bulletin_stats},
            {"bulletin_group_count", s.bulletin_group_count},
            {"high_category", s.high_category},
            {"limit_user_list", s.limit_user_list},
            {"user_list_limit", s.user_list_limit},
            {"show_cumulative_stats", s.show_cumulative_stats}};
  }

  // Null means the section is switched off, while an empty array means it is on with nobody to
  // name. The index serves as the path's array position because each performer adds exactly one
  // element.
  Json performers() {
    if (!fig_.performers_shown) return Json();
    Json a = Json::array();
    for (size_t i = 0; i < fig_.performers.size(); ++i) {
      const Performer& p = fig_.performers[i];
      std::string at = "/top_performers/" + std::to_string(i);
      Json o = {{"role", key_of(p.role)}, {"name", text(p.name)}, {"count", count(p.count, at + "/count")}};
      // The member is left out altogether, not set to null, for a role that has no opposite count.
      if (p.other) o["other"] = count(*p.other, at + "/other");
      a.push_back(o);
    }
    return a;
  }

  // The last argument names the count's member and also ends its path, so the two cannot drift
  // apart: "drops" for the third entry gives "/carrier_droppers/2/drops".
  Json named_counts(bool shown, const std::vector<NamedCount>& v, const std::string& at, const char* what) {
    if (!shown) return Json();
    Json a = Json::array();
    for (size_t i = 0; i < v.size(); ++i) {
      a.push_back({{"name", text(v[i].name)}, {what, count(v[i].count, at + "/" + std::to_string(i) + "/" + what)}});
    }
    return a;
  }

  // Works like the named counts, but the caller also chooses the label's member ("hour" or "day")
  // and the bar's share is added as a percentage.
  Json bars(const std::vector<ChartBar>& v, const std::string& at, const char* label, const char* what) {
    Json a = Json::array();
    for (size_t i = 0; i < v.size(); ++i) {
      a.push_back({{label, text(v[i].label)},
                   {what, count(v[i].count, at + "/" + std::to_string(i) + "/" + what)},
                   {"percent", v[i].share}});
    }
    return a;
  }

  Json hour_frame(const HourFrame& h, const std::string& at) {
    return {{"from", text(h.from)},
            {"to", text(h.to)},
            {"calls", count(h.calls, at + "/calls")},
            {"calls_per_day", number(h.average)}};
  }

  Json system_statistics() {
    const std::string at = "/system_statistics";
    Json j;
    j["busiest_day"] = {{"date", text(fig_.busiest_day)},
                        {"calls", count(fig_.busiest_day_calls, at + "/busiest_day/calls")},
                        {"date_iso", date(fig_.busiest_day)}};
    j["total_calls"] = count(fig_.total_calls, at + "/total_calls");
    Json speed = Json::object();
    // The speeds are member names, not array entries. The name enters the path unescaped, so it
    // must not contain '/' or '~', which have a meaning of their own in a JSON Pointer.
    for (const NamedCount& c : fig_.calls_by_speed) speed[c.name] = count(c.count, at + "/calls_by_speed/" + c.name);
    j["calls_by_speed"] = speed;
    // The counts above are written either way; this flag tells the reader whether the totals are
    // shown in the report.
    j["speed_totals_shown"] = fig_.speed_totals_shown;
    if (fig_.speed_shares_shown) {
      Json shares = Json::object();
      for (const ShownValue& v : fig_.speed_shares) shares[v.label] = number(v.text);
      j["speed_percentages"] = shares;
    } else {
      j["speed_percentages"] = Json();
    }
    j["calls_by_hour"] = bars(fig_.calls_by_hour, at + "/calls_by_hour", "hour", "calls");
    j["busiest_hour"] = hour_frame(fig_.busiest_hour, at + "/busiest_hour");
    j["quietest_hour"] = hour_frame(fig_.quietest_hour, at + "/quietest_hour");
    // An empty weekday list stands for a breakdown that is not shown and gives null here, not an
    // empty array.
    j["calls_by_weekday"] =
        fig_.calls_by_weekday.empty() ? Json() : bars(fig_.calls_by_weekday, at + "/calls_by_weekday", "day", "calls");
    // Built by hand instead of with bars(), because the label is turned into a code by key_of and
    // not kept as display text.
    Json functions = Json::array();
    for (size_t i = 0; i < fig_.functions.size(); ++i) {
      const ChartBar& b = fig_.functions[i];
      functions.push_back({{"function", key_of(b.label)},
                           {"count", count(b.count, at + "/functions/" + std::to_string(i) + "/count")},
                           {"percent", b.share}});
    }
    j["functions"] = functions;
    return j;
  }

  // The labels become member names, "Minutes per call" for instance "minutes_per_call". Two labels
  // that give the same name would collapse into one member, the later value replacing the earlier.
  static Json shown_values(const std::vector<ShownValue>& v) {
    Json o = Json::object();
    for (const ShownValue& s : v) o[key_of(s.label)] = number(s.text);
    return o;
  }

  Json average_user() {
    Json o = Json::object();
    // The user total shares one object with the per-user entries, so no entry may have the key
    // "users".
    o["users"] = fig_.user_count;
    for (const PerUser& p : fig_.average_user) {
      o[p.key] = {{"total", count(p.total, "/average_user/" + p.key + "/total")}, {"per_user", number(p.average)}};
    }
    return o;
  }

  Json averages() {
    return {{"per_day", shown_values(fig_.averages)},
            {"efficiency_percent", shown_values(fig_.efficiency)},
            {"peak_day", text(fig_.peak_day)},
            {"peak_day_iso", date(fig_.peak_day)}};
  }

  Json transfers() {
    const std::string at = "/transfers";
    Json j;
    j["uploads"] = count(fig_.all_uploads, at + "/uploads");
    j["downloads"] = count(fig_.all_downloads, at + "/downloads");
    Json a = Json::array();
    for (size_t i = 0; i < fig_.protocols.size(); ++i) {
      const ProtocolRow& p = fig_.protocols[i];
      std::string row = at + "/by_protocol/" + std::to_string(i);
      a.push_back({{"protocol", p.name},
                   {"uploads", count(p.uploads, row + "/uploads")},
                   {"downloads", count(p.downloads, row + "/downloads")},
                   {"upload_percent", number(p.upload_share)},
                   {"download_percent", number(p.download_share)}});
    }
    j["by_protocol"] = a;
    // The protocol rows are given whether or not the chart is drawn; this only reports the choice.
    j["chart_shown"] = fig_.transfer_chart_shown;
    return j;
  }

  Json events() {
    Json o = Json::object();
    for (const EventFigure& e : fig_.events) o[e.key] = count(e.count, "/events/" + e.key);
    return o;
  }

  Json popular_files() {
    if (!fig_.popular_files_shown) return Json();
    return {{"all_time", named_counts(true, fig_.all_time_files, "/popular_files/all_time", "downloads")},
            {"period", named_counts(true, fig_.period_files, "/popular_files/period", "downloads")},
            {"ratio", text(trimmed_text(fig_.ratio_text))},
            {"ratio_numbers", {{"order", fig_.ratio.uploads_first ? "uploads_to_downloads" : "downloads_to_uploads"},
                               {"first", fig_.ratio.first},
                               {"second", fig_.ratio.second}}}};
  }

  Json bulletins() {
    if (!fig_.bulletins_shown) return Json();
    const std::string at = "/bulletin_readership";
    Json a = Json::array();
    for (size_t i = 0; i < fig_.bulletin_reads.size(); ++i) {
      const NamedCount& b = fig_.bulletin_reads[i];
      a.push_back({{"bulletin", text(b.name)}, {"reads", count(b.count, at + "/bulletins/" + std::to_string(i) + "/reads")}});
    }
    // Stays null when no bulletin was read most. When there is one, its count appears a second
    // time under its own path, so a wrapped one is listed for both places.
    Json most;
    if (fig_.most_read_bulletin) {
      most = {{"bulletin", text(fig_.most_read_bulletin->name)},
              {"reads", count(fig_.most_read_bulletin->count, at + "/most_read/reads")}};
    }
    // The same reads again in another order. The value is taken directly instead of through
    // count(), so a wrapped count is not reported once more for this copy.
    Json by_number = Json::array();
    for (const NamedCount& b : in_bulletin_number_order(fig_.bulletin_reads)) {
      by_number.push_back({{"bulletin", text(b.name)}, {"reads", b.count.value}});
    }
    return {{"bulletins", a}, {"most_read", most}, {"by_number", by_number}};
  }

  // Serves the period's table and the cumulative one; the path handed in keeps their wrapped
  // counts apart.
  Json user_table(const UserTable& t, const std::string& at) {
    Json rows = Json::array();
    for (size_t i = 0; i < t.rows.size(); ++i) {
      const UserRow& r = t.rows[i];
      std::string row = at + "/rows/" + std::to_string(i);
      rows.push_back({{"rank", r.rank},
                      {"name", text(r.name)},
                      {"calls", count(r.calls, row + "/calls")},
                      {"messages", count(r.messages, row + "/messages")},
                      {"uploads", count(r.uploads, row + "/uploads")},
                      {"downloads", count(r.downloads, row + "/downloads")},
                      {"drops", count(r.drops, row + "/drops")}});
    }
    // One limit covers both tables, and null means that none applies.
    Json limit = fig_.listed_only ? Json(*fig_.listed_only) : Json();
    return {{"high_category", text(t.high_category_label)}, {"listed_only", limit}, {"rows", rows}};
  }

  const ReportFigures& fig_;
  // JSON Pointers of the wrapped counts written so far, filled by count().
  std::vector<std::string> wrapped_;
};

}  // namespace

// The temporary writer lives until the end of the whole expression, long enough for the text to be
// made from its document. The library ends its output without a line end, so one is added.
std::string report_json(const ReportFigures& fig) { return JsonWriter(fig).document().dump(2) + "\n"; }

}  // namespace vortalux
