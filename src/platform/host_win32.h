// What the Windows backends share: text between the program's UTF-8 host paths and the
// wide-character API, long paths, the failure codes of Windows errors, and the console's
// state while the screen is drawn on it. Included by the *_win32.cc files only.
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


// Sets the console on `out` up for the screen: virtual-terminal sequences and the UTF-8
// output code page. The state before is restored by restore_console, which also runs at
// exit and on Ctrl+C. False when `out` is no console or cannot take the sequences.
bool prepare_console(HANDLE out);
void restore_console();

}  // namespace vortalux::win32
