#include "stats/name_index.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

namespace vortalux {
namespace {

// Names that differ only in their last byte, in one byte of the middle, in length (one a
// beginning of another), in case, the empty name, bytes above 127; enough of them for
// the table to grow several times; looked up in an order that repeats names.
TEST(NameIndex, FindsEveryNameAddedAndNoOther) {
  std::mt19937 rng(9);
  std::map<std::string, long long> want;
  NameIndex index;
  auto add = [&](const std::string& name) {
    if (want.count(name) != 0) return;
    ASSERT_EQ(index.find(name), 0) << name;
    long long i = static_cast<long long>(want.size()) + 1;
    index.add(name, i);
    want[name] = i;
  };
  add("");
  add("JOHN SMITH");
  add("JOHN SMITI");
  add("JOHN SMITH ");
  add("JOHN SMIT");
  add("john smith");
  add("\xe9\xe8 \x80");
  for (int k = 0; k < 3000; ++k) {
    std::string name;
    for (size_t n = rng() % 24; n > 0; --n) name += static_cast<char>("ABC \xc4"[rng() % 5]);
    add(name);
  }
  EXPECT_EQ(index.size(), want.size());
  std::vector<const std::string*> names;
  for (const auto& [name, i] : want) names.push_back(&name);
  for (int k = 0; k < 20000; ++k) {
    const std::string& name = *names[rng() % names.size()];
    ASSERT_EQ(index.find(name), want[name]) << name;
    // The name found last must not stand for a name that only begins like it.
    ASSERT_EQ(index.find(name + "Z"), want.count(name + "Z") ? want[name + "Z"] : 0);
  }
  EXPECT_EQ(index.find("NOBODY AT ALL"), 0);
}

}  // namespace
}  // namespace vortalux
