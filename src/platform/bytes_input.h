// Bytes in memory read as a file.
#pragma once

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/file_system.h"

namespace vortalux {

// Reads from bytes that outlive it.
class BytesInput : public InputFile {
 public:
  explicit BytesInput(std::string_view bytes) : bytes_(bytes) {}
  size_t read(char* buf, size_t n) override {
    size_t k = std::min(n, bytes_.size() - pos_);
    if (k != 0) std::memcpy(buf, bytes_.data() + pos_, k);
    pos_ += k;
    return k;
  }
  void seek(uint64_t offset) override { pos_ = static_cast<size_t>(std::min<uint64_t>(offset, bytes_.size())); }
  uint64_t size() override { return bytes_.size(); }

 private:
  std::string_view bytes_;
  size_t pos_ = 0;
};

}  // namespace vortalux
