// The run lock on Windows: one holder at a time, whose process id a refused run reads, the
// lock given up with the object (or at the hand-off) and the file kept.
#include "platform/real_run_lock.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/host_win32.h"
#include "testing/real_drive_fixture.h"

namespace vortalux {
namespace {

constexpr const char* lock_path = "\\PLUMO\\VORTALUX.LCK";

using RealRunLockTest = RealFileSystemTest;

TEST_F(RealRunLockTest, OneHolderAtATimeAndTheFileStays) {
  put("PLUMO/QZ.PRM", "");
  RealFileSystem fs(root_);
  std::string mine = std::to_string(GetCurrentProcessId()) + "\n";
  std::string file = host("PLUMO/VORTALUX.LCK");
  {
    RealRunLock first(fs);
    LockOutcome got = first.take(lock_path);
    EXPECT_EQ(got.kind, LockOutcome::Kind::taken);
    EXPECT_EQ(got.host_path, file);
    EXPECT_EQ(host_read(file), mine) << "the holder's process id, readable while it is held";

    RealRunLock second(fs);
    LockOutcome refused = second.take(lock_path);
    EXPECT_EQ(refused.kind, LockOutcome::Kind::held);
    EXPECT_EQ(refused.holder, static_cast<long>(GetCurrentProcessId()));
    EXPECT_EQ(refused.drive, root_);
    EXPECT_EQ(host_read(file), mine) << "a refused run changes nothing";

    // Given up at the hand-off: the program started then may take it.
    first.release();
    EXPECT_EQ(second.take(lock_path).kind, LockOutcome::Kind::taken);
  }
  RealRunLock again(fs);
  EXPECT_EQ(again.take(lock_path).kind, LockOutcome::Kind::taken);
  EXPECT_EQ(host_read(file), mine) << "the file stays";
}

TEST_F(RealRunLockTest, WithoutItsFolderOrAsAFolderNoLockIsHad) {
  put("keep", "");
  RealFileSystem fs(root_);
  RealRunLock lock(fs);
  EXPECT_EQ(lock.take(lock_path).kind, LockOutcome::Kind::no_folder);
  put("PLUMO/VORTALUX.LCK/inner", "");
  EXPECT_EQ(lock.take(lock_path).kind, LockOutcome::Kind::failed);
}

}  // namespace
}  // namespace vortalux
