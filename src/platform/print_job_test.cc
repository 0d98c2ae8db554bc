#include "platform/print_job.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/failure.h"
#include "testing/memory_file_system.h"

namespace vortalux {
namespace {

constexpr const char* spool = "\\BBS\\BULLET1.$PR";

std::vector<std::string> pieces_of(PrintJob& job) {
  std::vector<std::string> pieces;
  job.read([&](std::string_view p) { pieces.emplace_back(p); });
  return pieces;
}

std::string joined(const std::vector<std::string>& pieces) {
  std::string all;
  for (const auto& p : pieces) all += p;
  return all;
}

// Up to its memory limit a copy stays in memory and no file is made; past it, the whole
// copy goes on in the spool file beside the bulletin, which is read back in order in
// bounded pieces and deleted with the job.
TEST(PrintJob, KeptInMemoryUpToItsLimitThenSpooled) {
  std::string text;
  for (int i = 0; text.size() < 3 * PrintJob::piece_size; ++i) text += "line " + std::to_string(i) + " \xDB\r\n";
  struct Case {
    const char* what;
    size_t limit;
    bool spooled;
  } cases[] = {
      {"well within the limit", text.size() * 2, false},
      {"exactly the limit", text.size(), false},
      {"one byte past it", text.size() - 1, true},
      {"a small limit", 100, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.add_dir("\\BBS");
    {
      PrintJob job(fs, spool, c.limit);
      for (size_t at = 0; at < text.size(); at += 1000) job.append(std::string_view(text).substr(at, 1000));
      EXPECT_EQ(job.size(), text.size());
      EXPECT_EQ(job.spooled(), c.spooled);
      // While it is written the spool file stands under a temporary name beside its own.
      int spool_files = 0;
      for (const auto& f : fs.files()) spool_files += ("\\" + f).rfind(spool, 0) == 0;
      EXPECT_EQ(spool_files, c.spooled ? 1 : 0);
      EXPECT_FALSE(fs.exists(spool));
      std::vector<std::string> pieces = pieces_of(job);
      EXPECT_EQ(fs.exists(spool), c.spooled);
      EXPECT_EQ(joined(pieces), text);
      for (const auto& p : pieces) EXPECT_LE(p.size(), PrintJob::piece_size);
      // The copy is complete once it has been read.
      try {
        job.append("more");
        ADD_FAILURE() << "appended after the copy was read";
      } catch (const Failure& f) {
        EXPECT_EQ(f.code, code::bad_file_mode);
      }
    }
    EXPECT_EQ(fs.files(), std::vector<std::string>{});
  }
}

TEST(PrintJob, SpoolFileFailuresAreFileFailures) {
  for (FsOp failing : {FsOp::create, FsOp::write}) {
    SCOPED_TRACE(static_cast<int>(failing));
    MemoryFileSystem fs;
    fs.add_dir("\\BBS");
    {
      PrintJob job(fs, spool, 4);
      fs.fault = [failing](FsOp op, std::string_view) { return op == failing ? code::disk_full : 0; };
      try {
        job.append("longer than four bytes");
        ADD_FAILURE() << "no failure";
      } catch (const Failure& f) {
        EXPECT_EQ(f.code, code::disk_full);
      }
      fs.fault = nullptr;
    }
    // A spool file that was made is deleted with the job; none is left either way.
    EXPECT_FALSE(fs.exists(spool));
  }
}

// The pages give the copy's lines in their order with the repeated lines at the top of
// their page and a page end after each; lines between pages are left out. A line end is
// CR LF only, wherever the pieces of the spool file cut it, and a last line without one
// is a line too.
TEST(PrintJob, ReadInPages) {
  std::string text;
  std::vector<std::string> lines;
  for (int i = 0; i < 5000; ++i) {
    lines.push_back("line " + std::to_string(i) + (i % 97 == 0 ? " with\nan LF and \f" : "") + " \xDB");
    text += lines.back() + "\r\n";
  }
  text += "no line end";
  lines.push_back("no line end");
  std::vector<PrintPage> pages = {{{}, 0, 60}, {{0, 3}, 61, 1000}, {{3}, 1000, 5001}};
  std::string expected;
  for (const PrintPage& p : pages) {
    for (size_t r : p.repeated) expected += lines[r] + "|";
    for (size_t i = p.first; i < p.end; ++i) expected += lines[i] + "|";
    expected.back() = '#';
  }
  for (size_t limit : {text.size(), size_t{100}}) {
    SCOPED_TRACE(limit == 100 ? "spooled" : "in memory");
    MemoryFileSystem fs;
    fs.add_dir("\\BBS");
    PrintJob job(fs, spool, limit);
    job.append(text);
    job.set_pages(pages, 60);
    std::string got;
    job.read_pages([&](std::string_view l, bool ends_page) { got.append(l).append(ends_page ? "#" : "|"); });
    EXPECT_EQ(got, expected);
    // Read again, as a queue does after the layout has read the copy.
    std::string paged = job.paged_contents();
    EXPECT_EQ(paged.substr(0, lines[0].size() + 2), lines[0] + "\r\n");
    EXPECT_EQ(paged.substr(paged.size() - 13), "no line end\r\f");
    EXPECT_NE(paged.find(lines[59] + "\r\f" + lines[0] + "\r\n" + lines[3] + "\r\n" + lines[61] + "\r\n"),
              std::string::npos);
    EXPECT_EQ(job.contents(), text);
  }
}

}  // namespace
}  // namespace vortalux
