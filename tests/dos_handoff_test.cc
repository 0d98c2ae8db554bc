// The hand-off to DOS programs, with the built program on demo drives whose folder name
// holds blanks, quotes and letters outside ASCII: a stand-in emulator that records how it
// was started, and Debian's DOSBox (headless) running a MENU.EXE and a PLUMAX2.CHN
// assembled with nasm, which leave marker files on the drive.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "test_programs.h"

namespace vortalux {
namespace {

namespace fs = std::filesystem;
using test_programs::shell_quoted;
using test_programs::slurp;
using test_programs::put;

const fs::perms executable = fs::perms::owner_all;

// A DOS program (MZ executable) that writes C:\RAN\<MARK>.TXT: its own path as DOS
// started it (from the end of its environment), CR LF, then the last 16 bytes of
// C:\BBS\BULLET1.BBS as the program finds it; then ends with return code STATUS.
const char* marker_program = R"(
bits 16
org 0
        db      'MZ'
        dw      (file_end - $$) % 512
        dw      ((file_end - $$) + 511) / 512
        dw      0, 2, 40h, 0FFFFh, 0, 0FFFEh, 0
        dw      start - body, 0, 1Ch, 0
        times   32 - ($ - $$) db 0
body:
%define R(x) ((x) - body)
start:
        mov     es, [ds:2Ch]
        push    cs
        pop     ds
        xor     di, di
        xor     al, al
        mov     cx, 0FFFFh
.strings:
        repne   scasb
        cmp     byte [es:di], 0
        jne     .strings
        add     di, 3
        mov     si, di
        mov     di, R(buffer)
.copy:
        mov     al, [es:si]
        inc     si
        test    al, al
        jz      .copied
        mov     [di], al
        inc     di
        jmp     .copy
.copied:
        mov     word [di], 0A0Dh
        add     di, 2
        mov     ax, 3D00h
        mov     dx, R(bulletin)
        int     21h
        jc      .write
        mov     bx, ax
        mov     ax, 4202h
        mov     cx, 0FFFFh
        mov     dx, -16
        int     21h
        mov     ah, 3Fh
        mov     cx, 16
        mov     dx, di
        int     21h
        jc      .close
        add     di, ax
.close:
        mov     ah, 3Eh
        int     21h
.write:
        mov     ah, 3Ch
        xor     cx, cx
        mov     dx, R(marker)
        int     21h
        jc      .fail
        mov     bx, ax
        mov     ah, 40h
        mov     cx, di
        sub     cx, R(buffer)
        mov     dx, R(buffer)
        int     21h
        mov     ah, 3Eh
        int     21h
        mov     ax, 4C00h + STATUS
        int     21h
.fail:
        mov     ax, 4C01h
        int     21h
bulletin        db      'C:\BBS\BULLET1.BBS', 0
marker          db      'C:\RAN\', MARK, '.TXT', 0
buffer          times 200 db 0
file_end:
)";

// A DOS program that only ends: an MZ header, then mov ax,4C00h / int 21h.
std::string tiny_dos_program() {
  std::string p = "MZ";
  const unsigned char header[] = {0x25, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0xB8, 0, 0, 0, 0, 0,
                                  0,    0, 0, 0, 0x1C, 0, 0, 0, 0, 0};
  p.append(reinterpret_cast<const char*>(header), sizeof header);
  p.append("\xB8\x00\x4C\xCD\x21", 5);
  return p;
}

// The last bytes of a file.
std::string tail_of(const fs::path& p, size_t n) {
  std::string s = slurp(p);
  return s.size() <= n ? s : s.substr(s.size() - n);
}

class DosHandOff : public testing::Test {
 protected:
  void SetUp() override {
    if (std::string why = test_programs::missing_for_program_tests(); !why.empty()) GTEST_SKIP() << why;
    binary_ = test_programs::built_program();
    loader_folder_ = fs::path(binary_).parent_path() / "dos";
    top_ = test_programs::new_scratch_folder("dos");
    ASSERT_FALSE(top_.empty());
    drive_ = top_ / "Brett B\u00fccher \u263a 'q\"uote' drive";
  }
  void TearDown() override {
    if (!top_.empty()) fs::remove_all(top_);
  }

  // A fresh demo drive with the given settings, its MENU.EXE and PLUMAX2.CHN the given
  // DOS programs.
  void make_drive(const std::vector<std::string>& sets, const std::string& menu, const std::string& second) {
    fs::remove_all(drive_);
    ASSERT_EQ(std::system(test_programs::demo_tree_command(drive_, sets, top_ / "generator.log").c_str()), 0)
        << slurp(top_ / "generator.log");
    put(drive_ / "PLUMO" / "MENU.EXE", menu);
    put(drive_ / "PLUMO" / "PLUMAX2.CHN", second);
    fs::create_directories(drive_ / "RAN");
  }

  // A stand-in emulator at a folder with a blank in its name: it records its working
  // directory and then its arguments, one a line, and the files it was left holding open
  // (the targets of its descriptors), and ends with status 9.
  fs::path stand_in() {
    fs::path p = top_ / "emu lator" / "dosbox";
    std::string rec = shell_quoted((top_ / "record").string());
    put(p,
        "#!/bin/sh\npwd > " + rec + "\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> " + rec +
            "; done\nfor f in /proc/$$/fd/*; do readlink \"$f\"; done > " + shell_quoted((top_ / "fds").string()) +
            "\nexit 9\n",
        executable);
    return p;
  }

  // What the stand-in recorded: its working directory, then its arguments.
  std::vector<std::string> recorded() {
    std::vector<std::string> lines;
    std::istringstream in(slurp(top_ / "record"));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }

  // The emulator's arguments for dos_path, through the loader when `loader`.
  std::vector<std::string> arguments_for(const std::string& dos_path, bool loader) {
    std::vector<std::string> a = {"-c", "MOUNT C ."};
    if (loader) a.insert(a.end(), {"-c", "MOUNT D \"" + loader_folder_.string() + "\""});
    a.insert(a.end(), {"-c", "C:", "-c", "CD \\", "-c", (loader ? "D:\\VXLOAD.COM " : "") + dos_path, "-c", "EXIT"});
    return a;
  }

  // Runs the program in the drive's folder with PATH as given (the stand-in lp is not
  // needed: no setting prints) and env before it.
  test_programs::Outcome run(const std::string& args, const std::string& env = "",
                             const std::string& path = "/usr/bin:/bin") {
    std::string cmd = "cd " + shell_quoted(drive_.string()) + " && env -u VORTALUX_DOS_EMULATOR PATH=" +
                      shell_quoted(path) + " " + env + " " + shell_quoted(binary_) + " " + args;
    return test_programs::run_command(cmd, top_);
  }

  // Why DOSBox cannot run here (empty when it can); else dosbox_ is DOSBox behind a
  // timeout, so that a DOS program that never ends cannot hold the test up, and
  // dosbox_env_ has it draw on the dummy video and audio drivers with its configuration
  // below the scratch folder.
  std::string missing_for_dosbox() {
    std::string found;
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/usr/games"}) {
      if (access((std::string(dir) + "/dosbox").c_str(), X_OK) == 0) found = std::string(dir) + "/dosbox";
    }
    if (found.empty()) return "DOSBox is not installed (apt-get install dosbox)";
    if (std::system("command -v nasm >/dev/null 2>&1") != 0) return "nasm is not installed (apt-get install nasm)";
    dosbox_ = top_ / "dosbox with timeout";
    put(dosbox_, "#!/bin/sh\nexec timeout -k 10 120 " + found + " \"$@\"\n", executable);
    dosbox_env_ = "HOME=" + shell_quoted(top_.string()) + " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy";
    return "";
  }

  std::string binary_;
  fs::path loader_folder_, top_, drive_, dosbox_;
  std::string dosbox_env_;
};

// The end of the run decides which program the emulator gets; it is started from the
// drive's folder, holding none of the board's files, and vortalux ends with its status.
TEST_F(DosHandOff, TheStandInEmulatorGetsTheDriveAndTheProgramByItsDosPath) {
  bool loader = fs::exists(loader_folder_ / "VXLOAD.COM");
  if (!loader) GTEST_SKIP() << "the build has no DOS loader (nasm was not found when it was configured)";
  struct Case {
    const char* what;
    std::vector<std::string> sets;
    const char* dos_path;
    bool through_loader;
  } cases[] = {
      {"a completed run with run_second_module 1", {"run_second_module=1"}, "\\PLUMO\\PLUMAX2.CHN", true},
      {"a run without calls with exit_to_dos 0",
       {"exit_to_dos=0", "period_start=01/01/99", "period_end=01/31/99"},
       "\\PLUMO\\MENU.EXE",
       false},
      {"a completed run with exit_to_dos 0", {"exit_to_dos=0"}, "\\PLUMO\\MENU.EXE", false},
  };
  fs::path emulator = stand_in();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    make_drive(c.sets, tiny_dos_program(), tiny_dos_program());
    fs::remove(top_ / "record");
    auto o = run("--dos-emulator " + shell_quoted(emulator.string()));
    EXPECT_EQ(o.status, 9) << o.err;
    std::vector<std::string> expected = {drive_.string()};
    for (const std::string& a : arguments_for(c.dos_path, c.through_loader)) expected.push_back(a);
    EXPECT_EQ(recorded(), expected);
    std::istringstream fds(slurp(top_ / "fds"));
    for (std::string target; std::getline(fds, target);) {
      EXPECT_NE(target.rfind(drive_.string(), 0), 0u) << "the emulator was left holding " << target;
    }
    EXPECT_FALSE(test_programs::temporary_file_in(drive_ / "BBS"));
  }
}

// Which emulator: the option before the environment's, either before one found on PATH.
TEST_F(DosHandOff, TheOptionNamesTheEmulatorBeforeTheEnvironmentAndPath) {
  make_drive({"exit_to_dos=0", "period_start=01/01/99", "period_end=01/31/99"}, tiny_dos_program(), "");
  fs::path emulator = stand_in();
  fs::path elsewhere = top_ / "path";
  put(elsewhere / "dosbox", "#!/bin/sh\nexit 0\n", executable);
  put(elsewhere / "dosbox-x", "#!/bin/sh\necho x > " + shell_quoted((top_ / "record").string()) + "\nexit 4\n",
      executable);
  struct Case {
    const char* what;
    std::string args, env;
    int status;
    std::string first_line;
  } cases[] = {
      {"dosbox-x before dosbox on PATH", "", "", 4, "x"},
      {"VORTALUX_DOS_EMULATOR before PATH", "", "VORTALUX_DOS_EMULATOR=" + shell_quoted(emulator.string()), 9,
       drive_.string()},
      {"--dos-emulator before VORTALUX_DOS_EMULATOR", "--dos-emulator " + shell_quoted(emulator.string()),
       "VORTALUX_DOS_EMULATOR=" + shell_quoted((elsewhere / "dosbox").string()), 9, drive_.string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(top_ / "record");
    auto o = run(c.args, c.env, elsewhere.string() + ":/usr/bin:/bin");
    EXPECT_EQ(o.status, c.status) << o.err;
    std::vector<std::string> r = recorded();
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r[0], c.first_line);
  }
}

// No emulator, or one that cannot be started: status 3 and a line that names the DOS
// program, its host path, why, and the way on; --no-handoff ends the run without one.
TEST_F(DosHandOff, WithoutAWorkingEmulatorTheLineSaysWhatIsMissingAndTheWayOn) {
  make_drive({"exit_to_dos=0"}, tiny_dos_program(), "");
  put(top_ / "broken", "not a program\n", executable);
  const std::string menu = (drive_ / "PLUMO" / "MENU.EXE").string();
  const std::string head = "vortalux: cannot start \\PLUMO\\MENU.EXE: " + menu + " is a DOS program (an MZ executable) and ";
  const std::string way = "; name a DOS emulator with --dos-emulator CMD, or end without a hand-off with --no-handoff\n";
  struct Case {
    const char* what;
    std::string args;
    int status;
    std::string err;
  } cases[] = {
      {"none on PATH", "", 3, head + "no DOS emulator was found (dosbox-x, dosbox-staging or dosbox)" + way},
      {"the one named is missing", "--dos-emulator /no/such/dosbox", 3,
       head + "the DOS emulator /no/such/dosbox (--dos-emulator) is no executable file here" + way},
      {"the one named cannot be started", "--dos-emulator " + shell_quoted((top_ / "broken").string()), 3,
       head + "the DOS emulator " + (top_ / "broken").string() + " cannot be started (Exec format error)" + way},
      {"no hand-off", "--no-handoff", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto o = run(c.args, "", "/nonexistent-vortalux");
    EXPECT_EQ(o.status, c.status);
    EXPECT_EQ(o.err, c.err);
  }
}

TEST_F(DosHandOff, CheckListsTheEmulatorsCommand) {
  if (!fs::exists(loader_folder_ / "VXLOAD.COM")) GTEST_SKIP() << "the build has no DOS loader (no nasm)";
  make_drive({"run_second_module=1", "exit_to_dos=0"}, tiny_dos_program(), tiny_dos_program());
  fs::path emulator = stand_in();
  auto o = run("--check --dos-emulator " + shell_quoted(emulator.string()));
  EXPECT_EQ(o.status, 0) << o.err;
  std::string words = shell_quoted(emulator.string());
  for (const std::string& a : arguments_for("\\PLUMO\\PLUMAX2.CHN", true)) {
    bool plain = a.find_first_of(" \\\"'") == std::string::npos;
    words += " " + (plain ? a : shell_quoted(a));
  }
  EXPECT_NE(o.out.find("hand-off after a completed run: \\PLUMO\\PLUMAX2.CHN (an MZ executable) is run in a DOS "
                       "emulator from the drive's folder: " +
                       words + "\n"),
            std::string::npos)
      << o.out;
  EXPECT_NE(o.out.find("hand-off after a failed run: \\PLUMO\\MENU.EXE (an MZ executable) is run in a DOS emulator"),
            std::string::npos)
      << o.out;
  EXPECT_FALSE(fs::exists(top_ / "record")) << "--check started the emulator";
}

// Debian's DOSBox, headless, runs the real DOS programs: the marker says which DOS path
// ran and that the bulletin was complete and in place when it did.
TEST_F(DosHandOff, DosBoxRunsTheMenuAndTheSecondModule) {
  std::string why = missing_for_dosbox();
  if (!why.empty()) GTEST_SKIP() << why;
  if (!fs::exists(loader_folder_ / "VXLOAD.COM")) GTEST_SKIP() << "the build has no DOS loader (no nasm)";
  put(top_ / "marker.asm", marker_program);
  auto assemble = [&](const std::string& mark, int status, const std::string& out) {
    std::string cmd = "nasm -f bin -DMARK=\"'" + mark + "'\" -DSTATUS=" + std::to_string(status) + " -o " +
                      shell_quoted((top_ / out).string()) + " " + shell_quoted((top_ / "marker.asm").string());
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return slurp(top_ / out);
  };
  std::string menu = assemble("MENU", 5, "MENU.EXE"), second = assemble("SECOND", 0, "PLUMAX2.CHN");
  struct Case {
    const char* what;
    std::vector<std::string> sets;
    const char* mark;
    const char* dos_path;
  } cases[] = {
      {"a completed run with run_second_module 1", {"run_second_module=1"}, "SECOND", "C:\\PLUMO\\PLUMAX2.CHN"},
      {"a run without calls with exit_to_dos 0",
       {"exit_to_dos=0", "period_start=01/01/99", "period_end=01/31/99"},
       "MENU",
       "C:\\PLUMO\\MENU.EXE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    make_drive(c.sets, menu, second);
    if (std::string(c.mark) == "MENU") put(drive_ / "BBS" / "BULLET1.BBS", "the old bulletin, kept\r\n");
    auto o = run("--dos-emulator " + shell_quoted(dosbox_.string()), dosbox_env_);
    EXPECT_EQ(o.status, 0) << "DOSBox ends with 0 whatever the DOS program returns\n" << o.err;
    std::vector<std::string> marks;
    for (const auto& e : fs::directory_iterator(drive_ / "RAN")) marks.push_back(e.path().filename());
    EXPECT_EQ(marks, std::vector<std::string>{std::string(c.mark) + ".TXT"});
    EXPECT_EQ(slurp(drive_ / "RAN" / (std::string(c.mark) + ".TXT")),
              std::string(c.dos_path) + "\r\n" + tail_of(drive_ / "BBS" / "BULLET1.BBS", 16));
  }
}

// The demo board made with --set demo_dos=1 has a real DOS MENU.EXE, which DOSBox runs.
TEST_F(DosHandOff, TheDemoBoardsDosMenuRunsInDosBox) {
  std::string why = missing_for_dosbox();
  if (!why.empty()) GTEST_SKIP() << why;
  ASSERT_EQ(std::system(test_programs::demo_tree_command(drive_, {"demo_dos=1", "exit_to_dos=0"},
                                                         top_ / "generator.log")
                            .c_str()),
            0);
  auto o = run("--dos-emulator " + shell_quoted(dosbox_.string()), dosbox_env_);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(slurp(drive_ / "PLUMO" / "HANDOFF.TXT"), "MENU.EXE started: vortalux handed over\r\n");
}

}  // namespace
}  // namespace vortalux
