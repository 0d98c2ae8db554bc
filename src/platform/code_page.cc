/*
 * Turns bytes of code page 437 into Unicode through one constant table, from which a second table
 * with the UTF-8 form of each glyph is computed at compile time. The glyph lookup and the
 * functions that append or convert text read that second table, while the UTF-16 lookup reads the
 * first directly. The last function uses neither, since its input is UTF-8 already. There is no
 * mutable shared state, so calls may come in any order.
 */
#include "platform/code_page.h"

#include <array>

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

// One encoded glyph, without a terminating zero: len says how many of the bytes count. Three are
// enough because the table holds no value above 0xFFFF.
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
      // Two bytes carry 5 and 6 bits: 0x00E9 (byte 0x82) gives 0xC0 | 3 and 0x80 | 0x29, so C3 A9.
      e.bytes[0] = static_cast<char>(0xC0 | (u >> 6));
      e.bytes[1] = static_cast<char>(0x80 | (u & 0x3F));
      e.len = 2;
    } else {
      // Three bytes carry 4, 6 and 6 bits: 0x2500 (byte 196) gives E2 94 80.
      e.bytes[0] = static_cast<char>(0xE0 | (u >> 12));
      e.bytes[1] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      e.bytes[2] = static_cast<char>(0x80 | (u & 0x3F));
      e.len = 3;
    }
  }
  return t;
}

constexpr std::array<Utf8, 256> utf8_table = make_utf8_table();

}  // namespace

// The view points into the static table, so it stays valid for the whole run. Use its size, as no
// zero follows the glyph.
std::string_view cp437_glyph(uint8_t b) {
  const Utf8& e = utf8_table[b];
  return std::string_view(e.bytes, e.len);
}

// Adds to what out already holds. The text must not be a view into out, whose storage may move as
// it grows.
void append_printable_utf8(std::string& out, std::string_view text) {
  for (char ch : text) {
    auto b = static_cast<uint8_t>(ch);
    // The controls that lay out a page stay what they are.
    if (b == '\r' || b == '\n' || b == '\f' || b == '\t') {
      out.push_back(ch);
    } else {
      out += cp437_glyph(b);
    }
  }
}

void append_glyphs_utf8(std::string& out, std::string_view text) {
  for (char ch : text) out += cp437_glyph(static_cast<uint8_t>(ch));
}

char16_t cp437_char16(uint8_t b) { return cp437_unicode[b]; }

std::string cp437_message_text(std::string_view text) {
  std::string out;
  // A lower bound, since each byte yields at least one; glyphs of two or three bytes can make the
  // string grow further.
  out.reserve(text.size());
  for (char ch : text) {
    auto b = static_cast<uint8_t>(ch);
    // Tested before the lookup, which would give a glyph instead: 0x1B becomes '?' here, not an
    // arrow, and byte 0 becomes '?', not a blank.
    if (b < 32 || b == 127) {
      out.push_back('?');
    } else {
      out += cp437_glyph(b);
    }
  }
  return out;
}

std::string message_line_bytes(std::string_view line) {
  std::string out(line);
  for (char& ch : out) {
    // Where char is signed, bytes from 128 up would be negative without the cast, pass the test
    // below 32 and turn into '?'.
    auto b = static_cast<uint8_t>(ch);
    // Bytes of a multibyte UTF-8 character are all 0x80 or above, so none is split, and the length
    // of the line stays the same.
    if (b < 32 || b == 127) ch = '?';
  }
  return out;
}

}  // namespace vortalux
