// Runs the built program on demo BBS trees made by tools/make_demo_bbs.py and checks the
// files it writes against what the rules make of the facts that the generator reckons
// for the period (expected.json), not against output of the program taken on trust.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "test_programs.h"
#include "testing/test_support.h"

namespace vortalux {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using test_programs::shell_quoted;
using test_programs::slurp;

// --- text forms of the bulletin ---------------------------------------------------------

const std::string rule(76, '-');

using test_support::blanks;
// Callers append more filler than they need and cut here, which gives a left-aligned field of
// fixed width: first(" 12" + blanks(5), 5) is " 12  ".
std::string first(const std::string& s, size_t w) { return s.substr(0, std::min(w, s.size())); }
// A text shorter than w comes back unpadded, so callers that want a right-aligned field put blanks
// in front before cutting.
std::string last(const std::string& s, size_t w) { return s.size() <= w ? s : s.substr(s.size() - w); }
// Halves go to the even neighbour: 0.5 gives 0, 1.5 gives 2 and 2.5 gives 2. The indents, chart
// rows and averages below depend on this, so std::round, which takes halves away from zero, would
// shift lines.
long long round_even(double v) { return std::llrint(v); }  // the default rounding: ties to even

// The sign position and the digits of a whole number.
std::string num(long long n) { return (n < 0 ? "-" : " ") + std::to_string(n < 0 ? -n : n); }
// Cuts off the sign position, which for a number below zero is the minus itself, so this form
// suits counts from 0 up.
std::string plain(long long n) { return num(n).substr(1); }
// A count right-aligned in w characters, losing its leading digits when wider.
std::string field(long long n, size_t w) { return last(blanks(static_cast<long long>(w)) + num(n), w); }

// The number text of any value: 16 significant digits, fixed-point from 0.1 up with no
// zero before the point, exponent form below.
std::string number_text(double v) {
  // The first character is a sign position, blank or minus, as in num(). value_text() relies on
  // that when it drops one character before looking for the point.
  std::string sign = v < 0 ? "-" : " ";
  double a = std::fabs(v);
  // Whole values leave here, zero among them, so the digit and exponent handling below works on
  // fractions alone. The cast needs a magnitude that fits a long long.
  if (a == std::floor(a)) return sign + std::to_string(static_cast<long long>(a));
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15e", a);
  // buf has the form d.ddddddddddddddde+XX: one digit, the point, then 15 digits. Skipping buf[1]
  // joins them to 16 significant digits without a point; 12.5 gives 1250000000000000 with exp 1,
  // and the trailing zeros go next, leaving 125.
  std::string digits = std::string(1, buf[0]) + std::string(buf + 2, 15);
  int exp = std::atoi(std::strchr(buf, 'e') + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  // An exponent of -1 stands for values from 0.1 up to below 1, the smallest ones still written in
  // fixed-point form.
  if (exp >= -1) {
    std::string whole, frac;
    if (exp >= 0) {
      // The first exp + 1 digits stand before the point: digits 125 with exp 1 give whole "12" and
      // frac "5", so the result is " 12.5".
      whole = first(digits, static_cast<size_t>(exp) + 1);
      // Trimming may have left fewer digits than the whole part needs. 1000000000000000.5 rounds
      // to the single digit 1 with exp 15, and the zeros restore its 16 places.
      whole += std::string(static_cast<size_t>(exp) + 1 - whole.size(), '0');
      if (digits.size() > whole.size()) frac = digits.substr(static_cast<size_t>(exp) + 1);
    } else {
      // With exp -1 the digits follow the point directly, with no zero before it: 0.25 has digits
      // 25 and becomes " .25".
      frac = digits;
    }
    return sign + whole + (frac.empty() ? "" : "." + frac);
  }
  char e[16];
  // exp is -2 or lower here, so -exp is positive and the minus is part of the format: 0.05 gives "
  // 5E-002" and 0.012 gives " 1.2E-002".
  std::snprintf(e, sizeof e, "E-%03d", -exp);
  return sign + digits.substr(0, 1) + (digits.size() > 1 ? "." + digits.substr(1) : "") + e;
}

// An average or percentage as the report's formatters show it: mode 1 the bare text,
// -1 the nine-character left-aligned form, 0 the six-character right-aligned form.
std::string value_text(double v, int mode) {
  // Everything below works on the text and cuts digits instead of rounding them. Callers that want
  // one rounded decimal therefore add 0.05 first: 5 / 3 is 1.666..., with 0.05 it is 1.716..., and
  // the cut leaves "1.7".
  std::string t = number_text(v);
  std::string s;
  // An exponent in the text means a value below 0.1, which has no digit to show in one decimal
  // place.
  if (t.find('E') != std::string::npos) {
    s = "0";
  } else {
    s = t.substr(1);
    if (s[0] == '.') {
      s = first(s, 2);
    } else if ((s.size() > 1 && s[1] == '.') || (s.size() > 3 && s[3] == '.')) {
      // Three characters serve two shapes: "4.567" becomes "4.5", and "123.45" becomes "123",
      // losing its fraction and the point.
      s = first(s, 3);
    } else if (s.size() > 2 && s[2] == '.') {
      // Two digits before the point leave room for one decimal: "12.56" becomes "12.5". A fraction
      // with four or more digits before the point matches none of these branches and keeps its
      // full text.
      s = first(s, 4);
    }
    if (s[0] == '.' && s.size() > 1 && s[1] == '0') s = "0";
    // A zero decimal left by the cut goes together with its point, so 4.04 is cut to "4.0" and
    // then shown as "4".
    if (s.size() > 1 && s[1] == '.' && s.back() == '0') s = s.substr(0, 1);
  }
  if (mode > 0) return s;
  // 12.5 becomes " 12.5%   " and 100 becomes " 100%    ": one blank, five characters with the
  // percent sign among them, three blanks. The fixed width keeps the speeds of the break-down line
  // in their columns.
  if (mode == -1) return " " + first(s + "%" + blanks(5), 5) + blanks(3);
  // The percent sign is added after the cut to five characters, so 12.5 gives " 12.5%" and 7 gives
  // "    7%".
  return last(blanks(5) + s, 5) + "%";
}

// The blank and the 19 dots make the text at least 20 long before the cut, so the counts after it
// line up. A name of 20 characters or more fills the field and shows neither blank nor dots.
std::string name_field(const std::string& name) { return first(name + " " + std::string(19, '.'), 20); }
// The 34 dots bound the width: the label must have at least w - 34 characters. The widest use here
// is 35, for which one character is enough.
std::string dotted(const std::string& label, size_t w) { return first(label + std::string(34, '.'), w); }

// --- the facts of the period --------------------------------------------------------------

struct User {
  std::string name;
  // The code fills this struct by position, as name, calls, messages, uploads, downloads, drops.
  // All five counts are ints, so a changed order here would compile and silently swap figures. The
  // zero defaults matter too: an empty User serves as the starting champion in
  // performers_and_droppers() and as a fresh tally in expect_event_list().
  int calls = 0, messages = 0, uploads = 0, downloads = 0, drops = 0;
};
using Counts = std::vector<std::pair<std::string, int>>;  // in the order the facts give

// The values from expected.json in the form the checks need, with texts turned into the bytes of
// the drive's files. Plain maps serve lookups where order has no meaning; vectors hold what has an
// order that shows in the output, such as the roster and the download lists, since that order
// settles ties.
struct Facts {
  std::map<std::string, std::string> settings;
  std::vector<std::string> excluded;  // the callers left out of this run
  std::string period_start, period_end;
  int day_count = 0;
  std::string busiest_date, peak_date;
  int busiest_calls = 0, peak_minutes = 0;
  // The keys are the labels of expected.json, such as "300" for a speed or a lower-case protocol
  // letter in ul and dl. Readers use at(), so a label the generator did not write throws instead
  // of counting as 0.
  std::map<std::string, int> day_classes, minutes, speed, fn, events, ul, dl;
  std::vector<User> users;  // roster order
  // Indexed by hour from 0 to 23, and by week-day from 0 for Sunday to 6 for Saturday, which is
  // the order of the chart columns.
  std::vector<int> by_hour, by_weekday;
  int message_length_total = 0, message_length_count = 0;
  Counts bulletin_reads;  // bulletin texts as the event list holds them, in order of first read
  Counts downloads;       // period downloads per file, in order of first download
  Counts file_database;   // all-time download counts, in database order
  // These figures are added to those of the period, matched by name, for the second user table.
  std::vector<User> cumulative;

  // A number setting as the parameter file reader takes it.
  int setting(const std::string& name) const {
    // A setting missing from the facts throws here, so a misspelt name ends the test instead of
    // reading as 0.
    const std::string& t = settings.at(name);
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    // strtod leaves end at the start when the text holds no number, and that counts as 0.
    // Otherwise the leading number is taken and rounded with ties to even: "10" gives 10, "2.5"
    // gives 2.
    return end == t.c_str() ? 0 : static_cast<int>(round_even(v));
  }
  const std::string& text(const std::string& name) const { return settings.at(name); }

  // function_counts 1 to 23: the scanner's totals 1 to 6, calls, and from 8 on the codes of
  // the function code list, lower case for uploads and upper case for downloads.
  int fc(int i) const {
    // The order is part of the numbering: entry i - 1 belongs to number i. The functions chart
    // walks 1 to 7 in this order for its columns and its scale.
    static const char* const totals[] = {"bulletins_read", "carrier_drops", "messages", "downloads",
                                         "uploads",        "live_programs", "calls"};
    if (i <= 7) return fn.at(totals[i - 1]);
    // 16 and 17 are totals in the middle of the protocol range, so they must be answered before
    // the letter lookup. Their places in the string below hold '@' and '/', which keep the later
    // letters at the right index.
    if (i == 16) return fn.at("normal_logoffs");
    if (i == 17) return fn.at("sysop_pages");
    // Index i - 8 picks the letter: 8 is 'x', 12 is 'X', 18 is 'i' and 23 is 'E'. i must lie
    // within 8 to 23 here.
    const char code = "xcyaXCYA@/igIGeE"[i - 8];
    const std::string key(1, static_cast<char>(std::tolower(static_cast<unsigned char>(code))));
    // Both maps have lower-case keys and the case of the code alone picks the direction: 18 ('i')
    // reads ul["i"], 20 ('I') reads dl["i"].
    return std::islower(static_cast<unsigned char>(code)) ? ul.at(key) : dl.at(key);
  }
};

// The generator's facts escape every character beyond ASCII; one below 256 stands for
// that byte of the drive's files, as the generator writes them in Latin-1.
std::string bytes_of(const Json& v) {
  // The JSON library hands strings out as UTF-8, so a character from 128 to 255 arrives as two
  // bytes and has to be folded back to one before names are compared with what the program read
  // from the drive.
  const std::string utf8 = v.get<std::string>();
  std::string out;
  for (size_t i = 0; i < utf8.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    // In UTF-8 the lead bytes C2 and C3 cover exactly the characters 80 to FF (hex). C3 A9 gives
    // (03 << 6) | 29 = E9. The length test keeps the look-ahead inside the string.
    if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
      out.push_back(static_cast<char>(((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F)));
      ++i;
    } else {
      // ASCII passes through unchanged, and so do the bytes of characters above 255, which have no
      // single-byte form.
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

// The result is sorted by key and loses the order of the JSON members, so it suits groups that are
// looked up by label. Lists whose order matters are read into vectors instead.
std::map<std::string, int> int_members(const Json& v) {
  std::map<std::string, int> m;
  for (const auto& [k, x] : v.items()) m[k] = x.get<int>();
  return m;
}

// Reads the facts with at() throughout, so a missing member throws. The settings have to come
// first: the loop over the excluded callers already asks for excluded_user_count.
Facts read_facts(const Json& j) {
  Facts f;
  for (const auto& [k, v] : j.at("settings").items()) f.settings[k] = bytes_of(v);
  for (const auto& v : j.at("excluded_users")) {
    // The count setting decides how many of the listed names apply; with 0 nobody is excluded.
    // max() keeps a negative number from turning into a huge size_t in the cast.
    if (f.excluded.size() < static_cast<size_t>(std::max(0, f.setting("excluded_user_count"))))
      f.excluded.push_back(bytes_of(v));
  }
  f.period_start = bytes_of(j.at("period_start"));
  f.period_end = bytes_of(j.at("period_end"));
  f.day_count = j.at("day_count").get<int>();
  f.busiest_date = bytes_of(j.at("busiest_day").at("date"));
  f.busiest_calls = j.at("busiest_day").at("calls").get<int>();
  f.peak_date = bytes_of(j.at("peak_minutes_day").at("date"));
  f.peak_minutes = j.at("peak_minutes_day").at("minutes").get<int>();
  f.day_classes = int_members(j.at("day_classes"));
  f.minutes = int_members(j.at("minutes"));
  f.speed = int_members(j.at("calls_by_speed"));
  f.fn = int_members(j.at("function_totals"));
  f.events = int_members(j.at("events"));
  f.ul = int_members(j.at("uploads_by_protocol"));
  f.dl = int_members(j.at("downloads_by_protocol"));
  for (const auto& v : j.at("roster")) {
    // The look-up takes the JSON string as it stands, since the members of "callers" are keyed in
    // UTF-8 too. A name already passed through bytes_of() would miss its key if it held a
    // character beyond ASCII.
    const Json& c = j.at("callers").at(v.get<std::string>());
    f.users.push_back({bytes_of(v), c.at("calls").get<int>(), c.at("messages").get<int>(), c.at("uploads").get<int>(),
                       c.at("downloads").get<int>(), c.at("drops").get<int>()});
  }
  for (int h = 0; h < 24; ++h) {
    char label[12];
    // The keys have two digits, "00" to "23", so hour 7 is looked up as "07".
    std::snprintf(label, sizeof label, "%02d", h);
    f.by_hour.push_back(j.at("calls_by_hour").at(label).get<int>());
  }
  // Starts with Sunday because by_weekday[0] feeds the first column of the week-day chart, whose
  // heading line begins with Sun.
  for (const char* d : {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"}) {
    f.by_weekday.push_back(j.at("calls_by_weekday").at(d).get<int>());
  }
  f.message_length_total = j.at("message_lengths").at("total").get<int>();
  f.message_length_count = j.at("message_lengths").at("count").get<int>();
  // The event list keeps two characters of a bulletin number: a digit and a blank for 1 to 9.
  for (const auto& v : j.at("bulletin_reads_in_log_order")) {
    std::string number = bytes_of(v);
    // Number "7" is stored as "7 " and "12" stays as it is. column() uses that final blank to tell
    // a one-digit bulletin from a two-digit one, and expect_event_list() compares the same
    // two-character keys.
    f.bulletin_reads.emplace_back(number.size() == 1 ? number + " " : number,
                                  j.at("bulletin_reads").at(v.get<std::string>()).get<int>());
  }
  // In the file's order: an ordered_json keeps its members as they came.
  for (const auto& [k, v] : j.at("downloads_by_file").items()) f.downloads.emplace_back(bytes_of(Json(k)), v.get<int>());
  // The entries are pairs of name and count in an array, which keeps the database order.
  // gap_ranked() needs that order, because the starting positions influence where equal counts end
  // up.
  for (const auto& v : j.at("file_database")) f.file_database.emplace_back(bytes_of(v.at(0)), v.at(1).get<int>());
  for (const auto& v : j.at("cumulative_records")) {
    f.cumulative.push_back({bytes_of(v.at(0)), v.at(1).get<int>(), v.at(2).get<int>(), v.at(3).get<int>(),
                            v.at(4).get<int>(), v.at(5).get<int>()});
  }
  return f;
}

// The diminishing-gap exchange sort, descending, by which both download rankings are made;
// its exact steps decide the order of equal counts.
Counts gap_ranked(Counts v) {
  // Works on its own copy, so the facts keep their order for later use. The sort is not stable:
  // counts A1 B1 C2 D0 start with gap 2, where C and A change places, and end as C B A D, with B
  // now ahead of A. A library sort, stable or not, could order such ties differently and fail the
  // comparison. With no entries or one, the gap starts at 0 and nothing moves.
  const long long n = static_cast<long long>(v.size());
  for (long long gap = n / 2; gap > 0; gap /= 2) {
    // i and j count from 1, hence the - 1 in each index. The bound n - gap keeps v[j + gap - 1]
    // inside the vector, and j > 0 keeps v[j - 1] inside it.
    for (long long i = 1; i <= n - gap; ++i) {
      // The strict comparison ends the sinking at an equal count, so two equal entries are not
      // exchanged with each other. With >= the ties would come out in another order.
      for (long long j = i; j > 0 && v[j + gap - 1].second > v[j - 1].second; j -= gap) {
        std::swap(v[j - 1], v[j + gap - 1]);
      }
    }
  }
  return v;
}

// HF.DAT: the all-time list, a rank line for each of the first ten ranked files.
std::vector<std::string> popular_files_list(const Facts& f) {
  // These lines serve twice: as the whole of HF.DAT and as the start of the bulletin's popular
  // files section. A change here therefore changes what is expected of both.
  std::vector<std::string> out = {blanks(23) + "Most Popular Files of All Time    ",
                                  blanks(19) + std::string(39, '-')};
  Counts ranked = gap_ranked(f.file_database);
  // A database with fewer than ten files gives fewer rank lines, and an empty one none, while the
  // heading and the closing lines stay.
  for (size_t r = 0; r < 10 && r < ranked.size(); ++r) {
    // The blank and 17 dashes fill the name to 18 characters. The count has three places and loses
    // its front digits beyond that: 1234 would show as 234.
    out.push_back(blanks(19) + first(ranked[r].first + " " + std::string(17, '-'), 18) + " downloaded " +
                  field(ranked[r].second, 3) + " times");
  }
  out.push_back(rule);
  out.push_back(" ");
  // The text ends with a heading for the period's own list, which popular_files() continues with a
  // rule and the files of the period.
  out.push_back(blanks(19) + "Files downloaded during reporting period");
  return out;
}

// --- the bulletin worked out from the facts ---------------------------------------------------

struct Line {
  // Used for the failure message alone: it names the part of the report where the first difference
  // lies and plays no part in the comparison.
  std::string section;
  std::string text;
};

// Builds the expected report a section at a time into out_. The sections share state, so their
// order counts beyond the order of the text: system_statistics() sets total_calls_, which
// averages_and_events() divides by, and label_flag_ runs on from one chart to the next.
class ExpectedBulletin {
 public:
  // Keeps a reference to the facts and not a copy, so they must outlive this object. The title is
  // passed in because part of it is the program's own text, which the facts do not hold.
  ExpectedBulletin(const Facts& f, std::string title) : f_(f), title_(std::move(title)) {}

  // Meant for one call per object: out_ and label_flag_ are not reset, so a second call would
  // append the report again, perhaps with the chart labels on other rows.
  std::vector<Line> lines() {
    header();
    performers_and_droppers();
    system_statistics();
    functions_chart();
    averages_and_events();
    popular_files();
    bulletin_readership();
    user_profile();
    user_tables();
    return out_;
  }

 private:
  // Tags the text with whatever section_ holds at that moment, so a method must set section_
  // before it adds the first line of a new part.
  void line(const std::string& t) { out_.push_back({section_, t}); }
  void put_rule() { line(rule); }
  void ruled(const std::string& t) {
    line(t);
    put_rule();
  }
  void centred(const std::string& t) {
    // Centres within the 76 columns of the rule. An odd remainder makes a half, which goes to the
    // even side: a text of 75 gets 0 blanks and one of 73 gets 2. Nothing is padded on the right.
    ruled(blanks(round_even((76.0 - static_cast<double>(t.size())) / 2)) + t);
  }
  int days() const { return f_.day_count; }

  // The common scheme of the four charts; cell(column, row value, k) gives a cell's text.
  void chart(long long m, bool wide, int columns,
             const std::function<std::string(int, long long, long long)>& cell) {
    // k is the number of percentages left out between two rows, which limits the height of a
    // chart: m = 12 gives k = 0 and rows 13 down to 1, while m = 40 gives 1.6, so k = 2 and the
    // rows 41, 38 and so on down to 2. Row 1 is then not drawn at all.
    const long long k = round_even(static_cast<double>(m) / 25);
    // Begins one above the maximum. That row can still carry a bar in the functions chart, where a
    // share may round to one more than m.
    for (long long r = m + 1; r >= 1; r -= 1 + k) {
      // Rows take turns between a percentage and a bare colon. The flag is not reset between
      // charts, so after a chart with an odd number of rows the next one begins the other way
      // round. The number keeps two characters: 5 shows as " 5" and 100 as "00".
      std::string t = label_flag_ ? "    :" : last(num(r), 2) + "% :";
      label_flag_ = !label_flag_;
      if (wide) t += " ";
      for (int c = 0; c < columns; ++c) t += cell(c, r, k);
      line(t + " ");
    }
  }

  void header() {
    section_ = "header";
    // The form feed stands alone on the first line, which makes the title the second line;
    // bulletin_lines() takes lines[1] on that ground.
    line("\f");
    // The title comes from the bulletin under test, so this line matches by construction. What is
    // fixed in it is checked in bulletin_lines().
    ruled(title_);
    line(" ");
    // With 0 neither header line nor the blank line after them appears. With 1 the second line is
    // left out, and a number above 2 adds nothing more.
    int count = f_.setting("header_line_count");
    if (count != 0) line(f_.text("header_line_1"));
    if (count > 1) line(f_.text("header_line_2"));
    if (count != 0) line(" ");
    line(blanks(16) + "[ Reporting period:  " + f_.period_start + " -- " + f_.period_end + " ]");
  }

  void performers_and_droppers() {
    section_ = "top performers";
    const bool caller = f_.setting("show_high_caller"), writer = f_.setting("show_high_writer"),
               uploader = f_.setting("show_high_uploader"), downloader = f_.setting("show_high_downloader"),
               dropper = f_.setting("show_high_dropper"), list = f_.setting("show_dropper_list");
    const bool quotes = f_.setting("show_quotes");
    std::vector<const User*> droppers;
    // The dropper list is gathered in the same pass as the champions, so it stays empty when all
    // five of these settings are off, even if show_dropper_list is on.
    if (caller || writer || uploader || downloader || dropper) {
      // All champions start at an empty User, which spares null checks and gives zero counts to
      // beat. The strict > below means that, of several callers with the same best figure, the
      // first in roster order wins.
      User none;
      const User *calls = &none, *messages = &none, *uploads = &none, *downloads = &none, *drops = &none;
      for (const User& u : f_.users) {
        if (caller && u.calls > calls->calls) calls = &u;
        if (writer && u.messages > messages->messages) messages = &u;
        if (uploader && u.uploads > uploads->uploads) uploads = &u;
        if (downloader && u.downloads > downloads->downloads) downloads = &u;
        if (dropper && u.drops > drops->drops) drops = &u;
        // A threshold of 0 lets in callers without a drop as well. That is why the listing further
        // down counts its levels to 0 and not just to 1.
        if (list && u.drops >= f_.setting("dropper_threshold")) droppers.push_back(&u);
      }
      ruled(" ");
      if (quotes) {
        line(blanks(5) + "\"Each and every User has their own contribution to make to a BBS,");
        line("      which is subject to their outlook on life...\"");
        ruled(blanks(39) + "(SysOp's Lament, book 2, pg. 227)");
        line("      The following Users have been singled out for their outstanding");
        ruled(blanks(13) + "performances... (depending on your point of view)");
      }
      auto performer = [&](const char* label, const User* u, int n) {
        return blanks(10) + label + name_field(u->name) + " " + field(n, 3);
      };
      // The caller line appears whenever its setting is on, while the other four also need a count
      // above zero.
      if (caller) line(performer("High Caller ....... ", calls, calls->calls));
      if (writer && messages->messages > 0)
        line(performer("High Writer ....... ", messages, messages->messages));
      if (uploader && uploads->uploads > 0) {
        // Shows the same caller's downloads beside the uploads; the downloader line does the
        // reverse with the uploads.
        line(performer("High Uploader ..... ", uploads, uploads->uploads) + "  (vs." +
             field(uploads->downloads, 3) + " D/L's)");
      }
      if (downloader && downloads->downloads > 0) {
        line(performer("High Downloader ... ", downloads, downloads->downloads) + "  (vs." +
             field(downloads->uploads, 3) + " U/L's)");
      }
      if (dropper && drops->drops > 0) line(performer("High CXR Dropper .. ", drops, drops->drops));
      put_rule();
      line(" ");
    }
    section_ = "carrier droppers";
    // Without droppers the section shrinks to one blank line, so its rules, quote and warning go
    // too.
    if (!list || droppers.empty()) {
      line(" ");
      return;
    }
    put_rule();
    if (quotes) {
      line(blanks(4) + "\"Dropping carrier (CXR) is like walking out of a good friend's house");
      ruled("     without saying goodbye...\" (SysOp's Lament, book 3, pg. 119)");
    }
    line(blanks(10) + "The following Users have dropped CXR more than the norm.");
    ruled(blanks(26) + "* PLEASE USE CAUTION! *");
    int most = 0;
    for (const User* u : droppers) most = std::max(most, u->drops);
    // Counting down from the highest number ranks the callers without a sort and keeps roster
    // order among equals: drops of 2, 5 and 2 give the second caller, then the first, then the
    // third.
    for (int level = most; level >= 0; --level) {
      for (const User* u : droppers) {
        if (u->drops == level)
          line(blanks(11) + name_field(u->name) + " you have DROPPED CXR" + field(level, 3) + " times.");
      }
    }
    put_rule();
    line(" ");
  }

  void system_statistics() {
    section_ = "system statistics";
    const int c300 = f_.speed.at("300"), c1200 = f_.speed.at("1200"), c2400 = f_.speed.at("2400"),
              c9600 = f_.speed.at("9600");
    // Set before any setting is looked at, because the averages need it even when both statistics
    // settings are off. It is the sum over the four speeds; the hourly shares below divide by the
    // "calls" total of the facts instead.
    total_calls_ = c300 + c1200 + c2400 + c9600;
    const bool stats = f_.setting("show_system_stats"), breakdown = f_.setting("show_call_breakdown");
    if (stats || breakdown) {
      line(blanks(27) + "[ System  Statistics ]");
      line(" ");
    }
    put_rule();
    centred("=> Most active day was " + f_.busiest_date + ", with a total of" + num(f_.busiest_calls) +
            " calls. <=");
    line(blanks(16) + "Total calls received during reporting period");
    ruled(blanks(16) + "was" + num(total_calls_) + " with an hourly break-down as follows:");

    section_ = "hourly chart";
    std::vector<long long> share;
    // Whole percentages of the period's calls, one per hour. They are rounded one by one, so they
    // need not add up to 100, and fc(7) must be above zero.
    for (int n : f_.by_hour) share.push_back(round_even(n / static_cast<double>(f_.fc(7)) * 100));
    chart(*std::max_element(share.begin(), share.end()), false, 24, [&](int c, long long r, long long k) {
      const int n = f_.by_hour[c];
      // An hour that had calls but rounds to 0% still gets a half-height mark on row 1. When rows
      // are skipped the lowest one may be row 2, so with k != 0 the mark is also given on rows up
      // to 2 to hours below 2%. With a maximum of 40 the last row is 2, and an hour of 1% shows
      // there.
      bool small = (r == 1 && n != 0 && share[c] == 0) || (k != 0 && r <= 2 && n != 0 && share[c] < 2);
      return small ? " \xDC " : share[c] >= r ? " \xDB " : "   ";
    });
    put_rule();
    // Five characters, as wide as the row labels of chart(), and then three per hour, as wide as a
    // cell, so the hours stand under their bars.
    std::string labels = "Hr:  ";
    for (int h = 0; h < 24; ++h) labels += hour(h) + " ";
    ruled(labels + " ");

    section_ = "busiest and quietest hours";
    line(" ");
    line(" ");
    ruled(" ");
    // -1 means no hour found. The first loop leaves running at the highest count, and the second
    // goes down from there, so each picks the earliest hour among equals: counts 2 5 5 1 1 give
    // busiest 1 and quietest 3. If the hours are all equal, quietest stays -1.
    int busiest = -1, quietest = -1, running = 0;
    for (int h = 0; h < 24; ++h) {
      if (f_.by_hour[h] > running) running = f_.by_hour[busiest = h];
    }
    for (int h = 0; h < 24; ++h) {
      if (f_.by_hour[h] < running) running = f_.by_hour[quietest = h];
    }
    if (busiest < 0 || quietest < 0 || busiest == 23 || quietest == 23) {
      ADD_FAILURE() << "the demo's busiest or quietest hour is the last one, whose frame these checks do not model; pick other facts";
      return;
    }
    line(":  Time frame with MOST traffic was  :  Time frame with LEAST traffic was  :");
    line(":         [ " + hour(busiest) + ":00 to " + hour(busiest + 1) + ":00 ]         :         [ " +
         hour(quietest) + ":00 to " + hour(quietest + 1) + ":00 ]          :");
    auto two_columns = [](const std::string& left, const std::string& right, int tail) {
      // Centres the left text on 37 columns but pads the result to 36: a text of 24 characters
      // gets 6.5, rounded to 6 blanks, and then 6 more behind it. The right text is followed by a
      // fixed number of blanks, so the last colon moves with its length.
      std::string l = blanks(round_even((37.0 - static_cast<double>(left.size())) / 2)) + left;
      std::string r = blanks(round_even((36.0 - static_cast<double>(right.size())) / 2)) + right;
      return ":" + l + blanks(36 - static_cast<long long>(l.size())) + ":" + r + blanks(tail) + ":";
    };
    // 0.05 is half of the last decimal shown, which turns the cut in value_text() into a rounding:
    // 5 calls in 3 days show as 1.7. An hour without calls gives 0.05, which has an exponent form
    // and shows as 0.
    auto average = [&](int n) { return value_text(n / static_cast<double>(days()) + 0.05, 1); };
    line(two_columns("Averaging " + average(f_.by_hour[busiest]) + " calls per day",
                     "Averaging " + average(f_.by_hour[quietest]) + " calls per day", 6));
    // The right text ends with a blank of its own. It takes part in the centring, so moving it
    // into the tail could shift the text by one column.
    ruled(two_columns("for a total of " + plain(f_.by_hour[busiest]) + " calls.",
                      "for a total of " + plain(f_.by_hour[quietest]) + " calls. ", 7));

    section_ = "calls by speed";
    // The sign position is part of the five characters: 12 becomes " 12  ". The 9600 figure is
    // last on its line and goes without this padding.
    auto five = [](int n) { return first(num(n) + blanks(5), 5); };
    if (stats) {
      ruled("Total calls:" + five(total_calls_) + "    300:" + five(c300) + "    1200:" + five(c1200) +
            "    2400:" + five(c2400) + "    9600:" + num(c9600));
    }
    if (!breakdown) return;
    auto share_of_calls = [&](int n) {
      // The text for zero is nine characters wide like the result of mode -1, so the next speed
      // keeps its column.
      return n == 0 ? std::string(" 0%      ")
                    : value_text(n / static_cast<double>(total_calls_) * 100 + 0.05, -1);
    };
    ruled(blanks(21) + "300:" + share_of_calls(c300) + "1200:" + share_of_calls(c1200) +
          "2400:" + share_of_calls(c2400) + "9600:" + share_of_calls(c9600));
    int by_weekday = 0;
    for (int n : f_.by_weekday) by_weekday += n;
    // Without any calls by week-day the section ends here, and neither the chart nor its headings
    // are expected.
    if (by_weekday == 0) return;

    section_ = "week-day chart";
    line(" ");
    ruled(" ");
    centred("Daily call percentages over the" + num(days()) + " day reporting period.");
    std::vector<long long> wshare;
    for (int n : f_.by_weekday) wshare.push_back(round_even(n / static_cast<double>(total_calls_) * 100));
    // Unlike the hourly chart this one ignores k: the half-height mark belongs to row 1 alone. If
    // the scale skips row 1, as with a maximum of 40, a day that rounds to 0% has no mark.
    chart(*std::max_element(wshare.begin(), wshare.end()), false, 7, [&](int c, long long r, long long) {
      if (r == 1 && f_.by_weekday[c] != 0 && wshare[c] == 0) return "   \xDC\xDC\xDC    ";
      return wshare[c] >= r ? "   \xDB\xDB\xDB    " : "          ";
    });
    put_rule();
    line("        Sun       Mon       Tue       Wed       Thu       Fri       Sat");
    put_rule();
  }

  void functions_chart() {
    section_ = "functions chart";
    line(" ");
    ruled(" ");
    centred("System functions compared over the" + num(days()) + " day reporting period.");
    // The whole is the sum of all seven totals, so calls and carrier drops lower the shares of the
    // rest although the drops have no bar of their own.
    double base = 0;
    for (int i = 1; i <= 7; ++i) base += f_.fc(i);
    std::vector<long long> share;
    long long m = 0;
    for (int i = 1; i <= 7; ++i) {
      // The bars get the extra 0.05 and the scale does not, so the two can differ by one: 12.46%
      // gives a bar of 13 on a scale of 12. The top row, m + 1, still shows it. Using one formula
      // for both would change the number of rows in such a case.
      share.push_back(round_even(f_.fc(i) / base * 100 + 0.05));
      m = std::max(m, round_even(f_.fc(i) / base * 100));
    }
    chart(m, true, 7, [&](int c, long long r, long long) -> std::string {
      // An empty text, not blanks: the column takes no width, so six columns of 11 characters
      // remain above the six headings.
      if (c == 1) return "";  // carrier drops take part in the scale only
      if (r == 1 && f_.fc(c + 1) != 0 && share[c] == 0) return "  \xDC\xDC\xDC\xDC\xDC\xDC   ";
      return share[c] >= r ? "  \xDB\xDB\xDB\xDB\xDB\xDB   " : blanks(11);
    });
    put_rule();
    line("      Bulletins   Messages   Downloads   Uploads    Online     Total");
    ruled(blanks(8) + "Read      Written" + blanks(28) + "Prgs      Calls");
    line(" ");
    ruled(" ");
  }

  void averages_and_events() {
    section_ = "averages";
    const int ups = f_.fc(5), downs = f_.fc(4);
    centred("All system areas reviewed over the" + num(days()) + " day reporting period.");
    auto count = [](int n) { return field(n, 4); };
    // Daily figures are whole numbers with ties to even: 5 messages in 2 days show as 2, and 7 as
    // 4. base must not be zero.
    auto per = [&](int n, int base) {
      return count(static_cast<int>(round_even(n / static_cast<double>(base))));
    };
    // The fixed text also keeps the division away from a total of zero. Its six characters match
    // the width of mode 0.
    auto share = [](int n, int total) {
      return n == 0 || total == 0 ? std::string("    0%")
                                  : value_text(n / static_cast<double>(total) * 100 + 0.05, 0);
    };
    // i is a number for fc(), so label and number must agree: 18 for Imodem, 8 for Xmodem, 9 for
    // Xmodem/CRC. up() must get the numbers of lower-case codes and down() those of upper-case
    // ones, or a count is set against the wrong total.
    auto up = [&](const char* label, int i) {
      return label + count(f_.fc(i)) + blanks(5) + share(f_.fc(i), ups);
    };
    auto down = [&](const char* label, int i) {
      return label + count(f_.fc(i)) + blanks(5) + share(f_.fc(i), downs);
    };
    // The share of the day's 1440 minutes in use. No 0.05 is added here, so the decimal is cut and
    // not rounded: 86 minutes in one day are 5.97% and show as "  5.9%".
    auto day_share = [](int minutes, int day_count) {
      return value_text(minutes / static_cast<double>(day_count) / 1440 * 100, 0);
    };
    // A class without minutes shows (N/A). The test comes before the division, so a period with no
    // weekend days, and hence no weekend minutes, does not divide by zero.
    auto class_share = [&](int minutes, int day_count) {
      return minutes == 0 ? std::string(" (N/A)") : day_share(minutes, day_count);
    };
    line("  <*> AVERAGES PER DAY (FUNCTIONS) <*>  : FILE TRANSFER TOTALS       PERCENT");
    line(dotted("Calls ", 35) + per(total_calls_, days()) + " : -----------------------    -------");
    line(dotted(" (min. per call) ", 35) + per(f_.minutes.at("total"), total_calls_) +
         " : All UPloads ......." + count(ups) + "      .....");
    line(dotted("Messages written ", 35) + per(f_.fc(3), days()) + up(" :   Imodem ..........", 18));
    // Both forms are 40 characters wide: 35 for the label, 4 for the number and a blank, or 40
    // blanks when there is no length to average. For that reason the next label begins with the
    // colon and not with a blank.
    std::string length_part =
        f_.message_length_total != 0
            ? dotted(" (message length) ", 35) + per(f_.message_length_total, f_.message_length_count) + " "
            : blanks(40);
    line(length_part + up(":   Xmodem ..........", 8));
    line(dotted("UPloads ", 35) + per(ups, days()) + up(" :   Xmodem/CRC ......", 9));
    line(dotted("DOWNloads ", 35) + per(downs, days()) + up(" :   1K-Xmodem .......", 10));
    line(dotted("Bulletins read ", 35) + per(f_.fc(1), days()) + up(" :   Ymodem-G ........", 19));
    line(dotted("Online programs run ", 35) + per(f_.fc(6), days()) + up(" :   Ascii ...........", 11));
    line(std::string(40, '-') + up(":   External ........", 22));
    line("   <*> AVERAGE SYSTEM EFFICIENCY <*>    : All DOWNloads ....." + count(downs) + "      .....");
    // The left part is 33 characters and a six-character percentage, 39 in all, just as the rows
    // above have 35 and 4. The colons of both halves therefore stay in one column.
    line(dotted("Overall ", 33) + day_share(f_.minutes.at("total"), days()) +
         down(" :   Imodem ..........", 20));
    line(dotted("Daytime ", 33) + day_share(f_.minutes.at("daytime"), days()) +
         down(" :   Xmodem ..........", 12));
    line(dotted("Nighttime ", 33) + day_share(f_.minutes.at("nighttime"), days()) +
         down(" :   Xmodem/CRC ......", 13));
    line(dotted("Weekday ", 33) + class_share(f_.minutes.at("weekday"), f_.day_classes.at("weekday")) +
         down(" :   1K-Xmodem .......", 14));
    line(dotted("Weekend ", 33) + class_share(f_.minutes.at("weekend"), f_.day_classes.at("weekend")) +
         down(" :   Ymodem-G ........", 21));
    // The busiest day is measured against a single day, hence the 1. With a date of eight
    // characters the left part is again 33 wide.
    line("PEAK efficiency:  " + f_.peak_date + " ......" + day_share(f_.peak_minutes, 1) +
         down(" :   Ascii ...........", 15));
    ruled(blanks(40) + down(":   External ........", 23));

    section_ = "events";
    std::string prefix;
    bool any = false;
    // Adds a line just for a count above zero, notes in any that one was written, and returns the
    // same news to the caller.
    auto event = [&](const std::string& label, const char* key) {
      int n = f_.events.at(key);
      if (n == 0) return false;
      line(first(blanks(11) + label + std::string(60, '.'), 59) + count(n));
      any = true;
      return true;
    };
    // The word "Other" makes sense only after a line about SysOp attempts, so the label of the
    // next event depends on whether this one was written.
    if (event("Users ATTEMPTING to logon as SysOp ", "sysop_attempts")) prefix = "Other ";
    event(prefix + "ILLEGAL logon attempts ", "illegal_logons");
    event("Users FORCED off by SysOp ", "forced_off");
    event("Users EXCEEDING their time limit ", "time_limits");
    event("Users logged off after 5 min. for NO ACTIVITY ", "inactivity");
    event("New users logging on ", "new_users");
    if (any) put_rule();
    line(" ");
    // Without a transfer in either direction the chart and its headings are left out, and the
    // section ends with the blank line above.
    if (ups == 0 && downs == 0) return;

    section_ = "transfer chart";
    ruled(" ");
    const char* order = "ixcygae";  // Imodem, Xmodem, Xmodem/CRC, 1K-Xmodem, Ymodem-G, Ascii, external
    std::vector<long long> share_up, share_down;
    long long m = 0;
    for (int p = 0; p < 7; ++p) {
      std::string code(1, order[p]);
      // A direction without transfers gets zeros in place of a division by zero, and its columns
      // stay blank in the chart.
      share_up.push_back(ups ? round_even(f_.ul.at(code) / static_cast<double>(ups) * 100 + 0.05) : 0);
      share_down.push_back(downs ? round_even(f_.dl.at(code) / static_cast<double>(downs) * 100 + 0.05) : 0);
      // The scale takes the larger of the two directions from the shares as drawn, with the 0.05
      // in them, unlike the functions chart.
      m = std::max({m, share_up.back(), share_down.back()});
    }
    centred("Transfer functions compared over the" + num(days()) + " day reporting period.");
    // The 14 columns are seven pairs: c / 2 is the protocol, an even c its uploads and an odd c
    // its downloads. The cells are 4 and 6 wide, so a pair fills the ten columns of one heading.
    chart(m, false, 14, [&](int c, long long r, long long) -> std::string {
      std::string code(1, order[c / 2]);
      if (c % 2 == 0) {
        if (ups == 0) return blanks(4);
        if (r == 1 && f_.ul.at(code) != 0 && share_up[c / 2] == 0) return " \xDC\xDC ";
        return share_up[c / 2] >= r ? " \xDB\xDB " : blanks(4);
      }
      if (downs == 0) return blanks(6);
      // Downloads have no half-height mark: a protocol that rounds to 0% stays blank here, while
      // its uploads would show one on row 1.
      return share_down[c / 2] >= r ? "\xB1\xB1    " : blanks(6);
    });
    put_rule();
    line("      UP/DN     UP/DN     UP/DN     UP/DN     UP/DN     UP/DN     UP/DN");
    ruled("      Imodem    Xmodem    Xmod/CRC  1K-Xmod   Ymod-G    Ascii     External");
    line(" ");
    ruled(" ");
  }

  void popular_files() {
    section_ = "popular files";
    // No downloads in the period removes the whole section, the all-time list included, though
    // expect_complete_run() still looks for that list in HF.DAT.
    if (!f_.setting("show_popular_files") || f_.downloads.empty()) return;
    for (const std::string& l : popular_files_list(f_)) line(l);
    put_rule();
    // Ranked from the order of first download by the same unstable sort, so the order of equal
    // counts follows its steps here too. The list cannot be empty after the test above, which
    // makes top[0] valid.
    Counts top = gap_ranked(f_.downloads);
    line("   MOST popular file: " + top[0].first + " - which has been downloaded" + num(top[0].second) +
         " times");
    if (top.size() > 1) {
      line(" ");
      // Starts at the second file, and k < 10 allows nine others. The label and the 26 blanks have
      // the same width, so the names line up.
      for (size_t k = 1; k < top.size() && k < 10; ++k) {
        line((k == 1 ? std::string("     Other popular files: ") : blanks(26)) +
             first(top[k].first + " ---------------", 18) + " downloaded" + field(top[k].second, 4) +
             " times");
      }
    }
    put_rule();
    const int u = f_.fc(5), d = f_.fc(4);
    // The larger figure goes on top and equal figures count as uploads to downloads. The quotient
    // is a whole number with ties to even: 5 to 2 shows as 2 to 1, and 7 to 2 as 4 to 1. A zero on
    // the lower side is written out and not divided by.
    if (u >= d) {
      centred("UpLoad/DownLoad Ratio for reporting period was: " +
              (d == 0 ? num(u) + " to 0." : num(round_even(u / static_cast<double>(d))) + " to 1."));
    } else {
      centred("DownLoad/UpLoad Ratio for reporting period was: " +
              (u == 0 ? num(d) + " to 0." : num(round_even(d / static_cast<double>(u))) + " to 1."));
    }
  }

  void bulletin_readership() {
    section_ = "bulletin readership";
    if (!f_.setting("show_bulletin_stats") || f_.fc(1) == 0) return;
    line(" ");
    line(" ");
    put_rule();
    if (f_.setting("show_quotes")) {
      line(blanks(6) + "\"When Users take time to read the Bulletins, which the SysOp has");
      line("       invested much labour in creating for their benefit, operating a");
      line("       Bulletin Board takes on a whole new meaning...\"");
      ruled(blanks(39) + "(SysOp's Lament, book 1, pg. 83)");
    }
    // No list goes beyond ten rows, or beyond the number of reads when that is smaller.
    const size_t rows = static_cast<size_t>(std::min(10, f_.fc(1)));
    // Shared by all the lists below, so the most-read bulletin is chosen among those that were
    // listed. One outside the configured groups has no part in it.
    std::string most;
    int most_count = 0;
    auto column = [&](char lead, int from, int to, bool paired) {
      Counts col;
      // Walking the numbers upward sorts the column, since bulletin_reads is in order of first
      // read. In the paired lists a bulletin needs a second character that is not blank and the
      // right first digit; in the single list the range 1 to 9 does the selecting, and lead is not
      // looked at.
      for (int n = from; n <= to; ++n) {
        for (const auto& b : f_.bulletin_reads) {
          bool candidate = paired ? b.first.back() != ' ' && b.first[0] == lead
                                  : std::isdigit(static_cast<unsigned char>(b.first[0]));
          if (candidate && std::atoi(b.first.c_str()) == n) col.push_back(b);
        }
      }
      return col;
    };
    auto list = [&](const Counts& left, const Counts& right, bool paired) {
      auto text = [](const std::pair<std::string, int>& b) {
        return "Bulletin #" + b.first + " read" + field(b.second, 4) + " times";
      };
      for (size_t r = 0; r < rows; ++r) {
        const bool l = r < left.size(), rt = r < right.size();
        if (!l && !rt) continue;
        // A missing left entry becomes 40 blanks, the width of a full one with its gap: 4 blanks,
        // 27 characters of text, the point and 8 blanks. The right column so keeps its place.
        std::string t = l ? (paired ? "" : blanks(18)) + "    " + text(left[r]) + "." : blanks(40);
        if (l && rt) t += blanks(8);
        if (rt) t += text(right[r]);
        line(t);
        // Looks at the left entry before the right one, row by row. With the strict > the first
        // bulletin met in that order keeps the title when counts are equal.
        for (const auto* b : {l ? &left[r] : nullptr, rt ? &right[r] : nullptr}) {
          if (b && b->second > most_count) {
            most = b->first;
            most_count = b->second;
          }
        }
      }
      if (!left.empty() || !right.empty()) put_rule();
    };
    list(column(0, 1, 9, false), {}, false);
    const int groups = f_.setting("bulletin_group_count");
    if (groups == 0) put_rule();
    // Group g covers two tens: g = 1 puts 10 to 19 on the left and 20 to 29 on the right, g = 4
    // has 70 to 79 and 80 to 89. Group 5 has 90 to 99 on the left and nothing on the right,
    // because a two-character number cannot reach 100.
    for (int g = 1; g <= groups; ++g) {
      const int lo = 20 * g - 10;
      list(column(static_cast<char>('0' + 2 * g - 1), lo, lo + 9, true),
           g < 5 ? column(static_cast<char>('0' + 2 * g), lo + 10, lo + 19, true) : Counts{}, true);
    }
    // The stored number may carry the blank of a one-digit bulletin, which must not show before
    // the comma: "7 " becomes "7".
    most = first(most, 2);
    if (!most.empty() && most.back() == ' ') most.pop_back();
    centred("=> Bulletin read most was " + most + ", for a total of" + num(most_count) + " times. <=");
    line(" ");
    ruled(" ");
  }

  void user_profile() {
    section_ = "average user";
    centred("Profile of the Average User During the Reporting Period");
    // Averages over the callers in the roster, not over the calls, with the 0.05 that makes
    // value_text() round to one decimal. The roster must not be empty.
    auto a = [&](int total) { return value_text(total / static_cast<double>(f_.users.size()) + 0.05, 1); };
    line("The average user on this system has called " + a(f_.fc(7)) + " times and they have read " +
         a(f_.fc(1)));
    line("bulletins.  They have also written " + a(f_.fc(3)) + " messages.  As for files, Mr./Ms.");
    line("User has uploaded " + a(f_.fc(5)) + " files and downloaded " + a(f_.fc(4)) +
         ".  They are talkative also");
    line("as they have paged the SysOp " + a(f_.fc(17)) + " times to ask very important questions!");
    line("Seems they just hate to leave this wonderful board as they have exceeded");
    line("their time limit " + a(f_.events.at("time_limits")) +
         " times.  When taking their leave, they have logged off");
    line("normally " + a(f_.fc(16)) + " times and those who had a cab to catch have dropped CXR ");
    ruled(a(f_.fc(2)) + " times.  All in all, Mr./Ms. User are nice folks and we appreciate them.");
    line(" ");
    ruled(" ");
    centred("User statistics during the" + num(days()) + " day reporting period");
    line(" ");
  }

  // Maps the high_category setting to the figure that ranks the table. For any other number each
  // caller has 0, so user_table() makes a single pass at level 0 and lists them in roster order.
  static int key(const User& u, int category) {
    switch (category) {
      case 1:
        return u.calls;
      case 2:
        return u.messages;
      case 3:
        return u.uploads;
      case 4:
        return u.downloads;
      case 5:
        return u.drops;
      default:
        return 0;
    }
  }

  // maximum goes in and out: it is raised to the highest figure found and never lowered.
  // user_tables() passes the same variable for both tables, so the second starts at least as high
  // as the first. Levels that nobody reaches add no lines.
  void user_table(const std::vector<User>& users, int& maximum) {
    const int category = f_.setting("high_category");
    const bool limited = f_.setting("limit_user_list");
    const int limit = f_.setting("user_list_limit");
    for (const User& u : users) maximum = std::max(maximum, key(u, category));
    centred("[ " + f_.text("high_category_label") + " selected as high category ]");
    ruled("  #   User                  Calls     Msgs     U/L     D/L     Drop CXR");
    int row = 0;
    // One pass for each level from the maximum to 0 ranks the callers and leaves those with equal
    // figures in their given order.
    for (int v = maximum; v >= 0; --v) {
      for (const User& u : users) {
        if (key(u, category) == v) {
          ++row;
          // The row number sits right-aligned in six characters, so row 7 gives "  7 - " and row
          // 12 gives " 12 - ", and the name begins in column 7.
          std::string t = last(blanks(6) + plain(row) + " - ", 6) + u.name;
          auto at = [&](size_t col, int n, bool dash) {
            // Columns count from 1. If the text already reaches the wanted column, the line is
            // written as it stands and the figure goes on a new line at that column. For the calls
            // in column 29 a name of 22 characters still fits, and one of 23 breaks the line.
            if (t.size() + 1 > col) {
              line(t);
              t.clear();
            }
            t += blanks(static_cast<long long>(col - 1 - t.size()));
            std::string c = field(n, 3);
            // A zero shows as a dash except in the calls column. The comparison is on the cut
            // text, so the figure has to be exactly blank, blank, 0.
            t += dash && c == "  0" ? "  -" : c;
          };
          at(29, u.calls, false);
          at(39, u.messages, true);
          at(48, u.uploads, true);
          at(56, u.downloads, true);
          at(67, u.drops, true);
          line(t);
        }
        // Leaves both loops at once, in the middle of a level if need be, so of several callers
        // with the same figure those later in the roster may be cut off.
        if (limited && row == limit) return;
      }
    }
  }

  void user_tables() {
    section_ = "user table";
    if (f_.setting("limit_user_list")) {
      line(blanks(10) + "Your SysOp has elected to list ONLY the high" + num(f_.setting("user_list_limit")) +
           " Users.");
      line(" ");
    }
    const bool cumulative = f_.setting("show_cumulative_stats");
    if (cumulative) {
      line(blanks(11) + "[ Current User Stats -- Cumulative User Stats Follow ]");
      line(" ");
    }
    int maximum = 0;
    user_table(f_.users, maximum);
    if (cumulative) {
      section_ = "cumulative table";
      // Adds onto a copy, so the facts still hold the period's own figures for the event list
      // check that follows.
      std::vector<User> merged = f_.users;
      for (const User& r : f_.cumulative) {
        auto u = std::find_if(merged.begin(), merged.end(), [&](const User& m) { return m.name == r.name; });
        // A record whose name is not in this period's roster is passed over: the cumulative table
        // has the same callers as the first one, with larger figures.
        if (u == merged.end()) continue;
        u->calls += r.calls;
        u->messages += r.messages;
        u->uploads += r.uploads;
        u->downloads += r.downloads;
        u->drops += r.drops;
      }
      put_rule();
      line(" ");
      line(blanks(26) + "[ Cumulative User Stats ]");
      put_rule();
      user_table(merged, maximum);
    }
    // Stands here and not in user_table(), so it closes the section even when the limit ended the
    // table early.
    put_rule();
  }

  static std::string hour(int h) {
    char b[12];
    std::snprintf(b, sizeof b, "%02d", h);
    return b;
  }

  const Facts& f_;
  std::string title_;
  std::string section_;
  std::vector<Line> out_;
  bool label_flag_ = false;
  int total_calls_ = 0;
};

// The lines of a text file whose lines end in CR LF; false when the last line has none.
bool split_crlf(const std::string& bytes, std::vector<std::string>& lines) {
  size_t start = 0;
  // A CR or LF on its own does not end a line and stays in the text, where the comparison will
  // show it.
  for (size_t at; (at = bytes.find("\r\n", start)) != std::string::npos; start = at + 2) {
    lines.push_back(bytes.substr(start, at - start));
  }
  // True for an empty file as well, which gives no lines. Without the final CR LF the rest is
  // still added, so "a", CR, LF, "b" gives the lines a and b and the result false.
  if (start == bytes.size()) return true;
  lines.push_back(bytes.substr(start));
  return false;
}

// Compares line by line and reports the first difference with its section and the lines
// around it, so that a fault shows where it is.
void expect_bulletin(const std::vector<std::string>& actual, const std::vector<Line>& expected) {
  size_t n = std::min(actual.size(), expected.size());
  size_t i = 0;
  while (i < n && actual[i] == expected[i].text) ++i;
  // Equal lengths are needed too: if one text is merely the beginning of the other, i stops at n
  // and the report below shows the first surplus or missing line.
  if (i == n && actual.size() == expected.size()) return;
  std::ostringstream m;
  m << "bulletin line " << i + 1 << " in the section '"
    << (i < expected.size() ? expected[i].section : std::string("after the end")) << "':\n";
  m << "  expected: " << (i < expected.size() ? "[" + expected[i].text + "]" : std::string("(no more lines)"))
    << "\n";
  m << "  written:  " << (i < actual.size() ? "[" + actual[i] + "]" : std::string("(no more lines)")) << "\n";
  m << "lines before it:\n";
  // The test on i comes before the subtraction because size_t cannot go below zero. The lines
  // before i are equal on both sides, so printing one side is enough.
  for (size_t k = i >= 3 ? i - 3 : 0; k < i; ++k) m << "  [" << actual[k] << "]\n";
  ADD_FAILURE() << m.str();
}

// The condensed event list against the facts: every caller's calls and events, the period
// totals, each protocol, bulletin and downloaded file.
void expect_event_list(const std::string& bytes, const Facts& f) {
  // Counts the whole list again from its lines and compares the sums. The last character of a line
  // says what it is; a line of one character belongs to the period as a whole, and a longer one
  // names a caller, bulletin or file before the marker.
  std::vector<std::string> lines;
  EXPECT_TRUE(split_crlf(bytes, lines)) << "every line of LOG3.LST ends with CR LF";
  std::vector<std::string> roster;
  std::map<std::string, User> users;
  std::map<std::string, int> singles, speeds, ul, dl, bulletins, files;
  for (const std::string& l : lines) {
    ASSERT_FALSE(l.empty());
    const char marker = l.back();
    if (l.size() == 1) {
      const std::string code(1, static_cast<char>(std::tolower(static_cast<unsigned char>(marker))));
      // '@', '/' and '!' are sorted out before the test for lower case, or they would fall into
      // the last branch and be counted as download protocols.
      if (std::string("@/!").find(marker) != std::string::npos) {
        ++singles[l];
      } else if (std::islower(static_cast<unsigned char>(marker))) {
        ++ul[code];
      } else {
        ++dl[code];
      }
      continue;
    }
    // The body is the line without its last two characters, so three is the least that leaves
    // something in it.
    ASSERT_GE(l.size(), 3u) << l;
    const std::string body = l.substr(0, l.size() - 2);
    if (marker == '<') {
      ASSERT_EQ(l[0], 'B') << l;
      ++bulletins[body.substr(1)];
      continue;
    }
    if (marker == '>') {
      ++files[body];
      continue;
    }
    User& u = users[body];
    u.name = body;
    switch (marker) {
      case '3':
      case '2':
      case '4':
      case '6':
        // The roster grows at a caller's first call and not at the first line with the name, which
        // gives the order compared with the facts below.
        if (u.calls++ == 0) roster.push_back(body);
        ++speeds[std::string(marker == '3'   ? "300"
                             : marker == '2' ? "1200"
                             : marker == '4' ? "2400"
                                             : "9600")];
        break;
      case '*':
        ++u.drops;
        break;
      case '^':
        ++u.messages;
        break;
      case '-':
        ++u.downloads;
        break;
      case '+':
        ++u.uploads;
        break;
      default:
        ADD_FAILURE() << "unknown event list line [" << l << "]";
    }
  }
  std::vector<std::string> want_roster;
  for (const User& u : f.users) {
    want_roster.push_back(u.name);
    // operator[] makes an empty entry for a caller the list does not mention, so the comparison
    // reports zeros for that name and the test goes on to the others.
    const User& got = users[u.name];
    EXPECT_EQ(std::vector<int>({got.calls, got.messages, got.uploads, got.downloads, got.drops}),
              std::vector<int>({u.calls, u.messages, u.uploads, u.downloads, u.drops}))
        << u.name << ": calls, messages, uploads, downloads, drops";
  }
  EXPECT_EQ(roster, want_roster) << "callers in the order of their first call";
  for (const std::string& x : f.excluded) EXPECT_EQ(users.count(x), 0u) << x << " is left out";
  // Compares whole maps, and speeds has a key just for a speed that occurred. Each speed in the
  // facts therefore needs at least one call, while the protocol loops below accept a missing key
  // as 0.
  EXPECT_EQ(speeds, f.speed);
  EXPECT_EQ(singles["@"], f.fc(16)) << "normal log-offs";
  EXPECT_EQ(singles["/"], f.fc(17)) << "sysop pages";
  EXPECT_EQ(singles["!"], f.fc(6)) << "on-line programs";
  for (const auto& [code, n] : f.ul) EXPECT_EQ(ul[code], n) << "uploads by " << code;
  for (const auto& [code, n] : f.dl) EXPECT_EQ(dl[code], n) << "downloads by " << code;
  using Map = std::map<std::string, int>;
  // The order of first reads is dropped here; the number and count of each bulletin must match and
  // no extra bulletin may appear.
  EXPECT_EQ(bulletins, Map(f.bulletin_reads.begin(), f.bulletin_reads.end()));
  EXPECT_EQ(files, Map(f.downloads.begin(), f.downloads.end()));
}

// --- running the generator and the program ------------------------------------------------

using test_programs::Outcome;

// Gives each test a scratch folder with its own demo drive. The order of use is generate(), then
// changes to the tree or to facts_, then run(), then the checks, which compare the files on the
// drive with facts_.
class DemoBoard : public testing::Test {
 protected:
  void SetUp() override {
    // A skip leaves SetUp() at once with top_ still empty. TearDown() runs even then, which is why
    // it asks before it removes anything.
    if (std::string why = test_programs::missing_for_program_tests(); !why.empty()) GTEST_SKIP() << why;
    binary_ = test_programs::built_program();
    top_ = test_programs::new_scratch_folder("demo");
    ASSERT_FALSE(top_.empty());
    drive_ = top_ / "drive";
  }
  void TearDown() override {
    if (!top_.empty()) fs::remove_all(top_);
  }

  // Makes the demo tree with the given settings changed and reads its facts.
  void generate(const std::vector<std::string>& sets = {}) {
    std::string cmd = test_programs::demo_tree_command(drive_, sets, top_ / "generator.log");
    // A failed ASSERT ends just this function, so the tests call it through
    // ASSERT_NO_FATAL_FAILURE to stop as well. The generator's log is added to the message because
    // its output goes to that file.
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd << "\n" << slurp(top_ / "generator.log");
    facts_ = read_facts(Json::parse(slurp(drive_ / "expected.json")));
  }

  Outcome run() {
    // Changes into the drive folder first, so relative paths start at the top of the demo tree.
    // The && keeps the program from running somewhere else if that fails.
    return test_programs::run_command("cd " + shell_quoted(drive_.string()) + " && " + shell_quoted(binary_), top_);
  }

  fs::path bulletin_path() const { return drive_ / "BBS" / "BULLET1.BBS"; }

  // The written bulletin, line by line; checks its bytes and the title on the way.
  std::vector<std::string> bulletin_lines(std::string& title) {
    // title is an output and stays as it was when the file has fewer than two lines. The caller
    // passes it on to ExpectedBulletin.
    std::string bytes = slurp(bulletin_path());
    std::vector<std::string> lines;
    EXPECT_TRUE(split_crlf(bytes, lines)) << "every bulletin line ends with CR LF";
    EXPECT_EQ(bytes.substr(0, 3), "\f\r\n") << "the bulletin begins with a form feed line";
    if (lines.size() > 1) title = lines[1];
    // The notice in the title is the program's own; the rest is fixed.
    EXPECT_EQ(title.size(), 76u) << title;
    EXPECT_EQ(title.substr(0, 15), "[VORTALUX! 1.0m") << title;
    EXPECT_EQ(title.substr(36, 9), "] #000000") << title;
    return lines;
  }

  // A complete run: the bulletin worked out from the facts, the event list and HF.DAT.
  void expect_complete_run(const Outcome& o) {
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "") << "nothing is drawn when standard output is no terminal";
    EXPECT_EQ(o.err, "");
    std::string title;
    std::vector<std::string> lines = bulletin_lines(title);
    // The title read a line earlier goes into the expected text, so the bulletin has to be read
    // before the expectation is built.
    expect_bulletin(lines, ExpectedBulletin(facts_, title).lines());
    EXPECT_FALSE(test_programs::temporary_file_in(drive_ / "BBS"));
    expect_event_list(slurp(drive_ / "PLUMO" / "LOG3.LST"), facts_);
    std::vector<std::string> hf;
    EXPECT_TRUE(split_crlf(slurp(drive_ / "PLUMO" / "HF.DAT"), hf));
    // Applies whatever show_popular_files says: the case with that setting off comes through here
    // too and still expects the file.
    EXPECT_EQ(hf, popular_files_list(facts_));
  }

  std::string binary_;
  fs::path top_, drive_;
  Facts facts_;
};

TEST_F(DemoBoard, ACompleteRunWritesEverySectionFromTheFacts) {
  ASSERT_NO_FATAL_FAILURE(generate());
  // The demo's own facts must reach every part of the report, or this run proves less.
  ASSERT_GT(facts_.fc(4), 1);
  ASSERT_GT(facts_.fc(5), 0);
  ASSERT_GT(facts_.events.at("sysop_attempts"), 0);
  ASSERT_GT(facts_.setting("show_cumulative_stats"), 0);
  // With this setting the run ends without starting another program, whose greeting would break
  // the check for empty output.
  ASSERT_EQ(facts_.settings.at("exit_to_dos"), "1");
  expect_complete_run(run());
}

// FILEINFO.DAT is only ever read: a read-only database is ranked like any other, and a
// missing one is an empty database that is not created.
TEST_F(DemoBoard, TheFileDatabaseIsOnlyRead) {
  ASSERT_NO_FATAL_FAILURE(generate());
  const fs::path db = drive_ / "BBS" / "FILEINFO.DAT";
  const std::string bytes = slurp(db);
  fs::permissions(db, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  expect_complete_run(run());
  EXPECT_EQ(slurp(db), bytes);

  // The second run uses the same tree, so its files replace those of the first. The expected list
  // is emptied along with the file, which leaves HF.DAT with its heading and closing lines and no
  // rank lines.
  fs::remove(db);
  facts_.file_database.clear();
  expect_complete_run(run());
  EXPECT_FALSE(fs::exists(db));
}

struct SettingsCase {
  const char* name;
  std::vector<std::string> sets;
  std::vector<std::string> absent;  // texts that no bulletin line may hold
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.name; }

class DemoBoardSettings : public DemoBoard, public testing::WithParamInterface<SettingsCase> {};

TEST_P(DemoBoardSettings, LeaveOutWhatTheyTurnOff) {
  ASSERT_NO_FATAL_FAILURE(generate(GetParam().sets));
  expect_complete_run(run());
  std::string bulletin = slurp(bulletin_path());
  // The expected bulletin follows the same settings as the program, so a part wrongly kept by both
  // would pass the comparison. These texts are looked for directly as a check that does not depend
  // on ExpectedBulletin.
  for (const std::string& a : GetParam().absent) EXPECT_EQ(bulletin.find(a), std::string::npos) << a;
}

// The five settings that performers_and_droppers() tests together; with all of them off neither
// the top performers nor the dropper list appears.
const std::vector<std::string> all_high_off = {"show_high_caller=0", "show_high_writer=0",
                                               "show_high_uploader=0", "show_high_downloader=0",
                                               "show_high_dropper=0"};

// Takes the first list by value and appends to that copy, so the shared constants stay unchanged
// for the other cases.
std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The name in each case becomes part of the test's name through the function at the end, so it
// must be unique and made of letters and digits. A case with an empty last list rests on the
// comparison with the facts alone.
INSTANTIATE_TEST_SUITE_P(
    Sections, DemoBoardSettings,
    testing::Values(
        SettingsCase{"QuotesOff", {"show_quotes=0"},
                     {"SysOp's Lament", "Each and every User", "Dropping carrier", "When Users take time"}},
        SettingsCase{"TopPerformersOff", all_high_off, {"High Caller", "singled out", "PLEASE USE CAUTION"}},
        // No dropper is collected when no top performer is shown.
        SettingsCase{"TopPerformersOffButTheDropperList", with(all_high_off, {"show_dropper_list=1"}),
                     {"High CXR Dropper", "DROPPED CXR"}},
        SettingsCase{"OnlyTheHighDropper",
                     {"show_high_caller=0", "show_high_writer=0", "show_high_uploader=0", "show_high_downloader=0"},
                     {"High Caller", "High Writer", "High Uploader", "High Downloader"}},
        SettingsCase{"NoDropperList", {"show_dropper_list=0"}, {"DROPPED CXR", "PLEASE USE CAUTION"}},
        SettingsCase{"HigherDropperThreshold", {"dropper_threshold=4"}, {}},
        SettingsCase{"SystemStatsOff", {"show_system_stats=0"}, {"Total calls:"}},
        SettingsCase{"CallBreakdownOff", {"show_call_breakdown=0"}, {"Daily call percentages", blanks(21) + "300:"}},
        SettingsCase{"BothSystemStatsOff", {"show_system_stats=0", "show_call_breakdown=0"},
                     {"[ System  Statistics ]", "Total calls:", "Daily call percentages"}},
        SettingsCase{"PopularFilesOff", {"show_popular_files=0"}, {"Most Popular Files", "MOST popular", "Ratio"}},
        SettingsCase{"BulletinStatsOff", {"show_bulletin_stats=0"}, {"Bulletin #", "Bulletin read most"}},
        SettingsCase{"SingleBulletinList", {"bulletin_group_count=0"}, {"Bulletin #10", "Bulletin #20"}},
        SettingsCase{"AllBulletinLists", {"bulletin_group_count=5"}, {}},
        SettingsCase{"UserListLimited", {"limit_user_list=1", "user_list_limit=10"}, {" 11 - "}},
        SettingsCase{"CumulativeOff", {"show_cumulative_stats=0"}, {"Cumulative User Stats", "GUS PEMBERTON"}},
        SettingsCase{"RankedByDownloads", {"high_category=4", "high_category_label=Downloads"}, {}},
        SettingsCase{"NoHeaderLines", {"header_line_count=0"}, {"LANTERN ROOM"}},
        SettingsCase{"OneHeaderLine", {"header_line_count=1"}, {"Open 24 hours"}},
        SettingsCase{"NobodyExcluded", {"excluded_user_count=0"}, {}},
        // NEWUSER.TXT is in area A: it keeps its all-time line but leaves the period's list.
        SettingsCase{"DownloadsFromAreaAFiltered", {"has_download_filter=1", "download_filter=A"},
                     {"NEWUSER.TXT ------ downloaded  "}},
        // The log ends on 12/06/26, so the period ends there.
        SettingsCase{"PeriodPastTheLog", {"period_start=11/25/26", "period_end=12/31/26"}, {"12/31/26"}}),
    [](const testing::TestParamInfo<SettingsCase>& i) { return std::string(i.param.name); });

// One way for a run to end. completes and status are separate because they do not follow each
// other: a failed run that goes on to MENU.EXE ends with 0, while with exit_to_dos=1 the failure
// itself sets the status.
struct HandOffCase {
  const char* name;
  std::vector<std::string> sets;
  void (*prepare)(const fs::path& drive);  // a change to the tree before the run, or null
  bool completes;                          // a new bulletin is written
  int status;
  const char* started;  // the stand-in that says it was started, or null
  const char* message;  // on standard error, or null for none
};

void PrintTo(const HandOffCase& c, std::ostream* os) { *os << c.name; }

class DemoBoardHandOff : public DemoBoard, public testing::WithParamInterface<HandOffCase> {};

TEST_P(DemoBoardHandOff, EndsAsTheSettingsSay) {
  const HandOffCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(generate(c.sets));
  const std::string old_bulletin = "the bulletin of the month before\r\n";
  // The old text is put in place after the tree is made and before the run, so the check at the
  // end can tell a replaced bulletin from one left alone. The unnamed stream closes at the end of
  // this statement, before the program starts.
  std::ofstream(bulletin_path(), std::ios::binary) << old_bulletin;
  if (c.prepare) c.prepare(drive_);
  Outcome o = run();
  EXPECT_EQ(o.status, c.status) << o.err;
  // An exact comparison, so a second program started by mistake, or other output, fails as well as
  // a missing greeting.
  EXPECT_EQ(o.out, c.started ? std::string(c.started) + " started: vortalux handed over\n" : std::string());
  // Three kinds of expectation: a given message must appear as the end of a line, a completed run
  // without one must leave standard error empty, and a failed run without one must name the
  // program and say that the old bulletin is kept.
  if (c.message) {
    EXPECT_NE(o.err.find(std::string(c.message) + "\n"), std::string::npos) << o.err;
  } else if (c.completes) {
    EXPECT_EQ(o.err, "");
  } else {
    // A run that does not complete says why in one line, before any hand-off.
    EXPECT_EQ(o.err.rfind("vortalux: ", 0), 0u) << o.err;
    EXPECT_NE(o.err.find("; the old bulletin is kept\n"), std::string::npos) << o.err;
  }
  std::string bulletin = slurp(bulletin_path());
  if (c.completes) {
    std::string title;
    std::vector<std::string> lines = bulletin_lines(title);
    expect_bulletin(lines, ExpectedBulletin(facts_, title).lines());
  } else {
    EXPECT_EQ(bulletin, old_bulletin) << "a run that fails keeps the old bulletin";
  }
  // Holds for both outcomes: neither a finished nor a failed run may leave a temporary file beside
  // the bulletin.
  EXPECT_FALSE(test_programs::temporary_file_in(drive_ / "BBS"));
}

// Leaves run_second_module as it was set, so the program is asked for a module that is not there.
// The cases expect it to complete all the same and go on as exit_to_dos says.
void remove_second_module(const fs::path& drive) { fs::remove(drive / "PLUMO" / "PLUMAX2.CHN"); }

// An empty line after the last record is read as a record cut short: the run fails in the
// middle of the report, after the first user table has been written.
void cut_cumulative_file_short(const fs::path& drive) {
  // Opened for appending, so the existing records stay whole and the fault comes after the last of
  // them.
  std::ofstream(drive / "PLUMO" / "ZAVIVO.DAT", std::ios::binary | std::ios::app) << "\r\n";
}

// The demo's log runs from 10/15/26 to 12/06/26.
const std::vector<std::string> no_calls = {"period_start=01/01/27", "period_end=01/31/27"};
// Kept apart from no_calls because the outcome differs: a period before the log has a message of
// its own, which the cases below spell out, while one after it is checked against the general
// form.
const std::vector<std::string> before_log = {"period_start=09/01/26", "period_end=09/30/26"};

// Columns: name, settings, change to the tree, new bulletin, status, stand-in started,
// message on standard error.
INSTANTIATE_TEST_SUITE_P(
    Ends, DemoBoardHandOff,
    testing::Values(
        HandOffCase{"SecondModule", {"run_second_module=1", "exit_to_dos=0"}, nullptr, true, 0, "PLUMAX2.CHN", nullptr},
        HandOffCase{"SecondModuleBeforeExitToDos", {"run_second_module=1", "exit_to_dos=1"}, nullptr, true, 0,
                    "PLUMAX2.CHN", nullptr},
        HandOffCase{"ExitToDos", {"exit_to_dos=1"}, nullptr, true, 0, nullptr, nullptr},
        HandOffCase{"Menu", {"exit_to_dos=0"}, nullptr, true, 0, "MENU.EXE", nullptr},
        HandOffCase{"MissingSecondModuleEndsAsAFailedRunDoes", {"run_second_module=1", "exit_to_dos=0"},
                    remove_second_module, true, 0, "MENU.EXE", nullptr},
        HandOffCase{"MissingSecondModuleWithExitToDos", {"run_second_module=1", "exit_to_dos=1"},
                    remove_second_module, true, 0, nullptr, nullptr},
        HandOffCase{"NoCallsWithExitToDos", with(no_calls, {"exit_to_dos=1", "run_second_module=1"}), nullptr,
                    false, 1, nullptr, nullptr},
        HandOffCase{"NoCallsWithoutExitToDos", with(no_calls, {"exit_to_dos=0", "run_second_module=1"}), nullptr,
                    false, 0, "MENU.EXE", nullptr},
        HandOffCase{"PeriodBeforeTheLogWithExitToDos", with(before_log, {"exit_to_dos=1"}), nullptr, false, 1,
                    nullptr, "the period lies wholly before the log; the old bulletin is kept"},
        HandOffCase{"PeriodBeforeTheLogWithoutExitToDos", with(before_log, {"exit_to_dos=0"}), nullptr, false, 0,
                    "MENU.EXE", "the period lies wholly before the log; the old bulletin is kept"},
        HandOffCase{"FailureInTheReportWithExitToDos", {"exit_to_dos=1"}, cut_cumulative_file_short, false, 62,
                    nullptr, nullptr},
        HandOffCase{"FailureInTheReportWithoutExitToDos", {"exit_to_dos=0", "run_second_module=1"},
                    cut_cumulative_file_short, false, 0, "MENU.EXE", nullptr}),
    [](const testing::TestParamInfo<HandOffCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace vortalux
