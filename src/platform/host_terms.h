// The host's own words for what the command line's help and messages name, and the way
// the program's own lines reach a console.
#pragma once

#include <cstdio>
#include <string_view>

namespace vortalux {

struct HostTerms {
  const char* drive_example;  // how \PLUMO\QZ.PRM is named below the drive folder
  const char* printer_help;   // what --printer takes
  const char* settings_help;  // where the setting names are listed
  bool slash_help;            // "/?" asks for help, as Windows programs take it
};

const HostTerms& host_terms();

// Writes text (UTF-8) and a line end to standard output or standard error: on a Windows
// console as UTF-16 through the console itself, so that it is right on every code page;
// anywhere else (a POSIX host, a file, a pipe) as the UTF-8 bytes.
void write_console_line(std::FILE* stream, std::string_view text);
// The same without a line end.
void write_console_text(std::FILE* stream, std::string_view text);

}  // namespace vortalux
