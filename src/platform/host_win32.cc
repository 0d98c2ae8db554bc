/*
 * Holds what the Windows backends share: conversion between UTF-8 and UTF-16, the long form of
 * paths, the map from system errors to failure codes, the start of child processes and the
 * console's mode. Paths are widened before they reach the system, and final paths come back
 * through narrow. The console functions share one saved state: prepare_console records it once and
 * arranges for restore_console to run at exit and on an interrupt.
 */
#include "platform/host_win32.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdlib>

#include "platform/failure.h"

namespace vortalux::win32 {

// Decodes by hand so that bad input has a fixed result: each byte that starts no valid sequence
// becomes one U+FFFD and decoding resumes at the next byte. E2 41 gives U+FFFD and then "A".
std::wstring widen(std::string_view s) {
  std::wstring out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    char32_t c = 0xFFFD;
    size_t len = 1;
    if (b < 0x80) {
      c = b;
    } else if (b >= 0xC2 && b < 0xF5) {
      len = b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      // The shift leaves the lead byte's payload: 0x1F, 0x0F or 0x07 for a length of 2, 3 or 4. C3
      // A9 starts with 3, and the loop makes (3 << 6) | 0x29 = 0xE9.
      char32_t v = b & (0x7F >> len);
      bool ok = i + len <= s.size();
      for (size_t k = 1; ok && k < len; ++k) {
        auto t = static_cast<unsigned char>(s[i + k]);
        ok = (t & 0xC0) == 0x80;
        v = (v << 6) | (t & 0x3F);
      }
      // Refuses longer encodings than a character needs; for two bytes the lead byte's lower bound
      // of C2 has done so already. A surrogate in three bytes is let through, so that a lone one
      // written by narrow comes back unchanged.
      bool shortest = (len == 2) || (len == 3 && v >= 0x800) || (len == 4 && v >= 0x10000);
      if (ok && shortest && v <= 0x10FFFF) {
        c = v;
      } else {
        len = 1;
      }
    }
    if (c >= 0x10000) {
      // U+1F600 leaves 0xF600 here: its upper bits, 0x3D, give D83D and its lower ten, 0x200, give
      // DE00.
      c -= 0x10000;
      out.push_back(static_cast<wchar_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<wchar_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<wchar_t>(c));
    }
    i += len;
  }
  return out;
}

std::string narrow(std::wstring_view w) {
  std::string out;
  out.reserve(w.size());
  for (size_t i = 0; i < w.size(); ++i) {
    char32_t c = static_cast<char16_t>(w[i]);
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < w.size()) {
      char32_t lo = static_cast<char16_t>(w[i + 1]);
      if (lo >= 0xDC00 && lo < 0xE000) {
        // The reverse of the split in widen: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        // The low half is skipped as used.
        c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
        ++i;
      }
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      // An unpaired surrogate is written as its three bytes too (WTF-8).
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// Decides by a round trip: a bad byte turns into U+FFFD, which comes back as EF BF BD and no
// longer matches. A U+FFFD really in the text matches, and so does a lone surrogate in its three
// bytes.
bool is_utf8(std::string_view s) {
  std::wstring w = widen(s);
  return narrow(w) == s;
}

// Gives an absolute path the prefix that lifts the usual length limit. Relative paths, and those
// like "C:name", stay without it because the prefix is valid only before a full path. Device paths
// must be kept away from here, as write_special does, since "\\.\" would be taken for a server.
std::wstring long_path(const std::string& host) {
  std::wstring w = widen(host);
  // The long form takes backslashes only; a slash is never part of a Windows name.
  std::replace(w.begin(), w.end(), L'/', L'\\');
  // Must come before the test for a server, which the two leading backslashes would also satisfy.
  if (w.rfind(L"\\\\?\\", 0) == 0) return w;
  // "\\server\share" becomes "\\?\UNC\server\share"; substr drops the two backslashes that the
  // prefix replaces.
  if (w.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + w.substr(2);
  if (w.size() >= 3 && w[1] == L':' && w[2] == L'\\') return L"\\\\?\\" + w;
  return w;
}

namespace {

// Each error once, with its code for each kind of call. Windows' errors tell a missing
// folder from a missing file themselves, so a folder and a file the command line names
// read as the drive's files. A start of a program reads them as DOS's start of a program
// does: no memory for it is 8, a program of no format this host runs (or one for 16-bit
// Windows) is refused access, and so is a start in a folder that is none; the errors of a
// path that a start does not give are the device's there.
struct ErrorCodes {
  DWORD err;
  int by_call[4];  // a file, a program, a write, a flush
};
constexpr int missing = code::file_not_found, no_path = code::path_not_found,
              denied = code::path_file_access_error, full = code::disk_full, io = code::device_io_error,
              memory = code::table_too_large, none = 0;
// Searched from the top by failure_code, so an error belongs in one row only; a second row for it
// would not be reached.
constexpr ErrorCodes error_codes[] = {
    //                                 file     program  write  flush
    {ERROR_FILE_NOT_FOUND,            {missing, missing, io,   denied}},
    {ERROR_PATH_NOT_FOUND,            {no_path, no_path, io,   denied}},
    {ERROR_INVALID_NAME,              {no_path, no_path, io,   denied}},
    {ERROR_FILENAME_EXCED_RANGE,      {no_path, no_path, io,   denied}},
    {ERROR_INVALID_DRIVE,             {no_path, io,      io,   denied}},
    {ERROR_BAD_PATHNAME,              {no_path, io,      io,   denied}},
    {ERROR_BAD_NETPATH,               {no_path, io,      io,   denied}},
    {ERROR_BAD_NET_NAME,              {no_path, io,      io,   denied}},
    {ERROR_DIRECTORY,                 {no_path, denied,  io,   denied}},
    {ERROR_ACCESS_DENIED,             {denied,  denied,  io,   denied}},
    {ERROR_SHARING_VIOLATION,         {denied,  denied,  io,   denied}},
    {ERROR_LOCK_VIOLATION,            {denied,  io,      io,   denied}},
    {ERROR_WRITE_PROTECT,             {denied,  io,      io,   denied}},
    {ERROR_FILE_EXISTS,               {denied,  io,      io,   denied}},
    {ERROR_ALREADY_EXISTS,            {denied,  io,      io,   denied}},
    {ERROR_NOT_SAME_DEVICE,           {denied,  io,      io,   denied}},
    {ERROR_DIR_NOT_EMPTY,             {denied,  io,      io,   denied}},
    {ERROR_CANNOT_MAKE,               {denied,  io,      io,   denied}},
    {ERROR_INVALID_PARAMETER,         {denied,  io,      io,   denied}},
    {ERROR_CANT_RESOLVE_FILENAME,     {denied,  io,      io,   denied}},
    {ERROR_DISK_FULL,                 {full,    io,      full, full}},
    {ERROR_HANDLE_DISK_FULL,          {full,    io,      full, full}},
    {ERROR_NOT_ENOUGH_MEMORY,         {io,      memory,  io,   denied}},
    {ERROR_OUTOFMEMORY,               {io,      memory,  io,   denied}},
    {ERROR_BAD_EXE_FORMAT,            {io,      denied,  io,   denied}},
    {ERROR_BAD_FORMAT,                {io,      denied,  io,   denied}},
    {ERROR_EXE_MACHINE_TYPE_MISMATCH, {io,      denied,  io,   denied}},
    {ERROR_INVALID_EXE_SIGNATURE,     {io,      denied,  io,   denied}},
    {ERROR_EXE_MARKED_INVALID,        {io,      denied,  io,   denied}},
    {ERROR_CHILD_NOT_COMPLETE,        {io,      denied,  io,   denied}},
    {ERROR_INVALID_ORDINAL,           {io,      denied,  io,   denied}},
    {ERROR_INVALID_FUNCTION,          {io,      io,      io,   none}},
    {ERROR_NOT_SUPPORTED,             {io,      io,      io,   none}},
};
// Any other error: the device's, and a flush that fails is refused access.
constexpr int other_codes[4] = {io, io, io, denied};

// The kinds of call without a case, such as a folder or a named file, share the file column. The
// numbers must follow the order of by_call and other_codes.
size_t column_of(host::HostCall call) {
  switch (call) {
    case host::HostCall::program:
      return 1;
    case host::HostCall::write:
      return 2;
    case host::HostCall::flush:
      return 3;
    default:
      return 0;
  }
}

}  // namespace

int failure_code(DWORD err, host::HostCall call) {
  size_t column = column_of(call);
  for (const ErrorCodes& e : error_codes) {
    if (e.err == err) return e.by_call[column];
  }
  return other_codes[column];
}

// Turns a handle into a C runtime descriptor and moves the ownership with it. On failure the
// result is empty and `h` still owns the handle.
host::Descriptor descriptor_of(Handle& h, int flags) {
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h.get()), flags | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) return host::Descriptor();
  // Closing the descriptor closes the handle too, so `h` must let go or it would be closed twice;
  // doing this before the check would leak it on failure.
  h.release();
  return host::Descriptor(fd);
}

// Starts the program with this process's own standard streams. The command line is taken by value
// because CreateProcessW may write into the buffer it is given.
Process start_process(const std::wstring& program, std::wstring command_line, const std::wstring& folder) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  HANDLE* standard[] = {&startup.hStdInput, &startup.hStdOutput, &startup.hStdError};
  DWORD which[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (int i = 0; i < 3; ++i) {
    HANDLE h = GetStdHandle(which[i]);
    // With STARTF_USESTDHANDLES the child can use only handles that are inheritable, which the
    // standard ones need not be. Inheritance is on for the whole call, so other inheritable
    // handles pass to the child as well.
    if (h != nullptr && h != INVALID_HANDLE_VALUE) SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    *standard[i] = h;
  }
  PROCESS_INFORMATION info{};
  Process started;
  if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(),
                      &startup, &info)) {
    // Read at once, before another system call can replace it.
    started.error = GetLastError();
    return started;
  }
  started.process.reset(info.hProcess);
  started.thread.reset(info.hThread);
  return started;
}

// Waits at most `ms` milliseconds. If the child is still running then, the status is STILL_ACTIVE
// (259), not an exit code; a status that cannot be read counts as 1.
DWORD wait_for_exit(const Process& child, DWORD ms) {
  WaitForSingleObject(child.process.get(), ms);
  DWORD status = 1;
  GetExitCodeProcess(child.process.get(), &status);
  return status;
}

namespace {

// `saved` stays set once the first state is recorded, while `applied` is set only as long as there
// are changes to undo.
struct ConsoleState {
  bool saved = false;
  bool applied = false;
  HANDLE out = nullptr;
  DWORD mode = 0;
  UINT code_page = 0;
};
ConsoleState console;

// Needed beside the exit function, which does not run when the default handling of an interrupt
// ends the process.
BOOL WINAPI restore_on_interrupt(DWORD) {
  restore_console();
  return FALSE;  // the default handling follows: the program ends
}

void restore_at_exit() { restore_console(); }

}  // namespace

// Switches a console to UTF-8 and escape sequences; false means `out` is no console or refuses the
// mode, and the caller must do without them.
bool prepare_console(HANDLE out) {
  DWORD mode;
  if (out == nullptr || out == INVALID_HANDLE_VALUE || !GetConsoleMode(out, &mode)) return false;
  // Only the first call records the state and registers the handlers; a later one could record
  // this program's own settings as the ones to restore.
  if (!console.saved) {
    console.saved = true;
    console.out = out;
    console.mode = mode;
    console.code_page = GetConsoleOutputCP();
    std::atexit(restore_at_exit);
    SetConsoleCtrlHandler(restore_on_interrupt, TRUE);
  }
  // Built on the saved mode, so repeated calls give the same result. The code page is changed only
  // after this succeeds.
  if (!SetConsoleMode(out, console.mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
    return false;
  }
  SetConsoleOutputCP(CP_UTF8);
  console.applied = true;
  return true;
}

void restore_console() {
  if (!console.applied) return;
  // Cleared first, so a second call, at exit after an explicit restore, changes nothing. The saved
  // state remains, and prepare_console can apply the settings again.
  console.applied = false;
  SetConsoleMode(console.out, console.mode);
  SetConsoleOutputCP(console.code_page);
}

}  // namespace vortalux::win32
