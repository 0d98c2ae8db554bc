#include "report/web_text.h"

#include <cstdio>
#include <cstdlib>

#include "logscan/log_dates.h"
#include "platform/code_page.h"

namespace vortalux {

std::string cp437_to_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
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

std::optional<std::string> iso_date(std::string_view mmddyy) {
  int key = calendar_key(mmddyy);
  if (key < 0) return std::nullopt;
  int year = key / 10000, month = key / 100 % 100, day = key % 100;
  static constexpr int month_days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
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
    if ((c < '0' || c > '9') && c != '.' && c != '-') return std::nullopt;
  }
  return std::strtod(t.c_str(), nullptr);
}

}  // namespace vortalux
