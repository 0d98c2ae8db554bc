// The print spooler and the program hand-off on Windows.
#include "platform/real_devices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "testing/device_cases.h"
#include "platform/failure.h"
#include "testing/file_system_cases.h"
#include "platform/host_win32.h"
#include "testing/memory_file_system.h"
#include "testing/real_drive_fixture.h"

// After windows.h.
#include <winspool.h>

namespace vortalux {
namespace {

using fs_cases::code_of;

std::wstring env(const wchar_t* name) {
  wchar_t value[4096];
  DWORD n = GetEnvironmentVariableW(name, value, 4096);
  return n > 0 && n < 4096 ? std::wstring(value, n) : std::wstring();
}

std::wstring this_program() {
  std::wstring self(32768, L'\0');
  self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
  return self;
}

// A named printer is looked for when the copy is handed over, as lp does with a named
// queue: the probe lets it be, and the copy is refused with the spooler's reason.
TEST(SpoolerPrinter, NoSuchPrinterRefusesTheCopy) {
  SpoolerPrinter printer(PrinterChoice{.destination = "vortalux-test-no-such-printer"});
  EXPECT_EQ(code_of([&] { printer.probe(); }), 0);
  EXPECT_EQ(printer.destination(), "vortalux-test-no-such-printer");
  MemoryFileSystem fs;
  fs.add_dir("\\BBS");
  PrintJob job(fs, "\\BBS\\BULLET1.$PR");
  job.append(" \r\nline\r\n");
  device_cases::expect_refused(printer, job);
  EXPECT_EQ(printer.submit(job).message.rfind("the printer cannot be opened: ", 0), 0u);
}

TEST(SpoolerPrinter, WithoutADefaultPrinterPrintingIsOff) {
  DWORD n = 0;
  if (GetDefaultPrinterW(nullptr, &n) || n > 0) {
    GTEST_SKIP() << "this machine has a default printer; a test does not print on it";
  }
  SpoolerPrinter printer;
  EXPECT_EQ(code_of([&] { printer.probe(); }), code::device_unavailable);
}

using ProcessProgramReplacerTest = RealFileSystemTest;

// A 16-bit DOS program: the MZ header and "mov ax,4C00h; int 21h".
const std::string dos_program = std::string("MZ\x25\0\x01\0\0\0\x02\0\0\0\xFF\xFF\0\0\xB8\0\0\0\0\0\0\0\x1C\0\0\0\0\0\0\0", 32) +
                                "\xB8\x00\x4C\xCD\x21";

TEST_F(ProcessProgramReplacerTest, RefusesWhatCannotBeStarted) {
  put("PLUMO/MENU.EXE", dos_program);
  put("PLUMO/JUNK.EXE", "not a program of any kind\r\n");
  put("PLUMO/DIR.EXE/INNER", "");
  RealFileSystem fs(root_);
  ScreenModel screen;
  // No DOS emulator: MENU.EXE and JUNK.EXE are DOS programs that none can run.
  DosHost no_emulator;
  no_emulator.find_program = [](const std::string&) { return std::nullopt; };
  ProcessProgramReplacer programs(fs, screen, no_emulator);
  device_cases::expect_refusals(programs, {{"\\PLUMO\\MENU.EXE", code::path_file_access_error}});
  EXPECT_EQ(programs.replace("\\PLUMO\\MENU.EXE").reason,
            dos_problem(host("PLUMO/MENU.EXE"), ProgramForm::mz,
                        "no DOS emulator was found (dosbox-x, dosbox-staging or dosbox)"));
}

// The child's half of the next test: hands over to the drive's MENU.EXE, and fails with
// 100 and the code when that returns.
TEST(ProcessProgramReplacerChild, HandsOver) {
  std::wstring drive = env(L"VORTALUX_TEST_HANDOFF_DRIVE");
  if (drive.empty()) GTEST_SKIP() << "the child of ProcessProgramReplacerTest.HandsOver only";
  RealFileSystem fs(win32::narrow(drive));
  ScreenModel screen;
  ProcessProgramReplacer programs(fs, screen);
  std::exit(100 + programs.replace("\\PLUMO\\MENU.EXE").code);
}

// The program takes over in the drive's folder and this one ends with its status: a host
// MENU.EXE (the stand-in) without arguments; a DOS one through the emulator that
// VORTALUX_DOS_EMULATOR names (the stand-in again, in a folder with a blank and a letter
// outside every ANSI code page), with the arguments that mount the drive and run the
// program. Run in a child, this test program itself, started elsewhere.
TEST_F(ProcessProgramReplacerTest, HandsOverAndEndsWithTheProgramsStatus) {
  std::wstring self = this_program();
  std::wstring stand_in = self.substr(0, self.find_last_of(L'\\')) + L"\\tools\\handoff_standin.exe";
  if (GetFileAttributesW(stand_in.c_str()) == INVALID_FILE_ATTRIBUTES) {
    GTEST_SKIP() << "no stand-in program beside the tests: " << win32::narrow(stand_in);
  }
  put("emu lator \u263a/keep", "");
  const std::string emulator = host("emu lator \u263a/DOSEMU.EXE");
  ASSERT_TRUE(CopyFileW(stand_in.c_str(), win32::widen(emulator).c_str(), FALSE));
  struct Case {
    const char* what;
    bool dos;
    const wchar_t* status;
    DWORD expected_status;
    std::string record;
  } cases[] = {
      {"a host program", false, L"7", 7, "MENU.EXE\t" + root_ + "\t0\n"},
      {"a DOS program", true, L"5", 5,
       "DOSEMU.EXE\t" + root_ + "\t10\t-c\tMOUNT C .\t-c\tC:\t-c\tCD \\\t-c\t\\PLUMO\\MENU.EXE\t-c\tEXIT\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put("Plumo/Menu.Exe", dos_program);
    if (!c.dos) {
      ASSERT_TRUE(CopyFileW(stand_in.c_str(), win32::widen(host("Plumo/Menu.Exe")).c_str(), FALSE));
    }
    std::string record = host("record.txt");
    DeleteFileW(win32::widen(record).c_str());
    const std::pair<const wchar_t*, std::wstring> environment[] = {
        {L"VORTALUX_TEST_HANDOFF_DRIVE", win32::widen(root_)},
        {L"VORTALUX_DOS_EMULATOR", win32::widen(emulator)},
        {L"VORTALUX_STANDIN_RECORD", win32::widen(record)},
        {L"VORTALUX_STANDIN_STATUS", c.status},
    };
    for (const auto& [name, value] : environment) SetEnvironmentVariableW(name, value.c_str());
    std::wstring command = L"\"" + self + L"\" --gtest_filter=ProcessProgramReplacerChild.HandsOver";
    std::wstring elsewhere = win32::widen(tmp_);
    win32::Process child = win32::start_process(self, command, elsewhere);
    for (const auto& [name, value] : environment) SetEnvironmentVariableW(name, nullptr);
    ASSERT_TRUE(child.process) << child.error;
    EXPECT_EQ(win32::wait_for_exit(child, 60000), c.expected_status) << "not the stand-in's status";
    EXPECT_EQ(host_read(record), c.record);
  }
}

}  // namespace
}  // namespace vortalux
