#include "platform/host_win32.h"

#include <gtest/gtest.h>

#include "platform/failure.h"

namespace vortalux {
namespace {

using host::HostCall;

TEST(FailureCode, OneErrorByWhatTheCallWasDoing) {
  struct Case {
    DWORD err;
    HostCall call;
    int code;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, HostCall::drive_file, code::file_not_found},
      {ERROR_PATH_NOT_FOUND, HostCall::folder, code::path_not_found},
      {ERROR_FILE_NOT_FOUND, HostCall::program, code::file_not_found},
      {ERROR_ACCESS_DENIED, HostCall::named_file, code::path_file_access_error},
      {ERROR_SHARING_VIOLATION, HostCall::drive_file, code::path_file_access_error},
      // A start in a folder that is none is refused access; a path named so is not found.
      {ERROR_DIRECTORY, HostCall::program, code::path_file_access_error},
      {ERROR_DIRECTORY, HostCall::drive_file, code::path_not_found},
      {ERROR_BAD_NETPATH, HostCall::drive_file, code::path_not_found},
      {ERROR_BAD_NETPATH, HostCall::program, code::device_io_error},
      // No memory to start a program is 8; no format this host runs is refused access.
      {ERROR_NOT_ENOUGH_MEMORY, HostCall::program, code::table_too_large},
      {ERROR_NOT_ENOUGH_MEMORY, HostCall::drive_file, code::device_io_error},
      {ERROR_BAD_EXE_FORMAT, HostCall::program, code::path_file_access_error},
      {ERROR_INVALID_PARAMETER, HostCall::drive_file, code::path_file_access_error},
      {ERROR_INVALID_PARAMETER, HostCall::program, code::device_io_error},
      {ERROR_DISK_FULL, HostCall::drive_file, code::disk_full},
      {ERROR_HANDLE_DISK_FULL, HostCall::write, code::disk_full},
      {ERROR_ACCESS_DENIED, HostCall::write, code::device_io_error},
      // A file system without a flush is no failure; any other failed flush is refused.
      {ERROR_INVALID_FUNCTION, HostCall::flush, 0},
      {ERROR_NOT_SUPPORTED, HostCall::flush, 0},
      {ERROR_DISK_FULL, HostCall::flush, code::disk_full},
      {ERROR_GEN_FAILURE, HostCall::flush, code::path_file_access_error},
      {ERROR_GEN_FAILURE, HostCall::drive_file, code::device_io_error},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(win32::failure_code(c.err, c.call), c.code) << "error " << c.err << " in call " << static_cast<int>(c.call);
  }
}

}  // namespace
}  // namespace vortalux
