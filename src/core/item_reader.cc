#include "core/item_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/failure.h"
#include "core/int16.h"
#include "platform/bytes_input.h"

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

namespace {

constexpr char ctrl_z = 0x1A;

}  // namespace

ItemReader::ItemReader(InputFile& file, Rules rules)
    : file_(file), rules_(rules), buf_(new char[piece]) {}

ItemReader::ItemReader(std::string data, Rules rules)
    : owned_data_(std::move(data)), owned_(std::make_unique<BytesInput>(owned_data_)), file_(*owned_),
      rules_(rules),
      buf_(new char[piece]) {}

ItemReader::~ItemReader() = default;

bool ItemReader::refill() {
  if (ended_) return false;
  pos_ = 0;
  len_ = file_.read(buf_.get(), piece);
  if (rules_.ctrl_z_ends) {
    // A Ctrl-Z ends the data: the piece ends before it and nothing more is read.
    if (const void* z = std::memchr(buf_.get(), ctrl_z, len_)) {
      len_ = static_cast<size_t>(static_cast<const char*>(z) - buf_.get());
      ended_ = true;
    }
  }
  if (len_ == 0) ended_ = true;
  return len_ != 0;
}

void ItemReader::skip_blanks() {
  while (is(' ')) ++pos_;
}

void ItemReader::skip_blanks_and_tabs() {
  while (is(' ') || is('\t')) ++pos_;
}

bool ItemReader::take_line_end() {
  if (!is('\r') && !is('\n')) return false;
  line_end_ = static_cast<char>(peek());
  ++pos_;
  return true;
}

void ItemReader::settle_line_end() {
  if (line_end_ == 0) return;
  // CR LF, LF CR, and the LFs after either.
  if (is(line_end_ == '\r' ? '\n' : '\r')) ++pos_;
  line_end_ = 0;
  while (is('\n')) ++pos_;
}

void ItemReader::take_separator() {
  if (is(',')) {
    ++pos_;
  } else {
    take_line_end();
  }
}

std::string ItemReader::take_unquoted(bool blank_ends) {
  auto stops = [blank_ends](int c) {
    return c == ',' || c == '\r' || c == '\n' || (blank_ends && c == ' ');
  };
  std::string item;
  int c;
  while ((c = peek()) != end_of_data && item.size() < max_item && !stops(c)) {
    item.push_back(static_cast<char>(c));
    ++pos_;
  }
  if (c == end_of_data) return item;  // an item that runs into the end of the data is accepted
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
  settle_line_end();
  skip_blanks();
  if (at_end()) fail(code::read_past_end);
  if (!is('"')) return take_unquoted(false);
  ++pos_;
  // A quoted text longer than an item can hold keeps its first max_item characters; the
  // rest up to the closing quote is passed over, so the items after it stay in step. A
  // quote left open runs to the end of the data and is accepted like any last item.
  std::string text;
  int c;
  while ((c = peek()) != end_of_data) {
    ++pos_;
    if (c == '"') break;
    if (text.size() < max_item) text.push_back(static_cast<char>(c));
  }
  skip_blanks_and_tabs();
  take_separator();
  return text;
}

int16_t ItemReader::read_number() {
  settle_line_end();
  skip_blanks();
  if (at_end()) fail(code::read_past_end);
  return store16(decimal_value(take_unquoted(true)));
}

}  // namespace vortalux
