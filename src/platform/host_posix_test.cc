#include "platform/host_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "platform/failure.h"

namespace vortalux {
namespace {

using host::Descriptor;
using host::HostCall;

bool is_open(int fd) { return fcntl(fd, F_GETFD) != -1; }

int open_null() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }

TEST(Descriptor, ClosesTheSystemsDescriptor) {
  int fd = open_null(), kept = open_null();
  ASSERT_GE(fd, 0);
  ASSERT_GE(kept, 0);
  {
    Descriptor closing(fd);
    Descriptor released(kept);
    EXPECT_EQ(released.release(), kept);
  }
  EXPECT_FALSE(is_open(fd));
  EXPECT_TRUE(is_open(kept));
  Descriptor again(kept);
  EXPECT_EQ(again.close(), 0);
  EXPECT_FALSE(is_open(kept));
}

TEST(FailureCode, OneErrorByWhatTheCallWasDoing) {
  struct Case {
    int err;
    HostCall call;
    int code;
  } cases[] = {
      // A missing file on the drive is 2; a missing folder or named file is a path (3).
      {ENOENT, HostCall::drive_file, code::file_not_found},
      {ENOENT, HostCall::folder, code::path_not_found},
      {ENOENT, HostCall::named_file, code::path_not_found},
      {ENOENT, HostCall::program, code::file_not_found},
      {ENOTDIR, HostCall::program, code::path_not_found},
      // A start of a program without the memory for it is 8, a file's open without it the
      // device's.
      {ENOMEM, HostCall::program, code::table_too_large},
      {E2BIG, HostCall::program, code::table_too_large},
      {ENOMEM, HostCall::drive_file, code::device_io_error},
      {ENOEXEC, HostCall::program, code::path_file_access_error},
      {EACCES, HostCall::drive_file, code::path_file_access_error},
      {EROFS, HostCall::drive_file, code::path_file_access_error},
      {EEXIST, HostCall::drive_file, code::path_file_access_error},
      {EINVAL, HostCall::program, code::device_io_error},
      // A full disk wherever a file is written.
      {ENOSPC, HostCall::drive_file, code::disk_full},
      {EDQUOT, HostCall::write, code::disk_full},
      {EFBIG, HostCall::write, code::disk_full},
      {EACCES, HostCall::write, code::device_io_error},
      // A file system without a flush to the disk is no failure; any other failed flush is
      // refused access.
      {EINVAL, HostCall::flush, 0},
      {ENOSYS, HostCall::flush, 0},
      {EOPNOTSUPP, HostCall::flush, 0},
      {ENOSPC, HostCall::flush, code::disk_full},
      {EIO, HostCall::flush, code::path_file_access_error},
      {EIO, HostCall::drive_file, code::device_io_error},
      {EIO, HostCall::program, code::device_io_error},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(posix::failure_code(c.err, c.call), c.code)
        << "errno " << c.err << " in call " << static_cast<int>(c.call);
  }
}

}  // namespace
}  // namespace vortalux
