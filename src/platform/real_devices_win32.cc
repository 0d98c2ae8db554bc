// Sound, clock, print spooler and program hand-off on Windows.
#include "platform/real_devices.h"

#include <io.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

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

namespace {

// The job's name in the spooler, from the title's code page 437 bytes.
std::wstring document_name(const PrintJob& job) {
  std::wstring name;
  for (char ch : job.title()) name.push_back(static_cast<wchar_t>(cp437_char16(static_cast<uint8_t>(ch))));
  if (name.empty()) name = L"vortalux bulletin";
  return name;
}

// The copy's bytes as they are, in the RAW data type, for a printer that reads them.
PrintOutcome submit_raw(const std::wstring& printer_name, PrintJob& job) {
  std::wstring wide_name = printer_name;
  OpenPrinterHandle printer;
  if (!OpenPrinterW(wide_name.data(), &printer.h, nullptr)) {
    printer.h = nullptr;
    return PrintOutcome{false, "the printer cannot be opened: " + system_message(GetLastError())};
  }
  std::wstring document = document_name(job);
  wchar_t datatype[] = L"RAW";
  DOC_INFO_1W info{document.data(), nullptr, datatype};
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
    job.read([&](std::string_view piece) { send(piece); });
  } catch (const Failure& f) {
    // The copy could not be read back to its end: the document is deleted from the
    // spooler, so that part of a copy is never printed as if it were the whole.
    AbortPrinter(printer.h);
    return PrintOutcome{false, "the spooled copy could not be read (error " + std::to_string(f.code) + ")"};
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

// The printer's device context, deleted however the submission ends.
struct PrinterDc {
  HDC dc = nullptr;
  HFONT font = nullptr;
  ~PrinterDc() {
    if (font) DeleteObject(font);
    if (dc) DeleteDC(dc);
  }
};

// A fixed-pitch face with the box and block glyphs, the first of these the printer has.
std::wstring fixed_face(HDC dc) {
  const wchar_t* faces[] = {L"Consolas", L"Lucida Console", L"DejaVu Sans Mono", L"Liberation Mono", L"Courier New"};
  for (const wchar_t* face : faces) {
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    wcsncpy(wanted.lfFaceName, face, LF_FACESIZE - 1);
    bool found = false;
    EnumFontFamiliesExW(
        dc, &wanted, [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) -> int {
          *reinterpret_cast<bool*>(found) = true;
          return 0;
        },
        reinterpret_cast<LPARAM>(&found), 0);
    if (found) return face;
  }
  return L"Courier New";
}

// The copy drawn by the printer's driver: the layout's pages, each line of up to 80
// columns in a fixed-pitch font whose 80 columns fill the printable width, the page's
// lines spaced evenly down the printable height. A line longer than 80 columns goes on at
// the start of the next printed line, as the layout counted it.
PrintOutcome submit_drawn(const std::wstring& printer_name, PrintJob& job) {
  PrinterDc p;
  p.dc = CreateDCW(L"WINSPOOL", printer_name.c_str(), nullptr, nullptr);
  if (!p.dc) return PrintOutcome{false, "the printer cannot be opened: " + system_message(GetLastError())};
  const int width = GetDeviceCaps(p.dc, HORZRES), height = GetDeviceCaps(p.dc, VERTRES);
  const int page_lines = std::max(job.page_lines(), 1);
  const int column = std::max(width / 80, 1), pitch = std::max(height / page_lines, 1);
  const std::wstring face = fixed_face(p.dc);
  p.font = CreateFontW(-pitch, column, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, face.c_str());
  if (!p.font) return PrintOutcome{false, "no font for the printer: " + system_message(GetLastError())};

  std::wstring document = document_name(job);
  DOCINFOW info{};
  info.cbSize = sizeof info;
  info.lpszDocName = document.c_str();
  if (StartDocW(p.dc, &info) <= 0) {
    return PrintOutcome{false, "the spooler refused the document: " + system_message(GetLastError())};
  }
  DWORD error = 0;
  bool in_page = false;
  int row = 0;
  std::wstring text;
  std::vector<INT> advances(80, column);
  auto draw = [&](std::string_view line, bool ends_page) {
    if (error) return;
    if (!in_page) {
      if (StartPage(p.dc) <= 0) {
        error = GetLastError();
        if (!error) error = ERROR_WRITE_FAULT;
        return;
      }
      // A new page starts with the device context's defaults.
      SelectObject(p.dc, p.font);
      SetMapMode(p.dc, MM_TEXT);
      SetBkMode(p.dc, TRANSPARENT);
      SetTextColor(p.dc, RGB(0, 0, 0));
      SetTextAlign(p.dc, TA_TOP | TA_LEFT | TA_NOUPDATECP);
      in_page = true;
      row = 0;
    }
    size_t at = 0;
    do {
      std::string_view part = line.substr(at, 80);
      text.clear();
      for (char ch : part) text.push_back(static_cast<wchar_t>(cp437_char16(static_cast<uint8_t>(ch))));
      if (!text.empty()) {
        ExtTextOutW(p.dc, 0, row * pitch, 0, nullptr, text.c_str(), static_cast<UINT>(text.size()), advances.data());
      }
      ++row;
      at += 80;
    } while (at < line.size());
    if (ends_page) {
      in_page = false;
      if (EndPage(p.dc) <= 0) {
        error = GetLastError();
        if (!error) error = ERROR_WRITE_FAULT;
      }
    }
  };
  try {
    job.read_pages(draw);
  } catch (const Failure& f) {
    AbortDoc(p.dc);
    return PrintOutcome{false, "the spooled copy could not be read (error " + std::to_string(f.code) + ")"};
  }
  if (error) {
    AbortDoc(p.dc);
    return PrintOutcome{false, "the printer refused a page: " + system_message(error)};
  }
  if (EndDoc(p.dc) <= 0) {
    return PrintOutcome{false, "the spooler did not take the document: " + system_message(GetLastError())};
  }
  return PrintOutcome{};
}

}  // namespace

PrintOutcome SpoolerPrinter::submit(PrintJob& job) {
  check_stop();
  std::string name = destination();
  if (name.empty()) name = default_printer_ = default_printer();
  if (name.empty()) return PrintOutcome{false, "there is no default printer"};
  if (choice_.raw) return submit_raw(widen(name), job);
  return submit_drawn(widen(name), job);
}

namespace {

// While the program that took over runs, Ctrl+C is its affair: this process stays to end
// with its status.
BOOL WINAPI outlive_interrupt(DWORD) { return TRUE; }

}  // namespace

HandOffPlan ProcessProgramReplacer::plan(std::string_view dos_path) {
  HandOffPlan p;
  std::optional<std::string> host = fs_.host_path(dos_path);
  if (!host) {
    p.code = code::file_not_found;
    p.problem = "no such file";
    return p;
  }
  p.host_path = *host;
  DWORD attributes = GetFileAttributesW(long_path(*host).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    p.code = code::file_not_found;
    p.problem = "no such file";
    return p;
  }
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) {
    p.code = code::path_file_access_error;
    p.problem = attributes & FILE_ATTRIBUTE_DIRECTORY ? "a folder" : "not a file";
    return p;
  }
  try {
    p.form = read_program_form(fs_, dos_path);
  } catch (const Failure&) {
    // What cannot be read is left to Windows, which says why it cannot start it.
    p.form = ProgramForm::windows;
  }
  if (is_dos_form(p.form)) {
    p = plan_dos_hand_off(dos_path, *host, p.form, dos_);
  } else {
    p.command = {*host};
  }
  p.command_text = command_line_text(p.command);
  return p;
}

StartRefusal ProcessProgramReplacer::replace(std::string_view dos_path) {
  check_stop();
  HandOffPlan p = plan(dos_path);
  if (p.code != 0) return StartRefusal{p.code, p.problem, p.dos};

  screen_.flush();
  std::fflush(nullptr);
  // The program gets the console as it was before this one.
  win32::restore_console();

  // Nothing but what the run wrote to disk is handed over: a host program gets no
  // arguments, its own path as its command line; an emulator the arguments that run the
  // DOS program. Either is started in the drive's root folder.
  std::wstring program = widen(p.command[0]);
  if (program.size() >= MAX_PATH) program = long_path(p.command[0]);
  std::wstring folder = widen(fs_.root());
  if (folder.size() == 2 && folder[1] == L':') folder.push_back(L'\\');

  if (before_start_) before_start_();
  win32::Process started = win32::start_process(program, widen(p.command_text), folder);
  if (!started.process) {
    DWORD err = started.error;
    const int refused = win32::failure_code(err, host::HostCall::program);
    win32::prepare_console(GetStdHandle(STD_OUTPUT_HANDLE));
    if (!p.dos) return StartRefusal{refused, "Windows cannot start it (" + system_message(err) + ")"};
    return StartRefusal{refused,
                        dos_problem(p.host_path, p.form,
                                    "the DOS emulator " + p.command[0] + " cannot be started (" + system_message(err) + ")"),
                        true};
  }
  started.thread.reset();
  SetConsoleCtrlHandler(outlive_interrupt, TRUE);
  ExitProcess(win32::wait_for_exit(started));
}

namespace {

std::wstring environment(const wchar_t* name) {
  DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
  if (n == 0) return {};
  std::wstring value(n, L'\0');
  value.resize(GetEnvironmentVariableW(name, value.data(), n));
  return value;
}

bool plain_file(const std::wstring& path) {
  DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
}

// A program as CreateProcess is given it: a name with a folder as it is, any other in the
// folders of PATH; a name without an extension is a name with ".exe", as CreateProcess
// takes it.
std::optional<std::string> find_windows_program(const std::string& program) {
  std::wstring name = widen(program);
  size_t last = name.find_last_of(L"\\/");
  if (name.find(L'.', last == std::wstring::npos ? 0 : last) == std::wstring::npos) name += L".exe";
  std::vector<std::wstring> tries = {name};
  auto absolute = [](const std::wstring& path) {
    std::wstring full(32768, L'\0');
    full.resize(GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr));
    return win32::narrow(full.empty() ? path : full);
  };
  if (name.find_first_of(L"\\/:") != std::wstring::npos) {
    for (const std::wstring& t : tries) {
      if (plain_file(t)) return absolute(t);
    }
    return std::nullopt;
  }
  std::wstring folders = environment(L"PATH");
  for (size_t start = 0; start <= folders.size();) {
    size_t end = folders.find(L';', start);
    if (end == std::wstring::npos) end = folders.size();
    std::wstring folder = folders.substr(start, end - start);
    start = end + 1;
    if (folder.empty()) continue;
    for (const std::wstring& t : tries) {
      std::wstring path = folder + L"\\" + t;
      if (plain_file(path)) return absolute(path);
    }
  }
  return std::nullopt;
}

// A folder as a DOS emulator built for the ANSI code page can open it: its short name when
// its own holds a letter outside ASCII or a blank.
std::string folder_for_emulator(const std::wstring& folder) {
  bool plain = std::all_of(folder.begin(), folder.end(), [](wchar_t c) { return c > L' ' && c < 127; });
  if (!plain) {
    std::wstring short_name(32768, L'\0');
    DWORD n = GetShortPathNameW(folder.c_str(), short_name.data(), static_cast<DWORD>(short_name.size()));
    if (n > 0 && n < short_name.size()) {
      short_name.resize(n);
      return win32::narrow(short_name);
    }
  }
  return win32::narrow(folder);
}

}  // namespace

DosHost host_dos_setup(const std::string& emulator_option) {
  DosHost h;
  std::wstring named = environment(L"VORTALUX_DOS_EMULATOR");
  if (!emulator_option.empty()) {
    h.named_emulator = emulator_option;
    h.named_by = "--dos-emulator";
  } else if (!named.empty()) {
    h.named_emulator = win32::narrow(named);
    h.named_by = "VORTALUX_DOS_EMULATOR";
  }
  h.find_program = find_windows_program;
  // The usual install folders of the three emulators, in the order of their names.
  for (const wchar_t* base : {L"ProgramFiles", L"ProgramFiles(x86)"}) {
    std::wstring folder = environment(base);
    if (folder.empty()) continue;
    for (const wchar_t* place : {L"\\DOSBox-X\\dosbox-x.exe", L"\\DOSBox Staging\\dosbox.exe",
                                 L"\\DOSBox-0.74-3\\DOSBox.exe", L"\\DOSBox-0.74\\DOSBox.exe"}) {
      h.install_places.push_back(win32::narrow(folder + place));
    }
  }
  // The loader is built into dos\ beside the program and installed into libexec\vortalux.
  std::wstring self(32768, L'\0');
  self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
  std::wstring dir = self.substr(0, self.find_last_of(L"\\/"));
  std::wstring up = dir.substr(0, dir.find_last_of(L"\\/"));
  for (const std::wstring& folder : {dir + L"\\dos", up + L"\\libexec\\vortalux"}) {
    if (plain_file(folder + L"\\" + widen(dos_loader_name))) {
      h.loader_folder = folder_for_emulator(folder);
      break;
    }
  }
  return h;
}

}  // namespace vortalux
