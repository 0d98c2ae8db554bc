// Sound, clock, print spooler and program hand-off on Windows.
#include "platform/real_devices.h"

#include <io.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/code_page.h"
#include "platform/failure.h"
#include "platform/host_win32.h"
#include "platform/real_platform.h"
#include "platform/stop.h"

// After windows.h.
#include <shellapi.h>
#include <winspool.h>

namespace vortalux {

using win32::long_path;
using win32::widen;

void TerminalSound::beep() {
  // The console's bell: the console plays it, the write does not wait for the sound.
  auto h = reinterpret_cast<HANDLE>(_get_osfhandle(fd_));
  DWORD written;
  if (h != INVALID_HANDLE_VALUE) WriteFile(h, "\a", 1, &written, nullptr);
}

void RealClock::wait_ticks(int n) {
  check_stop();
  if (before_wait_) before_wait_();
  if (n <= 0) return;
  using clock = std::chrono::steady_clock;
  auto until = clock::now() + std::chrono::nanoseconds(static_cast<long long>(n * 1e9 / 18.2));
  // In steps of at most 50 ms, so that a stop asked for meanwhile ends the wait.
  for (auto now = clock::now(); now < until; now = clock::now()) {
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
    Sleep(static_cast<DWORD>(std::min<long long>(ms, 50)));
    check_stop();
  }
}

CalendarDate RealClock::today() {
  // The date of Windows' own time zone, as the clock in the taskbar shows it.
  SYSTEMTIME now;
  GetLocalTime(&now);
  return CalendarDate{now.wYear, now.wMonth, now.wDay};
}

std::vector<std::string> host_arguments(int argc, char** argv) {
  int n = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &n);
  if (!wide) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> args;
  for (int i = 0; i < n; ++i) args.push_back(win32::narrow(wide[i]));
  LocalFree(wide);
  return args;
}

SpoolerPrinter::SpoolerPrinter(PrinterChoice choice) : choice_(std::move(choice)) {}

namespace {

// The default printer's name, empty when there is none.
std::string default_printer() {
  DWORD n = 0;
  GetDefaultPrinterW(nullptr, &n);
  if (n == 0) return {};
  std::wstring name(n, L'\0');
  if (!GetDefaultPrinterW(name.data(), &n)) return {};
  name.resize(wcslen(name.c_str()));
  return win32::narrow(name);
}

// What Windows says of an error, as one line.
std::string system_message(DWORD err) {
  wchar_t* text = nullptr;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, err, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  std::string line;
  if (n > 0 && text) {
    for (char ch : win32::narrow(std::wstring_view(text, n))) {
      if (ch == '\r' || ch == '\n' || ch == '\t') {
        if (!line.empty() && line.back() != ' ') line.push_back(' ');
      } else {
        line.push_back(ch);
      }
    }
    while (!line.empty() && (line.back() == ' ' || line.back() == '.')) line.pop_back();
  }
  if (text) LocalFree(text);
  return (line.empty() ? std::string("Windows error") : line) + " (error " + std::to_string(err) + ")";
}

// The printer handle, closed when the submission ends however it ends.
struct OpenPrinterHandle {
  HANDLE h = nullptr;
  ~OpenPrinterHandle() {
    if (h) ClosePrinter(h);
  }
};

}  // namespace

std::string SpoolerPrinter::destination() const {
  return choice_.destination.empty() ? default_printer_ : choice_.destination;
}

void SpoolerPrinter::probe() {
  check_stop();
  if (!choice_.destination.empty()) return;
  default_printer_ = default_printer();
  if (default_printer_.empty()) fail(code::device_unavailable);
}

PrintOutcome SpoolerPrinter::submit(PrintJob& job) {
  check_stop();
  std::string name = destination();
  if (name.empty()) name = default_printer_ = default_printer();
  if (name.empty()) return PrintOutcome{false, "there is no default printer"};
  std::wstring wide_name = widen(name);
  OpenPrinterHandle printer;
  if (!OpenPrinterW(wide_name.data(), &printer.h, nullptr)) {
    printer.h = nullptr;
    return PrintOutcome{false, "the printer cannot be opened: " + system_message(GetLastError())};
  }
  wchar_t document[] = L"vortalux bulletin";
  wchar_t datatype[] = L"RAW";
  DOC_INFO_1W info{document, nullptr, datatype};
  if (StartDocPrinterW(printer.h, 1, reinterpret_cast<LPBYTE>(&info)) == 0) {
    return PrintOutcome{false, "the spooler refused the document: " + system_message(GetLastError())};
  }
  StartPagePrinter(printer.h);

  // After a refused write the rest of the copy is read but not written.
  DWORD write_error = 0;
  auto send = [&](std::string_view bytes) {
    while (!bytes.empty() && !write_error) {
      // A stop between two writes drops the copy (the catch below deletes the document).
      check_stop();
      DWORD part = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 20));
      DWORD written = 0;
      if (!WritePrinter(printer.h, const_cast<char*>(bytes.data()), part, &written) || written == 0) {
        write_error = GetLastError();
        if (!write_error) write_error = ERROR_WRITE_FAULT;
        return;
      }
      bytes.remove_prefix(written);
    }
  };
  try {
    std::string converted;
    job.read([&](std::string_view piece) {
      if (choice_.raw) {
        send(piece);
      } else {
        converted.clear();
        append_printable_utf8(converted, piece);
        send(converted);
      }
    });
  } catch (...) {
    // The copy could not be read back to its end: the document is deleted from the
    // spooler, so that part of a copy is never printed as if it were the whole.
    AbortPrinter(printer.h);
    try {
      throw;
    } catch (const Failure& f) {
      return PrintOutcome{false, "the spooled copy could not be read (error " + std::to_string(f.code) + ")"};
    }
  }
  if (write_error) {
    AbortPrinter(printer.h);
    return PrintOutcome{false, "the spooler refused the copy: " + system_message(write_error)};
  }
  if (stop_signal()) {
    AbortPrinter(printer.h);
    check_stop();
  }
  EndPagePrinter(printer.h);
  if (!EndDocPrinter(printer.h)) {
    return PrintOutcome{false, "the spooler did not take the document: " + system_message(GetLastError())};
  }
  return PrintOutcome{};
}

namespace {

int start_error_code(DWORD err) {
  switch (err) {
    case ERROR_FILE_NOT_FOUND:
      return code::file_not_found;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return code::path_not_found;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return code::table_too_large;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_BAD_FORMAT:
    case ERROR_EXE_MACHINE_TYPE_MISMATCH:
    case ERROR_INVALID_EXE_SIGNATURE:
    case ERROR_EXE_MARKED_INVALID:
    case ERROR_CHILD_NOT_COMPLETE:  // a 16-bit program
    case ERROR_INVALID_ORDINAL:
    case ERROR_DIRECTORY:
      return code::path_file_access_error;
    default:
      return code::device_io_error;
  }
}

// While the program that took over runs, Ctrl+C is its affair: this process stays to end
// with its status.
BOOL WINAPI outlive_interrupt(DWORD) { return TRUE; }

}  // namespace

int ProcessProgramReplacer::replace(std::string_view dos_path) {
  check_stop();
  std::optional<std::string> host = fs_.host_path(dos_path);
  if (!host) return code::file_not_found;
  DWORD attributes = GetFileAttributesW(long_path(*host).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return code::file_not_found;
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) return code::path_file_access_error;

  screen_.flush();
  std::fflush(nullptr);
  // The program gets the console as it was before this one.
  win32::restore_console();

  // Nothing but what the run wrote to disk is handed over: no arguments, the program's
  // own path as its command line, started in the drive's root folder.
  std::wstring program = widen(*host);
  if (program.size() >= MAX_PATH) program = long_path(*host);
  std::wstring command_line = L"\"" + widen(*host) + L"\"";
  std::wstring folder = widen(fs_.root());
  if (folder.size() == 2 && folder[1] == L':') folder.push_back(L'\\');

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  HANDLE* standard[] = {&startup.hStdInput, &startup.hStdOutput, &startup.hStdError};
  DWORD which[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (int i = 0; i < 3; ++i) {
    HANDLE h = GetStdHandle(which[i]);
    if (h != nullptr && h != INVALID_HANDLE_VALUE) SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    *standard[i] = h;
  }
  PROCESS_INFORMATION process{};
  if (before_start_) before_start_();
  if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                      folder.c_str(), &startup, &process)) {
    int c = start_error_code(GetLastError());
    win32::prepare_console(GetStdHandle(STD_OUTPUT_HANDLE));
    return c;
  }
  CloseHandle(process.hThread);
  SetConsoleCtrlHandler(outlive_interrupt, TRUE);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 1;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hProcess);
  ExitProcess(status);
}

}  // namespace vortalux
