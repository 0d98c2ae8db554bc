#include "platform/terminal_screen.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace vortalux {

namespace {

// Code page 437 as Unicode. Bytes 1 to 31 and 127 are the glyphs the PC shows for them,
// never control characters, so that no byte of data reaches the terminal as a control.
constexpr char16_t cp437_unicode[256] = {
    u' ',    0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 0x00
    0x25D8,  0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  //
    0x25BA,  0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 0x10
    0x2191,  0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  //
    u' ',    u'!',   u'"',   u'#',   u'$',   u'%',   u'&',   u'\'',   // 0x20
    u'(',    u')',   u'*',   u'+',   u',',   u'-',   u'.',   u'/',    //
    u'0',    u'1',   u'2',   u'3',   u'4',   u'5',   u'6',   u'7',    // 0x30
    u'8',    u'9',   u':',   u';',   u'<',   u'=',   u'>',   u'?',    //
    u'@',    u'A',   u'B',   u'C',   u'D',   u'E',   u'F',   u'G',    // 0x40
    u'H',    u'I',   u'J',   u'K',   u'L',   u'M',   u'N',   u'O',    //
    u'P',    u'Q',   u'R',   u'S',   u'T',   u'U',   u'V',   u'W',    // 0x50
    u'X',    u'Y',   u'Z',   u'[',   u'\\',  u']',   u'^',   u'_',    //
    u'`',    u'a',   u'b',   u'c',   u'd',   u'e',   u'f',   u'g',    // 0x60
    u'h',    u'i',   u'j',   u'k',   u'l',   u'm',   u'n',   u'o',    //
    u'p',    u'q',   u'r',   u's',   u't',   u'u',   u'v',   u'w',    // 0x70
    u'x',    u'y',   u'z',   u'{',   u'|',   u'}',   u'~',   0x2302,  //
    0x00C7,  0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 0x80
    0x00EA,  0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
    0x00C9,  0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 0x90
    0x00FF,  0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
    0x00E1,  0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 0xA0
    0x00BF,  0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
    0x2591,  0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 0xB0
    0x2555,  0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    0x2514,  0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 0xC0
    0x255A,  0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    0x2568,  0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 0xD0
    0x256A,  0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    0x03B1,  0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 0xE0
    0x03A6,  0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
    0x2261,  0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 0xF0
    0x00B0,  0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  //
};

struct Utf8 {
  char bytes[3];
  uint8_t len;
};

constexpr std::array<Utf8, 256> make_utf8_table() {
  std::array<Utf8, 256> t{};
  for (int i = 0; i < 256; ++i) {
    char16_t u = cp437_unicode[i];
    Utf8& e = t[i];
    if (u < 0x80) {
      e.bytes[0] = static_cast<char>(u);
      e.len = 1;
    } else if (u < 0x800) {
      e.bytes[0] = static_cast<char>(0xC0 | (u >> 6));
      e.bytes[1] = static_cast<char>(0x80 | (u & 0x3F));
      e.len = 2;
    } else {
      e.bytes[0] = static_cast<char>(0xE0 | (u >> 12));
      e.bytes[1] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      e.bytes[2] = static_cast<char>(0x80 | (u & 0x3F));
      e.len = 3;
    }
  }
  return t;
}

constexpr std::array<Utf8, 256> utf8_table = make_utf8_table();

// The DOS colour numbers are blue = 1, red = 4; ANSI's are red = 1, blue = 4.
constexpr int ansi_colour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

uint64_t steady_ns() {
  struct timespec ts;
#ifdef CLOCK_MONOTONIC_COARSE
  // A few nanoseconds per call and a resolution of a few milliseconds: enough for a frame
  // rate, cheap enough to read on every write.
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
#else
  clock_gettime(CLOCK_MONOTONIC, &ts);
#endif
  return static_cast<uint64_t>(ts.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(ts.tv_nsec);
}

void append_number(std::string& out, int n) {
  if (n >= 10) append_number(out, n / 10);
  out.push_back(static_cast<char>('0' + n % 10));
}

void append_position(std::string& out, int row, int col) {
  out += "\x1b[";
  append_number(out, row);
  out.push_back(';');
  append_number(out, col);
  out.push_back('H');
}

// Writes everything unless the descriptor fails; returns false on a failure.
bool write_fully(int fd, const char* data, size_t n) {
  while (n > 0) {
    ssize_t r = ::write(fd, data, n);
    if (r > 0) {
      data += r;
      n -= static_cast<size_t>(r);
    } else if (r < 0 && errno == EINTR) {
      continue;
    } else if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      struct pollfd p = {fd, POLLOUT, 0};
      poll(&p, 1, -1);
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string_view cp437_glyph(uint8_t b) {
  const Utf8& e = utf8_table[b];
  return std::string_view(e.bytes, e.len);
}

TerminalFacts terminal_facts(int fd) {
  TerminalFacts facts;
  facts.is_terminal = isatty(fd) == 1;
  if (!facts.is_terminal) return facts;
  struct winsize ws {};
  if (ioctl(fd, TIOCGWINSZ, &ws) == 0) {
    facts.rows = ws.ws_row;
    facts.cols = ws.ws_col;
  }
  if (const char* term = std::getenv("TERM")) facts.term = term;
  if (const char* no_color = std::getenv("NO_COLOR")) facts.no_color = no_color;
  return facts;
}

ScreenChoice choose_screen(const TerminalFacts& facts) {
  ScreenChoice choice;
  if (!facts.is_terminal) return choice;
  // Only a terminal that calls itself dumb is known not to take the few cursor and colour
  // sequences drawn here. An unset or empty TERM is drawn on: it mostly means that the
  // environment was emptied (env -i, a service manager) in front of an ordinary terminal.
  if (facts.term == "dumb") {
    choice.reason = "vortalux: the terminal is dumb (TERM=dumb); the screen needs a terminal "
                    "that moves its cursor, so nothing is drawn";
    return choice;
  }
  // A size that cannot be told (a serial line reports 0 x 0) is taken to be the screen's.
  int rows = facts.rows > 0 ? facts.rows : screen_rows;
  int cols = facts.cols > 0 ? facts.cols : screen_cols;
  if (cols < screen_cols || rows < min_terminal_rows) {
    choice.reason = "vortalux: the terminal is " + std::to_string(cols) + " x " +
                    std::to_string(rows) + "; the screen needs " + std::to_string(screen_cols) +
                    " x " + std::to_string(min_terminal_rows) + " or more, so nothing is drawn";
    return choice;
  }
  choice.draw = true;
  choice.rows = rows;
  // Set to anything but the empty text, NO_COLOR asks for no colours.
  choice.colour = !facts.no_color || facts.no_color->empty();
  return choice;
}

TerminalScreen::TerminalScreen(int fd, Now now, TerminalLayout layout)
    : fd_(fd), now_(std::move(now)), colour_(layout.colour) {
  top_ = std::max(layout.rows, min_terminal_rows) - screen_rows + 1;
  model_.history = &history_;
}

TerminalScreen::~TerminalScreen() { flush(); }

void TerminalScreen::clear() {
  // The screen that is cleared goes on into the scrollback, down to its last used row.
  int last = 0;
  for (int r = 1; r <= screen_rows; ++r) {
    for (int c = 1; c <= screen_cols; ++c) {
      if (model_.cell(r, c).ch != ' ' || model_.cell(r, c).bg != colour_black) {
        last = r;
        break;
      }
    }
  }
  for (int r = 1; r <= last; ++r) {
    history_.push_back(model_row(r));
  }
  model_.clear();
  changed();
}

void TerminalScreen::set_colours(int foreground, int background) {
  model_.set_colours(foreground, background);
}

void TerminalScreen::locate(int row, int col) {
  // A cursor move alone waits for the next text to be drawn.
  model_.locate(row, col);
  dirty_ = true;
}

void TerminalScreen::write(std::string_view text) {
  model_.write(text);
  changed();
}

void TerminalScreen::line_end() {
  model_.line_end();
  changed();
}

void TerminalScreen::changed() {
  dirty_ = true;
  draw_if_due();
}

void TerminalScreen::draw_if_due() {
  if (!dirty_) return;
  uint64_t t = now_ ? now_() : steady_ns();
  if (!have_frame_time_ || t - last_frame_ns_ >= frame_interval_ns) {
    last_frame_ns_ = t;
    have_frame_time_ = true;
    draw();
  }
}

bool TerminalScreen::frame_due() {
  if (!have_frame_time_) return true;
  uint64_t t = now_ ? now_() : steady_ns();
  return t - last_frame_ns_ >= frame_interval_ns;
}

void TerminalScreen::draw_now() {
  if (dirty_) draw();
}

void TerminalScreen::flush() {
  // The screen's rows above the terminal leave it now, as the parking below scrolls the
  // rest up: they go to the scrollback first.
  if ((drawn_ || dirty_) && first_shown() > 1) {
    for (int r = 1; r < first_shown(); ++r) history_.push_back(model_row(r));
    dirty_ = true;
  }
  draw_now();
  if (!drawn_) return;
  std::string out = "\x1b[0m";
  append_position(out, top_ + screen_rows - 1, 1);
  out += "\r\n";
  send(out);
  drawn_ = false;
  // The terminal may have scrolled: a later frame starts afresh.
  full_redraw_ = true;
  term_fg_ = term_bg_ = -1;
}

std::array<Cell, screen_cols> TerminalScreen::model_row(int r) const {
  std::array<Cell, screen_cols> row;
  for (int c = 1; c <= screen_cols; ++c) row[c - 1] = model_.cell(r, c);
  return row;
}

void TerminalScreen::append_attributes(std::string& out, const Cell& cell) {
  if (colour_) {
    if (cell.fg == term_fg_ && cell.bg == term_bg_) return;
    out += "\x1b[";
    append_number(out, (cell.fg & 8 ? 90 : 30) + ansi_colour[cell.fg & 7]);
    out.push_back(';');
    append_number(out, 40 + ansi_colour[cell.bg & 7]);
    out.push_back('m');
    term_fg_ = cell.fg;
    term_bg_ = cell.bg;
    return;
  }
  // Without colours only two looks: the terminal's own, and reverse video for a cell on a
  // background other than black.
  int reverse = cell.bg != colour_black ? 1 : 0;
  if (term_fg_ == 0 && term_bg_ == reverse) return;
  out += reverse ? "\x1b[7m" : "\x1b[0m";
  term_fg_ = 0;
  term_bg_ = reverse;
}

void TerminalScreen::append_row(std::string& out, const std::array<Cell, screen_cols>& row) {
  for (const Cell& cell : row) {
    append_attributes(out, cell);
    out += cp437_glyph(cell.ch);
  }
}

void TerminalScreen::draw() {
  dirty_ = false;
  std::string out;
  out.reserve(full_redraw_ ? 10000 : 1024);
  if (full_redraw_) {
    out += "\x1b[0m\x1b[2J\x1b[H";
    term_fg_ = term_bg_ = -1;
  }
  // Each row that left the screen since the last frame is written over the top row shown,
  // and the terminal is scrolled by one line from the bottom row, which moves it above the
  // screen (or into the scrollback when the terminal is only 24 or 25 rows high).
  bool repaint = full_redraw_ || !history_.empty();
  for (const auto& row : history_) {
    append_position(out, top_ + first_shown() - 1, 1);
    append_row(out, row);
    out += "\x1b[0m";
    term_fg_ = term_bg_ = -1;
    append_position(out, top_ + screen_rows - 1, 1);
    out += "\r\n";
  }
  history_.clear();
  for (int r = first_shown(); r <= screen_rows; ++r) {
    auto& shown = shown_[r - 1];
    bool same = !repaint;
    for (int c = 1; same && c <= screen_cols; ++c) same = shown[c - 1] == model_.cell(r, c);
    if (same) continue;
    append_position(out, top_ + r - 1, 1);
    std::array<Cell, screen_cols> row = model_row(r);
    append_row(out, row);
    shown = row;
  }
  full_redraw_ = false;
  int col = model_.cursor_col() > screen_cols ? screen_cols : model_.cursor_col();
  append_position(out, top_ + std::max(model_.cursor_row(), first_shown()) - 1, col);
  send(out);
  drawn_ = true;
}

void TerminalScreen::send(const std::string& bytes) {
  if (broken_) return;
  // A terminal that went away must not stop the run; the drawing just ends.
  if (!write_fully(fd_, bytes.data(), bytes.size())) broken_ = true;
}

void QuietScreen::notice(std::string_view text) {
  ScreenModel::notice(text);
  std::string line;
  line.reserve(text.size() + 1);
  for (char ch : text) {
    auto b = static_cast<uint8_t>(ch);
    if (b < 32 || b == 127) {
      line.push_back('?');
    } else {
      line += cp437_glyph(b);
    }
  }
  line.push_back('\n');
  write_fully(fd_, line.data(), line.size());
}

}  // namespace vortalux
