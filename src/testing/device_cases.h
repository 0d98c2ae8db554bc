// Test support: what every printer and hand-off backend must do alike.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/devices.h"
#include "platform/failure.h"
#include "testing/file_system_cases.h"

namespace vortalux::device_cases {

// A printer that cannot take the copy (no print client, no such printer): the copy is
// refused with a message that says why, and nothing is thrown.
inline void expect_refused(Printer& printer, PrintJob& job) {
  PrintOutcome o{};
  EXPECT_EQ(fs_cases::code_of([&] { o = printer.submit(job); }), 0);
  EXPECT_FALSE(o.accepted);
  EXPECT_FALSE(o.message.empty());
}

struct StartCase {
  const char* path;
  int code;
};

// What no hand-off backend starts, on a drive holding PLUMO\JUNK.EXE (text) and
// PLUMO\DIR.EXE (a folder) and no PLUMAX2.CHN; `own` adds the host's own cases.
inline void expect_refusals(ProgramReplacer& programs, const std::vector<StartCase>& own) {
  std::vector<StartCase> cases = {
      {"\\PLUMO\\PLUMAX2.CHN", code::file_not_found},
      {"\\NODIR\\MENU.EXE", code::file_not_found},
      {"\\PLUMO\\DIR.EXE", code::path_file_access_error},
      {"\\plumo\\junk.exe", code::path_file_access_error},  // the system refuses it
  };
  cases.insert(cases.end(), own.begin(), own.end());
  for (const auto& c : cases) EXPECT_EQ(programs.replace(c.path).code, c.code) << c.path;
}

}  // namespace vortalux::device_cases
