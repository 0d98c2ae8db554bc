/*
 * Finds out what kind of program a file is, plans the start of a DOS program in an emulator, and
 * spells commands as text. read_program_form supplies the file's bytes to program_form, which
 * decides. plan_dos_hand_off picks the emulator, asks dos_runs_by_name whether the loader is
 * needed, and has emulator_arguments build the rest. Nothing is started here: a plan holds either
 * a command or a code with its problem.
 */
#include "platform/hand_off.h"

#include <algorithm>
#include <cctype>

#include "platform/dos_path.h"
#include "platform/failure.h"

namespace vortalux {

std::string form_words(ProgramForm form) {
  switch (form) {
    case ProgramForm::elf:
      return "an ELF executable";
    case ProgramForm::script:
      return "a script";
    case ProgramForm::windows:
      return "a Windows program";
    case ProgramForm::mz:
      return "an MZ executable";
    case ProgramForm::com_image:
      return "a file of no host format, which DOS runs as a .COM image";
  }
  return "";
}

ProgramForm program_form(std::string_view head, const std::function<std::string(uint32_t)>& pe_signature) {
  // The literal is split because E is a hex digit and would otherwise be read as part of the \x
  // escape.
  if (head.starts_with("\x7f" "ELF")) return ProgramForm::elf;
  if (head.starts_with("#!")) return ProgramForm::script;
  // DOS takes either spelling of the signature; a Windows program always has "MZ".
  if (head.starts_with("MZ") || head.starts_with("ZM")) {
    if (head.starts_with("MZ") && head.size() >= 0x40) {
      uint32_t at = 0;
      // The offset is stored low byte first, so the loop runs from the highest byte down: 80 00 00
      // 00 gives 0x80. The size test above guarantees that all four bytes are there.
      for (int i = 3; i >= 0; --i) at = at << 8 | static_cast<unsigned char>(head[0x3C + i]);
      // An offset below 0x40 would point into the MZ header itself. The length 4 is given because
      // the signature holds null bytes, at which a plain literal would end.
      if (at >= 0x40 && pe_signature(at) == std::string("PE\0\0", 4)) return ProgramForm::windows;
    }
    return ProgramForm::mz;
  }
  return ProgramForm::com_image;
}

ProgramForm read_program_form(FileSystem& fs, std::string_view dos_path) {
  std::unique_ptr<InputFile> f = fs.open_read(dos_path);
  auto read_some = [&](size_t n) {
    std::string bytes(n, '\0');
    size_t got = 0;
    // A read may return fewer bytes than asked for, so only 0 counts as the end; a short file
    // gives a short string.
    while (got < n) {
      size_t r = f->read(bytes.data() + got, n - got);
      if (r == 0) break;
      got += r;
    }
    bytes.resize(got);
    return bytes;
  };
  std::string head = read_some(0x40);
  return program_form(head, [&](uint32_t at) -> std::string {
    // Compared by subtraction, since at + 4 could wrap in 32 bits: 0xFFFFFFFE + 4 would be 2 and
    // pass.
    if (at > f->size() || f->size() - at < 4) return {};
    f->seek(at);
    return read_some(4);
  });
}

bool dos_runs_by_name(std::string_view dos_path) {
  std::vector<std::string> parts = split_dos_path(dos_path);
  // A bare root such as "C:\" has no components, and back() needs one.
  if (parts.empty()) return false;
  std::string name = dos_upper(parts.back());
  return name.ends_with(".COM") || name.ends_with(".EXE") || name.ends_with(".BAT");
}

std::vector<std::string> emulator_arguments(std::string_view dos_path, const std::string& loader_folder) {
  // The working directory is mounted by its relative name, so that no host name has to be
  // spelled inside the emulator's own command language (a quote cannot be) nor pass
  // through a code page that lacks its letters.
  std::vector<std::string> args = {"-c", "MOUNT C ."};
  std::string run(dos_path);
  if (!loader_folder.empty()) {
    args.insert(args.end(), {"-c", "MOUNT D \"" + loader_folder + "\""});
    // The loader gets the program's DOS path as its argument: "D:\VXLOAD.COM C:\PLUMO\QZ.PRM".
    run = std::string("D:\\") + dos_loader_name + " " + run;
  }
  // The emulator quits once the program has ended, whatever became of it.
  args.insert(args.end(), {"-c", "C:", "-c", "CD \\", "-c", run, "-c", "EXIT"});
  return args;
}

std::string dos_problem(const std::string& host_path, ProgramForm form, const std::string& missing) {
  return host_path + " is a DOS program (" + form_words(form) + ") and " + missing +
         "; name a DOS emulator with --dos-emulator CMD, or end without a hand-off with --no-handoff";
}

HandOffPlan plan_dos_hand_off(std::string_view dos_path, const std::string& host_path, ProgramForm form,
                              const DosHost& host) {
  HandOffPlan plan;
  plan.host_path = host_path;
  plan.form = form;
  plan.dos = true;
  // Returns a copy of the plan as filled so far, with the command still empty.
  auto refuse = [&](const std::string& missing) {
    plan.code = code::path_file_access_error;  // the host cannot start it
    plan.problem = dos_problem(host_path, form, missing);
    return plan;
  };
  std::optional<std::string> emulator;
  if (!host.named_emulator.empty()) {
    emulator = host.find_program(host.named_emulator);
    // A named emulator that is not found is refused; the search below is never a fallback for it.
    if (!emulator) {
      return refuse("the DOS emulator " + host.named_emulator + " (" + host.named_by +
                    ") is no executable file here");
    }
  } else {
    for (const std::string& name : emulator_names()) {
      if ((emulator = host.find_program(name))) break;
    }
    // The install places are tried only while no name in the list above was found.
    for (size_t i = 0; !emulator && i < host.install_places.size(); ++i) {
      emulator = host.find_program(host.install_places[i]);
    }
    if (!emulator) return refuse("no DOS emulator was found (dosbox-x, dosbox-staging or dosbox)");
  }
  std::string loader;
  if (!dos_runs_by_name(dos_path)) {
    if (!host.loader_folder) {
      return refuse(std::string("DOS runs no program of its name but through the DOS loader ") + dos_loader_name +
                    ", which is not installed beside vortalux (it is built with nasm)");
    }
    // The folder goes between double quotes in the MOUNT D command, where a quote of its own would
    // end it early. It is checked only when the loader is needed.
    if (host.loader_folder->find('"') != std::string::npos) {
      return refuse("the folder of the DOS loader, " + *host.loader_folder + ", holds a quote, which no mount can name");
    }
    loader = *host.loader_folder;
  }
  plan.command = {*emulator};
  for (std::string& a : emulator_arguments(dos_path, loader)) plan.command.push_back(std::move(a));
  return plan;
}

std::string command_line_text(const std::vector<std::string>& command) {
  std::string line;
  for (const std::string& arg : command) {
    if (!line.empty()) line += ' ';
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) {
      line += arg;
      continue;
    }
    line += '"';
    // Counts the backslashes held back until the next character shows whether they must be
    // doubled. One backslash and a quote become three backslashes and a quote.
    size_t backslashes = 0;
    for (char c : arg) {
      if (c == '\\') {
        ++backslashes;
        continue;
      }
      // Backslashes before a quote are doubled and the quote escaped; elsewhere they stand.
      line.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
      backslashes = 0;
      line += c;
    }
    line.append(backslashes * 2, '\\');
    line += '"';
  }
  return line;
}

std::string shell_command_text(const std::vector<std::string>& command) {
  std::string line;
  for (const std::string& arg : command) {
    if (!line.empty()) line += ' ';
    bool plain = !arg.empty() && std::all_of(arg.begin(), arg.end(), [](char c) {
      // The cast matters: isalnum is undefined for a negative char, which a byte above 127 can be.
      return std::isalnum(static_cast<unsigned char>(c)) || std::string_view("_-./:=,+@%").find(c) != std::string_view::npos;
    });
    if (plain) {
      line += arg;
      continue;
    }
    line += '\'';
    // Nothing can be escaped inside single quotes, so a quote closes the string, stands escaped,
    // and opens it again: it's becomes 'it'\''s'.
    for (char c : arg) line += c == '\'' ? std::string("'\\''") : std::string(1, c);
    line += '\'';
  }
  return line;
}

}  // namespace vortalux
