// For the report's tests: a report context over fake devices whose bulletin file lives in memory,
// and the bulletin's lines read back.
#pragma once

#include <string>
#include <vector>

#include "core/start_texts.h"
#include "testing/fake_platform.h"
#include "report/report_context.h"

namespace vortalux {

inline constexpr const char* test_bulletin_path = "\\BBS\\BULLET1.BBS";
// Where the in-memory drive writes it until it is committed.
inline constexpr const char* test_bulletin_temp_path = "\\BBS\\BULLET1.BBS.1.$$$";

// What a report context refers to, owned here in place of the run's state.
struct ReportParts {
  Settings settings;
  StatsStore store;
  ReportOutput output;

  ReportContext context(FakePlatform& fp) {
    return ReportContext{.settings = settings,
                         .store = store,
                         .fs = fp.fs,
                         .screen = fp.screen,
                         .printer = fp.printer,
                         .output = output};
  }
};

struct TestBulletin {
  FakePlatform fake;
  ReportParts parts;
  ReportContext ctx = parts.context(fake);

  TestBulletin() {
    fake.fs.add_dir("\\BBS");
    parts.output.bulletin = fake.fs.replace(test_bulletin_path);
    // The printed copy is collected while printing is on, as after a printer probe.
    parts.output.print_job = std::make_unique<PrintJob>(fake.fs, "\\BBS\\BULLET1.$PR");
  }

  // The printed copy collected so far (empty once it was handed over).
  std::string printed() const { return parts.output.print_job ? parts.output.print_job->contents() : ""; }

  // What was written so far: the temporary file's bytes until the bulletin is committed.
  std::string bytes() const {
    if (auto written = fake.fs.contents(test_bulletin_temp_path)) return *written;
    return fake.fs.contents(test_bulletin_path).value_or("");
  }

  // The file's lines without their CR LF; text after the last CR LF comes last when there is any.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    std::string b = bytes();
    size_t start = 0;
    for (size_t at; (at = b.find("\r\n", start)) != std::string::npos; start = at + 2) {
      out.push_back(b.substr(start, at - start));
    }
    if (start < b.size()) out.push_back(b.substr(start));
    return out;
  }
};

inline const std::string test_rule(76, '-');

}  // namespace vortalux
