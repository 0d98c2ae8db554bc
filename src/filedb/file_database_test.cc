/*
 * Checks the ranking of the file database and the HF.DAT list written from it, byte by byte,
 * against an in-memory file system. Small helpers build a database image record by record and
 * spell out the expected output, so a test puts in bytes, runs both phases through FileDbRun and
 * compares the result. Fault hooks watch the file operations, fail them or swap the database
 * between the two passes. The last test measures memory instead: replaced new and delete operators
 * keep a running total, and a database computed on demand keeps its own bytes out of that total.
 */
#include "filedb/file_database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "testing/fake_platform.h"
#include "platform/failure.h"

#if defined(__GLIBC__)
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

// The heap this test program holds, and the most it held since the last reset: every
// allocation through new is counted.
namespace heap {
// Bytes now held, in the allocator's usable sizes, which may exceed what was asked for. Adding and
// subtracting the same measure makes each release cancel its allocation exactly.
std::atomic<size_t> live{0};
// A test sets this to the present live total before the work it measures; otherwise an earlier,
// higher peak would hide the result.
std::atomic<size_t> peak{0};
void* take(size_t n) {
  // A request for 0 bytes still has to give a non-null pointer, and malloc(0) may return null, so
  // it asks for 1.
  void* p = std::malloc(n == 0 ? 1 : n);
  if (!p) throw std::bad_alloc();
  size_t now = live += malloc_usable_size(p);
  size_t was = peak.load();
  // When another thread changed the peak first, the failed exchange reloads was, and the loop ends
  // as soon as the stored peak is at least now.
  while (now > was && !peak.compare_exchange_weak(was, now)) {
  }
  return p;
}
void give(void* p) noexcept {
  if (!p) return;
  // The size has to be read before the block is freed; afterwards the pointer may not be asked
  // about.
  live -= malloc_usable_size(p);
  std::free(p);
}
}  // namespace heap

void* operator new(size_t n) { return heap::take(n); }
void* operator new[](size_t n) { return heap::take(n); }
void operator delete(void* p) noexcept { heap::give(p); }
void operator delete[](void* p) noexcept { heap::give(p); }
// The size the compiler passes is ignored, because take counted the usable size and the total
// would drift if the requested one were subtracted.
void operator delete(void* p, size_t) noexcept { heap::give(p); }
void operator delete[](void* p, size_t) noexcept { heap::give(p); }
// The library's nothrow forms (temporary buffers of std::stable_partition) must come from
// the same heap as the deletes above.
void* operator new(size_t n, const std::nothrow_t&) noexcept {
  // take reports failure by throwing, but this form is noexcept and must answer with null; an
  // exception leaving it would end the program.
  try {
    return heap::take(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p, const std::nothrow_t&) noexcept { heap::give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { heap::give(p); }
#define VORTALUX_COUNTS_HEAP 1
#endif

namespace vortalux {
namespace {

// Bytes the reader must never take for data: the header, the unused bytes of a record
// and everything after a name are filled with this.
constexpr char filler = 'Z';
// Without a drive letter, while FileDbRun ranks C:\BBS: the fake file system must find the same
// file by both spellings.
const std::string db_path = "\\BBS\\FILEINFO.DAT";
const std::string hf_path = "\\PLUMO\\HF.DAT";

// 164 bytes, so that the first record starts where the reader's first_record puts it.
std::string header() { return std::string(164, 'H'); }

// A 162-byte record: length byte, name, count at byte 146.
std::string record(const std::string& name, int count) {
  std::string r(162, filler);
  // The length and the count are each one byte. Values above 127 may turn negative as a char, and
  // the reader gets them back by casting to an unsigned byte: 200 goes in and 200 comes out.
  r[0] = static_cast<char>(name.size());
  // Replaces as many bytes as it inserts, so the record keeps its 162 bytes as long as the name
  // fits behind the length byte. The count goes in afterwards and would overwrite byte 146 of a
  // longer name.
  r.replace(1, name.size(), name);
  r[146] = static_cast<char>(count);
  return r;
}

// Slots that hold no file; their count bytes are set so that counting one shows.
std::string zero_length_slot() {
  std::string r = record("", 99);
  // The length byte stays 0 while name bytes follow it, so a reader that looked only at the name
  // would rank GHOST.
  r.replace(1, 5, "GHOST");
  return r;
}
// The explicit length 5 is needed: built from the literal alone, the string would stop at the
// leading 0 and be empty. Here the length byte is 5 and the first name byte is 0, the second way a
// slot can be empty.
std::string zero_name_slot() { return record(std::string("\0HOST", 5), 99); }

std::string image(const std::vector<std::string>& records) {
  std::string out = header();
  for (const auto& r : records) out += r;
  return out;
}

// The caller gives the name already padded or cut to 18 characters and the count to 3, so the
// expected text does not depend on the padding code under test.
std::string rank_line(const std::string& field18, const std::string& count3) {
  return std::string(19, ' ') + field18 + " downloaded " + count3 + " times";
}

std::string hf_head() {
  return std::string(23, ' ') + "Most Popular Files of All Time    \r\n" + std::string(19, ' ') +
         std::string(39, '-') + "\r\n";
}
std::string hf_tail() {
  return std::string(76, '-') + "\r\n \r\n" + std::string(19, ' ') +
         "Files downloaded during reporting period\r\n";
}

// The rule line the run draws under the ranks.
const std::string file_rule(76, '-');

struct FileDbRun {
  FakePlatform fp;

  FileDbRun() {
    fp.fs.add_dir("\\PLUMO");
    fp.fs.add_dir("\\BBS");
  }
  // The ranking is an argument, so it finishes before the writing starts. A failure while reading
  // the database therefore leaves no HF.DAT behind.
  void read() { write_popular_files(fp.fs, file_rule, rank_file_database(fp.fs, "C:\\BBS")); }
  void database(std::string bytes, bool read_only = false) {
    fp.fs.add_file(db_path, std::move(bytes), read_only);
  }
  std::string hf() { return fp.fs.contents(hf_path).value_or("<no HF.DAT>"); }
  // The rank lines of HF.DAT (lines 3 on, without the five fixed lines).
  std::vector<std::string> rank_lines() {
    std::vector<std::string> lines;
    std::string all = hf();
    for (size_t at = 0; at < all.size();) {
      size_t end = all.find("\r\n", at);
      lines.push_back(all.substr(at, end - at));
      at = end + 2;
    }
    // Two lines stand before the ranks and three after them. Exactly five lines give an empty
    // list; with fewer, the range below would run backwards.
    if (lines.size() < 5) return {"<short HF.DAT>"};
    return std::vector<std::string>(lines.begin() + 2, lines.end() - 3);
  }
};

// The sort is not stable, and the order it gives to equal counts is part of the expected result.
// In the first case B and C both count 2, yet C comes out ahead of B.
TEST(RankFiles, TiesEndUpInTheOrderOfTheGapSequence) {
  struct Case {
    std::vector<int> counts;  // for files A, B, C, ... in database order
    std::string order;
  } cases[] = {
      {{1, 2, 2, 1}, "CBAD"},
      {{7, 7, 7, 9, 7}, "DACBE"},
      {{3, 5, 3, 5}, "BDAC"},
      {{4}, "A"},
      {{}, ""},
  };
  for (const auto& c : cases) {
    long long n = static_cast<long long>(c.counts.size());
    Table<std::string> names;
    Table<int16_t> counts;
    names.create(n);
    counts.create(n);
    for (long long i = 1; i <= n; ++i) {
      names[i] = std::string(1, static_cast<char>('A' + i - 1));
      counts[i] = static_cast<int16_t>(c.counts[static_cast<size_t>(i - 1)]);
    }
    rank_files(names, counts, n);
    std::string order;
    for (long long i = 1; i <= n; ++i) {
      // The letter leads back to the file's original place, so the count is compared with the one
      // that file started with.
      order += names[i];
      // Counts move with their names.
      EXPECT_EQ(counts[i], c.counts[static_cast<size_t>(names[i][0] - 'A')]);
    }
    EXPECT_EQ(order, c.order);
    // Entry 0 lies outside the ranked range 1 to n and must still be empty after the sort.
    EXPECT_EQ(names[0], "");
    EXPECT_EQ(counts[0], 0);
  }
}

TEST(ReadFileDatabase, TwelveFilesWithTies) {
  FileDbRun t;
  // Counts 200 and 255 would rank last if the byte were read as signed. IOTA with 1 and EPSILON
  // with 0 are the two files beyond the ten ranks.
  t.database(image({
      record("ALPHA.ZIP", 5), record("BETA.ARC", 9), record("GAMMA_LONG_NAME.X", 5),
      record("DELTA.EXE", 200), record("EPSILON.DOC", 0), record("ZETA.LZH", 9),
      record("ETA.PAK", 5), record("THETA.COM", 255), record("IOTA.BAS", 1),
      record("KAPPA.ZOO", 9), record("LAMBDA.ZIP", 42), record("MU_NAME_LONGER_THAN_18", 5),
  }));
  t.read();
  // Worked through the gaps 6, 3, 1: the nines end up ZETA, KAPPA, BETA and the fives
  // GAMMA, ALPHA, MU, ETA, which is not their database order.
  std::string expected = hf_head() +
                         rank_line("THETA.COM --------", "255") + "\r\n" +
                         rank_line("DELTA.EXE --------", "200") + "\r\n" +
                         rank_line("LAMBDA.ZIP -------", " 42") + "\r\n" +
                         rank_line("ZETA.LZH ---------", "  9") + "\r\n" +
                         rank_line("KAPPA.ZOO --------", "  9") + "\r\n" +
                         rank_line("BETA.ARC ---------", "  9") + "\r\n" +
                         rank_line("GAMMA_LONG_NAME.X ", "  5") + "\r\n" +
                         rank_line("ALPHA.ZIP --------", "  5") + "\r\n" +
                         rank_line("MU_NAME_LONGER_THA", "  5") + "\r\n" +
                         rank_line("ETA.PAK ----------", "  5") + "\r\n" + hf_tail();
  EXPECT_EQ(t.hf(), expected);
  // 19 blanks, 18 for the name, 12 for the middle text, 3 digits and 6 for the ending make 58.
  EXPECT_EQ(rank_line("THETA.COM --------", "255").size(), 58u);
}

TEST(ReadFileDatabase, ThreeFilesAmongEmptySlots) {
  FileDbRun t;
  // Exactly 164 + 162 x 6 bytes: the last record is complete and still visited.
  t.database(image({zero_length_slot(), record("DOORS.ZIP", 7), zero_name_slot(),
                    record("A", 12), zero_length_slot(), record("NEWS.TXT", 7)}));
  t.read();
  // The ranks without a file get no line.
  EXPECT_EQ(t.hf(), hf_head() + rank_line("A ----------------", " 12") + "\r\n" +
                        rank_line("DOORS.ZIP --------", "  7") + "\r\n" +
                        rank_line("NEWS.TXT ---------", "  7") + "\r\n" + hf_tail());
}

TEST(ReadFileDatabase, WhereTheRecordsEnd) {
  using Ranked = std::vector<std::string>;
  // 147 bytes are offsets 0 to 146, so the count byte is the last one present and the record can
  // still be ranked.
  std::string last_is_partial = image({record("ONE", 1)}) + record("TWO", 2).substr(0, 147);
  // One byte is left, but a zero length skips the slot before the reader asks for a name byte.
  std::string trailing_zero = image({record("ONE", 1)}) + std::string(1, '\0');
  std::string trailing_empty_slot = image({record("ONE", 1)}) + zero_length_slot().substr(0, 40);
  // Two bytes are just enough to see that the name begins with 0; the slot is skipped before its
  // absent count byte matters.
  std::string zero_name_at_end = image({record("ONE", 1)}) + std::string("\x05\0", 2);
  struct Case {
    const char* what;
    std::string bytes;
    Ranked ranked;
  } cases[] = {
      {"164 + 162 x 3 bytes", image({record("ONE", 1), record("TWO", 2), record("THREE", 3)}),
       {rank_line("THREE ------------", "  3"), rank_line("TWO --------------", "  2"),
        rank_line("ONE --------------", "  1")}},
      {"a last record cut after its count byte", last_is_partial,
       {rank_line("TWO --------------", "  2"), rank_line("ONE --------------", "  1")}},
      {"a zero length byte at the very end", trailing_zero, {rank_line("ONE --------------", "  1")}},
      {"an empty slot cut short", trailing_empty_slot, {rank_line("ONE --------------", "  1")}},
      {"a name beginning with 0 at the very end", zero_name_at_end,
       {rank_line("ONE --------------", "  1")}},
      {"only the header", header(), {}},
      {"shorter than the header", std::string(100, 'H'), {}},
      {"empty", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FileDbRun t;
    t.database(c.bytes);
    t.read();
    EXPECT_EQ(t.rank_lines(), c.ranked);
    EXPECT_EQ(t.fp.fs.contents(db_path), c.bytes);
  }
}

// The lone length byte already fails in the counting pass. The other cases have a name byte, so
// they are counted there and fail in the second pass, which needs byte 146. A cut of 146 bytes
// ends at offset 145, one short.
TEST(ReadFileDatabase, TruncatedRecordsFailWithCode5AndWriteNothing) {
  std::string one = record("ONE", 1);
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"a length byte at the very end", image({one}) + "\x03"},
      {"a file ending before its count byte", image({one}) + one.substr(0, 100)},
      {"a file ending one byte before its count byte", image({one}) + one.substr(0, 146)},
      {"a lone record ending before its count byte", header() + one.substr(0, 20)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FileDbRun t;
    t.database(c.bytes);
    try {
      t.read();
      ADD_FAILURE() << "no failure";
    } catch (const Failure& f) {
      EXPECT_EQ(f.code, code::illegal_argument);
    }
    // The list is only begun after a complete ranking, so nothing may exist here.
    EXPECT_FALSE(t.fp.fs.exists(hf_path));
  }
}

TEST(ReadFileDatabase, TheDatabaseIsOnlyRead) {
  {
    SCOPED_TRACE("missing: an empty database, not created");
    FileDbRun t;
    t.read();
    EXPECT_EQ(t.hf(), hf_head() + hf_tail());
    EXPECT_FALSE(t.fp.fs.exists(db_path));
  }
  {
    SCOPED_TRACE("read-only: read like any other");
    FileDbRun t;
    std::string bytes = image({record("RO.ZIP", 3)});
    t.database(bytes, /*read_only=*/true);
    std::vector<FsOp> ops;
    // The hook sees each operation with its path; returning 0 lets it go ahead, any other value is
    // the failure code it ends with.
    t.fp.fs.fault = [&](FsOp op, std::string_view path) {
      if (path.find("FILEINFO") != std::string_view::npos) ops.push_back(op);
      return 0;
    };
    t.read();
    EXPECT_EQ(t.rank_lines(), std::vector<std::string>{rank_line("RO.ZIP -----------", "  3")});
    EXPECT_EQ(t.fp.fs.kind(db_path), PathKind::read_only_file);
    EXPECT_EQ(t.fp.fs.contents(db_path), bytes);
    for (FsOp op : ops) EXPECT_TRUE(op == FsOp::open_read || op == FsOp::read);
  }
}

// Only a missing file counts as an empty database. A missing directory is passed on as a failure,
// and without \PLUMO the ranking succeeds but the list cannot be opened.
TEST(ReadFileDatabase, FailuresOtherThanAMissingDatabaseEndThePhase) {
  struct Case {
    const char* what;
    bool bbs_dir;
    bool plumo_dir;
    int fault_on_read;
    int code;
  } cases[] = {
      {"no BBS directory", false, true, 0, code::path_not_found},
      {"no \\PLUMO directory", true, false, 0, code::path_not_found},
      {"a read failure", true, true, code::device_io_error, code::device_io_error},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakePlatform fp;
    if (c.bbs_dir) fp.fs.add_file(db_path, image({record("X", 1)}));
    if (c.plumo_dir) fp.fs.add_dir("\\PLUMO");
    // A fault_on_read of 0 means no fault, so the first two cases fail through their missing
    // directories alone.
    fp.fs.fault = [&](FsOp op, std::string_view) { return op == FsOp::read ? c.fault_on_read : 0; };
    try {
      write_popular_files(fp.fs, file_rule, rank_file_database(fp.fs, "\\BBS"));
      ADD_FAILURE() << "no failure";
    } catch (const Failure& f) {
      EXPECT_EQ(f.code, c.code);
    }
    EXPECT_FALSE(fp.fs.exists(hf_path));
  }
}

TEST(ReadFileDatabase, MoreFilesThanSixteenBitsCountAreAllRanked) {
  FileDbRun t;
  const int n = 33000;  // a 16-bit count would have wrapped to a negative number
  std::string bytes = header();
  bytes.reserve(bytes.size() + 162u * n);
  for (int k = 1; k <= n; ++k) {
    // The last ten files get 246 to 255 and the others at most 199, so the top ten has no ties and
    // its order does not depend on the sort's gaps.
    int count = k > n - 10 ? 255 - (n - k) : k % 200;
    bytes += record("F" + std::to_string(k), count);
  }
  t.database(std::move(bytes));
  int reads = 0;
  t.fp.fs.fault = [&](FsOp op, std::string_view) {
    reads += op == FsOp::read;
    return 0;
  };
  t.read();
  // Over 5 MB in each pass, read a large block at a time rather than record by record.
  EXPECT_LT(reads, 40);
  std::vector<std::string> expected;
  for (int k = n; k > n - 10; --k) {
    std::string name = "F" + std::to_string(k);
    expected.push_back(rank_line(name + " " + std::string(17 - name.size(), '-'),
                                 std::to_string(255 - (n - k))));
  }
  EXPECT_EQ(t.rank_lines(), expected);
}

TEST(ReadFileDatabase, RecordsPastByte33554432AreReadAtTheirTruePositions) {
  FileDbRun t;
  // Record k starts at 164 + 162k; from k = 207,212 on it starts past byte 2^25, where
  // positions held in single precision land on multiples of 4 and this one would not.
  const long long k_far = 207213;
  // The record starts at 164 + 162 x 207,213 = 33,568,670, which leaves 2 when divided by 4.
  // Rounded to a multiple of 4 it would be read two bytes off, and its length, name and count
  // would all be wrong.
  ASSERT_GT(164 + 162 * k_far, 33554432);
  ASSERT_NE((164 + 162 * k_far) % 4, 0);
  std::string bytes = header();
  bytes.reserve(bytes.size() + 162u * (k_far + 1));
  for (long long k = 0; k < k_far; ++k) bytes += zero_length_slot();
  bytes += record("FAR.ZIP", 77);
  t.database(std::move(bytes));
  t.read();
  EXPECT_EQ(t.rank_lines(), std::vector<std::string>{rank_line("FAR.ZIP ----------", " 77")});
}

// Grown: the tables are made for one file and must grow to three. Shrunk: they are made for two,
// only one is filled, and the unused entry must not appear as a rank.
TEST(ReadFileDatabase, TheSecondPassDecidesWhatIsRanked) {
  struct Case {
    const char* what;
    std::vector<std::string> first, second;
    std::vector<std::string> ranked;
  } cases[] = {
      {"grown",
       {record("OLD.ZIP", 1)},
       {record("OLD.ZIP", 1), record("NEW1.ZIP", 5), record("NEW2.ZIP", 3)},
       {rank_line("NEW1.ZIP ---------", "  5"), rank_line("NEW2.ZIP ---------", "  3"),
        rank_line("OLD.ZIP ----------", "  1")}},
      {"shrunk",
       {record("A.ZIP", 1), record("B.ZIP", 2)},
       {record("B.ZIP", 2)},
       {rank_line("B.ZIP ------------", "  2")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FileDbRun t;
    t.database(image(c.first));
    int opens = 0;
    std::string second = image(c.second);
    t.fp.fs.fault = [&](FsOp op, std::string_view path) {
      // The counter comes last in the condition, so it only moves for opens of the database. At
      // the second one the contents are swapped before the open goes ahead, which places the
      // change between the two passes.
      if (op == FsOp::open_read && path.find("FILEINFO") != std::string_view::npos && ++opens == 2) {
        t.fp.fs.add_file(db_path, second);
      }
      return 0;
    };
    t.read();
    // Two opens and no third: the names are read from the file the second pass still holds open,
    // so they belong to the records it ranked.
    EXPECT_EQ(opens, 2);
    EXPECT_EQ(t.rank_lines(), c.ranked);
  }
}

// A database made as it is read, too large to be worth holding: `files` records whose
// names are 140 characters, each with the count k % 256 for record k.
class MadeDatabase : public InputFile {
 public:
  explicit MadeDatabase(uint64_t files) : size_(164 + 162 * files) {}
  // Must stay below 146, or the name would run over the count byte. 140 is also above 127, so the
  // length byte is only right when read as unsigned.
  static constexpr size_t name_length = 140;
  static std::string name(uint64_t k) {
    std::string n = "F" + std::to_string(k);
    return n + std::string(name_length - n.size(), 'N');
  }
  size_t read(char* buf, size_t n) override {
    // The position never passes the size, since seek clamps it and a read advances by no more than
    // what is left. The unsigned subtraction therefore cannot wrap, and at the end a read gives 0.
    size_t k = static_cast<size_t>(std::min<uint64_t>(n, size_ - pos_));
    for (size_t i = 0; i < k; ++i) buf[i] = byte(pos_ + i);
    pos_ += k;
    return k;
  }
  void seek(uint64_t offset) override { pos_ = std::min(offset, size_); }
  uint64_t size() override { return size_; }

 private:
  char byte(uint64_t at) {
    if (at < 164) return 'H';
    // Record number and offset within it: byte 164 + 162 x 3 + 146 = 796 gives k = 3 and j = 146,
    // the count byte of record 3.
    const uint64_t k = (at - 164) / 162, j = (at - 164) % 162;
    if (j != record_) {
      record_ = k;
      name_ = name(k);
    }
    if (j == 0) return static_cast<char>(name_length);
    if (j <= name_length) return name_[j - 1];
    if (j == 146) return static_cast<char>(k % 256);
    return filler;
  }
  uint64_t size_;
  uint64_t pos_ = 0;
  uint64_t record_ = ~uint64_t{0};
  std::string name_;
};

class MadeDatabaseDrive : public MemoryFileSystem {
 public:
  explicit MadeDatabaseDrive(uint64_t files) : files_(files) {
    add_dir("\\PLUMO");
    add_dir("\\BBS");
  }
  std::unique_ptr<InputFile> open_read(std::string_view dos_path) override {
    // An exact text comparison, so the folder has to be given as \BBS, without a drive. Each open
    // gets its own object with its own position, starting at 0.
    if (dos_path == db_path) return std::make_unique<MadeDatabase>(files_);
    return MemoryFileSystem::open_read(dos_path);
  }

 private:
  uint64_t files_;
};

TEST(ReadFileDatabase, HoldsTenBytesPerFileWhateverTheNames) {
#ifndef VORTALUX_COUNTS_HEAP
  GTEST_SKIP() << "the heap is counted only with the GNU C library";
#else
  // 16 MB of records with names longer than their records' share of the bytes: the
  // ranking holds each file's count and position, the window of the reader and the ten
  // names it writes, not the names of all files.
  constexpr uint64_t files = 100000;
  MadeDatabaseDrive fs(files);
  // Taken after the drive is built, so that only what the ranking and the writing add is measured.
  const size_t before = heap::live;
  heap::peak = before;
  write_popular_files(fs, file_rule, rank_file_database(fs, "\\BBS"));
  const size_t held = heap::peak - before;
  // The limit is 1,310,720 + 1,200,000 = 2,510,720 bytes. The 1 MiB window and 10 bytes for each
  // of 100,000 files need 2,048,576, and the rest is slack. Holding all the names would take
  // 14,000,000 bytes for their characters alone.
  EXPECT_LE(held, (size_t{5} << 20) / 4 + 12 * files) << held << " bytes held";

  // The ranks are those of the whole names ranked by the gap sort.
  Table<std::string> names;
  Table<int16_t> counts;
  names.create(files);
  counts.create(files);
  for (uint64_t k = 0; k < files; ++k) {
    names[static_cast<long long>(k + 1)] = MadeDatabase::name(k);
    counts[static_cast<long long>(k + 1)] = static_cast<int16_t>(k % 256);
  }
  // 390 files have the count 255, so all ten ranks are ties and only the sort's own order tells
  // them apart. Sorting the names with the same counts must give the same ten as sorting the
  // record positions did.
  rank_files(names, counts, files);
  std::string expected = hf_head();
  for (long long r = 1; r <= 10; ++r) {
    // The names are longer than 18 characters, so cutting them leaves no dashes to add, and a
    // count of 255 already fills its three places.
    expected += rank_line(names[r].substr(0, 18), std::to_string(counts[r])) + "\r\n";
  }
  EXPECT_EQ(fs.contents(hf_path), expected + hf_tail());
#endif
}

}  // namespace
}  // namespace vortalux
