/*
 * Sends all 256 byte values through shown_text in one string, NUL and the bytes above 0x7F
 * included, and compares each with a control range worked out from ints, whatever char's sign.
 */
#include "core/shown_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vortalux {
namespace {

TEST(ShownText, ControlBytesBecomeQuestionMarksAndNothingElseChanges) {
  std::string every_byte;
  for (int b = 0; b < 256; ++b) every_byte.push_back(static_cast<char>(b));
  const std::string shown = shown_text(every_byte);
  ASSERT_EQ(shown.size(), every_byte.size());
  for (int b = 0; b < 256; ++b) {
    const bool control = b < 0x20 || b == 0x7F;
    EXPECT_EQ(shown[b], control ? '?' : every_byte[b]) << b;
    EXPECT_EQ(is_control_byte(every_byte[b]), control) << b;
  }
}

}  // namespace
}  // namespace vortalux
