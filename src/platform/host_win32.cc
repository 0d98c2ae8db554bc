/*
 * Converts text between UTF-8 host paths and Windows wide strings, builds prefixed long paths,
 * turns Windows errors into failure codes, and switches a console into screen mode and back.
 * long_path builds on widen, and is_utf8 sends bytes through widen and narrow and compares the
 * result. The console functions share one static record: prepare_console fills it once, and
 * restore_console puts back what it holds, whether called directly, at exit or from the control
 * handler.
 */
#include "platform/host_win32.h"

#include <algorithm>
#include <cstdlib>

#include "platform/failure.h"

namespace vortalux::win32 {

// Malformed input does not fail: a bad byte becomes U+FFFD and decoding resumes at the byte after
// it, so E2 82 41 gives U+FFFD, U+FFFD, 'A'. A surrogate encoded in three bytes is let through, so
// that narrow's WTF-8 output can be read back.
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
      char32_t v = b & (0x7F >> len);
      bool ok = i + len <= s.size();
      for (size_t k = 1; ok && k < len; ++k) {
        auto t = static_cast<unsigned char>(s[i + k]);
        ok = (t & 0xC0) == 0x80;
        v = (v << 6) | (t & 0x3F);
      }
      // Rejects overlong forms: E0 80 80 has the right shape but yields 0, which one byte can
      // hold.
      bool shortest = (len == 2) || (len == 3 && v >= 0x800) || (len == 4 && v >= 0x10000);
      if (ok && shortest && v <= 0x10FFFF) {
        c = v;
      } else {
        len = 1;
      }
    }
    if (c >= 0x10000) {
      // For U+1F600 this leaves 0xF600, whose upper ten bits give D83D and lower ten DE00.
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

// A replaced byte comes back as EF BF BD and breaks the comparison, while a U+FFFD really present
// in the input survives it.
bool is_utf8(std::string_view s) {
  std::wstring w = widen(s);
  return narrow(w) == s;
}

std::wstring long_path(const std::string& host) {
  std::wstring w = widen(host);
  // The long form takes backslashes only; a slash is never part of a Windows name.
  std::replace(w.begin(), w.end(), L'/', L'\\');
  // Tested before the next line, because a prefixed path also begins with two backslashes and
  // would get a second prefix.
  if (w.rfind(L"\\\\?\\", 0) == 0) return w;
  if (w.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + w.substr(2);
  // Relative paths and forms such as C:name stay bare, since Windows does not resolve relative
  // parts behind the prefix.
  if (w.size() >= 3 && w[1] == L':' && w[2] == L'\\') return L"\\\\?\\" + w;
  return w;
}

// An error that is not listed, ERROR_SUCCESS included, comes out as device_io_error.
int path_error_code(DWORD err) {
  switch (err) {
    case ERROR_FILE_NOT_FOUND:
      return code::file_not_found;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return code::path_not_found;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
    case ERROR_NOT_SAME_DEVICE:
    case ERROR_DIR_NOT_EMPTY:
    case ERROR_CANNOT_MAKE:
    case ERROR_INVALID_PARAMETER:
    case ERROR_CANT_RESOLVE_FILENAME:
      return code::path_file_access_error;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return code::disk_full;
    default:
      return code::device_io_error;
  }
}

namespace {

struct ConsoleState {
  bool saved = false;
  bool applied = false;
  HANDLE out = nullptr;
  DWORD mode = 0;
  UINT code_page = 0;
};
ConsoleState console;

BOOL WINAPI restore_on_interrupt(DWORD) {
  restore_console();
  return FALSE;  // the default handling follows: the program ends
}

void restore_at_exit() { restore_console(); }

}  // namespace

bool prepare_console(HANDLE out) {
  DWORD mode;
  if (out == nullptr || out == INVALID_HANDLE_VALUE || !GetConsoleMode(out, &mode)) return false;
  // Saved once: on a later call the mode just read may already be the changed one.
  if (!console.saved) {
    console.saved = true;
    console.out = out;
    console.mode = mode;
    console.code_page = GetConsoleOutputCP();
    std::atexit(restore_at_exit);
    SetConsoleCtrlHandler(restore_on_interrupt, TRUE);
  }
  // Done before the code page is touched, so a refusal here leaves nothing to undo.
  if (!SetConsoleMode(out, console.mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
    return false;
  }
  SetConsoleOutputCP(CP_UTF8);
  console.applied = true;
  return true;
}

// Does nothing unless prepare_console has succeeded since the last restore, so the exit hook may
// follow an explicit call.
void restore_console() {
  if (!console.applied) return;
  console.applied = false;
  SetConsoleMode(console.out, console.mode);
  SetConsoleOutputCP(console.code_page);
}

}  // namespace vortalux::win32
