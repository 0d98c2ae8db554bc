/*
 * Runs the in-memory drive through shared cases for failure codes, paths and kinds of entries,
 * then through tests of its own for names, seeking, the fault hook, free bytes and power cuts.
 * Each test builds its own drive with add_file() or add_dir(), so that its starting state is on
 * the disk and nothing is pending. The power-cut tests turn every outcome of power_cut() into a
 * new drive and compare what can be read there with the full set of allowed results.
 */
#include "testing/memory_file_system.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/dos_path.h"
#include "platform/failure.h"
#include "testing/file_system_cases.h"

namespace vortalux {
namespace {

using fs_cases::code_of;

void build_shared_drive(MemoryFileSystem& fs) {
  for (const auto& f : fs_cases::drive) fs.add_file(f.path, f.contents, f.read_only);
}

// The buffer of 3 bytes makes longer files take several reads, so the position kept between reads
// is tested as well. The loop ends at the first read that gives 0.
std::string read_all(FileSystem& fs, std::string_view path) {
  auto f = fs.open_read(path);
  std::string out;
  char buf[3];
  while (size_t n = f->read(buf, sizeof buf)) out.append(buf, n);
  return out;
}

TEST(MemoryFileSystem, GivesTheCodesOfEveryBackend) {
  for (const auto& c : fs_cases::code_cases) {
    // A new drive for each case, so that what one case changes cannot affect the next.
    MemoryFileSystem fs;
    build_shared_drive(fs);
    EXPECT_EQ(fs_cases::run_case(fs, c), c.code) << c.path;
  }
}

TEST(MemoryFileSystem, FailuresNameTheirPath) {
  for (const auto& c : fs_cases::code_cases) {
    if (c.code == 0) continue;
    MemoryFileSystem fs;
    build_shared_drive(fs);
    EXPECT_EQ(fs_cases::failure_path(fs, c), c.path) << c.path;
  }
  // Failures of an open file name the path it was opened with.
  MemoryFileSystem fs;
  build_shared_drive(fs);
  auto in = fs.open_read("\\plumo\\qz.prm");
  auto out = fs.create("\\PLUMO\\NEW.LST");
  // Set only after both files are open, so that the failures come from the read and the write and
  // not from the opening.
  fs.fault = [](FsOp op, std::string_view) { return op == FsOp::read || op == FsOp::write ? code::device_io_error : 0; };
  char b[4];
  try {
    in->read(b, sizeof b);
    ADD_FAILURE() << "the read did not fail";
  } catch (const Failure& f) {
    // The path is expected in the lower case it was opened with, not in upper case or as stored.
    EXPECT_EQ(f.path, "\\plumo\\qz.prm");
  }
  try {
    out->write("x");
    ADD_FAILURE() << "the write did not fail";
  } catch (const Failure& f) {
    EXPECT_EQ(f.path, "\\PLUMO\\NEW.LST");
  }
}

TEST(MemoryFileSystem, ReportsWhatAPathNames) {
  MemoryFileSystem fs;
  build_shared_drive(fs);
  for (const auto& c : fs_cases::kind_cases) EXPECT_EQ(fs.kind(c.path), c.kind) << c.path;
}

TEST(MemoryFileSystem, NamesKeepTheCaseTheyWereGiven) {
  MemoryFileSystem fs;
  fs.add_file("\\Bbs\\bullet1.bbs", "old");
  fs.add_file("\\Bbs\\activity.log", "log");
  // The file is dropped without close(); what was written is in the drive all the same.
  fs.create("\\bbs\\BULLET1.BBS")->write("new");
  fs.create("\\bbs\\log3.lst")->write("list");
  // A target that does not exist yet is stored in upper case, so "moved.log" is listed as
  // "MOVED.LOG", while the overwritten "bullet1.bbs" keeps its lower case.
  fs.rename("\\BBS\\ACTIVITY.LOG", "\\bbs\\moved.log");
  EXPECT_EQ(fs.files(),
            (std::vector<std::string>{"Bbs\\LOG3.LST", "Bbs\\MOVED.LOG", "Bbs\\bullet1.bbs"}));
  EXPECT_EQ(fs.contents("\\BBS\\BULLET1.BBS"), "new");
  EXPECT_EQ(read_all(fs, "c:/bbs/Moved.Log"), "log");
  // A ".." at the root stays at the root: the path goes into BBS, back up twice, and then into bbs
  // again.
  EXPECT_EQ(read_all(fs, "\\..\\BBS\\..\\..\\bbs\\log3.lst"), "list");
}

TEST(MemoryFileSystem, SeeksAndReadsPastTheEnd) {
  MemoryFileSystem fs;
  fs.add_file("\\F.DAT", "0123456789");
  auto f = fs.open_read("\\F.DAT");
  char buf[4];
  f->seek(8);
  ASSERT_EQ(f->read(buf, 4), 2u);
  EXPECT_EQ(std::string(buf, 2), "89");
  // Position 20 lies beyond the 10 bytes, but a seek led there, not reads, so the read gives 0
  // instead of reporting a file that shrank.
  f->seek(20);
  EXPECT_EQ(f->read(buf, 4), 0u);
  f->seek(1);
  ASSERT_EQ(f->read(buf, 4), 4u);
  EXPECT_EQ(std::string(buf, 4), "1234");
  EXPECT_EQ(f->size(), 10u);
}

// Each operation goes through the fault hook with the path it was given (for reads,
// writes and closes the path the file was opened with), and only that operation fails.
TEST(MemoryFileSystem, TheFaultHookFailsTheChosenOperation) {
  struct Case {
    FsOp op;
    std::function<void(MemoryFileSystem&, std::string_view)> action;
  } cases[] = {
      {FsOp::open_read, [](MemoryFileSystem& fs, std::string_view p) { fs.open_read(p); }},
      {FsOp::read,
       [](MemoryFileSystem& fs, std::string_view p) {
         char c;
         fs.open_read(p)->read(&c, 1);
       }},
      {FsOp::create, [](MemoryFileSystem& fs, std::string_view p) { fs.create(p); }},
      {FsOp::write, [](MemoryFileSystem& fs, std::string_view p) { fs.create(p)->write("x"); }},
      {FsOp::close, [](MemoryFileSystem& fs, std::string_view p) { fs.create(p)->close(); }},
      {FsOp::remove, [](MemoryFileSystem& fs, std::string_view p) { fs.remove(p); }},
      {FsOp::rename,
       [](MemoryFileSystem& fs, std::string_view p) { fs.rename(p, "\\PLUMO\\RENAMED"); }},
  };
  for (const auto& c : cases) {
    MemoryFileSystem fs;
    fs.add_file("\\PLUMO\\FAILS.DAT", "data");
    fs.add_file("\\PLUMO\\WORKS.DAT", "data");
    // Matches both the operation and the path, so the create or open_read that an action needs
    // first still passes.
    fs.fault = [&](FsOp op, std::string_view path) {
      return op == c.op && dos_name_equal(path, "\\PLUMO\\FAILS.DAT") ? code::device_io_error : 0;
    };
    EXPECT_EQ(code_of([&] { c.action(fs, "\\PLUMO\\FAILS.DAT"); }), code::device_io_error)
        << static_cast<int>(c.op);
    // The same operation on the other file must succeed while the hook is still set, which shows
    // that the path decides and not the operation alone.
    EXPECT_EQ(code_of([&] { c.action(fs, "\\PLUMO\\WORKS.DAT"); }), 0) << static_cast<int>(c.op);
  }
}

TEST(MemoryFileSystem, WritesStopAtTheFreeBytes) {
  MemoryFileSystem fs;
  fs.add_dir("\\PLUMO");
  fs.free_bytes = 5;
  auto f = fs.create("\\PLUMO\\LOG3.LST");
  EXPECT_EQ(code_of([&] { f->write("abc"); }), 0);
  // Two bytes are left after "abc", so "de" is written before the failure.
  EXPECT_EQ(code_of([&] { f->write("defg"); }), code::disk_full);
  // What fitted stays on the drive, as on a real full disk.
  EXPECT_EQ(fs.contents("\\PLUMO\\LOG3.LST"), "abcde");
  EXPECT_EQ(code_of([&] { f->write("h"); }), code::disk_full);
  EXPECT_EQ(fs.contents("\\PLUMO\\LOG3.LST"), "abcde");
  f->close();
  // The closed file is noticed before the space is looked at, so the code is bad_file_mode
  // although the drive is still full.
  EXPECT_EQ(code_of([&] { f->write("i"); }), code::bad_file_mode);
}

// What a power cut could leave at each of the paths: every outcome as "path=contents"
// (or "path absent"), joined by "; ".
std::set<std::string> outcomes(const MemoryFileSystem& fs, const std::vector<std::string>& paths) {
  std::set<std::string> out;
  for (const auto& drive : fs.power_cut().outcomes) {
    // Loading the outcome into a new drive lets contents() read it by path.
    MemoryFileSystem after(drive);
    std::string s;
    for (const auto& p : paths) {
      auto c = after.contents(p);
      s += p + (c ? "=" + *c : " absent") + "; ";
    }
    // Outcomes that differ only in files outside the given paths fall together in the set.
    out.insert(s);
  }
  return out;
}

// What reaches the disk: a file's data at its flush, a change of names at the flush of
// its folder; a power cut keeps or loses everything else, each change on its own.
TEST(MemoryFileSystem, APowerCutKeepsOrLosesWhatIsNotOnTheDisk) {
  struct Case {
    const char* what;
    std::function<void(MemoryFileSystem&)> act;
    std::set<std::string> left;  // of \D\T.DAT (old: "old") and \D\N.DAT
  } cases[] = {
      {"nothing done", [](MemoryFileSystem&) {}, {"T=old; N absent; "}},
      {"a new file written, nothing flushed",
       [](MemoryFileSystem& fs) { fs.create("\\D\\N.DAT")->write("abc"); },
       {"T=old; N absent; ", "T=old; N=; ", "T=old; N=abc; "}},
      {"the old file emptied and written in place: it can be left empty",
       [](MemoryFileSystem& fs) { fs.create("\\D\\T.DAT")->write("new"); },
       {"T=old; N absent; ", "T=; N absent; ", "T=new; N absent; "}},
      {"an unflushed file renamed over the old one: the new name with lost data",
       [](MemoryFileSystem& fs) {
         // Three things are open here: the creation, the rename and the data. Their 8 combinations
         // come down to 5 results, because with the rename kept it makes no difference whether the
         // creation was.
         fs.create("\\D\\N.DAT")->write("new");
         fs.rename("\\D\\N.DAT", "\\D\\T.DAT");
       },
       {"T=old; N absent; ", "T=old; N=; ", "T=old; N=new; ", "T=; N absent; ", "T=new; N absent; "}},
      {"the old file deleted", [](MemoryFileSystem& fs) { fs.remove("\\D\\T.DAT"); },
       {"T=old; N absent; ", "T absent; N absent; "}},
      {"a replacement committed", 
       [](MemoryFileSystem& fs) {
         auto f = fs.replace("\\D\\T.DAT");
         f->write("new");
         // Flushes the data and then the folder, so nothing is left to lose and one outcome
         // remains.
         f->commit();
       },
       {"T=new; N absent; "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.add_file("\\D\\T.DAT", "old");
    c.act(fs);
    auto got = outcomes(fs, {"\\D\\T.DAT", "\\D\\N.DAT"});
    std::set<std::string> want;
    for (const auto& w : c.left) {
      std::string s = w;
      // Puts the full paths in place of the short names. Each pair is replaced once and not in a
      // loop, as the new text "\D\T.DAT=" contains "T=" itself.
      for (auto [from, to] : {std::pair<std::string, std::string>{"T=", "\\D\\T.DAT="}, {"T absent", "\\D\\T.DAT absent"},
                              {"N=", "\\D\\N.DAT="}, {"N absent", "\\D\\N.DAT absent"}}) {
        if (auto at = s.find(from); at != std::string::npos) s.replace(at, from.size(), to);
      }
      want.insert(s);
    }
    // Comparing whole sets catches an outcome that should not be possible as well as one that is
    // missing.
    EXPECT_EQ(got, want);
  }
}

// Before every operation of a replacement, a power cut leaves the old file or the new one,
// whole; the calls that decide it are recorded in their order.
TEST(MemoryFileSystem, AReplacementIsOldOrNewAtEveryPowerCut) {
  MemoryFileSystem fs;
  fs.add_file("\\D\\T.DAT", "old");
  std::set<std::string> seen;
  size_t cuts = 0;
  // The hook runs before the operation takes effect, so each call looks at the drive as the
  // previous operation left it. It returns 0, so nothing fails.
  fs.fault = [&](FsOp, std::string_view) {
    ++cuts;
    for (const auto& drive : fs.power_cut().outcomes) {
      std::string t = MemoryFileSystem(drive).contents("\\D\\T.DAT").value_or("<none>");
      seen.insert(t);
    }
    return 0;
  };
  auto f = fs.replace("\\D\\T.DAT");
  f->write("new ");
  f->write("text");
  f->commit();
  fs.fault = nullptr;
  // The state after the last operation has no hook call of its own, so it is counted and examined
  // here.
  ++cuts;
  for (const auto& drive : fs.power_cut().outcomes) seen.insert(MemoryFileSystem(drive).contents("\\D\\T.DAT").value_or("<none>"));
  EXPECT_EQ(cuts, 8u);  // before create, write, write, flush, close, rename, flush folder; after
  // The half-written "new " must not appear: until the rename it exists only under the temporary
  // name, and the data is flushed before that.
  EXPECT_EQ(seen, (std::set<std::string>{"old", "new text"}));
  // Writes and closes are not recorded, as they put nothing on the disk.
  EXPECT_EQ(fs.sync_calls, (std::vector<std::string>{"create \\D\\T.DAT.1.$$$", "flush \\D\\T.DAT.1.$$$",
                                                     "rename \\D\\T.DAT.1.$$$ \\D\\T.DAT", "flush folder \\D"}));
  EXPECT_EQ(fs.files(), std::vector<std::string>{"D\\T.DAT"});
}

}  // namespace
}  // namespace vortalux
