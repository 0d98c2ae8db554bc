// The file database phase over a FILEINFO.DAT of any bytes.
#include <string_view>

#include "filedb/file_database.h"
#include "fuzz_support.h"
#include "platform/failure.h"
#include "testing/fake_platform.h"

using namespace vortalux;

namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2) {
    lines.push_back(text.substr(from, at - from));
  }
  fuzz::require(from == text.size(), "HF.DAT does not end with a line end");
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FakePlatform fp;
  fp.fs.add_file("\\BBS\\FILEINFO.DAT", fuzz::bytes(data, size));
  fp.fs.add_dir("\\PLUMO");
  try {
    write_popular_files(fp.fs, std::string(76, '-'), rank_file_database(fp.fs, fuzz::board_settings().bbs_path));
  } catch (const Failure&) {
    return 0;
  }
  auto hf = fp.fs.contents("\\PLUMO\\HF.DAT");
  fuzz::require(hf.has_value(), "no HF.DAT after the file database phase");
  // A name holding a line end breaks its rank line in two, as the list is plain text.
  std::string_view input(reinterpret_cast<const char*>(data), size);
  if (input.find_first_of("\r\n\x1a") != std::string_view::npos) return 0;
  auto lines = lines_of(*hf);
  // Two title lines, up to ten ranks, the rule, a blank line and the next heading.
  fuzz::require(lines.size() >= 5 && lines.size() <= 15, "HF.DAT has the wrong number of lines");
  int previous = 256;
  for (size_t r = 2; r + 3 < lines.size(); ++r) {
    const std::string& l = lines[r];
    fuzz::require(l.size() == 58, "a rank line of the wrong length");
    std::string_view count(l.data() + 49, 3);
    int n = 0;
    for (char c : count) n = n * 10 + (c == ' ' ? 0 : c - '0');
    fuzz::require(n <= previous, "HF.DAT ranks are not in descending order");
    previous = n;
  }
  return 0;
}
