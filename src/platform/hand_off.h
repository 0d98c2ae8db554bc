// The hand-off to the next program of the suite: what kind of program a file is, and how
// it is started. A host program (an ELF executable, a script with "#!", a Windows program)
// is started itself; a DOS program is run in a DOS emulator of the DOSBox family, with the
// drive's root folder mounted as C: and the program run by its DOS path. A program whose
// name DOS will not run (any extension but .COM, .EXE and .BAT) goes through the DOS
// loader VXLOAD.COM, from a second mount as D:.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace vortalux {

enum class ProgramForm {
  elf,        // an ELF executable
  script,     // a script that begins with "#!"
  windows,    // a Windows program: an MZ executable with a PE header
  mz,         // an MZ executable of DOS
  com_image,  // no host format: DOS runs such a file as a .COM image
};

// Words for the form in messages: "an ELF executable", "an MZ executable", ...
std::string form_words(ProgramForm form);
inline bool is_dos_form(ProgramForm form) { return form == ProgramForm::mz || form == ProgramForm::com_image; }

// The form of a program from its first bytes. pe_signature: the 4 bytes at the offset that
// an MZ header names at 0x3C (empty when there are none); asked for only for an MZ file.
ProgramForm program_form(std::string_view head, const std::function<std::string(uint32_t offset)>& pe_signature);
// The form of the file at dos_path (which must exist and be a file): reads its first bytes
// and, for an MZ file, the place of the PE header. Failures of the reads throw.
ProgramForm read_program_form(FileSystem& fs, std::string_view dos_path);

// Whether DOS's command interpreter runs a program of this name: a .COM, .EXE or .BAT.
bool dos_runs_by_name(std::string_view dos_path);

inline constexpr const char* dos_loader_name = "VXLOAD.COM";
// The emulators looked for, in this order, when none is named.
inline const std::vector<std::string>& emulator_names() {
  static const std::vector<std::string> names = {"dosbox-x", "dosbox-staging", "dosbox"};
  return names;
}

// What the host offers a hand-off to a DOS program.
struct DosHost {
  std::string named_emulator;  // from --dos-emulator or VORTALUX_DOS_EMULATOR; empty: look for one
  std::string named_by;        // "--dos-emulator" or "VORTALUX_DOS_EMULATOR"
  // The host path of a program: a name without a folder is looked for as the host finds
  // programs (PATH); nothing when there is no such executable file.
  std::function<std::optional<std::string>(const std::string&)> find_program;
  // Further places of the emulators when none is named and none is on PATH (the usual
  // install folders on Windows), in the order they are tried.
  std::vector<std::string> install_places;
  // The host folder holding VXLOAD.COM as the emulator is to mount it, if it is installed.
  std::optional<std::string> loader_folder;
};

// The emulator's arguments (after its own name) that run dos_path with the drive's root
// folder, which is the emulator's working directory, mounted as C:. loader_folder: the
// folder mounted as D: for VXLOAD.COM, for a name that DOS does not run; empty otherwise.
std::vector<std::string> emulator_arguments(std::string_view dos_path, const std::string& loader_folder);

// How the program at dos_path would be started.
struct HandOffPlan {
  int code = 0;               // 0: `command` starts it; else the failure code of the start
  std::string host_path;      // the program's host path (empty when its folder is missing)
  ProgramForm form = ProgramForm::elf;
  bool dos = false;           // run in a DOS emulator
  std::vector<std::string> command;  // the host program and its arguments, without a shell
  std::string command_text;          // the command as the host's shell or console would spell it
  // Why it cannot be started, in words: for a host program the host's reason ("no such
  // file", "a folder", "not executable"); for a DOS program what it is and what is missing,
  // with the way on (dos_problem).
  std::string problem;
  bool operator==(const HandOffPlan&) const = default;
};

// The plan for a DOS program of the given form at host_path: the emulator named, or the
// first one found, and the loader when the name asks for it; a problem when one of them is
// missing.
HandOffPlan plan_dos_hand_off(std::string_view dos_path, const std::string& host_path, ProgramForm form,
                              const DosHost& host);

// The words of a problem with a DOS program, with the way on.
std::string dos_problem(const std::string& host_path, ProgramForm form, const std::string& missing);

// The command as one line for messages and for Windows' CreateProcess: each argument as
// the C runtime splits a command line (quoted when it holds a blank, a tab or a quote or is
// empty; backslashes doubled only before a quote).
std::string command_line_text(const std::vector<std::string>& command);
// The command as a POSIX shell reads it: each argument that holds anything but letters,
// digits and _ - . / : = , + @ % in single quotes.
std::string shell_command_text(const std::vector<std::string>& command);

}  // namespace vortalux
