// A report context over the in-memory platform with the bulletin file open, for the tests of
// the report sections, and helpers to build the expected lines.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "testing/fake_platform.h"
#include "report/bulletin_file.h"
#include "report/report_context.h"
#include "report/test_bulletin.h"
#include "testing/test_support.h"

namespace vortalux::testing_support {

inline const std::string file_rule(76, '-');
inline const std::string screen_rule(76, '\xC4');

// Lines joined as a text file holds them: each ends with CR LF.
inline std::string file_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

using test_support::blanks;

// A line with each text starting at its column (1 = the first), blanks between.
inline std::string place(std::initializer_list<std::pair<size_t, std::string>> fields) {
  std::string line;
  for (const auto& [col, text] : fields) {
    if (line.size() < col - 1) line.resize(col - 1, ' ');
    line.replace(col - 1, text.size(), text);
  }
  return line;
}

inline std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

struct UserCounts {
  std::string name;
  int calls, messages, uploads, downloads, drops;
};

// A fresh run per object, so that a table of cases can make one for each case.
struct ReportFixture {
  FakePlatform fp;
  ReportParts parts;
  ReportContext ctx = parts.context(fp);

  static constexpr const char* temp_bulletin = "\\BBS\\BULLET5.BBS.1.$$$";
  static constexpr const char* final_bulletin = "\\BBS\\BULLET5.BBS";

  ReportFixture() {
    fp.screen.keep_scrolled = true;
    parts.settings.bbs_path = "\\BBS";
    parts.settings.bulletin_number = "5";
    fp.fs.add_dir("\\BBS");
    fp.fs.add_dir("\\PLUMO");
    open_bulletin(ctx);
    // The printed copy is collected while printing is on, as after a printer probe.
    parts.output.print_job = std::make_unique<PrintJob>(fp.fs, "\\BBS\\BULLET5.$PR");
    parts.store.function_counts.create(fn::count);
  }

  // What the section wrote so far into the bulletin being written.
  std::string bulletin() const { return fp.fs.contents(temp_bulletin).value_or("<no file>"); }

  // Every screen line from the first, right-trimmed (the screen is never cleared here).
  std::vector<std::string> screen_lines() const {
    std::vector<std::string> out;
    for (const auto& l : fp.screen.scrolled) out.push_back(rtrim(l));
    int last = fp.screen.cursor_col() > 1 ? fp.screen.cursor_row() : fp.screen.cursor_row() - 1;
    for (int r = 1; r <= last; ++r) out.push_back(rtrim(fp.screen.row_text(r)));
    return out;
  }

  void set_users(const std::vector<UserCounts>& users) {
    StatsStore& st = parts.store;
    long long n = static_cast<long long>(users.size());
    st.user_count = n;
    for (auto* t : {&st.user_calls, &st.user_messages, &st.user_uploads, &st.user_downloads, &st.user_drops})
      t->create(n);
    st.user_names.create(n);
    for (long long i = 1; i <= n; ++i) {
      const UserCounts& u = users[static_cast<size_t>(i - 1)];
      st.user_names[i] = u.name;
      st.user_calls[i] = static_cast<Count>(u.calls);
      st.user_messages[i] = static_cast<Count>(u.messages);
      st.user_uploads[i] = static_cast<Count>(u.uploads);
      st.user_downloads[i] = static_cast<Count>(u.downloads);
      st.user_drops[i] = static_cast<Count>(u.drops);
    }
  }
};

}  // namespace vortalux::testing_support
