#include "platform/owned.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace vortalux {
namespace {

// Resources numbered from 1, 0 for none; each close is recorded, and closing 13 fails.
std::vector<int> closed;

struct Recorded {
  using Value = int;
  static constexpr int empty = 0;
  static bool none(int v) { return v == 0; }
  static int close(int v) {
    closed.push_back(v);
    return v == 13 ? 5 : 0;
  }
};
using Owned = host::Owned<Recorded>;

class OwnedTest : public ::testing::Test {
 protected:
  void SetUp() override { closed.clear(); }
};

TEST_F(OwnedTest, TheLastOwnerClosesItOnce) {
  {
    Owned first(1);
    Owned second(std::move(first));
    EXPECT_FALSE(first);
    EXPECT_EQ(first.get(), 0);
    Owned third;
    third = std::move(second);
    third = std::move(third);  // moved onto itself: still held
    EXPECT_EQ(third.get(), 1);
    EXPECT_TRUE(closed.empty());
  }
  EXPECT_EQ(closed, std::vector<int>{1});
}

TEST_F(OwnedTest, ResetReleaseAndClose) {
  Owned held(2);
  held.reset(3);
  EXPECT_EQ(closed, std::vector<int>{2});
  held.reset(3);  // the one held again: kept open
  EXPECT_EQ(closed, std::vector<int>{2});
  EXPECT_EQ(held.release(), 3);
  EXPECT_FALSE(held);
  held = Owned(4);
  Owned other(5);
  held = std::move(other);  // the one it held is closed
  EXPECT_EQ(closed, (std::vector<int>{2, 4}));
  // close() gives the close's error, once: after it nothing is held.
  held.reset(13);
  EXPECT_EQ(closed, (std::vector<int>{2, 4, 5}));
  EXPECT_EQ(held.close(), 5);
  EXPECT_EQ(held.close(), 0);
  EXPECT_FALSE(held);
  EXPECT_EQ(closed, (std::vector<int>{2, 4, 5, 13}));
}

}  // namespace
}  // namespace vortalux
