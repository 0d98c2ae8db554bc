#include "core/item_reader.h"

#include <charconv>
#include <cmath>

#include "platform/failure.h"
#include "core/int16.h"

namespace vortalux {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

double decimal_value(std::string_view t) {
  size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  std::string digits;
  long long int_digits = 0;
  while (i < t.size() && is_digit(t[i])) {
    digits.push_back(t[i++]);
    ++int_digits;
  }
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && is_digit(t[i])) digits.push_back(t[i++]);
  }
  if (digits.empty()) return 0;
  long long exponent = 0;
  if (i < t.size() && (t[i] == 'E' || t[i] == 'e')) {
    size_t j = i + 1;
    bool exp_negative = false;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) exp_negative = t[j++] == '-';
    // Beyond this the value is infinite or zero anyway; the bound keeps the sum exact.
    while (j < t.size() && is_digit(t[j])) {
      if (exponent < 1000000) exponent = exponent * 10 + (t[j] - '0');
      ++j;
    }
    if (exp_negative) exponent = -exponent;
  }
  size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return 0;
  // The value lies in [10^(order-1), 10^order): decides overflow against underflow when
  // the conversion cannot represent it.
  long long order = int_digits - static_cast<long long>(first) + exponent;
  std::string plain = digits + "e" +
                      std::to_string(exponent - (static_cast<long long>(digits.size()) - int_digits));
  double v = 0;
  auto [ptr, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), v);
  (void)ptr;
  if (ec == std::errc::result_out_of_range) v = order > 0 ? HUGE_VAL : 0.0;
  return negative ? -v : v;
}

std::string read_whole_file(FileSystem& fs, std::string_view dos_path) {
  auto file = fs.open_read(dos_path);
  std::string data;
  char buf[1 << 14];
  while (size_t n = file->read(buf, sizeof buf)) data.append(buf, n);
  return data;
}

ItemReader::ItemReader(std::string data, Rules rules) : data_(std::move(data)), rules_(rules) {
  end_ = data_.size();
  if (rules_.ctrl_z_ends) {
    size_t z = data_.find('\x1a');
    if (z != std::string::npos) end_ = z;
  }
}

void ItemReader::skip_blanks() {
  while (is(pos_, ' ')) ++pos_;
}

void ItemReader::skip_blanks_and_tabs() {
  while (is(pos_, ' ') || is(pos_, '\t')) ++pos_;
}

bool ItemReader::take_line_end() {
  if (is(pos_, '\r')) {
    ++pos_;
    if (is(pos_, '\n')) ++pos_;
  } else if (is(pos_, '\n')) {
    ++pos_;
    if (is(pos_, '\r')) ++pos_;
  } else {
    return false;
  }
  while (is(pos_, '\n')) ++pos_;
  return true;
}

void ItemReader::take_separator() {
  if (is(pos_, ',')) {
    ++pos_;
  } else {
    take_line_end();
  }
}

std::string_view ItemReader::take_unquoted(bool blank_ends) {
  auto stops = [blank_ends](char c) {
    return c == ',' || c == '\r' || c == '\n' || (blank_ends && c == ' ');
  };
  size_t start = pos_;
  while (pos_ < end_ && pos_ - start < max_item && !stops(data_[pos_])) ++pos_;
  std::string_view item(data_.data() + start, pos_ - start);
  if (at_end()) return item;  // an item that runs into the end of the data is accepted
  char c = data_[pos_];
  if (c == ',') {
    ++pos_;
  } else if (c == '\r' || c == '\n') {
    take_line_end();
  } else if (c == ' ' && blank_ends) {
    skip_blanks_and_tabs();
    take_separator();
  } else if (rules_.skip_blanks_after_cut) {
    // Cut at max_item characters in the middle of the item.
    skip_blanks_and_tabs();
    take_separator();
  }
  return item;
}

std::string ItemReader::read_text() {
  skip_blanks();
  if (at_end()) fail(code::read_past_end);
  if (data_[pos_] != '"') return std::string(take_unquoted(false));
  size_t start = ++pos_;
  size_t close = data_.find('"', start);
  if (close == std::string::npos || close > end_) close = end_;
  // A quoted text longer than an item can hold keeps its first max_item characters; the
  // rest up to the closing quote is dropped, so the items after it stay in step. A quote
  // left open runs to the end of the data and is accepted like any last item.
  std::string text = data_.substr(start, std::min(close - start, max_item));
  pos_ = close < end_ ? close + 1 : end_;
  skip_blanks_and_tabs();
  take_separator();
  return text;
}

int16_t ItemReader::read_number() {
  skip_blanks();
  if (at_end()) fail(code::read_past_end);
  return store16(decimal_value(take_unquoted(true)));
}

}  // namespace vortalux
