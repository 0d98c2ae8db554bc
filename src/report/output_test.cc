/*
 * Checks that the emit functions put the same text in the bulletin, on the screen and in the
 * printed copy, and what is left behind when one of them fails. Each test builds a TestBulletin,
 * writes through its context and compares the bytes, the screen rows and the collected copy.
 * Printing is switched on where a test needs the copy.
 */
#include "report/output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/failure.h"
#include "report/test_bulletin.h"

namespace vortalux {
namespace {

const std::string screen_rule_text(76, '\xC4');

// A screen row is compared at its full 80 columns, so the text is padded with blanks; it must not
// be longer than 80, or the subtraction would wrap.
std::string screen_row(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

TEST(Output, TextThenLineIsOneLineEverywhere) {
  TestBulletin t;
  t.parts.output.printing = true;
  emit_text(t.ctx, "Hello, ");
  emit_line(t.ctx, "world");
  EXPECT_EQ(t.bytes(), "Hello, world\r\n");
  EXPECT_EQ(t.printed(), "Hello, world\r\n");
  EXPECT_EQ(t.fake.screen.row_text(1), screen_row("Hello, world"));
  // Row 2, column 1 shows that the line end came once, after the second piece.
  EXPECT_EQ(t.fake.screen.cursor_row(), 2);
  EXPECT_EQ(t.fake.screen.cursor_col(), 1);
}

TEST(Output, TextLeavesTheCursorAfterIt) {
  TestBulletin t;
  emit_text(t.ctx, "abc");
  EXPECT_EQ(t.bytes(), "abc");
  EXPECT_EQ(t.fake.screen.cursor_row(), 1);
  EXPECT_EQ(t.fake.screen.cursor_col(), 4);
}

TEST(Output, RuleIsHyphensInTheFileAndOnPaperAndBoxLinesOnScreen) {
  TestBulletin t;
  t.parts.output.printing = true;
  emit_rule(t.ctx);
  EXPECT_EQ(t.bytes(), std::string(76, '-') + "\r\n");
  EXPECT_EQ(t.printed(), std::string(76, '-') + "\r\n");
  EXPECT_EQ(t.fake.screen.row_text(1), screen_row(screen_rule_text));
  EXPECT_EQ(t.fake.screen.cursor_row(), 2);
}

TEST(Output, LineRuledIsTheLineThenTheRule) {
  TestBulletin t;
  t.parts.output.printing = true;
  emit_line_ruled(t.ctx, "x");
  const std::string expected = "x\r\n" + std::string(76, '-') + "\r\n";
  EXPECT_EQ(t.bytes(), expected);
  EXPECT_EQ(t.printed(), expected);
  EXPECT_EQ(t.fake.screen.row_text(1), screen_row("x"));
  EXPECT_EQ(t.fake.screen.row_text(2), screen_row(screen_rule_text));
}

// Lengths on both sides of each tie: 61 and 63 both leave a half, yet one rounds up and the other
// down. A text of 77 gets no blanks and is written whole.
TEST(Output, CentringOnTheRulesWidthTiesToEven) {
  struct Case {
    size_t length;
    size_t blanks;
  } cases[] = {
      {60, 8},  // 8
      {61, 8},  // 7.5 goes to 8
      {62, 7},
      {63, 6},  // 6.5 goes to 6
      {75, 0},  // 0.5 goes to 0
      {76, 0},
      {77, 0},  // -0.5 goes to 0
      {0, 38},
  };
  for (const auto& c : cases) {
    TestBulletin t;
    t.parts.output.printing = true;
    const std::string text(c.length, 'x');
    emit_centred_ruled(t.ctx, text);
    const std::string centred = std::string(c.blanks, ' ') + text;
    EXPECT_EQ(centred_text(text), centred) << c.length;
    EXPECT_EQ(t.lines(), (std::vector<std::string>{centred, test_rule})) << c.length;
    EXPECT_EQ(t.printed(), centred + "\r\n" + test_rule + "\r\n") << c.length;
    // The rule is on row 2 even for 77 characters, since the text still fits in one row of 80.
    EXPECT_EQ(t.fake.screen.row_text(2), screen_row(screen_rule_text)) << c.length;
  }
}

TEST(Output, CentringALineOf78OrMoreEndsTheRun) {
  for (size_t length : {78, 79, 120}) {
    TestBulletin t;
    try {
      emit_centred_ruled(t.ctx, std::string(length, 'x'));
      // Without this, a call that did not fail would pass the test unnoticed.
      ADD_FAILURE() << length << ": no failure";
    } catch (const Failure& f) {
      EXPECT_EQ(f.code, code::illegal_argument) << length;
    }
    // centred_text runs before emit_line_ruled is entered, so the failure comes before the first
    // byte is written.
    EXPECT_EQ(t.bytes(), "") << length;
  }
}

TEST(Output, NothingIsPrintedWithoutPrintCopy) {
  TestBulletin t;
  const std::string text = "some text of sixty characters or so, to be centred on rules";
  emit_text(t.ctx, text);
  emit_line(t.ctx, text);
  emit_rule(t.ctx);
  emit_line_ruled(t.ctx, text);
  emit_centred_ruled(t.ctx, text);
  EXPECT_EQ(t.printed(), "");
  // The first two calls share one line, the rule is the second, and the two ruled calls add two
  // each: 1 + 1 + 2 + 2 = 6.
  EXPECT_EQ(t.lines().size(), 6u);
}

// The printed copy is only collected while the report is written: nothing reaches the
// print queue before the copy is handed over, so no printer failure can end the run
// halfway through a line.
TEST(Output, ThePrintedCopyIsCollectedNotSent) {
  TestBulletin t;
  t.parts.output.printing = true;
  // The printer is set to refuse from the start, so the lines below show that collecting the copy
  // does not depend on it.
  t.fake.printer.refusal = "out of paper";
  emit_line(t.ctx, "one");
  emit_rule(t.ctx);
  emit_text(t.ctx, "two ");
  emit_line(t.ctx, "three");
  EXPECT_EQ(t.fake.printer.jobs, 0);
  EXPECT_TRUE(t.parts.output.printing);
  EXPECT_EQ(t.printed(), "one\r\n" + test_rule + "\r\ntwo three\r\n");
  EXPECT_EQ(t.lines(), (std::vector<std::string>{"one", test_rule, "two three"}));
}

TEST(Output, AFullDiskEndsTheRunBeforeScreenAndPrinter) {
  TestBulletin t;
  t.parts.output.printing = true;
  emit_line(t.ctx, "first");
  // Room for three bytes lets "sec" of "second" through before the disk is full.
  t.fake.fs.free_bytes = 3;
  try {
    emit_line(t.ctx, "second");
    ADD_FAILURE() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.code, code::disk_full);
  }
  EXPECT_EQ(t.bytes(), "first\r\nsec");  // what was written stays
  // The bulletin is written first and its failure leaves emit_line at once, so neither the copy
  // nor screen row 2 gets any of the second line.
  EXPECT_EQ(t.printed(), "first\r\n");
  EXPECT_EQ(t.fake.screen.row_text(2), screen_row(""));
}

}  // namespace
}  // namespace vortalux
