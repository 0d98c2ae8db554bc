#include "platform/paced_display.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

namespace vortalux {
namespace {

// A screen that says a frame is due only now and then.
class SometimesDue : public ScreenModel {
 public:
  explicit SometimesDue(unsigned every) : every_(every) {}
  bool frame_due() override { return every_ != 0 && ++asked_ % every_ == 0; }

 private:
  unsigned every_;
  unsigned asked_ = 0;
};

struct Place {
  int row, col;
  bool end_line;
};

std::string number_shown(long long v) {
  unsigned long long a = v < 0 ? 0ull - static_cast<unsigned long long>(v) : v;
  return (v < 0 ? "-" : " ") + std::to_string(a) + " ";
}

void expect_same_screen(const ScreenModel& got, const ScreenModel& want) {
  for (int r = 1; r <= screen_rows; ++r) {
    ASSERT_EQ(got.row_text(r), want.row_text(r)) << "row " << r;
    for (int c = 1; c <= screen_cols; ++c) ASSERT_EQ(got.cell(r, c), want.cell(r, c)) << r << "," << c;
  }
  EXPECT_EQ(got.cursor_row(), want.cursor_row());
  EXPECT_EQ(got.cursor_col(), want.cursor_col());
}

// Random values written to the fields of a layout, paced, against the same writes made
// one by one: shorter texts after longer ones, numbers that reach into the next field or
// past the row, negative ones, texts over a whole row; frames due never, now and then,
// or at every question.
TEST(PacedDisplay, LeavesWhatWritingEveryValueLeaves) {
  const std::vector<std::vector<Place>> layouts = {
      {{7, 11, false}, {7, 42, false}, {7, 49, false}, {7, 56, false}, {7, 62, false},
       {7, 68, false}, {3, 42, false}, {3, 65, false}},
      {{3, 17, true}, {3, 36, true}},
      {{3, 18, false}},
      {{25, 1, true}, {24, 5, false}},                  // a line end on the last row scrolls
      {{5, 10, false}, {5, 10, false}},                 // two fields at one place
      {{5, 10, false}, {5, 12, false}, {5, 15, true}},  // fields that overlap
  };
  std::mt19937 rng(31);
  for (size_t l = 0; l < layouts.size(); ++l) {
    for (unsigned every : {0u, 1u, 3u}) {
      for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(testing::Message() << "layout " << l << " every " << every << " round " << round);
        SometimesDue paced_screen(every);
        ScreenModel direct;
        for (ScreenModel* s : {static_cast<ScreenModel*>(&paced_screen), &direct}) {
          s->locate(3, 1);
          s->write("Working on day:              User:");
          s->locate(7, 1);
          s->write("Collating User data ");
        }
        {
          PacedDisplay display(paced_screen);
          std::vector<int> ids;
          for (const Place& p : layouts[l]) ids.push_back(display.add_field(p.row, p.col, p.end_line));
          int steps = static_cast<int>(rng() % 3000);
          for (int k = 0; k < steps; ++k) {
            size_t f = rng() % ids.size();
            const Place& p = layouts[l][f];
            std::string text;
            bool number = rng() % 3 != 0;
            long long v = 0;
            if (number) {
              unsigned kind = rng() % 20;
              v = kind == 0   ? LLONG_MIN
                  : kind == 1 ? static_cast<long long>(rng()) * 1000003
                  : kind < 5  ? -static_cast<long long>(rng() % 40000)
                              : static_cast<long long>(rng() % (kind < 12 ? 100 : 100000));
              text = number_shown(v);
              display.set_number(ids[f], v);
            } else {
              size_t n = rng() % 50 == 0 ? 90 : rng() % 25;
              for (size_t i = 0; i < n; ++i) text += static_cast<char>('A' + rng() % 26);
              display.set_text(ids[f], text);
            }
            direct.locate(p.row, p.col);
            direct.write(text);
            if (p.end_line) direct.line_end();
            if (k == steps / 2) {
              display.flush();
              expect_same_screen(paced_screen, direct);
            }
          }
        }
        expect_same_screen(paced_screen, direct);
      }
    }
  }
}

// While no frame is due, nothing reaches the screen; the end brings the last state.
TEST(PacedDisplay, WritesOnlyWhenAFrameIsDue) {
  SometimesDue screen(0);
  uint64_t before = screen.version();
  {
    PacedDisplay display(screen);
    int f = display.add_field(3, 18);
    for (long long v = 0; v < 5000; ++v) display.set_number(f, v);
    EXPECT_EQ(screen.version(), before);
  }
  EXPECT_EQ(screen.row_text(3).substr(17, 6), " 4999 ");
  EXPECT_EQ(screen.cursor_col(), 24);
}

}  // namespace
}  // namespace vortalux
