#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace vortalux {
namespace {

TEST(Cp437Glyphs, EveryByteIsOnePrintableCharacter) {
  std::set<std::string> seen;
  for (int b = 0; b < 256; ++b) {
    std::string_view g = cp437_glyph(static_cast<uint8_t>(b));
    ASSERT_FALSE(g.empty()) << b;
    auto lead = static_cast<unsigned char>(g[0]);
    size_t len = lead < 0x80 ? 1 : lead >= 0xE0 ? 3 : 2;
    ASSERT_EQ(g.size(), len) << b;
    uint32_t cp = len == 1 ? lead : len == 2 ? lead & 0x1F : lead & 0x0F;
    for (size_t k = 1; k < len; ++k) {
      ASSERT_EQ(static_cast<unsigned char>(g[k]) & 0xC0, 0x80) << b;
      cp = (cp << 6) | (static_cast<unsigned char>(g[k]) & 0x3F);
    }
    EXPECT_FALSE(cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) << "control for byte " << b;
    if (b >= 32 && b < 127) {
      EXPECT_EQ(cp, static_cast<uint32_t>(b));
    }
    if (b != 0) {
      EXPECT_TRUE(seen.insert(std::string(g)).second) << "two bytes share " << b;
    }
  }
}

TEST(Cp437Glyphs, KnownCharacters) {
  struct Case {
    int byte;
    const char* utf8;
  } cases[] = {
      {0, " "},
      {1, "\xE2\x98\xBA"},     // white smiling face
      {7, "\xE2\x80\xA2"},     // bullet
      {27, "\xE2\x86\x90"},    // leftwards arrow, never ESC
      {127, "\xE2\x8C\x82"},   // house
      {0x81, "\xC3\xBC"},      // u with diaeresis
      {0x82, "\xC3\xA9"},      // e with acute
      {0x9A, "\xC3\x9C"},      // U with diaeresis
      {0x9E, "\xE2\x82\xA7"},  // peseta sign
      {177, "\xE2\x96\x92"},   // medium shade
      {179, "\xE2\x94\x82"},   // box vertical
      {196, "\xE2\x94\x80"},   // box horizontal
      {205, "\xE2\x95\x90"},   // double horizontal
      {219, "\xE2\x96\x88"},   // full block
      {220, "\xE2\x96\x84"},   // lower half block
      {0xE1, "\xC3\x9F"},      // sharp s
      {0xE6, "\xC2\xB5"},      // micro sign
      {0xFB, "\xE2\x88\x9A"},  // square root
      {0xFF, "\xC2\xA0"},      // no-break space
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cp437_glyph(static_cast<uint8_t>(c.byte)), c.utf8) << c.byte;
  }
}

// On paper the page's own controls stay controls; every other byte is its glyph, the same
// as on the screen.
TEST(PrintableUtf8, LayoutControlsStayAndEverythingElseIsItsGlyph) {
  std::string out = "kept: ";
  append_printable_utf8(out, std::string(" \r\n\f\t\xC4\xDB\xDC\xB1 \x1B\x07", 12) + std::string(1, '\0') + "A\x82\xFF");
  EXPECT_EQ(out, "kept:  \r\n\f\t\u2500\u2588\u2584\u2592 \u2190\u2022 A\u00E9\u00A0");
  for (int b = 0; b < 256; ++b) {
    if (b == '\r' || b == '\n' || b == '\f' || b == '\t') continue;
    std::string one;
    append_printable_utf8(one, std::string(1, static_cast<char>(b)));
    EXPECT_EQ(one, cp437_glyph(static_cast<uint8_t>(b))) << b;
  }
}

// A message line holds the board's texts converted and the host's names as they are: the
// same bytes take either road, and only the board's are read as code page 437.
TEST(MessageText, BoardTextsAreConvertedAndHostNamesKept) {
  const std::string bytes = "B\xC3\xBC\x82\x1B[1m\x7F\t";
  EXPECT_EQ(cp437_message_text(bytes), "B\u251C\u255D\u00E9?[1m??");
  EXPECT_EQ(message_line_bytes(bytes), "B\xC3\xBC\x82?[1m??");
  EXPECT_EQ(message_line_bytes("/srv/Brett B\u00FCcher \u263A/d"), "/srv/Brett B\u00FCcher \u263A/d");
}

}  // namespace
}  // namespace vortalux
