#include "platform/paced_display.h"

#include <algorithm>
#include <cstring>

namespace vortalux {

namespace {

unsigned long long magnitude(long long v) {
  return v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
}

}  // namespace

size_t PacedDisplay::format_number(long long v, char* out) {
  char buf[24];
  char* end = buf + sizeof buf;
  char* p = end;
  *--p = ' ';
  unsigned long long a = magnitude(v);
  do {
    *--p = static_cast<char>('0' + a % 10);
    a /= 10;
  } while (a != 0);
  *--p = v < 0 ? '-' : ' ';
  size_t n = static_cast<size_t>(end - p);
  std::memcpy(out, p, n);
  return n;
}

int PacedDisplay::add_field(int row, int col, bool end_line) {
  Field field;
  field.row = row;
  field.col = col;
  field.end_line = end_line;
  fields_.push_back(field);
  // A field off the screen, or one whose line end would scroll the screen: its writes go
  // to the screen as they come.
  if (row < 1 || row > screen_rows || col < 1 || col > screen_cols ||
      (end_line && row == screen_rows)) {
    flush();
    direct_ = true;
  }
  return static_cast<int>(fields_.size()) - 1;
}

void PacedDisplay::settle(uint64_t until) {
  for (;;) {
    Field* first = nullptr;
    for (Field& f : fields_) {
      if (f.pending && f.written <= until && (!first || f.written < first->written)) first = &f;
    }
    if (!first) return;
    Field& f = *first;
    char* at = rows_[f.row - 1].data() + (f.col - 1);
    if (f.is_number) {
      format_number(f.number, at);
    } else {
      std::memcpy(at, f.text.data(), f.length);
    }
    std::fill_n(touched_[f.row - 1].begin() + (f.col - 1), f.length, true);
    f.pending = false;
  }
}

bool PacedDisplay::prepare(Field& f, size_t length) {
  if (direct_) return false;
  if (static_cast<size_t>(f.col - 1) + length > static_cast<size_t>(screen_cols)) {
    // The text would start on the next row: from here on every write goes to the
    // screen as it comes.
    flush();
    direct_ = true;
    return false;
  }
  // A shorter text leaves the end of the longer one before it showing. (A text as long
  // or longer covers it wholly: the earlier one need not be kept.)
  if (f.pending && f.length > length) settle(f.written);
  return true;
}

void PacedDisplay::write_directly(const Field& f, std::string_view text) {
  screen_.locate(f.row, f.col);
  screen_.write(text);
  if (f.end_line) screen_.line_end();
}

void PacedDisplay::set_text(int field, std::string_view text) {
  Field& f = fields_[static_cast<size_t>(field)];
  if (!prepare(f, text.size())) {
    write_directly(f, text);
    return;
  }
  f.pending = true;
  f.written = ++writes_;
  f.is_number = false;
  f.text.assign(text);
  f.length = text.size();
  last_ = field;
  any_pending_ = true;
  tick();
}

void PacedDisplay::set_number_slow(int field, long long value) {
  Field& f = fields_[static_cast<size_t>(field)];
  const size_t length = number_length(value);
  if (!prepare(f, length)) {
    char buf[24];
    write_directly(f, std::string_view(buf, format_number(value, buf)));
    return;
  }
  keep_number(field, f, value, length);
}

void PacedDisplay::keep_number(int field, Field& f, long long value, size_t length) {
  f.pending = true;
  f.written = ++writes_;
  f.is_number = true;
  f.number = value;
  f.length = length;
  last_ = field;
  any_pending_ = true;
  tick();
}

void PacedDisplay::flush() {
  if (!any_pending_) return;
  any_pending_ = false;
  settle(writes_);
  for (int r = 0; r < screen_rows; ++r) {
    auto& touched = touched_[r];
    for (int c = 0; c < screen_cols;) {
      if (!touched[c]) {
        ++c;
        continue;
      }
      int start = c;
      while (c < screen_cols && touched[c]) touched[c++] = false;
      screen_.locate(r + 1, start + 1);
      screen_.write(std::string_view(rows_[r].data() + start, static_cast<size_t>(c - start)));
    }
  }
  // The last write again, for the cursor it leaves; its cells hold its text already.
  const Field& f = fields_[static_cast<size_t>(last_)];
  write_directly(f, std::string_view(rows_[f.row - 1].data() + (f.col - 1), f.length));
}

}  // namespace vortalux
