// The host drive's rules that only a POSIX host can show: names that differ only in case,
// access refused by the file modes (of files and of folders), the host root, special
// files, a full disk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/failure.h"
#include "testing/file_system_cases.h"
#include "testing/real_drive_fixture.h"
#include "platform/real_file_system.h"

namespace vortalux {
namespace {

TEST_F(RealFileSystemTest, PrefersTheExactNameAmongCaseVariants) {
  put("PLUMO/A.TXT", "upper");
  put("PLUMO/a.txt", "lower");
  RealFileSystem fs(root_);
  EXPECT_EQ(read_all(fs, "\\PLUMO\\A.TXT"), "upper");
  EXPECT_EQ(read_all(fs, "\\PLUMO\\a.txt"), "lower");
  // Neither is exact: the first in byte order, every time.
  EXPECT_EQ(read_all(fs, "\\PLUMO\\a.TXT"), "upper");
}

// The codes of the three refused operations, as the calling user meets them.
std::vector<int> refused_codes(const std::string& root) {
  RealFileSystem fs(root);
  return {fs_cases::code_of([&] { fs.open_read("\\SECRET.TXT"); }),
          fs_cases::code_of([&] { fs.replace("\\LOCKED\\NEW.TXT"); }),
          fs_cases::code_of([&] { fs.remove("\\LOCKED\\FILE.TXT"); })};
}

// The superuser is refused nothing by the modes: as root the operations are made by a child
// that has given up its rights for those of an ordinary user (nobody's ids), to whom the
// host refuses them.
std::vector<int> refused_codes_as_a_user(const std::string& root) {
  if (geteuid() != 0) return refused_codes(root);
  int out[2];
  if (pipe(out) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    close(out[0]);
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(1);
    std::vector<int> codes = refused_codes(root);
    ssize_t n = write(out[1], codes.data(), codes.size() * sizeof(int));
    _exit(n == static_cast<ssize_t>(codes.size() * sizeof(int)) ? 0 : 1);
  }
  close(out[1]);
  std::vector<int> codes(3);
  ssize_t n = read(out[0], codes.data(), codes.size() * sizeof(int));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (n != static_cast<ssize_t>(codes.size() * sizeof(int)) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  return codes;
}

TEST_F(RealFileSystemTest, AccessRefusedByTheHostIsCode75) {
  put("LOCKED/FILE.TXT", "x");
  put("SECRET.TXT", "x");
  chmod((root_ + "/SECRET.TXT").c_str(), 0200);
  chmod((root_ + "/LOCKED").c_str(), 0555);
  const int refused = code::path_file_access_error;
  EXPECT_EQ(refused_codes_as_a_user(root_), (std::vector<int>{refused, refused, refused}));
}

// A folder without write bits takes no new file and loses none, whoever runs the program
// (the superuser too), as a read-only file is kept.
TEST_F(RealFileSystemTest, ReadOnlyFoldersAreKeptWhoeverRunsTheProgram) {
  put("BBS/BULLET1.BBS", "old");
  put("BBS/BULLET1.$$$", "new");
  chmod((root_ + "/BBS").c_str(), 0555);
  RealFileSystem fs(root_);
  EXPECT_FALSE(fs.folder_writable("\\BBS"));
  EXPECT_TRUE(fs.folder_writable("\\"));
  EXPECT_FALSE(fs.folder_writable("\\BBS\\BULLET1.BBS"));  // no folder
  EXPECT_EQ(fs_cases::code_of([&] { fs.replace("\\BBS\\NEW.LST"); }), code::path_file_access_error);
  EXPECT_EQ(fs_cases::code_of([&] { fs.remove("\\BBS\\BULLET1.BBS"); }), code::path_file_access_error);
  EXPECT_EQ(fs_cases::code_of([&] { fs.replace("\\BBS\\BULLET1.BBS"); }), code::path_file_access_error);
  EXPECT_EQ(read_all(fs, "\\BBS\\BULLET1.BBS"), "old");
  chmod((root_ + "/BBS").c_str(), 0755);
}

TEST_F(RealFileSystemTest, TheHostRootIsNamedAsItself) {
  EXPECT_EQ(RealFileSystem("/").host_name("\\"), "/");
}

TEST_F(RealFileSystemTest, SpecialFilesAreNotOpened) {
  ASSERT_EQ(mkfifo((root_ + "/ACTIVITY.LOG").c_str(), 0644), 0);
  RealFileSystem fs(root_);
  // A FIFO would block the open until a writer came; it is refused at once.
  EXPECT_EQ(fs_cases::code_of([&] { fs.open_read("\\activity.log"); }),
            code::path_file_access_error);
  EXPECT_EQ(fs_cases::code_of([&] { fs.replace("\\activity.log")->commit(); }),
            code::path_file_access_error);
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

}  // namespace
}  // namespace vortalux
