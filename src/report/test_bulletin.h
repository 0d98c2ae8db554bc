// For the report's tests: a run over fake devices whose bulletin file lives in memory,
// and the bulletin's lines read back.
#pragma once

#include <string>
#include <vector>

#include "platform/fake_platform.h"
#include "run/control.h"
#include "run/run_state.h"

namespace vortalux {

inline constexpr const char* test_bulletin_path = "\\BBS\\BULLET1.BBS";

struct TestBulletin {
  FakePlatform fake;
  RunState run{fake.platform()};

  TestBulletin() {
    build_start_texts(run);
    fake.fs.add_dir("\\BBS");
    run.bulletin = fake.fs.create(test_bulletin_path);
  }

  std::string bytes() const { return fake.fs.contents(test_bulletin_path).value_or(""); }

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
