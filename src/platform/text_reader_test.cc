#include "platform/text_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/memory_file_system.h"

namespace vortalux {
namespace {

std::vector<std::string> read_all(const std::string& data, size_t buffer = 7) {
  MemoryFileSystem fs;
  fs.add_file("\\F.TXT", data);
  auto f = fs.open_read("\\f.txt");
  TextReader r(*f, buffer);
  std::vector<std::string> lines;
  std::string_view line;
  while (r.next_line(line)) lines.emplace_back(line);
  return lines;
}

TEST(TextReader, LineEndsAndCtrlZ) {
  struct Case {
    std::string data;
    std::vector<std::string> lines;
  } cases[] = {
      {"abc\r\ndef\r\n", {"abc", "def"}},
      {"abc\r\n\n\ndef", {"abc", "def"}},        // LFs after a CR are passed over
      {"a\nb\r\n", {"a\nb"}},                      // a bare LF is a character
      {"abc\r\r\ndef\r\n", {"abc", "", "def"}},  // an empty line
      {"abc\r\n\x1a" "def\r\n", {"abc"}},         // Ctrl-Z ends the file
      {"ab\x1a" "cd", {"ab"}},
      {"", {}},
      {"\x1a", {}},
      {"last line without end", {"last line without end"}},
  };
  for (const auto& c : cases) {
    for (size_t buffer : {1, 2, 3, 7, 4096}) {
      EXPECT_EQ(read_all(c.data, buffer), c.lines) << "buffer " << buffer;
    }
  }
}

TEST(TextReader, LongLinesAreCutAt255) {
  std::string long_line(300, 'x');
  auto lines = read_all(long_line + "\r\nnext\r\n", 16);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], std::string(255, 'x'));
  EXPECT_EQ(lines[1], std::string(45, 'x'));
  EXPECT_EQ(lines[2], "next");
  // A line of exactly 255 characters keeps its own line end.
  lines = read_all(std::string(255, 'y') + "\r\nnext\r\n", 16);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "next");
}

}  // namespace
}  // namespace vortalux
