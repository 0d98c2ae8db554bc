// A table of the statistics store: entries 0 to an upper bound, entry 0 never used,
// created and released at fixed points of the run. Every access is checked.
#pragma once

#include <vector>

#include "platform/failure.h"

namespace vortalux {

template <class T>
class Table {
 public:
  // Entries 0 to upper, all empty. A negative bound gives a table with entry 0 only.
  void create(long long upper) { v_.assign(static_cast<size_t>(upper < 0 ? 0 : upper) + 1, T{}); }
  void release() {
    v_.clear();
    v_.shrink_to_fit();
  }
  bool exists() const { return !v_.empty(); }
  long long upper() const { return static_cast<long long>(v_.size()) - 1; }
  // Makes room up to entry i (for tables whose true need is known only while filling).
  void grow_to(long long i) {
    if (i > upper()) v_.resize(static_cast<size_t>(i) + 1);
  }
  T& operator[](long long i) {
    if (i < 0 || i > upper()) fail(code::subscript_out_of_range);
    return v_[static_cast<size_t>(i)];
  }
  const T& operator[](long long i) const {
    if (i < 0 || i > upper()) fail(code::subscript_out_of_range);
    return v_[static_cast<size_t>(i)];
  }

 private:
  std::vector<T> v_;
};

}  // namespace vortalux
