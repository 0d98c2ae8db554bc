// The installed sample parameter file and the manual page that explains it line by line
// must agree: each line of man/QZ.PRM.sample is the line the page shows, and the parameter
// reader gives each setting the value the page says that line sets.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "testing/fake_platform.h"
#include "run/parameters.h"

namespace vortalux {
namespace {

// Every setting by its name, in file order, with the member that holds it.
struct SettingField {
  const char* name;
  std::string Settings::* text = nullptr;
  int16_t Settings::* number = nullptr;
};

const SettingField fields[] = {
    {"period_start", &Settings::period_start},
    {"period_end", &Settings::period_end},
    {"bbs_path", &Settings::bbs_path},
    {"bulletin_number", &Settings::bulletin_number},
    {"sysop_name", &Settings::sysop_name},
    {"high_category_label", &Settings::high_category_label},
    {"show_details", nullptr, &Settings::show_details},
    {"exit_to_dos", nullptr, &Settings::exit_to_dos},
    {"show_quotes", nullptr, &Settings::show_quotes},
    {"header_line_count", nullptr, &Settings::header_line_count},
    {"has_download_filter", nullptr, &Settings::has_download_filter},
    {"run_second_module", nullptr, &Settings::run_second_module},
    {"header_line_1", &Settings::header_line_1},
    {"header_line_2", &Settings::header_line_2},
    {"excluded_user_count", nullptr, &Settings::excluded_user_count},
    {"high_category", nullptr, &Settings::high_category},
    {"show_high_caller", nullptr, &Settings::show_high_caller},
    {"show_high_writer", nullptr, &Settings::show_high_writer},
    {"show_high_uploader", nullptr, &Settings::show_high_uploader},
    {"show_high_downloader", nullptr, &Settings::show_high_downloader},
    {"show_high_dropper", nullptr, &Settings::show_high_dropper},
    {"show_dropper_list", nullptr, &Settings::show_dropper_list},
    {"dropper_threshold", nullptr, &Settings::dropper_threshold},
    {"show_system_stats", nullptr, &Settings::show_system_stats},
    {"show_call_breakdown", nullptr, &Settings::show_call_breakdown},
    {"show_popular_files", nullptr, &Settings::show_popular_files},
    {"show_bulletin_stats", nullptr, &Settings::show_bulletin_stats},
    {"bulletin_group_count", nullptr, &Settings::bulletin_group_count},
    {"limit_user_list", nullptr, &Settings::limit_user_list},
    {"user_list_limit", nullptr, &Settings::user_list_limit},
    {"show_cumulative_stats", nullptr, &Settings::show_cumulative_stats},
    {"print_copy", nullptr, &Settings::print_copy},
    {"download_filter", &Settings::download_filter},
};

std::string value_text(const Settings& s, const SettingField& f) {
  return f.text ? s.*f.text : std::to_string(s.*f.number);
}

std::string source_file(const std::string& relative) {
  std::ifstream in(std::string(VORTALUX_SOURCE_DIR) + "/" + relative, std::ios::binary);
  EXPECT_TRUE(in) << relative << " cannot be read";
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The text a roff argument stands for, for the escapes the page uses in these places.
std::string unescape(const std::string& roff) {
  std::string out;
  for (size_t i = 0; i < roff.size(); ++i) {
    if (roff[i] != '\\' || i + 1 == roff.size()) {
      out += roff[i];
    } else if (roff.compare(i, 4, "\\(dq") == 0) {
      out += '"';
      i += 3;
    } else if (roff[i + 1] == 'e' || roff[i + 1] == '-') {
      out += roff[i + 1] == 'e' ? '\\' : '-';
      ++i;
    } else {
      ADD_FAILURE() << "escape the test does not know in: " << roff;
      out += roff[i];
    }
  }
  return out;
}

// The first argument of a macro line such as `.B "11/01/26"` or `.BR 11/01/26 :`, or
// nothing when the line is not that macro.
std::optional<std::string> first_argument(const std::string& line, const std::string& macro) {
  std::string head = macro + " ";
  if (line.compare(0, head.size(), head) != 0) return std::nullopt;
  std::string rest = line.substr(head.size());
  if (!rest.empty() && rest[0] == '"') {
    size_t close = rest.find('"', 1);
    if (close == std::string::npos) return std::nullopt;
    return unescape(rest.substr(1, close - 1));
  }
  return unescape(rest.substr(0, rest.find(' ')));
}

std::vector<std::string> page_lines(const std::string& page) {
  std::vector<std::string> lines;
  std::istringstream in(page);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines of one section (from its .SH or .SS heading to the next heading of that level).
std::vector<std::string> section(const std::vector<std::string>& lines, const std::string& heading) {
  std::vector<std::string> out;
  bool in = false;
  const std::string level = heading.substr(0, 3);
  for (const std::string& l : lines) {
    if (l == heading) {
      in = true;
    } else if (in && (l.compare(0, 3, level) == 0 || l.compare(0, 3, ".SH") == 0)) {
      break;
    } else if (in) {
      out.push_back(l);
    }
  }
  EXPECT_TRUE(in) << "no section " << heading;
  return out;
}

// One explained line of the sample: the line as the page shows it, the item number, the
// setting and its value.
struct Explained {
  std::string line;
  int item = 0;
  std::string setting;
  std::string value;
};

// Each entry reads: .TP / .B "line" / Item N sets / .B setting / to / .BR "value" : ...
std::vector<Explained> explained_lines(const std::vector<std::string>& sample_section) {
  std::vector<Explained> out;
  const std::regex item_line(R"(Item (\d+) sets)");
  for (size_t i = 0; i < sample_section.size(); ++i) {
    if (sample_section[i] != ".TP") continue;
    if (i + 5 >= sample_section.size()) {
      ADD_FAILURE() << "entry cut short at line " << i;
      break;
    }
    Explained e;
    std::smatch m;
    auto line = first_argument(sample_section[i + 1], ".B");
    auto setting = first_argument(sample_section[i + 3], ".B");
    auto value = first_argument(sample_section[i + 5], ".BR");
    if (!line || !std::regex_match(sample_section[i + 2], m, item_line) || !setting ||
        sample_section[i + 4] != "to" || !value) {
      ADD_FAILURE() << "entry not in the form the test reads, at: " << sample_section[i + 1];
      continue;
    }
    e.line = *line;
    e.item = std::stoi(m[1]);
    e.setting = *setting;
    e.value = *value;
    out.push_back(e);
  }
  return out;
}

class SampleParameterFile : public testing::Test {
 protected:
  std::vector<std::string> page = page_lines(source_file("man/vortalux.1"));
  std::string sample = source_file("man/QZ.PRM.sample");
};

TEST_F(SampleParameterFile, ThePageHasAnEntryPerSettingInFileOrder) {
  std::vector<std::string> entries;
  const std::regex entry(R"re(\.B "(\d+) (\w+)")re");
  for (const std::string& l : section(page, ".SS Settings")) {
    std::smatch m;
    if (std::regex_match(l, m, entry)) entries.push_back(m[1].str() + " " + m[2].str());
  }
  std::vector<std::string> wanted;
  for (size_t k = 0; k < std::size(fields); ++k) wanted.push_back(std::to_string(k + 1) + " " + fields[k].name);
  EXPECT_EQ(entries, wanted);
}

TEST_F(SampleParameterFile, EachLineIsTheOneThePageShowsAndSetsTheValueItSays) {
  std::vector<Explained> explained = explained_lines(section(page, ".SS \"A sample parameter file\""));

  // The sample is written as the board writes it: every line ends in CR LF.
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < sample.size()) {
    size_t end = sample.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "a line without CR LF at byte " << at;
    lines.push_back(sample.substr(at, end - at));
    at = end + 2;
  }
  ASSERT_EQ(lines.size(), explained.size()) << "the page explains another number of lines";
  for (size_t k = 0; k < lines.size(); ++k) EXPECT_EQ(explained[k].line, lines[k]) << "line " << k + 1;

  FakePlatform fp;
  fp.fs.add_dir("\\PLUMO");
  fp.fs.add_file("\\PLUMO\\QZ.PRM", sample);
  RunState run(fp.platform());
  read_parameters(run);

  std::map<std::string, const Explained*> by_setting;
  for (const Explained& e : explained) {
    EXPECT_TRUE(by_setting.emplace(e.setting, &e).second) << e.setting << " is set twice";
  }
  int previous_item = 0;
  for (size_t k = 0; k < std::size(fields); ++k) {
    const SettingField& f = fields[k];
    auto found = by_setting.find(f.name);
    if (found == by_setting.end()) {
      // A setting whose item the file does not hold keeps the empty value.
      EXPECT_EQ(value_text(Settings{}, f), value_text(run.settings, f)) << f.name;
      continue;
    }
    const Explained& e = *found->second;
    EXPECT_EQ(e.item, static_cast<int>(k + 1)) << f.name << " has another item number";
    EXPECT_GT(e.item, previous_item) << f.name << " is explained out of file order";
    previous_item = e.item;
    EXPECT_EQ(e.value, value_text(run.settings, f)) << f.name;
    by_setting.erase(found);
  }
  for (const auto& [name, e] : by_setting) ADD_FAILURE() << "the page sets an unknown setting " << name;
}

}  // namespace
}  // namespace vortalux
