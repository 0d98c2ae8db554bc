/*
 * Turns the board's bytes into UTF-8 and page text, and shown values back into numbers, with
 * html_text built on cp437_to_utf8 and shown_number on trimmed_text.
 */
#include "report/web_text.h"

#include <cstdlib>

#include "platform/code_page.h"

namespace vortalux {

std::string cp437_to_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    // Where char is signed, a byte from 128 up is negative and would pass for a control byte
    // without this cast.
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
    // Escaping after the conversion is sound because the bytes of a multi-byte UTF-8 character are
    // all above 127.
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

std::optional<double> shown_number(std::string_view text) {
  std::string t = trimmed_text(text);
  if (!t.empty() && t.back() == '%') t.pop_back();
  if (t.empty()) return std::nullopt;
  for (char c : t) {
    // Keeps out forms that strtod would accept, such as "1e5" or "inf".
    if ((c < '0' || c > '9') && c != '.' && c != '-') return std::nullopt;
  }
  return std::strtod(t.c_str(), nullptr);
}

}  // namespace vortalux
