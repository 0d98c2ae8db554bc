// Sound, clock, print spooler and program hand-off on Windows.
#include "platform/real_devices.h"

#include <io.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/failure.h"
#include "platform/host_win32.h"

// After windows.h.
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
  if (before_wait_) before_wait_();
  if (n <= 0) return;
  using clock = std::chrono::steady_clock;
  auto until = clock::now() + std::chrono::nanoseconds(static_cast<long long>(n * 1e9 / 18.2));
  for (auto now = clock::now(); now < until; now = clock::now()) {
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
    Sleep(static_cast<DWORD>(ms));
  }
}

SpoolerPrinter::SpoolerPrinter(std::string destination) : destination_(std::move(destination)) {}

SpoolerPrinter::~SpoolerPrinter() { end_job(); }

namespace {

// The default printer's name, empty when there is none.
std::wstring default_printer() {
  DWORD n = 0;
  GetDefaultPrinterW(nullptr, &n);
  if (n == 0) return {};
  std::wstring name(n, L'\0');
  if (!GetDefaultPrinterW(name.data(), &n)) return {};
  name.resize(wcslen(name.c_str()));
  return name;
}

}  // namespace

void SpoolerPrinter::begin_job() {
  end_job();
  std::wstring name = destination_.empty() ? default_printer() : widen(destination_);
  if (name.empty()) fail(code::device_unavailable);
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name.data(), &printer, nullptr)) fail(code::device_unavailable);
  wchar_t document[] = L"vortalux bulletin";
  wchar_t datatype[] = L"RAW";
  DOC_INFO_1W info{document, nullptr, datatype};
  if (StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info)) == 0) {
    ClosePrinter(printer);
    fail(code::device_unavailable);
  }
  StartPagePrinter(printer);
  printer_ = printer;
}

void SpoolerPrinter::write(std::string_view bytes) {
  if (!printer_) fail(code::bad_file_mode);
  while (!bytes.empty()) {
    DWORD part = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 20));
    DWORD written = 0;
    if (!WritePrinter(printer_, const_cast<char*>(bytes.data()), part, &written) || written == 0) {
      fail(code::device_fault);
    }
    bytes.remove_prefix(written);
  }
}

void SpoolerPrinter::end_job() {
  if (!printer_) return;
  EndPagePrinter(printer_);
  EndDocPrinter(printer_);
  ClosePrinter(printer_);
  printer_ = nullptr;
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
