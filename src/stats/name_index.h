// A look-up from names to table indexes for the collation passes, made with the bytes of
// an event list line in place: one hash over the name's words, open addressing, and the
// names' bytes kept in one block.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vortalux {

class NameIndex {
 public:
  NameIndex() { slots_.resize(64); }

  // The index stored with name, or 0 when the name was never added.
  long long find(std::string_view name);
  // Stores index (not 0) with a name that find does not know yet.
  void add(std::string_view name, long long index);
  size_t size() const { return count_; }

 private:
  struct Slot {
    uint64_t hash = 0;
    size_t offset = 0;
    size_t length = 0;
    long long index = 0;  // 0: the slot is free
  };
  bool holds(const Slot& s, uint64_t hash, std::string_view name) const;
  void grow();

  std::vector<Slot> slots_;  // a power of two of them, at most half used
  std::string names_;
  size_t count_ = 0;
  // The slot of the last name found: the lines of one caller follow each other.
  size_t last_ = 0;
};

}  // namespace vortalux
