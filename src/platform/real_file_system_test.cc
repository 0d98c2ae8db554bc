#include "platform/real_file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/file_system_cases.h"

namespace vortalux {
namespace {

namespace stdfs = std::filesystem;

// A fresh host directory per test: <tmp>/drive is the root of the drive, and <tmp>
// itself holds a file that a path must never reach.
class RealFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (stdfs::temp_directory_path() / "vortalux-fs-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    tmp_ = tmpl;
    root_ = tmp_ + "/drive";
    stdfs::create_directory(root_);
    std::ofstream(tmp_ + "/outside.txt") << "outside";
  }
  void TearDown() override {
    // Directories made unwritable by a test must be writable again to be removed.
    for (const auto& e : stdfs::recursive_directory_iterator(tmp_)) {
      if (e.is_directory()) stdfs::permissions(e.path(), stdfs::perms::owner_all);
    }
    stdfs::remove_all(tmp_);
  }

  // Puts a file below the root; `rel` uses slashes and keeps its case.
  void put(const std::string& rel, const std::string& contents, std::string root = "") {
    stdfs::path p = stdfs::path(root.empty() ? root_ : root) / rel;
    stdfs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << contents;
  }
  std::optional<std::string> host_read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::string> entries(const std::string& rel_dir) {
    std::vector<std::string> names;
    for (const auto& e : stdfs::directory_iterator(root_ + "/" + rel_dir)) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::string read_all(FileSystem& fs, const std::string& dos_path) {
    auto f = fs.open_read(dos_path);
    std::string out;
    char buf[100];
    while (size_t n = f->read(buf, sizeof buf)) out.append(buf, n);
    return out;
  }
  void build_shared_drive(const std::string& root) {
    for (const auto& f : fs_cases::drive) {
      std::string rel = f.path;
      std::replace(rel.begin(), rel.end(), '\\', '/');
      put(rel, f.contents, root);
      if (f.read_only) chmod((root + "/" + rel).c_str(), 0444);
    }
  }

  std::string tmp_, root_;
};

TEST_F(RealFileSystemTest, GivesTheCodesOfEveryBackend) {
  int n = 0;
  for (const auto& c : fs_cases::code_cases) {
    std::string root = tmp_ + "/case" + std::to_string(n++);
    build_shared_drive(root);
    RealFileSystem fs(root);
    EXPECT_EQ(fs_cases::run_case(fs, c), c.code) << c.path << " " << c.to;
  }
}

TEST_F(RealFileSystemTest, ReportsWhatAPathNames) {
  build_shared_drive(root_);
  RealFileSystem fs(root_);
  for (const auto& c : fs_cases::kind_cases) {
    EXPECT_EQ(fs.kind(c.path), c.kind) << c.path;
  }
}

TEST_F(RealFileSystemTest, FindsNamesWhateverTheirCase) {
  put("PLUMO/QZ.PRM", "prm");
  put("PLUMO/LOG3.lst", "list");
  put("Bbs/activity.log", "log");
  RealFileSystem fs(root_);
  struct Case {
    std::string dos_path;
    std::string contents;
  } cases[] = {
      {"\\PLUMO\\QZ.PRM", "prm"},
      {"\\plumo\\qz.prm", "prm"},
      {"PLUMO\\QZ.PRM", "prm"},
      {"C:\\PLUMO\\QZ.PRM", "prm"},
      {"c:plumo/qz.prm", "prm"},
      {"\\PLUMO\\LOG3.LST", "list"},
      {"\\PLUMO\\log3.lst", "list"},
      {"\\BBS\\ACTIVITY.LOG", "log"},
      {"\\bbs\\Activity.Log", "log"},
      {"\\PLUMO\\..\\PLUMO\\.\\QZ.PRM", "prm"},
      {"\\..\\..\\PLUMO\\QZ.PRM", "prm"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_all(fs, c.dos_path), c.contents) << c.dos_path;
  }
}

TEST_F(RealFileSystemTest, PrefersTheExactNameAmongCaseVariants) {
  put("PLUMO/A.TXT", "upper");
  put("PLUMO/a.txt", "lower");
  RealFileSystem fs(root_);
  EXPECT_EQ(read_all(fs, "\\PLUMO\\A.TXT"), "upper");
  EXPECT_EQ(read_all(fs, "\\PLUMO\\a.txt"), "lower");
  // Neither is exact: the first in byte order, every time.
  EXPECT_EQ(read_all(fs, "\\PLUMO\\a.TXT"), "upper");
}

TEST_F(RealFileSystemTest, NeverLeavesTheRoot) {
  put("PLUMO/QZ.PRM", "prm");
  RealFileSystem fs(root_);
  for (std::string p : {"\\..\\outside.txt", "..\\outside.txt", "\\PLUMO\\..\\..\\outside.txt",
                        "C:..\\OUTSIDE.TXT", "../outside.txt"}) {
    EXPECT_EQ(fs_cases::code_of([&] { fs.open_read(p); }), code::file_not_found) << p;
    EXPECT_EQ(fs.kind(p), PathKind::missing) << p;
    EXPECT_FALSE(fs.host_path(p)) << p;
  }
  auto f = fs.create("\\..\\outside.txt");
  f->write("inside");
  f->close();
  EXPECT_EQ(host_read(tmp_ + "/outside.txt"), "outside");
  EXPECT_EQ(host_read(root_ + "/OUTSIDE.TXT"), "inside");
}

TEST_F(RealFileSystemTest, CreatesNewFilesInUpperCase) {
  put("Plumo/keep.txt", "");
  RealFileSystem fs(root_);
  auto f = fs.create("\\plumo\\log3.lst");
  f->write("event list");
  f->close();
  EXPECT_EQ(entries("Plumo"), (std::vector<std::string>{"LOG3.LST", "keep.txt"}));
  EXPECT_EQ(host_read(root_ + "/Plumo/LOG3.LST"), "event list");
}

TEST_F(RealFileSystemTest, CreatingOverAFileEmptiesItAndKeepsItsName) {
  put("Bbs/bullet1.bbs", "an old bulletin, longer than the new one");
  RealFileSystem fs(root_);
  auto f = fs.create("\\BBS\\BULLET1.BBS");
  f->write("new");
  f->close();
  EXPECT_EQ(entries("Bbs"), std::vector<std::string>{"bullet1.bbs"});
  EXPECT_EQ(host_read(root_ + "/Bbs/bullet1.bbs"), "new");
}

TEST_F(RealFileSystemTest, RenameReplacesTheTargetUnderItsOwnName) {
  put("Bbs/bullet1.bbs", "old");
  RealFileSystem fs(root_);
  auto f = fs.create("\\BBS\\BULLET1.$$$");
  f->write("new");
  f->close();
  fs.rename("\\BBS\\BULLET1.$$$", "\\bbs\\BULLET1.BBS");
  EXPECT_EQ(entries("Bbs"), std::vector<std::string>{"bullet1.bbs"});
  EXPECT_EQ(host_read(root_ + "/Bbs/bullet1.bbs"), "new");
  // A target that does not exist is named in upper case.
  fs.rename("\\BBS\\BULLET1.BBS", "\\bbs\\final.bbs");
  EXPECT_EQ(entries("Bbs"), std::vector<std::string>{"FINAL.BBS"});
  // Onto itself, whatever the case: nothing changes.
  fs.rename("\\BBS\\final.bbs", "\\BBS\\FINAL.BBS");
  EXPECT_EQ(host_read(root_ + "/Bbs/FINAL.BBS"), "new");
}

TEST_F(RealFileSystemTest, ReadOnlyFilesAreKeptWhoeverRunsTheProgram) {
  put("BBS/BULLET1.BBS", "kept");
  put("BBS/OTHER.BBS", "other");
  chmod((root_ + "/BBS/BULLET1.BBS").c_str(), 0444);
  RealFileSystem fs(root_);
  EXPECT_EQ(fs.kind("\\bbs\\bullet1.bbs"), PathKind::read_only_file);
  EXPECT_EQ(fs.kind("\\bbs\\other.bbs"), PathKind::file);
  EXPECT_EQ(fs_cases::code_of([&] { fs.create("\\BBS\\BULLET1.BBS"); }),
            code::path_file_access_error);
  EXPECT_EQ(fs_cases::code_of([&] { fs.remove("\\BBS\\BULLET1.BBS"); }),
            code::path_file_access_error);
  EXPECT_EQ(fs_cases::code_of([&] { fs.rename("\\BBS\\OTHER.BBS", "\\BBS\\BULLET1.BBS"); }),
            code::path_file_access_error);
  EXPECT_EQ(host_read(root_ + "/BBS/BULLET1.BBS"), "kept");
  EXPECT_EQ(read_all(fs, "\\BBS\\BULLET1.BBS"), "kept");
}

TEST_F(RealFileSystemTest, AccessRefusedByTheHostIsCode75) {
  if (geteuid() == 0) GTEST_SKIP() << "the superuser is not refused";
  put("LOCKED/FILE.TXT", "x");
  put("SECRET.TXT", "x");
  chmod((root_ + "/SECRET.TXT").c_str(), 0200);
  chmod((root_ + "/LOCKED").c_str(), 0555);
  RealFileSystem fs(root_);
  EXPECT_EQ(fs_cases::code_of([&] { fs.open_read("\\SECRET.TXT"); }), code::path_file_access_error);
  EXPECT_EQ(fs_cases::code_of([&] { fs.create("\\LOCKED\\NEW.TXT"); }),
            code::path_file_access_error);
  EXPECT_EQ(fs_cases::code_of([&] { fs.remove("\\LOCKED\\FILE.TXT"); }),
            code::path_file_access_error);
}

TEST_F(RealFileSystemTest, SpecialFilesAreNotOpened) {
  ASSERT_EQ(mkfifo((root_ + "/ACTIVITY.LOG").c_str(), 0644), 0);
  RealFileSystem fs(root_);
  // A FIFO would block the open until a writer came; it is refused at once.
  EXPECT_EQ(fs_cases::code_of([&] { fs.open_read("\\activity.log"); }),
            code::path_file_access_error);
  EXPECT_EQ(fs_cases::code_of([&] { fs.create("\\activity.log"); }),
            code::path_file_access_error);
}

TEST_F(RealFileSystemTest, ReadsAcrossBufferBoundaries) {
  std::string data;
  for (int i = 0; i < 1000; ++i) data.push_back(static_cast<char>(i * 7 + 3));
  put("DATA.BIN", data);
  RealFileSystem fs(root_, 7);

  for (size_t chunk : {1, 6, 7, 8, 13, 999, 1000, 4096}) {
    auto f = fs.open_read("\\DATA.BIN");
    std::string got;
    std::vector<char> buf(chunk);
    while (size_t n = f->read(buf.data(), chunk)) {
      got.append(buf.data(), n);
      if (got.size() < data.size()) {
        EXPECT_EQ(n, chunk) << "a short read before the end";
      }
    }
    EXPECT_EQ(got, data) << "chunk " << chunk;
    EXPECT_EQ(f->read(buf.data(), chunk), 0u);
  }

  // Seeks forwards and backwards, inside and outside the bytes held in the buffer, each
  // followed by two reads smaller than the buffer.
  auto f = fs.open_read("\\DATA.BIN");
  EXPECT_EQ(f->size(), 1000u);
  char buf[8];
  for (uint64_t to : {0, 5, 3, 9, 4, 8, 13, 12, 500, 497, 503, 990, 998, 999, 1000, 1500, 0}) {
    f->seek(to);
    uint64_t at = to;
    for (size_t want : {2, 1}) {
      size_t got = f->read(buf, want);
      size_t expect = at >= 1000 ? 0 : std::min<size_t>(want, 1000 - at);
      ASSERT_EQ(got, expect) << "seek to " << to;
      EXPECT_EQ(std::string(buf, got), data.substr(std::min<uint64_t>(at, 1000), got))
          << "seek to " << to;
      at += got;
    }
  }
}

TEST_F(RealFileSystemTest, WritesAcrossBufferBoundaries) {
  std::string expected;
  RealFileSystem fs(root_, 7);
  {
    auto f = fs.create("\\OUT.TXT");
    for (int len = 0; len <= 25; ++len) {
      std::string piece(static_cast<size_t>(len), static_cast<char>('a' + len));
      f->write(piece);
      expected += piece;
    }
    f->close();
    EXPECT_EQ(fs_cases::code_of([&] { f->write("late"); }), code::bad_file_mode);
  }
  EXPECT_EQ(host_read(root_ + "/OUT.TXT"), expected);

  // A file dropped without close() keeps what was written to it.
  {
    auto f = fs.create("\\CUT.TXT");
    f->write("abc");
    f->write("de");
  }
  EXPECT_EQ(host_read(root_ + "/CUT.TXT"), "abcde");
}

// The terminal draws what is pending from this hook while a phase only reads or writes.
TEST_F(RealFileSystemTest, ReportsActivityOnEveryBufferOfAFile) {
  put("DATA.BIN", std::string(1000, 'd'));
  RealFileSystem fs(root_, 100);
  int calls = 0;
  fs.set_activity_hook([&] { ++calls; });
  auto in = fs.open_read("\\DATA.BIN");
  EXPECT_GE(calls, 1);
  calls = 0;
  char buf[10];
  while (in->read(buf, sizeof buf)) {
  }
  EXPECT_GE(calls, 10);
  auto out = fs.create("\\OUT.BIN");
  calls = 0;
  for (int i = 0; i < 100; ++i) out->write(std::string_view(buf, sizeof buf));
  out->close();
  EXPECT_GE(calls, 10);
}

TEST_F(RealFileSystemTest, AFullDiskIsCode61) {
  struct Case {
    std::string write;
    bool fails_on_write;  // too large for the buffer, so written at once
  } cases[] = {{"abc", false}, {std::string(100, 'x'), true}};
  for (const auto& c : cases) {
    int fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (fd < 0) GTEST_SKIP() << "no /dev/full";
    auto f = adopt_output_fd(fd, 16);
    int on_write = fs_cases::code_of([&] { f->write(c.write); });
    int on_close = fs_cases::code_of([&] { f->close(); });
    if (c.fails_on_write) {
      EXPECT_EQ(on_write, code::disk_full);
    } else {
      EXPECT_EQ(on_write, 0);
      EXPECT_EQ(on_close, code::disk_full);
    }
  }
}

TEST_F(RealFileSystemTest, HostPathsOfExistingThings) {
  put("Plumo/Menu.Exe", "");
  RealFileSystem fs(root_ + "/");
  EXPECT_EQ(fs.host_path("\\PLUMO\\MENU.EXE"), root_ + "/Plumo/Menu.Exe");
  EXPECT_EQ(fs.host_path("\\plumo"), root_ + "/Plumo");
  EXPECT_EQ(fs.host_path("\\"), root_);
  EXPECT_FALSE(fs.host_path("\\PLUMO\\PLUMAX2.CHN"));
  EXPECT_FALSE(fs.host_path("\\NODIR\\MENU.EXE"));
}

}  // namespace
}  // namespace vortalux
