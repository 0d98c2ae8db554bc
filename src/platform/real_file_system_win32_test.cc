// The host drive's rules that only Windows can show: paths past MAX_PATH, folder names
// beyond ASCII (and a working directory that the ANSI code page cannot spell), the
// sharing that lets the board read its files meanwhile, names Windows reserves or refuses,
// folders marked read-only, the drive folder of the command line.
#include <gtest/gtest.h>

#include <direct.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/failure.h"
#include "testing/file_system_cases.h"
#include "platform/host_win32.h"
#include "testing/real_drive_fixture.h"
#include "platform/real_file_system.h"
#include "platform/real_platform.h"

namespace vortalux {
namespace {

using fs_cases::code_of;

std::wstring wide(const std::string& utf8) { return win32::widen(utf8); }

// Makes the folders of `path` (UTF-8, backslashes) with the long-path form, past MAX_PATH.
void make_folders(const std::string& path) {
  for (size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1)) {
    CreateDirectoryW(win32::long_path(path.substr(0, at)).c_str(), nullptr);
  }
  CreateDirectoryW(win32::long_path(path).c_str(), nullptr);
}

HANDLE board_opens(const std::string& path, DWORD access, DWORD share) {
  return CreateFileW(win32::long_path(path).c_str(), access, share, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string board_reads(HANDLE h) {
  char buf[100];
  DWORD n = 0;
  SetFilePointer(h, 0, nullptr, FILE_BEGIN);
  ReadFile(h, buf, sizeof buf, &n, nullptr);
  return std::string(buf, n);
}

// The names stored in a folder, through the wide API: the standard library's walk would
// look at CON and its kind through the device names.
std::vector<std::string> stored_names(const std::string& dir) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileExW(win32::long_path(dir + "\\*").c_str(), FindExInfoBasic, &data,
                              FindExSearchNameMatch, nullptr, 0);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    std::string name = win32::narrow(data.cFileName);
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileW(h, &data));
  FindClose(h);
  std::sort(names.begin(), names.end());
  return names;
}

void write_file(FileSystem& fs, const std::string& dos_path, const std::string& text) {
  auto f = fs.replace(dos_path);
  f->write(text);
  f->commit();
}

TEST_F(RealFileSystemTest, ARootPastMaxPathInFoldersBeyondAscii) {
  std::string root = host("Brett B\u00fccher \u263a \u0411\u0411\u0421");
  for (int i = 0; i < 8; ++i) root += "\\f\u00f6lder-" + std::to_string(i) + std::string(40, 'x');
  ASSERT_GT(wide(root).size(), 400u);
  make_folders(root + "\\BBS");
  RealFileSystem fs(root);
  write_file(fs, "\\bbs\\bullet1.bbs", "old bulletin");
  write_file(fs, "\\BBS\\BULLET1.BBS", "new bulletin");
  EXPECT_EQ(read_all(fs, "\\BBS\\BULLET1.BBS"), "new bulletin");
  EXPECT_EQ(fs.host_path("\\bbs\\bullet1.bbs"), root + "\\BBS\\BULLET1.BBS");
  EXPECT_NE(GetFileAttributesW(win32::long_path(root + "\\BBS\\BULLET1.BBS").c_str()),
            INVALID_FILE_ATTRIBUTES);
  fs.remove("\\BBS\\BULLET1.BBS");
  EXPECT_EQ(fs.kind("\\BBS\\BULLET1.BBS"), PathKind::missing);
  // The standard library's directory walk stops at MAX_PATH: these folders go here.
  for (std::string dir = root + "\\BBS"; dir.size() > root_.size(); dir.resize(dir.rfind('\\'))) {
    RemoveDirectoryW(win32::long_path(dir).c_str());
  }
}

// The program is started with the working directory as its drive; the C runtime spells it
// in the ANSI code page, which has no letters for most of the world's names.
TEST_F(RealFileSystemTest, TheWorkingDirectoryWhateverItsName) {
  std::string folder = host("\u263a \u0416\u0443\u0440\u043d\u0430\u043b \u00e6\u00f8\u00e5");
  make_folders(folder + "\\PLUMO");
  put("\u263a \u0416\u0443\u0440\u043d\u0430\u043b \u00e6\u00f8\u00e5/PLUMO/QZ.PRM", "parameters");
  wchar_t before[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, before);
  ASSERT_TRUE(SetCurrentDirectoryW(wide(folder).c_str()));
  char* spelled = _getcwd(nullptr, 0);
  ASSERT_NE(spelled, nullptr);
  std::string cwd(spelled);
  std::free(spelled);
  {
    RealFileSystem fs(cwd);
    EXPECT_EQ(fs.root(), folder);
    EXPECT_EQ(read_all(fs, "\\plumo\\qz.prm"), "parameters");
    RealFileSystem dot(".");
    EXPECT_EQ(dot.root(), folder);
  }
  SetCurrentDirectoryW(before);
  // A root given in UTF-8 is that folder, from anywhere.
  RealFileSystem named(folder + "\\");
  EXPECT_EQ(named.root(), folder);
  EXPECT_EQ(read_all(named, "\\PLUMO\\QZ.PRM"), "parameters");
}

TEST_F(RealFileSystemTest, TheBoardReadsItsFilesMeanwhile) {
  put("BBS/ACTIVITY.LOG", "log lines");
  put("BBS/BULLET1.BBS", "old bulletin");
  RealFileSystem fs(root_);
  auto log = fs.open_read("\\BBS\\ACTIVITY.LOG");
  auto next = fs.replace("\\BBS\\BULLET1.BBS");
  next->write("new bulletin");
  // The board goes on writing its log while the bulletin is made.
  HANDLE board_log = board_opens(host("BBS/ACTIVITY.LOG"), GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE);
  EXPECT_NE(board_log, INVALID_HANDLE_VALUE) << GetLastError();
  CloseHandle(board_log);
  // A caller reading the old bulletin at that moment is waited for (some file systems
  // let the bulletin be replaced under him at once).
  HANDLE caller = board_opens(host("BBS/BULLET1.BBS"), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  ASSERT_NE(caller, INVALID_HANDLE_VALUE) << GetLastError();
  EXPECT_EQ(board_reads(caller), "old bulletin");
  std::thread done_reading([caller] {
    Sleep(300);
    CloseHandle(caller);
  });
  int replaced = code_of([&] { next->commit(); });
  done_reading.join();
  EXPECT_EQ(replaced, 0);
  EXPECT_EQ(read_all(fs, "\\BBS\\BULLET1.BBS"), "new bulletin");
  char c;
  EXPECT_EQ(log->read(&c, 1), 1u);
}

TEST_F(RealFileSystemTest, NamesWindowsReservesOrRefuses) {
  put("BBS/ACTIVITY.LOG", "log");
  RealFileSystem fs(root_);
  // Device names are plain names on the drive, as they are on a POSIX host.
  for (const char* name : {"\\BBS\\CON", "\\BBS\\NUL.TXT", "\\BBS\\COM1"}) {
    write_file(fs, name, name);
    EXPECT_EQ(read_all(fs, name), name);
    EXPECT_EQ(fs.kind(name), PathKind::file) << name;
  }
  struct Case {
    const char* path;
    int open_code;
    int create_code;
  } cases[] = {
      {"\\BBS\\ACTIVITY.LOG:STREAM", code::file_not_found, code::path_file_access_error},
      {"\\BBS\\ACT*.LOG", code::file_not_found, code::path_file_access_error},
      {"\\BBS\\ACTIVITY.LO?", code::file_not_found, code::path_file_access_error},
      {"\\BBS\\A\"B", code::file_not_found, code::path_file_access_error},
      {"\\BBS\\A\x01" "B", code::file_not_found, code::path_file_access_error},
      {"\\BB?\\ACTIVITY.LOG", code::path_not_found, code::path_not_found},
      {"\\B<S\\ACTIVITY.LOG", code::path_not_found, code::path_not_found},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(code_of([&] { fs.open_read(c.path); }), c.open_code) << c.path;
    EXPECT_EQ(code_of([&] { fs.replace(c.path); }), c.create_code) << c.path;
    EXPECT_EQ(fs.kind(c.path), PathKind::missing) << c.path;
  }
  EXPECT_EQ(stored_names(host("BBS")),
            (std::vector<std::string>{"ACTIVITY.LOG", "COM1", "CON", "NUL.TXT"}));
  // Removed here: the standard library would take them for the devices.
  for (const char* name : {"\\BBS\\CON", "\\BBS\\NUL.TXT", "\\BBS\\COM1"}) fs.remove(name);
  EXPECT_EQ(stored_names(host("BBS")), std::vector<std::string>{"ACTIVITY.LOG"});
}

TEST_F(RealFileSystemTest, NamesInCodePage437) {
  put("BBS/keep.txt", "");
  RealFileSystem fs(root_);
  // 0x81 is u with diaeresis, 0x9A its capital; only ASCII letters change case.
  write_file(fs, "\\bbs\\m\x81ller.txt", "list");
  EXPECT_EQ(entries("BBS"), (std::vector<std::string>{"M\u00fcLLER.TXT", "keep.txt"}));
  EXPECT_EQ(read_all(fs, "\\BBS\\M\x81LLER.TXT"), "list");
  EXPECT_EQ(fs.host_path("\\BBS\\M\x81LLER.TXT"), host("BBS/M\u00fcLLER.TXT"));
}

// Windows keeps no read-only mark for folders: the attribute on one only asks Explorer for
// a folder view of its own, so the bulletin is made and replaced there as anywhere.
TEST_F(RealFileSystemTest, AFoldersReadOnlyAttributeKeepsNothing) {
  put("BBS/BULLET1.BBS", "old");
  std::wstring bbs = wide(host("BBS"));
  ASSERT_TRUE(SetFileAttributesW(bbs.c_str(), FILE_ATTRIBUTE_READONLY));
  RealFileSystem fs(root_);
  EXPECT_TRUE(fs.folder_writable("\\BBS"));
  EXPECT_EQ(code_of([&] { write_file(fs, "\\BBS\\NEW.LST", "x"); }), 0);
  EXPECT_EQ(code_of([&] { write_file(fs, "\\BBS\\BULLET1.BBS", "new"); }), 0);
  EXPECT_EQ(read_all(fs, "\\BBS\\BULLET1.BBS"), "new");
  SetFileAttributesW(bbs.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// --drive names the folder in UTF-8 (from the wide command line), or relative to the
// working directory; what is no folder is nothing.
TEST_F(RealFileSystemTest, TheDriveFolderOfTheCommandLine) {
  std::string folder = host("Brett \u263a \u0411\u0411\u0421");
  make_folders(folder + "\\PLUMO");
  put("Brett \u263a \u0411\u0411\u0421/PLUMO/QZ.PRM", "parameters");
  EXPECT_EQ(host_directory(folder + "\\"), folder);
  EXPECT_EQ(host_directory(folder + "\\PLUMO\\..\\"), folder);
  EXPECT_EQ(host_directory(folder + "\\PLUMO\\QZ.PRM"), std::nullopt);  // a file
  EXPECT_EQ(host_directory(folder + "\\NODIR"), std::nullopt);
  wchar_t before[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, before);
  ASSERT_TRUE(SetCurrentDirectoryW(wide(folder).c_str()));
  EXPECT_EQ(host_directory("."), folder);
  EXPECT_EQ(host_directory("PLUMO"), folder + "\\PLUMO");
  SetCurrentDirectoryW(before);
}

// A replacement is written under a temporary name of its own beside its target and moved
// over it in one step when committed; one that is dropped, or refused, leaves the target as
// it was and no temporary file. Also in a root past MAX_PATH in folders beyond ASCII.
TEST_F(RealFileSystemTest, ReplacementsPutTheWholeFileInPlace) {
  std::string deep = "Brett B\u00fccher \u263a";
  for (int i = 0; i < 5; ++i) deep += "\\" + std::string(60, 'x');
  for (const std::string& rel : {std::string("short"), deep}) {
    std::string root = host(rel);
    make_folders(root + "\\BBS\\BULLET2.BBS");
    RealFileSystem fs(root);
    // Made on the host, in mixed case.
    HANDLE old = CreateFileW(win32::long_path(root + "\\BBS\\Bullet1.bbs").c_str(), GENERIC_WRITE, 0, nullptr,
                             CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(old, INVALID_HANDLE_VALUE) << GetLastError();
    CloseHandle(old);
    {
      auto r = fs.replace("\\bbs\\BULLET1.BBS");
      r->write("new bulletin");
      EXPECT_EQ(read_all(fs, "\\BBS\\BULLET1.BBS"), "");
      std::vector<std::string> names = stored_names(root + "\\BBS");
      ASSERT_EQ(names.size(), 3u);
      EXPECT_EQ(names[0].substr(0, 12), "BULLET1.BBS.");
      EXPECT_EQ(names[0].substr(names[0].size() - 4), ".$$$");
      r->commit();
    }
    EXPECT_EQ(read_all(fs, "\\BBS\\BULLET1.BBS"), "new bulletin");
    // The target keeps its name; no temporary file is left.
    EXPECT_EQ(stored_names(root + "\\BBS"), (std::vector<std::string>{"BULLET2.BBS", "Bullet1.bbs"}));
    {
      auto dropped = fs.replace("\\BBS\\BULLET1.BBS");
      dropped->write("never in place");
    }
    EXPECT_EQ(read_all(fs, "\\BBS\\BULLET1.BBS"), "new bulletin");
    EXPECT_EQ(stored_names(root + "\\BBS"), (std::vector<std::string>{"BULLET2.BBS", "Bullet1.bbs"}));
    {
      auto made = fs.replace("\\BBS\\LOG3.LST");  // a new file: its name in upper case
      made->write("list");
      made->commit();
    }
    EXPECT_EQ(read_all(fs, "\\bbs\\log3.lst"), "list");

    SetFileAttributesW(win32::long_path(root + "\\BBS\\Bullet1.bbs").c_str(), FILE_ATTRIBUTE_READONLY);
    struct Refusal {
      const char* path;
      int code;
    } refusals[] = {{"\\BBS\\BULLET1.BBS", code::path_file_access_error},  // read-only
                    {"\\BBS\\BULLET2.BBS", code::path_file_access_error},  // a folder
                    {"\\NODIR\\BULLET1.BBS", code::path_not_found}};
    for (const auto& c : refusals) {
      EXPECT_EQ(code_of([&] { fs.check_replaceable(c.path); }), c.code) << c.path;
      EXPECT_EQ(code_of([&] { fs.replace(c.path); }), c.code) << c.path;
    }
    SetFileAttributesW(win32::long_path(root + "\\BBS\\Bullet1.bbs").c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(read_all(fs, "\\BBS\\BULLET1.BBS"), "new bulletin");
    EXPECT_EQ(stored_names(root + "\\BBS"),
              (std::vector<std::string>{"BULLET2.BBS", "Bullet1.bbs", "LOG3.LST"}));
    for (const char* name : {"\\BBS\\BULLET1.BBS", "\\BBS\\LOG3.LST"}) fs.remove(name);
    for (std::string dir = root + "\\BBS\\BULLET2.BBS"; dir.size() > root_.size(); dir.resize(dir.rfind('\\'))) {
      RemoveDirectoryW(win32::long_path(dir).c_str());
    }
  }
}

// A file outside the drive (--html, --json) is replaced the same way, named by its host
// path with either separator.
TEST_F(RealFileSystemTest, HostFilesAreReplacedWhole) {
  put("out/keep", "");
  std::string page = host("out/page.html");
  auto r = replace_host_file(root_ + "/out/page.html");
  r->write("<html>");
  r->commit();
  EXPECT_EQ(host_read(page), "<html>");
  EXPECT_EQ(code_of([&] { replace_host_file(host("nodir/page.html")); }), code::path_not_found);
}

}  // namespace
}  // namespace vortalux
