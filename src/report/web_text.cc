/*
 * Converts the report's text for the web page and the JSON, and reads shown dates and numbers back
 * into standard forms. html_text escapes what cp437_to_utf8 produces, and ansi_line_html passes it
 * the text between colour sequences. That function and without_ansi share one parser,
 * sgr_sequence, so they agree on what counts as a sequence. The functions keep no state between
 * calls.
 */
#include "report/web_text.h"

#include <algorithm>
#include <cstdio>
#include <vector>
#include <cstdlib>

#include "logscan/log_dates.h"
#include "platform/code_page.h"

namespace vortalux {

std::string cp437_to_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    // Plain char may be signed; without the cast, bytes from 128 up could be negative and turn
    // into '?'.
    auto b = static_cast<unsigned char>(ch);
    if (b < 32 || b == 127) {
      out += '?';
    } else if (b < 128) {
      out += ch;
    } else {
      out += cp437_glyph(b);
    }
  }
  return out;
}

std::string html_text(std::string_view bytes) {
  std::string text = cp437_to_utf8(bytes);
  std::string out;
  out.reserve(text.size());
  // Escaping after the conversion works byte by byte, because the bytes of a multi-byte UTF-8
  // character are all 128 or above and match none of these cases.
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string trimmed_text(std::string_view text) {
  size_t from = text.find_first_not_of(' ');
  if (from == std::string_view::npos) return "";
  size_t to = text.find_last_not_of(' ');
  return std::string(text.substr(from, to - from + 1));
}

namespace {

// The length of the colour sequence at the start of `s` (ESC [ digits and semicolons m),
// or 0; its numbers in `codes` (an empty number counts as 0).
size_t sgr_sequence(std::string_view s, std::vector<int>& codes) {
  // After a return of 0 this may hold part of a list, so callers test the length first.
  codes.clear();
  if (s.size() < 3 || s[0] != '\x1B' || s[1] != '[') return 0;
  int n = 0;
  bool digits = false;
  for (size_t i = 2; i < s.size(); ++i) {
    char c = s[i];
    if (c >= '0' && c <= '9') {
      // The cap keeps a long run of digits from overflowing int, and 1000 matches no code that is
      // acted on.
      n = std::min(n * 10 + (c - '0'), 1000);
      digits = true;
    } else if (c == ';') {
      codes.push_back(digits ? n : 0);
      n = 0;
      digits = false;
    } else if (c == 'm') {
      // ESC [ m therefore yields a single 0, a reset, and ESC [ ; 3 1 m yields 0 and 31.
      codes.push_back(digits ? n : 0);
      return i + 1;
    } else {
      return 0;
    }
  }
  return 0;
}

}  // namespace

std::string without_ansi(std::string_view bytes) {
  std::string out;
  std::vector<int> codes;
  for (size_t i = 0; i < bytes.size();) {
    if (size_t n = sgr_sequence(bytes.substr(i), codes)) {
      i += n;
    } else {
      out += bytes[i++];
    }
  }
  return out;
}

std::string ansi_line_html(std::string_view bytes, bool& coloured) {
  coloured = false;
  // The state the sequences set: colours 0-7 in the ANSI order (black, red, green, brown,
  // blue, magenta, cyan, grey), -1 for the line's own; bold and blink.
  int fg = -1, bg = -1;
  bool bold = false, blink = false;
  std::string out, run;
  std::vector<int> codes;
  bool open = false;
  auto flush = [&] {
    if (run.empty()) return;
    out += html_text(run);
    run.clear();
  };
  for (size_t i = 0; i < bytes.size();) {
    size_t n = sgr_sequence(bytes.substr(i), codes);
    if (n == 0) {
      run += bytes[i++];
      continue;
    }
    i += n;
    coloured = true;
    // Text gathered so far belongs to the old colours, so it goes out before the state changes.
    flush();
    for (int c : codes) {
      if (c == 0) {
        fg = bg = -1;
        bold = blink = false;
      } else if (c == 1) {
        bold = true;
      } else if (c == 5) {
        blink = true;
      } else if (c == 22) {
        bold = false;
      } else if (c == 25) {
        blink = false;
      } else if (c >= 30 && c <= 37) {
        fg = c - 30;
      } else if (c == 39) {
        fg = -1;
      } else if (c >= 40 && c <= 47) {
        bg = c - 40;
      } else if (c == 49) {
        bg = -1;
      }
    }
    // Closing at each sequence keeps spans from nesting; the new one carries the whole state.
    if (open) out += "</span>";
    open = false;
    // Bold brightens the text colour (grey becomes white, brown yellow), as on the PC
    // screen; blink, which a page should not do, is shown as bold.
    bool bright = bold || blink;
    std::string classes;
    // Codes 1, 33 and 44 give "f11 b4 hi": 3 + 8 for bright brown, then background 4. Bold alone
    // counts as grey and gives f15, so " hi" always has a class before it.
    if (fg >= 0 || bright) classes += "f" + std::to_string((fg < 0 ? 7 : fg) + (bright ? 8 : 0));
    if (bg >= 0) classes += std::string(classes.empty() ? "" : " ") + "b" + std::to_string(bg);
    if (bright) classes += " hi";
    if (!classes.empty()) {
      out += "<span class=\"" + classes + "\">";
      open = true;
    }
  }
  flush();
  if (open) out += "</span>";
  return out;
}

std::optional<std::string> iso_date(std::string_view mmddyy) {
  // The key is read as YYYYMMDD: 20240229 splits into 2024, 2 and 29.
  int key = calendar_key(mmddyy);
  if (key < 0) return std::nullopt;
  int year = key / 10000, month = key / 100 % 100, day = key % 100;
  static constexpr int month_days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is tested first because it indexes the table; February's 29 is settled by the leap
  // year test below.
  if (month < 1 || month > 12 || day < 1 || day > month_days[month - 1]) return std::nullopt;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (month == 2 && day == 29 && !leap) return std::nullopt;
  char b[16];
  std::snprintf(b, sizeof b, "%04d-%02d-%02d", year, month, day);
  return std::string(b);
}

std::string with_leading_zero(std::string_view shown) {
  std::string t = trimmed_text(shown);
  if (!t.empty() && t[0] == '.') return "0" + t;
  if (t.size() > 1 && t[0] == '-' && t[1] == '.') return "-0" + t.substr(1);
  return t;
}

std::optional<double> shown_number(std::string_view text) {
  std::string t = trimmed_text(text);
  if (!t.empty() && t.back() == '%') t.pop_back();
  if (t.empty()) return std::nullopt;
  for (char c : t) {
    // Refuses forms that strtod would accept, such as "1e5", "inf" or hexadecimal.
    if ((c < '0' || c > '9') && c != '.' && c != '-') return std::nullopt;
  }
  return std::strtod(t.c_str(), nullptr);
}

}  // namespace vortalux
