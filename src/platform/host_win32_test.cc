/*
 * Runs the Windows helpers against the real system: events, a temporary file and child processes
 * of cmd.exe. The handle tests keep the raw handle value beside its owner and ask Windows whether
 * it is still open, which shows who closes it and when. The error map is checked row by row from a
 * table without making any failing call. The last test follows one start that works through to its
 * exit status, and one that Windows refuses.
 */
#include "platform/host_win32.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>

#include <string>

#include "platform/failure.h"

namespace vortalux {
namespace {

using host::HostCall;
using win32::Handle;

// Windows refuses to describe a closed handle, so a failed query means closed. The answer holds
// only right after the close, as a handle made later may get the same value.
bool is_open(HANDLE h) {
  DWORD flags;
  return GetHandleInformation(h, &flags) != 0;
}

TEST(Handle, ClosesTheHandleAndTakesBothNonesForNone) {
  HANDLE h = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(h, nullptr);
  { Handle closing(h); }
  EXPECT_FALSE(is_open(h));
  for (HANDLE none : {static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE}) {
    Handle empty(none);
    EXPECT_FALSE(empty);
    EXPECT_EQ(empty.close(), 0) << "none was closed";
  }
}

TEST(Handle, ADescriptorOverItOwnsIt) {
  wchar_t folder[MAX_PATH + 1], name[MAX_PATH + 1];
  ASSERT_NE(GetTempPathW(MAX_PATH + 1, folder), 0u);
  ASSERT_NE(GetTempFileNameW(folder, L"vxh", 0, name), 0u);
  // GetTempFileNameW with 0 has already created the file, so CREATE_ALWAYS opens that one and
  // empties it. Share mode 0 keeps other opens and the deletion out until the handle is closed,
  // which is why DeleteFileW comes last.
  Handle file(CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(file) << GetLastError();
  // Taken before the handover, since file.get() gives none after it.
  HANDLE raw = file.get();
  {
    host::Descriptor fd = win32::descriptor_of(file, _O_WRONLY);
    ASSERT_TRUE(fd);
    EXPECT_FALSE(file) << "the handle is the descriptor's";
    EXPECT_EQ(_write(fd.get(), "x", 1), 1);
    EXPECT_TRUE(is_open(raw));
  }
  EXPECT_FALSE(is_open(raw)) << "the descriptor did not close its handle";
  DeleteFileW(name);
}

// An error stands in several rows where the call changes its code: ERROR_NOT_ENOUGH_MEMORY is
// table_too_large for a program but device_io_error for a drive file.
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
    EXPECT_EQ(win32::failure_code(c.err, c.call), c.code)
        << "error " << c.err << " in call " << static_cast<int>(c.call);
  }
}

TEST(StartProcess, GivesTheChildsStatusOrTheRefusal) {
  wchar_t system[MAX_PATH + 1];
  ASSERT_NE(GetSystemDirectoryW(system, MAX_PATH + 1), 0u);
  std::wstring folder = system, cmd = folder + L"\\cmd.exe";
  win32::Process child = win32::start_process(cmd, L"cmd.exe /c exit 7", folder);
  ASSERT_TRUE(child.process) << child.error;
  EXPECT_EQ(win32::wait_for_exit(child), 7u);

  // The folder exists and only the program is missing, so the error is file not found and not path
  // not found.
  win32::Process refused = win32::start_process(folder + L"\\vortalux-no-such-program.exe", L"x", folder);
  EXPECT_FALSE(refused.process);
  EXPECT_FALSE(refused.thread);
  EXPECT_EQ(refused.error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

}  // namespace
}  // namespace vortalux
