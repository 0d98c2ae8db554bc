/*
 * Checks how a program's form is read from its bytes, which names DOS runs directly, which
 * emulator command a hand-off plans and how a command is quoted as text. Most of it is tables of
 * cases run through one loop each. No emulator is started: program bytes come from a
 * MemoryFileSystem, and a DosHost answers program lookups from a map. The planning test passes
 * ProgramForm::mz itself, so it does not depend on the reading of bytes.
 */
#include "platform/hand_off.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "testing/memory_file_system.h"

namespace vortalux {
namespace {

using namespace std::string_literals;

// An MZ header whose offset field at 0x3C says where the PE header would be.
std::string mz_with_offset(uint32_t at, size_t size) {
  std::string s(size, '\0');
  s[0] = 'M';
  s[1] = 'Z';
  // The offset is stored lowest byte first, so 0x2000 becomes 00 20 00 00. The bytes fill 0x3C to
  // 0x3F, so size must be at least 0x40.
  for (int i = 0; i < 4; ++i) s[0x3C + i] = static_cast<char>(at >> (8 * i));
  return s;
}

TEST(HandOff, TheFormOfAProgramFromItsFirstBytes) {
  // 0x84 is 0x80 plus the four signature bytes, so the file ends exactly where the signature does.
  std::string pe = mz_with_offset(0x80, 0x84);
  // The explicit length keeps the two NUL bytes, at which a plain C string would end. The s suffix
  // in the table below serves the same purpose.
  pe.replace(0x80, 4, std::string("PE\0\0", 4));
  std::string pe_far = mz_with_offset(0x2000, 0x2004);  // the PE header past the first bytes
  pe_far.replace(0x2000, 4, std::string("PE\0\0", 4));
  std::string ne = mz_with_offset(0x80, 0x84);  // a 16-bit Windows program: DOS runs its stub
  ne.replace(0x80, 2, "NE");
  struct Case {
    const char* what;
    std::string bytes;
    ProgramForm form;
  } cases[] = {
      {"ELF", std::string("\x7f" "ELF\x02\x01\x01", 7), ProgramForm::elf},
      {"a script", "#!/bin/sh\nexit 0\n", ProgramForm::script},
      {"a Windows program", pe, ProgramForm::windows},
      {"its PE header far into the file", pe_far, ProgramForm::windows},
      {"an MZ file with an NE header", ne, ProgramForm::mz},
      {"an MZ file too short for the offset", "MZ\x25\x00"s, ProgramForm::mz},
      {"the offset past the end", mz_with_offset(0x1000, 0x40), ProgramForm::mz},
      {"the offset inside the header", mz_with_offset(0x3C, 0x44), ProgramForm::mz},
      {"ZM, the other spelling", "ZM\x25\x00\x01\x00"s, ProgramForm::mz},
      {"a .COM image", "\xB8\x00\x4C\xCD\x21"s, ProgramForm::com_image},
      {"an empty file", "", ProgramForm::com_image},
      {"text", "echo hello\n", ProgramForm::com_image},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    // Stored in upper case and read in lower case, so each case also relies on names being matched
    // case-blind.
    fs.add_file("\\PLUMO\\MENU.EXE", c.bytes);
    EXPECT_EQ(read_program_form(fs, "\\plumo\\menu.exe"), c.form) << c.what;
  }
}

TEST(HandOff, DosRunsOnlyComExeAndBatByName) {
  for (const char* p : {"\\PLUMO\\MENU.EXE", "\\plumo\\menu.exe", "C:\\X.COM", "\\RUN.BAT"}) {
    EXPECT_TRUE(dos_runs_by_name(p)) << p;
  }
  // Only the last extension of the last component counts: the .EXE of a folder does not help MENU,
  // and MENU.EXE.OLD ends in .OLD. An empty path gives false.
  for (const char* p : {"\\PLUMO\\PLUMAX2.CHN", "\\PLUMO\\MENU", "\\PLUMO.EXE\\MENU", "\\PLUMO\\MENU.EXE.OLD", ""}) {
    EXPECT_FALSE(dos_runs_by_name(p)) << p;
  }
}

// A host whose executable files are the keys of `programs`.
DosHost host_with(std::map<std::string, std::string> programs, std::optional<std::string> loader = "/opt/vx/dos") {
  DosHost h;
  // The map is captured by value, so the lookup still works once host_with has returned and its
  // parameter is gone.
  h.find_program = [programs](const std::string& name) -> std::optional<std::string> {
    auto it = programs.find(name);
    if (it == programs.end()) return std::nullopt;
    return it->second;
  };
  h.loader_folder = std::move(loader);
  return h;
}

TEST(HandOff, TheEmulatorNamedOrFoundAndTheLoaderWhenTheNameAsksForIt) {
  const std::string menu = "/drive/PLUMO/MENU.EXE";
  // Each DOS command is an argument of its own after a -c, in the order the emulator must run
  // them: mount, change drive, go to the root, run the program, leave. The emulator's path is
  // missing here because it differs by case; `with` puts it in front.
  const std::vector<std::string> run_menu = {"-c", "MOUNT C .", "-c", "C:", "-c", "CD \\", "-c", "\\PLUMO\\MENU.EXE",
                                             "-c", "EXIT"};
  // DOS does not run a .CHN by name, so the loader's folder is mounted as D: and VXLOAD.COM gets
  // the program's path as its argument. The mounted folder is quoted inside the command, which is
  // why a folder holding a quote is refused below.
  const std::vector<std::string> run_second = {
      "-c", "MOUNT C .", "-c", "MOUNT D \"/opt/vx/dos\"", "-c", "C:", "-c", "CD \\", "-c",
      "D:\\VXLOAD.COM \\PLUMO\\PLUMAX2.CHN", "-c", "EXIT"};
  auto with = [](std::string emulator, std::vector<std::string> args) {
    args.insert(args.begin(), std::move(emulator));
    return args;
  };
  auto named = [](DosHost h, std::string emulator) {
    h.named_emulator = std::move(emulator);
    h.named_by = "--dos-emulator";
    return h;
  };
  // Install places go through the same lookup as names on PATH. The first place is not in the map,
  // so the second must be chosen.
  DosHost installed = host_with({{"C:\\DOSBox-X\\dosbox-x.exe", "C:\\DOSBox-X\\dosbox-x.exe"}});
  installed.install_places = {"C:\\Elsewhere\\dosbox.exe", "C:\\DOSBox-X\\dosbox-x.exe"};
  // The ending shared by all the refusals, which tells the user both ways out.
  const std::string way = "; name a DOS emulator with --dos-emulator CMD, or end without a hand-off with --no-handoff";
  struct Case {
    const char* what;
    DosHost host;
    const char* dos_path;
    std::vector<std::string> command;  // empty: refused with `problem`
    std::string problem;
  } cases[] = {
      {"dosbox on PATH", host_with({{"dosbox", "/usr/bin/dosbox"}}), "\\PLUMO\\MENU.EXE",
       with("/usr/bin/dosbox", run_menu), ""},
      {"dosbox-x before dosbox-staging before dosbox",
       host_with({{"dosbox", "/a/dosbox"}, {"dosbox-staging", "/b/dosbox-staging"}, {"dosbox-x", "/c/dosbox-x"}}),
       "\\PLUMO\\MENU.EXE", with("/c/dosbox-x", run_menu), ""},
      {"dosbox-staging before dosbox", host_with({{"dosbox", "/a/dosbox"}, {"dosbox-staging", "/b/dosbox-staging"}}),
       "\\PLUMO\\MENU.EXE", with("/b/dosbox-staging", run_menu), ""},
      {"an install folder when none is on PATH", installed, "\\PLUMO\\MENU.EXE",
       with("C:\\DOSBox-X\\dosbox-x.exe", run_menu), ""},
      {"the one named, though another is on PATH",
       named(host_with({{"dosbox", "/usr/bin/dosbox"}, {"my dosbox", "/x/my dosbox"}}), "my dosbox"),
       "\\PLUMO\\MENU.EXE", with("/x/my dosbox", run_menu), ""},
      {"the loader for PLUMAX2.CHN", host_with({{"dosbox", "/usr/bin/dosbox"}}), "\\PLUMO\\PLUMAX2.CHN",
       with("/usr/bin/dosbox", run_second), ""},
      {"none found", host_with({}), "\\PLUMO\\MENU.EXE", {},
       menu + " is a DOS program (an MZ executable) and no DOS emulator was found (dosbox-x, dosbox-staging or dosbox)" +
           way},
      {"the one named is missing", named(host_with({{"dosbox", "/usr/bin/dosbox"}}), "/no/dosbox"), "\\PLUMO\\MENU.EXE",
       {}, menu + " is a DOS program (an MZ executable) and the DOS emulator /no/dosbox (--dos-emulator) is no executable file here" + way},
      {"no loader", host_with({{"dosbox", "/usr/bin/dosbox"}}, std::nullopt), "\\PLUMO\\PLUMAX2.CHN", {},
       menu + " is a DOS program (an MZ executable) and DOS runs no program of its name but through the DOS loader "
              "VXLOAD.COM, which is not installed beside vortalux (it is built with nasm)" + way},
      {"a loader folder no mount can name", host_with({{"dosbox", "/usr/bin/dosbox"}}, "/opt/a\"b"),
       "\\PLUMO\\PLUMAX2.CHN", {},
       menu + " is a DOS program (an MZ executable) and the folder of the DOS loader, /opt/a\"b, holds a quote, which "
              "no mount can name" + way},
      {"no loader needed for MENU.EXE", host_with({{"dosbox", "/usr/bin/dosbox"}}, std::nullopt), "\\PLUMO\\MENU.EXE",
       with("/usr/bin/dosbox", run_menu), ""},
  };
  for (const Case& c : cases) {
    // The host path stays that of MENU.EXE even when the DOS path is PLUMAX2.CHN: the DOS path
    // shapes the command, while the host path is what the messages name.
    HandOffPlan p = plan_dos_hand_off(c.dos_path, menu, ProgramForm::mz, c.host);
    EXPECT_TRUE(p.dos) << c.what;
    EXPECT_EQ(p.host_path, menu) << c.what;
    EXPECT_EQ(p.command, c.command) << c.what;
    EXPECT_EQ(p.problem, c.problem) << c.what;
    // An empty expected command marks a refusal, which must carry this code; a plan with a command
    // must carry 0.
    EXPECT_EQ(p.code, c.command.empty() ? code::path_file_access_error : 0) << c.what;
  }
}

// The command line that Windows' C runtime splits back into the same arguments.
TEST(HandOff, CommandLinesQuoteWhatTheRuntimeWouldSplit) {
  // On Windows, backslashes are doubled only before a quote, including the closing one: two
  // backslashes and a quote become five backslashes and a quote, while those in C:\a b stay
  // single. The shell form uses single quotes and has to close them around an apostrophe. An empty
  // argument needs quotes in both, or it would vanish. A lone backslash path such as D:\VXLOAD.COM
  // is quoted only for the shell.
  struct Case {
    std::vector<std::string> command;
    std::string windows, shell;
  } cases[] = {
      {{"dosbox", "-c", "C:"}, "dosbox -c C:", "dosbox -c C:"},
      {{"C:\\Program Files\\DOSBox\\DOSBox.exe", "-c", "MOUNT C ."},
       "\"C:\\Program Files\\DOSBox\\DOSBox.exe\" -c \"MOUNT C .\"",
       "'C:\\Program Files\\DOSBox\\DOSBox.exe' -c 'MOUNT C .'"},
      {{"e", "MOUNT D \"C:\\a b\""}, "e \"MOUNT D \\\"C:\\a b\\\"\"", "e 'MOUNT D \"C:\\a b\"'"},
      {{"e", "CD \\"}, "e \"CD \\\\\"", "e 'CD \\'"},
      {{"e", "a\\\\\"b"}, "e \"a\\\\\\\\\\\"b\"", "e 'a\\\\\"b'"},
      {{"e", ""}, "e \"\"", "e ''"},
      {{"e", "it's"}, "e it's", "e 'it'\\''s'"},
      {{"e", "D:\\VXLOAD.COM"}, "e D:\\VXLOAD.COM", "e 'D:\\VXLOAD.COM'"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(command_line_text(c.command), c.windows);
    EXPECT_EQ(shell_command_text(c.command), c.shell);
  }
}

}  // namespace
}  // namespace vortalux
