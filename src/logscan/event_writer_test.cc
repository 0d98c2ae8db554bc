#include "logscan/event_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vortalux {
namespace {

// Keeps every write it gets.
class RecordingFile : public OutputFile {
 public:
  explicit RecordingFile(std::vector<std::string>& writes) : writes_(writes) {}
  void write(std::string_view bytes) override { writes_.emplace_back(bytes); }
  void close() override {}

 private:
  std::vector<std::string>& writes_;
};

std::string joined(const std::vector<std::string>& writes) {
  std::string all;
  for (const auto& w : writes) all += w;
  return all;
}

// Every kind of line, enough of them for many chunks, and one name longer than the
// buffer: the file gets the same bytes, in writes of at least a chunk but for the last
// and the one that makes room for the long name.
TEST(EventWriter, HandsTheLinesOnInChunks) {
  std::vector<std::string> writes;
  std::string want;
  {
    EventWriter w;
    w.open(std::make_unique<RecordingFile>(writes));
    for (int k = 0; k < 20000; ++k) {
      std::string name = "CALLER " + std::to_string(k);
      w.call(name, "4");
      want += name + " 4\r\n";
      w.named(name, '-');
      want += name + " -\r\n";
      w.bulletin(k % 2 ? "7 " : "12");
      want += k % 2 ? "B7  <\r\n" : "B12 <\r\n";
      w.line("@");
      want += "@\r\n";
      w.call(name, "");  // a log-on line with no baud character
      want += name + " \r\n";
      if (k == 10000) {
        std::string huge(EventWriter::chunk + 5000, 'N');
        w.named(huge, '^');
        want += huge + " ^\r\n";
      }
    }
    w.close();
  }
  EXPECT_EQ(joined(writes), want);
  ASSERT_GE(writes.size(), 10u);
  int short_writes = 0;
  for (const auto& w : writes) short_writes += w.size() < EventWriter::chunk;
  EXPECT_LE(short_writes, 2);
}

// Keeps every byte it is given.
struct RecordingSink : EventSink {
  void take(std::string_view bytes) override { all.append(bytes); }
  std::string all;
};

// The sink gets the bytes the file gets, in order, from the buffer and from append.
TEST(EventWriter, SinkGetsEveryByte) {
  std::vector<std::string> writes;
  RecordingSink first;
  EventWriter w;
  w.open(std::make_unique<RecordingFile>(writes), &first);
  for (int k = 0; k < 5000; ++k) w.call("CALLER " + std::to_string(k), "4");
  w.append("B1  <\r\n@\r\n");
  w.line("!");
  w.close();
  EXPECT_EQ(first.all, joined(writes));
  EXPECT_TRUE(joined(writes).ends_with("B1  <\r\n@\r\n!\r\n"));
}

}  // namespace
}  // namespace vortalux
