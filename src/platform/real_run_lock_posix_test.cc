/*
 * Runs the run lock against real files in a scratch folder, with forked children playing the part
 * of other runs. Tests build a RealFileSystem on the drive folder, ask a RealRunLock for the lock
 * at one fixed DOS path, and compare the outcome with what the lock file on disk then holds. A
 * lock lasts as long as its object or its process, so the scopes, the fork and the order of
 * waiting decide who holds it at each check. Hostile or missing names at the lock's place must
 * give a refusal and leave files outside the drive as they were.
 */
#include "platform/real_run_lock.h"
#include "testing/test_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace vortalux {
namespace {

namespace stdfs = std::filesystem;

constexpr const char* lock_path = "\\PLUMO\\VORTALUX.LCK";

class RealRunLockTest : public ::testing::Test {
 protected:
  // The scratch folder stays and only its contents go, including files a case made beside the
  // drive. remove_all deletes a symlink itself, not what it leads to.
  void SetUp() override {
    // Also called again within a test, to start over in an emptied folder.
    ASSERT_TRUE(tmp_dir_.made());
    tmp_ = tmp_dir_.str();
    for (const auto& e : stdfs::directory_iterator(tmp_)) stdfs::remove_all(e.path());
    // The drive sits one level below the scratch folder, so root + "/../outside.txt" is outside
    // the drive yet still cleared with the rest.
    root_ = tmp_ + "/drive";
    stdfs::create_directories(root_ + "/PLUMO");
  }
  std::string lock_file() const { return root_ + "/PLUMO/VORTALUX.LCK"; }

  test_support::TempFolder tmp_dir_{"lock"};
  std::string tmp_, root_;
};

TEST_F(RealRunLockTest, OneHolderAtATimeAndTheFileStays) {
  RealFileSystem fs(root_);
  // The newline is part of the comparison: process 4242 must leave exactly the five bytes
  // "4242\n".
  std::string mine = std::to_string(getpid()) + "\n";
  {
    RealRunLock first(fs);
    LockOutcome got = first.take(lock_path);
    EXPECT_EQ(got.kind, LockOutcome::Kind::taken);
    EXPECT_EQ(got.host_path, lock_file());
    EXPECT_EQ(test_support::slurp(lock_file()), mine) << "the holder's process id";

    // flock belongs to the open file: a second lock object of the same process is refused
    // as another process would be, and is told who holds it.
    RealRunLock second(fs);
    LockOutcome refused = second.take(lock_path);
    EXPECT_EQ(refused.kind, LockOutcome::Kind::held);
    EXPECT_EQ(refused.holder, static_cast<long>(getpid()));
    EXPECT_EQ(refused.host_path, lock_file());
    EXPECT_EQ(refused.drive, root_);
    // The refused take returns before it truncates, so the holder's id survives for the next run
    // that asks.
    EXPECT_EQ(test_support::slurp(lock_file()), mine) << "a refused run changes nothing";
  }
  ASSERT_TRUE(stdfs::exists(lock_file())) << "the lock file is never deleted";
  // Both earlier objects are gone here, which closed the holder's descriptor; the file that stayed
  // must not count as a lock.
  RealRunLock again(fs);
  EXPECT_EQ(again.take(lock_path).kind, LockOutcome::Kind::taken);
}

TEST_F(RealRunLockTest, ALockOfAProcessThatEndedNeverBlocks) {
  // A child takes the lock and ends without giving it up; a longer id than ours is left in
  // the file, which must not stay behind the id written over it.
  {
    // The inner scope closes the stream, so the text is on disk before the fork. Without
    // truncation, "4242\n" written over these ten bytes would read "4242\n9999\n".
    std::ofstream(lock_file()) << "999999999\n";
  }
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    RealFileSystem fs(root_);
    auto* lock = new RealRunLock(fs);  // never destroyed: the process ends holding it
    // _exit runs no destructors, so only the end of the process gives up the lock. The exit status
    // carries the result to the parent, which makes the assertions.
    _exit(lock->take(lock_path).kind == LockOutcome::Kind::taken ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(test_support::slurp(lock_file()), std::to_string(child) + "\n");

  RealFileSystem fs(root_);
  RealRunLock lock(fs);
  EXPECT_EQ(lock.take(lock_path).kind, LockOutcome::Kind::taken);
  EXPECT_EQ(test_support::slurp(lock_file()), std::to_string(getpid()) + "\n");
}

TEST_F(RealRunLockTest, AnotherProcessHoldingItIsNamed) {
  // ready tells the parent that the child has tried for the lock, done tells the child that it may
  // end. Without the first the parent could get there before the child; without the second the
  // child could be gone already.
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    RealFileSystem fs(root_);
    RealRunLock lock(fs);
    char ok = lock.take(lock_path).kind == LockOutcome::Kind::taken ? 'y' : 'n';
    if (write(ready[1], &ok, 1) != 1) _exit(1);
    char c;
    if (read(done[0], &c, 1) < 0) _exit(1);  // holds the lock until the parent has looked
    _exit(0);
  }
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  EXPECT_EQ(ok, 'y');
  {
    RealFileSystem fs(root_);
    RealRunLock lock(fs);
    LockOutcome got = lock.take(lock_path);
    EXPECT_EQ(got.kind, LockOutcome::Kind::held);
    EXPECT_EQ(got.holder, static_cast<long>(child));
  }
  ASSERT_EQ(write(done[1], "x", 1), 1);
  int status = 0;
  waitpid(child, &status, 0);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

TEST_F(RealRunLockTest, WhereNoLockCanBeHad) {
  // prepare is a plain function pointer, so its lambdas capture nothing and get the drive root as
  // an argument.
  struct Case {
    const char* what;
    void (*prepare)(const std::string& root);
    LockOutcome::Kind kind;
  } cases[] = {
      {"no PLUMO folder", [](const std::string& root) { stdfs::remove_all(root + "/PLUMO"); },
       LockOutcome::Kind::no_folder},
      {"PLUMO is a file",
       [](const std::string& root) {
         stdfs::remove_all(root + "/PLUMO");
         std::ofstream(root + "/PLUMO") << "x";
       },
       LockOutcome::Kind::no_folder},
      {"the lock file is a directory",
       [](const std::string& root) { stdfs::create_directory(root + "/PLUMO/VORTALUX.LCK"); },
       LockOutcome::Kind::failed},
      {"the lock file is a symlink out of the drive",
       [](const std::string& root) {
         std::ofstream(root + "/../outside.txt") << "outside";
         stdfs::create_symlink(root + "/../outside.txt", root + "/PLUMO/VORTALUX.LCK");
       },
       LockOutcome::Kind::failed},
      {"the lock file is a dangling symlink",
       [](const std::string& root) {
         stdfs::create_symlink(root + "/../nowhere.txt", root + "/PLUMO/VORTALUX.LCK");
       },
       LockOutcome::Kind::failed},
      {"the lock file is a hard link to a file out of the drive",
       [](const std::string& root) {
         std::ofstream(root + "/../outside.txt") << "outside";
         stdfs::create_hard_link(root + "/../outside.txt", root + "/PLUMO/VORTALUX.LCK");
       },
       LockOutcome::Kind::failed},
      {"the lock file is a FIFO",
       [](const std::string& root) { ASSERT_EQ(mkfifo((root + "/PLUMO/VORTALUX.LCK").c_str(), 0644), 0); },
       LockOutcome::Kind::failed},
  };
  for (const auto& c : cases) {
    // Without a fresh start, what one case planted at the lock's name would still stand there in
    // the next.
    SetUp();
    c.prepare(root_);
    RealFileSystem fs(root_);
    RealRunLock lock(fs);
    EXPECT_EQ(lock.take(lock_path).kind, c.kind) << c.what;
    // Opening a dangling symlink with O_CREAT would create the file it names if the link were
    // followed.
    EXPECT_FALSE(stdfs::exists(tmp_ + "/nowhere.txt")) << c.what << ": nothing made outside";
    // Only the symlink and hard link cases make this file; unchanged text shows that it was
    // neither truncated nor given a process id.
    if (stdfs::exists(tmp_ + "/outside.txt")) {
      EXPECT_EQ(test_support::slurp(tmp_ + "/outside.txt"), "outside") << c.what;
    }
  }
}

TEST_F(RealRunLockTest, AnExistingLockFileKeepsItsCase) {
  stdfs::remove_all(root_ + "/PLUMO");
  stdfs::create_directories(root_ + "/plumo");
  { std::ofstream(root_ + "/plumo/vortalux.lck") << ""; }
  RealFileSystem fs(root_);
  RealRunLock lock(fs);
  LockOutcome got = lock.take(lock_path);
  EXPECT_EQ(got.kind, LockOutcome::Kind::taken);
  EXPECT_EQ(got.host_path, root_ + "/plumo/vortalux.lck");
  // A second file in upper case would let two runs each lock a file of their own.
  EXPECT_FALSE(stdfs::exists(root_ + "/plumo/VORTALUX.LCK"));
}

}  // namespace
}  // namespace vortalux
