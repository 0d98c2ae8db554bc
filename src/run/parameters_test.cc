/*
 * Tests the way from the bytes of the parameter file to the settings, and what --set and --period
 * change afterwards. Most cases start from base_lines(), a valid file as a list of lines, and from
 * base_settings(), the settings it must give; a case edits the lines, states the difference it
 * expects, and compares the two through describe(). read_file() runs a reading on a fake drive and
 * returns the failure code with whatever settings were reached, since a failure must leave earlier
 * items in place. Separate file classes produce a gigabyte on demand to show that reading stops
 * after the last item.
 */
#include "run/parameters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/dos_path.h"
#include "testing/fake_platform.h"

namespace vortalux {
namespace {

// The number settings after the conditional header lines, in file order.
int16_t Settings::* const tail_settings[] = {
    &Settings::excluded_user_count,  &Settings::high_category,
    &Settings::show_high_caller,     &Settings::show_high_writer,
    &Settings::show_high_uploader,   &Settings::show_high_downloader,
    &Settings::show_high_dropper,    &Settings::show_dropper_list,
    &Settings::dropper_threshold,    &Settings::show_system_stats,
    &Settings::show_call_breakdown,  &Settings::show_popular_files,
    &Settings::show_bulletin_stats,  &Settings::bulletin_group_count,
    &Settings::limit_user_list,      &Settings::user_list_limit,
    &Settings::show_cumulative_stats, &Settings::print_copy,
};
// There are 18 of them, items 15 to 32, so index i stands for item 15 + i. Items 13 and 14 are the
// two header lines, which a file may lack.
constexpr int tail_count = sizeof tail_settings / sizeof tail_settings[0];

// PrintToString adds quotes and escapes control bytes, so a blank at the end or a tab shows up in
// a failure message.
std::string quoted(const std::string& s) { return testing::PrintToString(s); }

// Every setting on a line of its own, so that a failing case shows the settings that differ.
std::string describe(const Settings& s) {
  // The tests compare settings by this text, so a setting left out here would go unchecked. A new
  // one must be added.
  std::ostringstream o;
  o << "period_start=" << quoted(s.period_start) << "\nperiod_end=" << quoted(s.period_end)
    << "\nbbs_path=" << quoted(s.bbs_path) << "\nbulletin_number=" << quoted(s.bulletin_number)
    << "\nsysop_name=" << quoted(s.sysop_name)
    << "\nhigh_category_label=" << quoted(s.high_category_label)
    << "\nshow_details=" << s.show_details << "\nexit_to_dos=" << s.exit_to_dos
    << "\nshow_quotes=" << s.show_quotes << "\nheader_line_count=" << s.header_line_count
    << "\nhas_download_filter=" << s.has_download_filter
    << "\nrun_second_module=" << s.run_second_module
    << "\nheader_line_1=" << quoted(s.header_line_1) << "\nheader_line_2=" << quoted(s.header_line_2);
  for (int i = 0; i < tail_count; ++i) o << "\nitem " << 15 + i << "=" << s.*tail_settings[i];
  o << "\ndownload_filter=" << quoted(s.download_filter) << "\n";
  return o.str();
}

// A valid file: every number item that no other item depends on holds its own item number,
// so a setting that takes the line meant for another one shows at once.
std::vector<std::string> base_lines() {
  // Up to item 12, an item's index is its number less 1. header_line_count (index 9) and
  // has_download_filter (index 10) are 0, so the file holds no header lines and no filter, and
  // item 15 follows item 12 directly: item 15 + i is at index 12 + i.
  std::vector<std::string> l = {"11/01/26", "11/30/26", "\\BBS", "5", "JOHN SYSOP", "Calls",
                                "7",        "8",        "9",     "0", "0",          "12"};
  for (int i = 15; i <= 32; ++i) l.push_back(std::to_string(i));
  return l;
}

// What a right reading of base_lines() gives; the two must change together. Settings not assigned
// here, such as header_line_count and the header lines, keep their defaults, which must agree with
// the zeros in the file.
Settings base_settings() {
  Settings s;
  s.period_start = "11/01/26";
  s.period_end = "11/30/26";
  s.bbs_path = "\\BBS";
  s.bulletin_number = "5";
  s.sysop_name = "JOHN SYSOP";
  s.high_category_label = "Calls";
  s.show_details = 7;
  s.exit_to_dos = 8;
  s.show_quotes = 9;
  s.run_second_module = 12;
  for (int i = 0; i < tail_count; ++i) s.*tail_settings[i] = static_cast<int16_t>(15 + i);
  return s;
}

// Settings beyond the end of values become 0, so no value from base_settings() lingers in the
// tail.
void set_tail(Settings& s, const std::vector<int>& values) {
  for (int i = 0; i < tail_count; ++i) {
    s.*tail_settings[i] = i < static_cast<int>(values.size()) ? static_cast<int16_t>(values[i]) : 0;
  }
}

// Tail values when the item k lines before its own is read into each setting: the first
// `shift` settings get `first` values, then each setting its item number minus shift.
std::vector<int> shifted_tail(std::vector<int> first, int shift) {
  // With first = {0} and shift 1, index 0 keeps 0, index 1 gets 15 + 1 - 1 = 15, and the last,
  // index 17, gets 31. A negative shift means lines are taken early.
  for (int i = static_cast<int>(first.size()); i < tail_count; ++i) first.push_back(15 + i - shift);
  return first;
}

// The last line gets its line end too; a case that wants a last item without one appends it to the
// result.
std::string join(const std::vector<std::string>& lines, const std::string& eol = "\r\n") {
  std::string s;
  for (const auto& l : lines) s += l + eol;
  return s;
}

// Index 12 puts the extra lines right after item 12, where the header lines belong. The list is a
// copy, so the caller's lines stay as they are.
std::vector<std::string> with_lines(std::vector<std::string> l, size_t before_index,
                                    const std::vector<std::string>& extra) {
  l.insert(l.begin() + static_cast<long>(before_index), extra.begin(), extra.end());
  return l;
}

// code stays 0 when nothing was thrown. settings is filled in either case, so that a test can see
// how far a failed reading came.
struct Outcome {
  int code = 0;
  Settings settings;
};

// nullopt means that no file exists, while an empty string makes a file of no bytes; the two end
// in different failures. The folder is there in both cases.
Outcome read_file(const std::optional<std::string>& contents,
                  const std::string& path = "\\PLUMO\\QZ.PRM") {
  FakePlatform fp;
  fp.fs.add_dir("\\PLUMO");
  if (contents) fp.fs.add_file(path, *contents);
  RunState run(fp.platform());
  Outcome out;
  try {
    // This is the full reading with default options, so bbs_path and bulletin_number are also
    // checked for characters that a file name cannot hold. Values used in the cases have to pass
    // that check.
    read_parameters(run);
  } catch (const Failure& f) {
    out.code = f.code;
  }
  // Copied after the catch, because the settings read before a failure are part of what is tested.
  out.settings = run.settings;
  return out;
}

TEST(ReadParameters, LineEndsReadAlike) {
  // With "\r\n\n" the extra line feed must not count as an empty item, or period_end would come
  // out empty and the later items would shift.
  for (std::string eol : {"\r\n", "\n", "\r", "\n\r", "\r\n\n"}) {
    Outcome got = read_file(join(base_lines(), eol));
    EXPECT_EQ(got.code, 0) << quoted(eol);
    EXPECT_EQ(describe(got.settings), describe(base_settings())) << quoted(eol);
  }
}

TEST(ReadParameters, Files) {
  struct Case {
    const char* what;
    std::optional<std::string> file;
    int code;
    Settings expected;
  };
  std::vector<Case> cases;
  auto lines = base_lines;
  // Expected settings start as base_settings() and change() edits them, so a case writes down just
  // what differs from the plain file.
  auto add = [&](const char* what, std::optional<std::string> file, int code, auto change) {
    Settings s = base_settings();
    change(s);
    cases.push_back({what, std::move(file), code, s});
  };
  auto no_change = [](Settings&) {};

  {
    auto l = lines();
    l[9] = "1";
    // The comma makes two items of the one line. After " friends" has gone to item 15,
    // high_category gets 15 and print_copy gets 31, and the line "32" is left over.
    l = with_lines(l, 12, {"Welcome, friends"});
    add("unquoted comma in a header line shifts every later item", join(l), 0, [](Settings& s) {
      s.header_line_count = 1;
      s.header_line_1 = "Welcome";
      set_tail(s, shifted_tail({0}, 1));  // " friends" reads as 0, then each line one late
    });
  }
  {
    auto l = lines();
    l[9] = "2";
    // Blanks and tabs outside the quotes are dropped, those inside are kept.
    l = with_lines(l, 12, {"\"  Hi, all  \"", "  \"Line, two\" \t"});
    add("quoted header lines keep commas and blanks", join(l), 0, [](Settings& s) {
      s.header_line_count = 2;
      s.header_line_1 = "  Hi, all  ";
      s.header_line_2 = "Line, two";
    });
  }
  {
    // Read as numbers, blanks separate the items: "Welcome to the board" gives four zeros, and
    // "Call 555 1234" gives 0, 555 and 1234. These seven fill items 15 to 21, so item 22 gets the
    // line "15", hence the shift of 7.
    auto l = with_lines(lines(), 12, {"Welcome to the board", "Call 555 1234"});
    add("header lines present with header_line_count 0 are read as number items", join(l), 0,
        [](Settings& s) { set_tail(s, shifted_tail({0, 0, 0, 0, 0, 555, 1234}, 7)); });
  }
  {
    auto l = lines();
    // The count decides how many header lines are read, but is itself stored as written: -1 here
    // and 3 in the next case, not brought into the range 0 to 2.
    l[9] = "-1";
    l = with_lines(l, 12, {"Only one"});
    add("a negative header_line_count reads one header line", join(l), 0, [](Settings& s) {
      s.header_line_count = -1;
      s.header_line_1 = "Only one";
    });
  }
  {
    auto l = lines();
    l[9] = "3";
    l = with_lines(l, 12, {"First", "Second"});
    add("a header_line_count above 2 reads two header lines", join(l), 0, [](Settings& s) {
      s.header_line_count = 3;
      s.header_line_1 = "First";
      s.header_line_2 = "Second";
    });
  }
  {
    auto l = lines();
    // 2.5 goes down to 2 and 3.5 up to 4, the even neighbours. 2.35e1 is 23.5 and becomes 24, and
    // -2.5 becomes -2, so neither rounding up nor cutting off the fraction would pass.
    l[6] = "2.5";
    l[7] = "3.5";
    l[8] = "-0.4";
    l[12 + 8] = "2.35e1";  // dropper_threshold
    l[12 + 15] = "-2.5";   // user_list_limit
    add("numbers round to the nearest integer, ties to even", join(l), 0, [](Settings& s) {
      s.show_details = 2;
      s.exit_to_dos = 4;
      s.show_quotes = 0;
      s.dropper_threshold = 24;
      s.user_list_limit = -2;
    });
  }
  {
    auto l = lines();
    // One more than a 16-bit setting can hold. Index 12 + 8 is item 23, so the tail settings from
    // index 8 on are left at 0.
    l[12 + 8] = "32768";
    add("32768 is an overflow; the settings before it keep their values", join(l),
        code::overflow, [](Settings& s) {
          for (int i = 8; i < tail_count; ++i) s.*tail_settings[i] = 0;
        });
  }
  {
    auto l = lines();
    // Twelve lines and six of the tail remain, so item 20 is the last one read and item 21,
    // show_high_dropper, meets the end.
    l.resize(12 + 6);
    add("a file cut short keeps the settings read before the end", join(l), code::read_past_end,
        [](Settings& s) {
          for (int i = 6; i < tail_count; ++i) s.*tail_settings[i] = 0;
        });
  }
  {
    auto l = lines();
    l.resize(7);
    add("a file cut short before exit_to_dos leaves it 0", join(l), code::read_past_end,
        [](Settings& s) {
          // Starting from fresh settings and copying over the seven that were read covers the rest
          // without naming them.
          Settings kept;
          kept.period_start = s.period_start;
          kept.period_end = s.period_end;
          kept.bbs_path = s.bbs_path;
          kept.bulletin_number = s.bulletin_number;
          kept.sysop_name = s.sysop_name;
          kept.high_category_label = s.high_category_label;
          kept.show_details = s.show_details;
          s = kept;
        });
  }
  // An empty file opens and fails at its first item; a missing one fails at the opening. Neither
  // gets as far as a setting.
  add("an empty file", std::string(), code::read_past_end, [](Settings& s) { s = Settings(); });
  add("a missing file", std::nullopt, code::file_not_found, [](Settings& s) { s = Settings(); });
  {
    auto l = lines();
    l.push_back("XYZ");
    add("has_download_filter 0 leaves a filter line unread", join(l), 0, no_change);
  }
  {
    auto l = lines();
    l[10] = "1";
    // The filter comes after print_copy, as the very last item, so it ends at the end of the file
    // instead of at a line end.
    add("a filter as the last item, without a line end", join(l) + "xY", 0, [](Settings& s) {
      s.has_download_filter = 1;
      s.download_filter = "xY";
    });
  }
  {
    auto l = lines();
    // A negative value also asks for a filter. By then the other items have been read, so
    // has_download_filter is the sole difference from the plain file.
    l[10] = "-3";
    add("a filter item expected but missing", join(l), code::read_past_end, [](Settings& s) {
      s.has_download_filter = -3;
    });
  }
  {
    auto l = lines();
    l[9] = "1";
    // No separator stands between the text and "99", so the length alone ends the header line.
    // Item 15 gets 99 and item 16 gets the line "15".
    l = with_lines(l, 12, {std::string(255, 'H') + "99"});
    add("a text item ends after 255 characters and the rest is the next item", join(l), 0,
        [](Settings& s) {
          s.header_line_count = 1;
          s.header_line_1 = std::string(255, 'H');
          set_tail(s, shifted_tail({99}, 1));
        });
  }
  {
    auto l = lines();
    l[9] = "1";
    // The line end after the 255th character still belongs to this item. Taken as an item of its
    // own, it would shift the tail.
    l = with_lines(l, 12, {std::string(255, 'H')});
    add("a text item of exactly 255 characters", join(l), 0, [](Settings& s) {
      s.header_line_count = 1;
      s.header_line_1 = std::string(255, 'H');
    });
  }
  {
    auto l = lines();
    // The six texts keep their lines; then "7 8" holds items 7 and 8, "9 \t" holds item 9, and " 0
    // , 0" holds items 10 and 11. A blank next to a comma, or a tab after a blank, adds no empty
    // item.
    l.resize(6);
    l.insert(l.end(), {"7 8", "9 \t", " 0 , 0", "12"});
    std::string tail;
    // A comma follows the multiples of 3 and a blank the other numbers, so both separators occur
    // within one line.
    for (int i = 15; i <= 32; ++i) tail += std::to_string(i) + (i % 3 ? " " : ",");
    l.push_back(tail);
    add("numbers separated by blanks and commas share lines", join(l), 0, no_change);
  }
  {
    auto l = lines();
    // "7\t8" is one item and reads as 7, so show_details is unchanged while exit_to_dos takes the
    // line "9".
    l[6] = "7\t8";
    l.erase(l.begin() + 7);
    // The tab is part of the item, so every later number item takes the next line, and
    // has_download_filter reads 12; the file then ends before print_copy.
    add("a tab does not separate two numbers", join(l), code::read_past_end, [](Settings& s) {
      s.exit_to_dos = 9;
      s.show_quotes = 0;
      s.header_line_count = 0;
      s.has_download_filter = 12;
      s.run_second_module = 15;
      set_tail(s, shifted_tail({}, -1));
      // The shift of -1 would give print_copy 33, a line that the file does not have, so it is put
      // back to 0.
      s.print_copy = 0;
    });
  }
  {
    auto l = lines();
    // Leading blanks go, but a tab is not a blank here, and blanks at the end stay. The byte 0x8E
    // comes through unchanged, and an empty line gives an empty text.
    l[2] = "   C:\\Bbs";
    l[4] = "";
    l[5] = "\tHigh  \x8e ";
    add("texts are kept as written after their leading blanks", join(l), 0, [](Settings& s) {
      s.bbs_path = "C:\\Bbs";
      s.sysop_name = "";
      s.high_category_label = "\tHigh  \x8e ";
    });
  }
  add("a Ctrl-Z after the last line", join(lines()) + "\x1a", 0, no_change);
  {
    auto l = lines();
    // The literal is in two parts because a hex escape takes in as many hex digits as follow, so
    // "\x1a17" would not be Ctrl-Z and then 17. This is item 17, so the tail settings from index 2
    // on stay 0.
    l[12 + 2] = "\x1a" "17";
    add("a Ctrl-Z ends the file", join(l), code::read_past_end, [](Settings& s) {
      for (int i = 2; i < tail_count; ++i) s.*tail_settings[i] = 0;
    });
  }
  // The quote that is never closed would matter if the reader went on past item 32.
  add("items after the last one are not read", join(lines()) + "more\r\n\"items", 0, no_change);

  for (const auto& c : cases) {
    Outcome got = read_file(c.file);
    EXPECT_EQ(got.code, c.code) << c.what;
    EXPECT_EQ(describe(got.settings), describe(c.expected)) << c.what;
  }
}

TEST(ReadParameters, TheFileNameIsCaseBlind) {
  Outcome got = read_file(join(base_lines()), "\\plumo\\qz.prm");
  EXPECT_EQ(got.code, 0);
  EXPECT_EQ(describe(got.settings), describe(base_settings()));
}

TEST(ReadParameters, AFailingReadIsPassedOn) {
  FakePlatform fp;
  fp.fs.add_file("\\PLUMO\\QZ.PRM", join(base_lines()));
  // Opening the file succeeds and reading from it fails, so the failure comes up while the first
  // item is read, and the settings must still be at their defaults.
  fp.fs.fault = [](FsOp op, std::string_view) { return op == FsOp::read ? code::path_file_access_error : 0; };
  RunState run(fp.platform());
  try {
    read_parameters(run);
    FAIL() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.code, code::path_file_access_error);
  }
  EXPECT_EQ(describe(run.settings), describe(Settings()));
}

// A parameter file of any size whose bytes are made as they are read: `head`, then
// `fill` bytes up to `size`. Counts what was read of it.
class MadeFile : public InputFile {
 public:
  // The count is a reference to one kept by the file system, because read_parameter_file destroys
  // the file before the test can ask it. The counter must outlive the file.
  MadeFile(std::string head, char fill, uint64_t size, uint64_t& given)
      : head_(std::move(head)), fill_(fill), size_(size), given_(given) {}
  size_t read(char* buf, size_t n) override {
    // The smaller of the two is taken in 64 bits before the cast to size_t. At the end of the file
    // it is 0, which tells the caller that nothing is left.
    size_t k = static_cast<size_t>(std::min<uint64_t>(n, size_ - pos_));
    for (size_t i = 0; i < k; ++i, ++pos_) buf[i] = pos_ < head_.size() ? head_[pos_] : fill_;
    given_ += k;
    return k;
  }
  // Held to the size, so that size_ - pos_ in read() cannot wrap around.
  void seek(uint64_t offset) override { pos_ = std::min(offset, size_); }
  uint64_t size() override { return size_; }

 private:
  std::string head_;
  char fill_;
  uint64_t size_;
  uint64_t pos_ = 0;
  uint64_t& given_;
};

// The fake drive, with the parameter file made by MadeFile.
class MadeParameterFile : public MemoryFileSystem {
 public:
  MadeParameterFile(std::string head, char fill, uint64_t size) : head_(std::move(head)), fill_(fill), size_(size) {}
  // The parameter file is matched without regard to case, and a new MadeFile starts at its
  // beginning. Other paths go to the drive in memory.
  std::unique_ptr<InputFile> open_read(std::string_view dos_path) override {
    if (dos_upper(dos_path) == "\\PLUMO\\QZ.PRM") return std::make_unique<MadeFile>(head_, fill_, size_, given);
    return MemoryFileSystem::open_read(dos_path);
  }
  uint64_t given = 0;

 private:
  std::string head_;
  char fill_;
  uint64_t size_;
};

TEST(ReadParameters, AHugeFileIsReadOnlyAsFarAsItsItems) {
  // The reader takes the file a piece at a time and stops after the last item, so what it
  // reads (and holds) does not grow with the file.
  constexpr uint64_t gigabyte = uint64_t{1} << 30;
  // The bound for a valid file is its own length plus one piece, since the read that brings in the
  // last item may run past it by less than a piece.
  constexpr uint64_t piece = 4096;  // what one read asks for
  const std::string valid = join(base_lines());
  // With no separator in the junk, an item ends at 255 characters. header_line_count and
  // has_download_filter read as 0, so no header line or filter is expected. The texts consist of
  // x, which the file name check accepts.
  Settings junk = Settings();  // 33 items of 255 bytes of junk: texts of it, numbers 0
  for (std::string* t : {&junk.period_start, &junk.period_end, &junk.bbs_path, &junk.bulletin_number,
                         &junk.sysop_name, &junk.high_category_label}) {
    *t = std::string(255, 'x');
  }
  struct Case {
    const char* what;
    std::string head;
    char fill;
    Settings settings;
    uint64_t most_read;
  } cases[] = {
      {"a valid file, then 1 GB of NUL bytes", valid, '\0', base_settings(), valid.size() + piece},
      {"a valid file, then 1 GB of junk", valid, 'x', base_settings(), valid.size() + piece},
      {"1 GB of junk", "", 'x', junk, 33 * 255 + piece},
  };
  for (const auto& c : cases) {
    FakePlatform fp;
    MadeParameterFile fs(c.head, c.fill, gigabyte);
    // The platform is put together by hand so that this drive takes the place of the fake one; the
    // other devices are those of fp.
    RunState run(Platform{fs, fp.screen, fp.sound, fp.clock, fp.printer, fp.programs, fp.lock, fp.host_files});
    EXPECT_NO_THROW(read_parameters(run)) << c.what;
    EXPECT_EQ(describe(run.settings), describe(c.settings)) << c.what;
    // For junk the limit is 33 * 255 + 4096 = 12511 bytes out of a gigabyte, so a reader that
    // loaded the whole file would fail here.
    EXPECT_LE(fs.given, c.most_read) << c.what;
  }
}

// A failure names the file and the item it met.
TEST(ReadParameters, AFailureNamesTheFileAndTheItem) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    int code;
    std::string detail;
  };
  auto overflow = base_lines();
  // Index 20 is the 21st line, yet the failure must say item 23: the numbers of the two absent
  // header lines are still counted.
  overflow[20] = "99999";  // dropper_threshold, item 23 (the file holds no header lines)
  auto cut = base_lines();
  // Eleven lines are left, so item 12 is the first one missing.
  cut.resize(11);
  for (const Case& c : std::vector<Case>{{"a number outside the 16-bit range", overflow, code::overflow,
                                          "item 23, dropper_threshold"},
                                         {"cut short", cut, code::read_past_end, "item 12, run_second_module"}}) {
    FakePlatform fp;
    fp.fs.add_file("\\PLUMO\\QZ.PRM", join(c.lines));
    Settings read;
    try {
      read_parameter_file(fp.fs, read);
      // ADD_FAILURE lets the loop go on to the next case, where FAIL would leave the test.
      ADD_FAILURE() << c.what << ": no failure";
    } catch (const Failure& f) {
      EXPECT_EQ(f.code, c.code) << c.what;
      EXPECT_EQ(f.path, "\\PLUMO\\QZ.PRM") << c.what;
      EXPECT_EQ(f.detail, c.detail) << c.what;
    }
  }
}

// --set reads a value as the file's item of its kind would be read.
TEST(ApplySetting, ReadsTheValueAsTheItemsKind) {
  struct Case {
    std::string name, value;
    std::string problem;  // a part of the usage error, or empty when it is taken
    std::function<void(Settings&)> expected;
  };
  // "1 2" is refused as no number before the item reader sees it, whereas LEE, ANN is read up to
  // the comma and refused for what is left. An empty value is a mistake for a number but a valid
  // empty text.
  const std::vector<Case> cases = {
      {"show_quotes", "0", "", [](Settings& s) { s.show_quotes = 0; }},
      {"user_list_limit", "2.5", "", [](Settings& s) { s.user_list_limit = 2; }},  // ties to even
      {"user_list_limit", "3.5", "", [](Settings& s) { s.user_list_limit = 4; }},
      {"dropper_threshold", "-0.4", "", [](Settings& s) { s.dropper_threshold = 0; }},
      {"dropper_threshold", "1E2", "", [](Settings& s) { s.dropper_threshold = 100; }},
      {"high_category", "-32768", "", [](Settings& s) { s.high_category = -32768; }},
      {"high_category", "32768", "outside -32768..32767", nullptr},
      {"show_quotes", "abc", "show_quotes takes a number", nullptr},
      {"show_quotes", "", "show_quotes takes a number", nullptr},
      {"show_quotes", "1 2", "show_quotes takes a number", nullptr},
      {"sysop_name", "ANN LEE ", "", [](Settings& s) { s.sysop_name = "ANN LEE "; }},  // blanks at the end kept
      {"sysop_name", "\"LEE, ANN\"", "", [](Settings& s) { s.sysop_name = "LEE, ANN"; }},
      {"sysop_name", "LEE, ANN", "more than one item", nullptr},
      {"header_line_1", "", "", [](Settings& s) { s.header_line_1 = ""; }},
      {"bbs_path", "C:\\BOARD", "", [](Settings& s) { s.bbs_path = "C:\\BOARD"; }},
      {"period_start", "12/01/26", "", [](Settings& s) { s.period_start = "12/01/26"; }},
      {"no_such_setting", "1", "'no_such_setting'", nullptr},
  };
  for (const Case& c : cases) {
    Settings s = base_settings();
    // A value that the file did not give, so that setting header_line_1 to an empty text can be
    // told from leaving it alone.
    s.header_line_1 = "BEFORE";
    Settings expected = s;
    std::string problem = apply_setting(s, c.name, c.value);
    if (c.problem.empty()) {
      EXPECT_EQ(problem, "") << c.name << "=" << c.value;
      // Called just for values that are taken; refused cases carry nullptr here, and calling that
      // would throw.
      c.expected(expected);
    } else {
      EXPECT_NE(problem.find(c.problem), std::string::npos) << c.name << "=" << c.value << ": " << problem;
    }
    // For a refused value, expected is still the copy made before the call, so this also proves
    // that a problem leaves the settings untouched.
    EXPECT_EQ(describe(s), describe(expected)) << c.name << "=" << c.value;
  }
}

// The file is read as it stands; --set and --period replace what it gave.
TEST(ReadParameters, TheOptionsReplaceWhatTheFileGave) {
  FakePlatform fp;
  fp.fs.add_file("\\PLUMO\\QZ.PRM", join(base_lines()));
  // A day in January, so that last-month has to step back into the year before: 12/01/26 to
  // 12/31/26.
  fp.clock.date = {2027, 1, 5};
  RunOptions o;
  o.sets = {{"header_line_count", "2"}, {"show_quotes", "0"}, {"show_quotes", "1"}};
  o.period = "last-month";
  RunState run(fp.platform(), o);
  read_parameters(run);
  Settings expected = base_settings();
  expected.header_line_count = 2;  // the file's own count decided which items it holds
  expected.show_quotes = 1;        // the last --set of a name counts
  expected.period_start = "12/01/26";
  expected.period_end = "12/31/26";
  EXPECT_EQ(describe(run.settings), describe(expected));
  // The options change the settings in memory; the file must keep its bytes.
  EXPECT_EQ(fp.fs.contents("\\PLUMO\\QZ.PRM"), join(base_lines()));
}

}  // namespace
}  // namespace vortalux
