#include "platform/text_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "testing/memory_file_system.h"

namespace vortalux {
namespace {

std::vector<std::string> read_all(const std::string& data, size_t buffer = 7,
                                  TextReader::Search search = TextReader::Search::widest) {
  MemoryFileSystem fs;
  fs.add_file("\\F.TXT", data);
  auto f = fs.open_read("\\f.txt");
  TextReader r(*f, buffer, search);
  std::vector<std::string> lines;
  std::string_view line;
  while (r.next_line(line)) lines.emplace_back(line);
  // The end stays the end.
  EXPECT_FALSE(r.next_line(line));
  EXPECT_FALSE(r.next_line(line));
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
      {"\n\nab\r\n\ncd\r", {"\n\nab", "cd"}},        // the first line keeps its LFs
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

// A line as the rules give it, with the count of bytes consumed once it is read.
struct RefLine {
  std::string text;
  size_t end;
  bool operator==(const RefLine&) const = default;
};

void PrintTo(const RefLine& l, std::ostream* os) {
  *os << l.text.size() << " bytes ending at " << l.end << ": \"" << l.text.substr(0, 20) << "\"";
}

// The rules applied one byte at a time, for comparison with the buffered reader.
std::vector<RefLine> reference_read(std::string_view data) {
  data = data.substr(0, data.find('\x1a'));
  std::vector<RefLine> lines;
  std::string line;
  bool skip_lf = false, cut = false;
  for (size_t i = 0; i < data.size(); ++i) {
    char c = data[i];
    if (line.empty()) {
      if (cut) {
        cut = false;
        if (c == '\r') {
          skip_lf = true;
          continue;
        }
      }
      if (skip_lf && c == '\n') continue;
      skip_lf = false;
    }
    if (c == '\r') {
      lines.push_back({line, i + 1});
      line.clear();
      skip_lf = true;
      continue;
    }
    line += c;
    if (line.size() == TextReader::max_line) {
      lines.push_back({line, i + 1});
      line.clear();
      cut = true;
    }
  }
  if (!line.empty()) lines.push_back({line, data.size()});
  return lines;
}

std::vector<std::string> reference_lines(std::string_view data) {
  std::vector<std::string> texts;
  for (RefLine& l : reference_read(data)) texts.push_back(std::move(l.text));
  return texts;
}

// Hands out the data in pieces of varying size, as a pipe or a slow device may.
class PieceFile : public InputFile {
 public:
  PieceFile(std::string data, unsigned seed) : data_(std::move(data)), rng_(seed) {}
  size_t read(char* buf, size_t n) override {
    size_t k = std::min({n, data_.size() - at_, static_cast<size_t>(rng_() % 300 + 1)});
    data_.copy(buf, k, at_);
    at_ += k;
    return k;
  }
  void seek(uint64_t offset) override { at_ = offset; }
  uint64_t size() override { return data_.size(); }

 private:
  std::string data_;
  size_t at_ = 0;
  std::mt19937 rng_;
};

// Lines around the 255 limit, line ends across refills and block edges, runs of CRs and
// LFs, Ctrl-Z anywhere: random texts of such pieces, read with buffers smaller and larger
// than a line and than the 64-byte blocks the reader searches in.
TEST(TextReader, AgreesWithTheRulesByteByByte) {
  std::mt19937 rng(20240611);
  const std::string pieces[] = {"\r", "\n", "\r\n", "\r\n\n", "\r\r", "x", "/", "\x1a"};
  for (int round = 0; round < 400; ++round) {
    std::string data;
    int parts = static_cast<int>(rng() % 40);
    for (int k = 0; k < parts; ++k) {
      unsigned pick = rng() % 100;
      if (pick < 30) {
        // A run of text whose length often lands on or near the limit.
        size_t len = rng() % 4 == 0 ? TextReader::max_line - 2 + rng() % 5 : rng() % 600;
        data.append(len, static_cast<char>('a' + rng() % 26));
      } else if (pick < 99) {
        data += pieces[rng() % 7];
      } else {
        data += pieces[7];
      }
    }
    const std::vector<std::string> want = reference_lines(data);
    for (size_t buffer : {1, 5, 63, 64, 65, 254, 255, 256, 1000, 1 << 16}) {
      EXPECT_EQ(read_all(data, buffer), want) << "round " << round << " buffer " << buffer;
      EXPECT_EQ(read_all(data, buffer, TextReader::Search::baseline), want)
          << "round " << round << " buffer " << buffer << " baseline search";
    }
    PieceFile pieces_file(data, static_cast<unsigned>(round));
    TextReader reader(pieces_file, 512);
    std::vector<std::string> got;
    std::string_view line;
    while (reader.next_line(line)) got.emplace_back(line);
    EXPECT_EQ(got, want) << "round " << round << " read in pieces";
  }
}

// Every line with the position after it, against the rules, for texts that mix the
// common short lines (taken from the reader's batch of line ends) with everything that
// leaves it: lines of 255, 256, 510 characters and more, runs of LFs and CRs, Ctrl-Z,
// lines across the batch's 2 KB stretches and across reads of many sizes.
TEST(TextReader, LinesAndPositionsAgreeWithTheRules) {
  std::mt19937 rng(9);
  struct Piece {
    std::string text;
    unsigned weight;
  } const pieces[] = {
      {"short line\r\n", 40},
      {"x\r", 6},
      {"\r\n\n\n\n", 4},
      {"\n", 4},
      {"\r\r\n", 3},
      {std::string(254, 'a') + "\r\n", 2},
      {std::string(255, 'b') + "\r\n", 2},
      {std::string(256, 'c') + "\r\n", 2},
      {std::string(255, 'd') + "\n\r\n", 1},
      {std::string(510, 'e') + "\r\n", 1},
      {std::string(510, 'f') + "\r\r\n", 1},
      {std::string(700, 'g'), 1},
      {std::string(40, 'h') + "\r\n" + std::string(2000, '\n'), 1},
      {"\x1a", 1},
  };
  unsigned total = 0;
  for (const Piece& p : pieces) total += p.weight;
  const size_t buffers[] = {1, 2, 63, 64, 255, 256, 257, 2047, 2048, 2049, 4097, 1 << 17};
  for (int round = 0; round < 150; ++round) {
    std::string data;
    const int parts = static_cast<int>(rng() % 300);
    for (int k = 0; k < parts; ++k) {
      unsigned pick = rng() % total;
      const Piece* p = pieces;
      while (pick >= p->weight) pick -= p++->weight;
      if (p->text == "\x1a" && rng() % 4 != 0) continue;  // most texts run to their end
      data += p->text;
    }
    const std::vector<RefLine> want = reference_read(data);
    for (size_t buffer : buffers) {
      for (auto search : {TextReader::Search::widest, TextReader::Search::baseline}) {
        MemoryFileSystem fs;
        fs.add_file("\\F.TXT", data);
        auto f = fs.open_read("\\f.txt");
        TextReader r(*f, buffer, search);
        std::vector<RefLine> got;
        std::string_view line;
        while (r.next_line(line)) got.push_back({std::string(line), r.position()});
        ASSERT_EQ(got, want) << "round " << round << " buffer " << buffer
                             << (search == TextReader::Search::baseline ? " baseline" : "");
      }
    }
  }
}

// The reader asked in turn for the next line and for the next line holding "/": plain
// calls give exactly the next line, the others some later line, passing over only lines
// without "/", and never one that holds it.
TEST(TextReader, LinesHoldingAByteAmongPlainLines) {
  std::mt19937 rng(77);
  for (int round = 0; round < 400; ++round) {
    std::string data;
    int parts = static_cast<int>(rng() % 60);
    for (int k = 0; k < parts; ++k) {
      unsigned pick = rng() % 100;
      if (pick < 25) {
        size_t len = rng() % 3 == 0 ? TextReader::max_line - 2 + rng() % 5 : rng() % 700;
        data.append(len, 'a');
      } else if (pick < 40) {
        data += '/';
      } else if (pick < 99) {
        const char* ends[] = {"\r", "\n", "\r\n", "\r\n\n", "\r\r", "x/y"};
        data += ends[rng() % 6];
      } else {
        data += '\x1a';
      }
    }
    const std::vector<RefLine> want = reference_read(data);
    for (size_t buffer : {1, 40, 64, 300, 2049, 1 << 16}) {
      auto search = buffer % 2 ? TextReader::Search::baseline : TextReader::Search::widest;
      SCOPED_TRACE(testing::Message() << "round " << round << " buffer " << buffer);
      MemoryFileSystem fs;
      fs.add_file("\\F.TXT", data);
      auto f = fs.open_read("\\f.txt");
      TextReader r(*f, buffer, search);
      size_t i = 0;
      std::string_view line;
      for (;;) {
        bool plain = rng() % 4 == 0;
        bool got = plain ? r.next_line(line) : r.next_line_holding(line, '/');
        if (!plain) {
          // The lines passed over: up to the one that ends where the reader stands.
          while (i < want.size() && (!got || want[i].end < r.position())) {
            ASSERT_EQ(want[i].text.find('/'), std::string::npos) << "passed over line " << i;
            ++i;
          }
        }
        if (!got) {
          EXPECT_EQ(i, want.size());
          break;
        }
        ASSERT_LT(i, want.size()) << "a line past the end: " << line;
        ASSERT_EQ(line, want[i].text) << (plain ? "plain" : "holding") << " line " << i;
        ASSERT_EQ(r.position(), want[i].end) << "line " << i;
        ++i;
      }
    }
  }
}

}  // namespace
}  // namespace vortalux
