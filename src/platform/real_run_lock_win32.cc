// The run lock on Windows: LockFileEx on one byte far past the end of the lock file, so
// that the process id written at its start can be read by a run that is refused. Windows
// gives the lock up when the handle is closed or the process ends, however it ends.
#include <fcntl.h>
#include <io.h>

#include <cstdlib>
#include <string>

#include "platform/dos_path.h"
#include "platform/host_win32.h"
#include "platform/real_run_lock.h"
#include "platform/stop.h"

namespace vortalux {

namespace {

constexpr DWORD locked_offset_high = 0x40000000;  // byte 2^62: never data of the file

long holder_in(HANDLE h) {
  char text[32] = {};
  OVERLAPPED at{};
  DWORD n = 0;
  if (!ReadFile(h, text, sizeof text - 1, &n, &at) || n == 0) return 0;
  return lock_holder_in(std::string_view(text, n));
}

}  // namespace

LockOutcome RealRunLock::take(std::string_view dos_path) {
  LockOutcome out;
  if (!place(dos_path, out)) return out;

  // Not inherited: the program handed over to does not hold the lock. A symbolic link at
  // the name is refused (opened as itself, it is no regular file).
  win32::Handle h(CreateFileW(win32::long_path(out.host_path).c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!h || !GetFileInformationByHandle(h.get(), &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
      info.nNumberOfLinks != 1) {
    // Only a file of its own is emptied and written: a hard link planted at the name would
    // have the file it shares truncated.
    if (h && info.nNumberOfLinks > 1) out.refusal = "it has " + std::to_string(info.nNumberOfLinks) + " links";
    out.kind = LockOutcome::Kind::failed;
    return out;
  }
  OVERLAPPED where{};
  where.OffsetHigh = locked_offset_high;
  if (!LockFileEx(h.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where)) {
    DWORD err = GetLastError();
    out.kind = err == ERROR_LOCK_VIOLATION || err == ERROR_IO_PENDING ? LockOutcome::Kind::held
                                                                     : LockOutcome::Kind::failed;
    if (out.kind == LockOutcome::Kind::held) out.holder = holder_in(h.get());
    return out;
  }
  // The process id as one line; a shorter id than the last holder's leaves nothing behind.
  std::string pid = std::to_string(static_cast<long>(GetCurrentProcessId())) + "\n";
  DWORD written = 0;
  if (SetEndOfFile(h.get())) WriteFile(h.get(), pid.data(), static_cast<DWORD>(pid.size()), &written, nullptr);
  host::Descriptor fd = win32::descriptor_of(h, _O_RDWR);
  if (!fd) {
    out.kind = LockOutcome::Kind::failed;
    return out;
  }
  fd_ = std::move(fd);
  out.kind = LockOutcome::Kind::taken;
  return out;
}

}  // namespace vortalux
