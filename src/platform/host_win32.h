// What the Windows backends share: text between the program's UTF-8 host paths and the
// wide-character API, long paths, the failure codes of Windows errors, owned handles, the
// start of a program, and the console's state while the screen is drawn on it. Included
// by the *_win32.cc files only.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#include <string_view>

#include "platform/host_io.h"
#include "platform/owned.h"

namespace vortalux::win32 {

// Host paths are kept as UTF-8 (WTF-8 for names that hold an unpaired surrogate, which
// Windows allows), so that every name round-trips.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view wide);
bool is_utf8(std::string_view bytes);

// The path as the wide API takes it beyond MAX_PATH: "\\?\C:\..." or "\\?\UNC\server\...".
// The prefix also keeps names such as CON or NUL ordinary file names. Slashes become
// backslashes.
std::wstring long_path(const std::string& host);

// The failure code of a call that failed with GetLastError() `err`, by what the call was
// doing (the one map of this host's errors: see host::HostCall). 0 for a flush that the
// file system does not have.
int failure_code(DWORD err, host::HostCall call);

struct HandleTraits {
  using Value = HANDLE;
  static constexpr HANDLE empty = nullptr;
  // Windows gives INVALID_HANDLE_VALUE or null for no handle, by the call: both are none.
  static bool none(HANDLE h) { return h == nullptr || h == INVALID_HANDLE_VALUE; }
  static int close(HANDLE h) { return CloseHandle(h) ? 0 : static_cast<int>(GetLastError()); }
};
// A handle that one owner closes with CloseHandle, once.
using Handle = host::Owned<HandleTraits>;

// A C runtime descriptor over the handle (in binary mode, not inherited; flags such as
// _O_RDONLY), which then owns it: h holds none after it. None when the runtime refuses it,
// and h keeps the handle.
host::Descriptor descriptor_of(Handle& h, int flags);

// A program started as a child, its process and first thread held.
struct Process {
  Handle process;
  Handle thread;
  DWORD error = 0;  // GetLastError() of a refused start (no handles then)
};
// Starts `program` with the command line in `folder`. It gets this process's standard
// handles (made inheritable) as its own, and inherits the handles that may be inherited.
Process start_process(const std::wstring& program, std::wstring command_line, const std::wstring& folder);
// Waits up to `ms` milliseconds for the child to end: its exit status (STILL_ACTIVE while
// it runs, 1 when Windows cannot tell it).
DWORD wait_for_exit(const Process& child, DWORD ms = INFINITE);

// Sets the console on `out` up for the screen: virtual-terminal sequences and the UTF-8
// output code page. The state before is restored by restore_console, which also runs at
// exit and on Ctrl+C. False when `out` is no console or cannot take the sequences.
bool prepare_console(HANDLE out);
void restore_console();

}  // namespace vortalux::win32
