// The cumulative user totals file \PLUMO\ZAVIVO.DAT, read record by record: a name and
// five counts (calls, messages, uploads, downloads, carrier drops) per record.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/file_system.h"
#include "core/store.h"

namespace vortalux {

struct CumulativeRecord {
  std::string name;
  std::array<Count, 5> counts{};  // calls, messages, uploads, downloads, drops
};

class CumulativeFile {
 public:
  explicit CumulativeFile(InputFile& file) : file_(file) {}

  // Reads the next record; false at the end of the data (the end of the file or a
  // Ctrl-Z), which is tested only here, before a record. A record cut short by the end
  // of the data fails with 62, a count outside -32768..32767 with 6.
  bool next_record(CumulativeRecord& record);

 private:
  static constexpr int end_of_data = -1;
  static constexpr size_t max_item = 255;

  int peek();
  int get();
  void begin_item();  // fails with 62 at the end of the data
  std::string text_item();
  Count number_item();
  void end_item();  // blanks and tabs, then one separator

  static constexpr size_t buffer_size = 1 << 16;

  InputFile& file_;
  std::unique_ptr<char[]> buf_ = std::make_unique<char[]>(buffer_size);
  size_t pos_ = 0;
  size_t end_ = 0;
  bool at_end_ = false;
};

}  // namespace vortalux
