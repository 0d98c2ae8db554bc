/*
 * Gives the Windows wording for the help and sends text to a console as UTF-16, or to a file or
 * pipe as the bytes given.
 */
#include "platform/host_terms.h"

#include <io.h>
#include <windows.h>

#include <string>

namespace vortalux {

const HostTerms& host_terms() {
  static const HostTerms terms{"PLUMO\\QZ.PRM", "the printer for the printed copy, by its name in Windows",
                               "see the README", true};
  return terms;
}

void write_console_text(std::FILE* stream, std::string_view text) {
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  // GetConsoleMode succeeds only on a console handle, which tells a redirected stream apart.
  if (h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode)) {
    // WriteConsoleW bypasses the stream's buffer, so what waits there must go out first to keep
    // its order.
    std::fflush(stream);
    int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    DWORD written = 0;
    WriteConsoleW(h, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stream);
}

void write_console_line(std::FILE* stream, std::string_view text) {
  write_console_text(stream, std::string(text) + "\n");
}

}  // namespace vortalux
