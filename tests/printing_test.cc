// The printed copy of whole runs of the built program on the demo board: through a stand-in
// print client that refuses the copy after some of it, and through a real CUPS scheduler
// of the test's own with a PDF queue.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/code_page.h"
#include "report/fields.h"
#include "report/print_pages.h"
#include "test_programs.h"

extern char** environ;

namespace vortalux {
namespace {

namespace fs = std::filesystem;
using test_programs::shell_quoted;
using test_programs::slurp;
using test_programs::put;

// Runs a shell command; its standard output, and whether it ended with 0.
bool shell(const std::string& cmd, std::string* out = nullptr) {
  std::string full = cmd + (out ? "" : " >/dev/null 2>&1");
  FILE* p = popen(full.c_str(), "r");
  if (!p) return false;
  std::string text;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) text.append(buf, n);
  int w = pclose(p);
  if (out) *out = text;
  return w != -1 && WIFEXITED(w) && WEXITSTATUS(w) == 0;
}

struct Outcome {
  int status = -1;
  std::string out, err;
};

// The bulletin without its form feed line, which is not printed, behind the blank line the
// copy begins with: the printed copy in code page 437.
std::string printed_copy_of(const std::string& bulletin) {
  EXPECT_EQ(bulletin.substr(0, 3), "\f\r\n");
  return " \r\n" + bulletin.substr(3);
}

class Printing : public testing::Test {
 protected:
  void SetUp() override {
    if (std::string why = test_programs::missing_for_program_tests(); !why.empty()) GTEST_SKIP() << why;
    binary_ = test_programs::built_program();
    // /tmp rather than TMPDIR: the scheduler's socket path must stay short.
    top_ = test_programs::new_scratch_folder("print", true);
    ASSERT_FALSE(top_.empty());
    // The scheduler's filters run as its own user, which must reach the folders below.
    fs::permissions(top_, fs::perms::all & ~(fs::perms::group_write | fs::perms::others_write));
    made_ = top_ / "made";
    ASSERT_NO_FATAL_FAILURE(generate(made_, "--set exit_to_dos=1"));
  }

  // The demo drive with print_copy and the cumulative table on.
  void generate(const fs::path& drive, const std::string& more) {
    std::string cmd = shell_quoted(VORTALUX_PYTHON) + " " +
                      shell_quoted(std::string(VORTALUX_SOURCE_DIR) + "/tools/make_demo_bbs.py") + " " +
                      shell_quoted(drive.string()) + " --set print_copy=1 --set show_cumulative_stats=1 " + more;
    ASSERT_TRUE(shell(cmd)) << cmd;
  }
  // A board of about 500 users: a month of 508 calls a day, from the long-log generator.
  void generate_big(const fs::path& drive) {
    std::string cmd = shell_quoted(VORTALUX_PYTHON) + " " +
                      shell_quoted(std::string(VORTALUX_SOURCE_DIR) + "/bench/make_big_log.py") + " " +
                      shell_quoted(drive.string()) +
                      " --days 31 --calls-per-day 508 --end 11/30/26 --whole --set print_copy=1"
                      " --set show_cumulative_stats=1 --set exit_to_dos=1";
    ASSERT_TRUE(shell(cmd)) << cmd;
  }
  void TearDown() override {
    if (!top_.empty()) fs::remove_all(top_);
  }

  // A fresh copy of the demo drive for each run.
  fs::path fresh_drive(const std::string& name) {
    fs::path d = top_ / name;
    fs::remove_all(d);
    fs::copy(made_, d, fs::copy_options::recursive);
    return d;
  }

  Outcome run(const fs::path& drive, const std::string& env, const std::string& args) {
    fs::path out = top_ / "out", err = top_ / "err";
    std::string cmd = "cd " + shell_quoted(drive.string()) + " && env " + env + " " + shell_quoted(binary_) + " " + args + " >" +
                      shell_quoted(out.string()) + " 2>" + shell_quoted(err.string()) + " </dev/null";
    int w = std::system(cmd.c_str());
    Outcome o;
    if (w != -1 && WIFEXITED(w)) o.status = WEXITSTATUS(w);
    o.out = slurp(out);
    o.err = slurp(err);
    return o;
  }

  std::string binary_;
  fs::path top_, made_;
};

// --- a stand-in print client ---------------------------------------------------------------

// Keeps its arguments and the bytes it reads; reads all and ends with 0 when told "all",
// else reads the first N bytes (or all, with "end") and refuses with a message.
constexpr const char* stand_in_lp = R"(#!/bin/sh
echo "$*" >> "$VX_LP_DIR/calls"
case "$VX_LP_READS" in
  all) cat > "$VX_LP_DIR/copy"; exit 0 ;;
  end) cat > "$VX_LP_DIR/copy" ;;
  *) head -c "$VX_LP_READS" > "$VX_LP_DIR/copy" ;;
esac
echo "lp: stand-in refused the job after $VX_LP_READS bytes" >&2
exit 1
)";

// However early or late the print client refuses the copy, every run ends the same way:
// completed, the new bulletin written, one job only, and one line on standard error that
// names the queue and the client's words. Five runs of each case.
TEST_F(Printing, AQueueThatRefusesTheCopyNeverCostsTheBulletin) {
  fs::path bin = top_ / "bin", lp_dir = top_ / "lp";
  put(bin / "lp", stand_in_lp, fs::perms::owner_all);
  fs::create_directories(lp_dir);
  auto env = [&](const std::string& reads) {
    return "PATH=" + shell_quoted(bin.string() + ":" + std::getenv("PATH")) + " VX_LP_DIR=" + shell_quoted(lp_dir.string()) +
           " VX_LP_READS=" + reads;
  };

  fs::path clean_drive = fresh_drive("clean");
  Outcome clean = run(clean_drive, env("all"), "--printer STAND-IN --printer-raw");
  ASSERT_EQ(clean.status, 0) << clean.err;
  ASSERT_EQ(clean.err, "");
  const std::string bulletin = slurp(clean_drive / "BBS" / "BULLET1.BBS");
  const std::string copy = slurp(lp_dir / "copy");
  ASSERT_EQ(copy, printed_copy_of(bulletin));
  ASSERT_EQ(slurp(lp_dir / "calls"), "-s -t BULLET1.BBS 11/01/26-11/30/26 -d STAND-IN\n");
  const size_t cumulative = copy.find("[ Cumulative User Stats ]");
  ASSERT_NE(cumulative, std::string::npos);
  ASSERT_GT(copy.size(), 5000u + 1000u);
  const size_t last_line = copy.rfind("\r\n", copy.size() - 3) + 2;

  struct Case {
    const char* what;
    std::string reads;
  } cases[] = {
      {"after 0 bytes", "0"},
      {"after 1 byte", "1"},
      {"after 80 bytes", "80"},
      {"after 5000 bytes", "5000"},
      {"at the cumulative table", std::to_string(cumulative)},
      {"in the last line", std::to_string(last_line + 10)},
      {"at the end", "end"},
  };
  for (const auto& c : cases) {
    for (int k = 0; k < 5; ++k) {
      SCOPED_TRACE(std::string(c.what) + ", run " + std::to_string(k + 1));
      fs::remove(lp_dir / "calls");
      fs::path drive = fresh_drive("refused");
      for (bool raw : {true, false}) {
        Outcome o = run(drive, env(c.reads), raw ? "--printer STAND-IN --printer-raw" : "--printer STAND-IN");
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err, "vortalux: warning: print queue STAND-IN refused the printed copy (lp: stand-in refused the job after " +
                             c.reads + " bytes); printing is off\n");
        EXPECT_EQ(slurp(drive / "BBS" / "BULLET1.BBS"), bulletin);
        EXPECT_FALSE(test_programs::temporary_file_in(drive / "BBS"));
        EXPECT_FALSE(fs::exists(drive / "BBS" / "BULLET1.$PR"));
        if (raw) {
          const std::string got = slurp(lp_dir / "copy");
          EXPECT_EQ(copy.substr(0, got.size()), got);
        }
      }
      // One job per run: printing was off once the copy was refused.
      EXPECT_EQ(slurp(lp_dir / "calls"), "-s -t BULLET1.BBS 11/01/26-11/30/26 -d STAND-IN\n"
                                         "-s -t BULLET1.BBS 11/01/26-11/30/26 -d STAND-IN\n");
    }
  }
}

// The refusal's line is written before the menu program takes over.
TEST_F(Printing, TheRefusalIsSaidBeforeTheHandOff) {
  fs::path bin = top_ / "bin", lp_dir = top_ / "lp", drive = top_ / "menu";
  put(bin / "lp", stand_in_lp, fs::perms::owner_all);
  fs::create_directories(lp_dir);
  ASSERT_NO_FATAL_FAILURE(generate(drive, "--set exit_to_dos=0"));
  std::string cmd = "cd " + shell_quoted(drive.string()) + " && env PATH=" +
                    shell_quoted(bin.string() + ":" + std::getenv("PATH")) + " VX_LP_DIR=" +
                    shell_quoted(lp_dir.string()) + " VX_LP_READS=0 " + shell_quoted(binary_) + " </dev/null 2>&1";
  std::string out;
  EXPECT_TRUE(shell(cmd, &out));
  EXPECT_EQ(out,
            "vortalux: warning: the default print queue refused the printed copy (lp: stand-in refused the job after 0 "
            "bytes); printing is off\nMENU.EXE started: vortalux handed over\n");
  EXPECT_TRUE(fs::exists(drive / "BBS" / "BULLET1.BBS"));
}

// Without a print client the run completes and says once why nothing was printed.
TEST_F(Printing, WithoutAPrintClientTheRunSaysSo) {
  fs::path drive = fresh_drive("no-lp");
  Outcome o = run(drive, "PATH=" + shell_quoted((top_ / "empty").string()), "");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "vortalux: warning: the printed copy is not printed: lp is not on PATH\n");
  EXPECT_TRUE(fs::exists(drive / "BBS" / "BULLET1.BBS"));
}

// --- pages -----------------------------------------------------------------------------------

const std::string rule_line(76, '-');

std::vector<std::string> lines_of(const std::string& copy) {
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t end; (end = copy.find("\r\n", at)) != std::string::npos; at = end + 2) lines.push_back(copy.substr(at, end - at));
  if (at < copy.size()) lines.push_back(copy.substr(at));
  return lines;
}

std::vector<LineShape> shapes_of(const std::vector<std::string>& lines) {
  std::vector<LineShape> shapes;
  for (const auto& l : lines) shapes.push_back(shape_of_line(l));
  return shapes;
}

int printed_rows(const std::string& line) { return std::max<int>(1, static_cast<int>((line.size() + 79) / 80)); }
bool is_blank(const std::string& line) { return line.find_first_not_of(' ') == std::string::npos; }

// What a queue that reads text is sent for these pages: UTF-8 lines with CR LF, the last
// of each page with CR and a form feed.
std::string paged_utf8(const std::vector<std::string>& lines, const std::vector<PrintPage>& pages) {
  std::string out;
  for (const PrintPage& p : pages) {
    for (size_t r : p.repeated) append_glyphs_utf8(out, lines[r]), out += "\r\n";
    for (size_t i = p.first; i < p.end; ++i) append_glyphs_utf8(out, lines[i]), out += "\r\n";
    out[out.size() - 1] = '\f';
  }
  return out;
}

// Checks of a copy's lines laid out on pages, given the page of each line (-1: not
// printed) and whether a page shows the user table's column heading:
// - every block between two rules that fits on a page of page_lines, with its two rules,
//   has its lines and its closing rule on one page;
// - every row of the user table and of the cumulative table is on a page with the
//   heading, and a row's second line (after a long name) on the row's page.
// Returns the number of pages with table rows.
int expect_whole_blocks_and_headed_tables(const std::vector<std::string>& lines, const std::vector<int>& page_of,
                                          int page_lines, const std::function<bool(int)>& headed) {
  size_t open = std::string::npos;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != rule_line) continue;
    if (open != std::string::npos && i > open + 1) {
      int rows = 2;
      bool gap = true;
      for (size_t k = open + 1; k < i; ++k) rows += printed_rows(lines[k]), gap = gap && is_blank(lines[k]);
      if (!gap && rows <= page_lines) {
        for (size_t k = open + 1; k <= i; ++k) {
          if (is_blank(lines[k])) continue;
          EXPECT_EQ(page_of[k], page_of[i]) << "the block of lines " << open + 2 << " to " << i << " is cut at line "
                                            << k + 1 << ": " << lines[k];
        }
      }
    }
    open = i;
  }
  const std::regex row("^[ 0-9]{3} - .*");
  bool in_table = false, had_row = false;
  std::set<int> table_pages;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == user_table_heading) {
      in_table = true;
      had_row = false;
    } else if (in_table && std::regex_match(lines[i], row)) {
      had_row = true;
      table_pages.insert(page_of[i]);
      EXPECT_TRUE(headed(page_of[i])) << "page " << page_of[i] + 1 << " has no heading above line " << i + 1 << ": "
                                      << lines[i];
    } else if (in_table && had_row && lines[i] == rule_line) {
      in_table = false;
    } else if (in_table && had_row && lines[i].find_first_not_of(' ') >= user_row_counts_column) {
      EXPECT_EQ(page_of[i], page_of[i - 1]) << "the row of line " << i << " is cut";
    }
  }
  return static_cast<int>(table_pages.size());
}

// The layout's own pages checked: no page holds more than page_lines printed lines, the
// lines come in order and only blank lines are left out, then the checks above.
int expect_sound_pages(const std::vector<std::string>& lines, const std::vector<PrintPage>& pages, int page_lines) {
  std::vector<int> page_of(lines.size(), -1);
  size_t next = 0;
  for (size_t p = 0; p < pages.size(); ++p) {
    const PrintPage& page = pages[p];
    int rows = 0;
    for (size_t r : page.repeated) {
      EXPECT_LT(r, page.first);
      rows += printed_rows(lines[r]);
    }
    EXPECT_GE(page.first, next);
    for (size_t i = next; i < page.first && i < lines.size(); ++i) EXPECT_TRUE(is_blank(lines[i])) << "line " << i + 1;
    EXPECT_LT(page.first, page.end);
    for (size_t i = page.first; i < page.end && i < lines.size(); ++i) page_of[i] = static_cast<int>(p), rows += printed_rows(lines[i]);
    EXPECT_LE(rows, page_lines) << "page " << p + 1;
    next = page.end;
  }
  EXPECT_EQ(next, lines.size());
  return expect_whole_blocks_and_headed_tables(lines, page_of, page_lines, [&](int p) {
    const PrintPage& page = pages[static_cast<size_t>(p)];
    for (size_t r : page.repeated) {
      if (lines[r] == user_table_heading) return true;
    }
    for (size_t i = page.first; i < page.end; ++i) {
      if (lines[i] == user_table_heading) return true;
    }
    return false;
  });
}

// The demo board's copy and that of a board of 500 users, printed through a print client
// that reads text: it is sent the copy on the layout's pages, named after the bulletin;
// the pages keep every block whole and head every page of the user tables, at the
// default page of 66 lines and at other lengths. --printer-raw sends the bulletin's
// bytes as they are.
TEST_F(Printing, PagesOfTheDemoBoardAndOfA500UserBoard) {
  fs::path bin = top_ / "bin", lp_dir = top_ / "lp";
  put(bin / "lp", stand_in_lp, fs::perms::owner_all);
  fs::create_directories(lp_dir);
  const std::string env = "PATH=" + shell_quoted(bin.string() + ":" + std::getenv("PATH")) +
                          " VX_LP_DIR=" + shell_quoted(lp_dir.string()) + " VX_LP_READS=all";
  fs::path big = top_ / "big";
  ASSERT_NO_FATAL_FAILURE(generate_big(big));
  struct Board {
    const char* what;
    fs::path drive;
    const char* title;
    int users;
  } boards[] = {
      {"demo board", made_, "BULLET1.BBS 11/01/26-11/30/26", 20},
      {"500-user board", big, "BULLET1.BBS 10/31/26-11/30/26", 500},
  };
  for (const Board& b : boards) {
    SCOPED_TRACE(b.what);
    fs::remove(lp_dir / "calls");
    Outcome o = run(b.drive, env, "--printer STAND-IN");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(slurp(lp_dir / "calls"), std::string("-s -t ") + b.title + " -d STAND-IN\n");
    const std::string copy = printed_copy_of(slurp(b.drive / "BBS" / "BULLET1.BBS"));
    const std::vector<std::string> lines = lines_of(copy);
    size_t rows = 0;
    for (const auto& l : lines) rows += std::regex_match(l, std::regex("^[ 0-9]{3} - .*"));
    ASSERT_GE(rows, 2u * b.users);
    const std::vector<PrintPage> pages = lay_out_pages(shapes_of(lines), 66);
    EXPECT_EQ(slurp(lp_dir / "copy"), paged_utf8(lines, pages));
    const int table_pages = expect_sound_pages(lines, pages, 66);
    if (b.users >= 500) {
      EXPECT_GE(table_pages, 14);
    }
    for (int n : {10, 13, 23, 40, 60, 100, 1000}) {
      SCOPED_TRACE("pages of " + std::to_string(n) + " lines");
      expect_sound_pages(lines, lay_out_pages(shapes_of(lines), n), n);
    }

    o = run(b.drive, env, "--printer STAND-IN --page-lines 40");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(slurp(lp_dir / "copy"), paged_utf8(lines, lay_out_pages(shapes_of(lines), 40)));
    o = run(b.drive, env, "--printer STAND-IN --printer-raw");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(slurp(lp_dir / "copy"), copy);
  }
}

// --- a real CUPS scheduler ------------------------------------------------------------------

bool valid_utf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return false;
    for (size_t k = 1; k < len; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += len;
  }
  return true;
}

// A scheduler of the test's own: its configuration, spool, cache, state and log folders and
// its socket in the test's folder, a cups-pdf queue writing into the test's folder, stopped
// by its PID at the end. cups-pdf reads its settings from a fixed folder (/etc/cups): the
// queue's device URI names a settings file of its own there, removed at the end.
class TestScheduler {
 public:
  explicit TestScheduler(const fs::path& dir) : dir_(dir), queue_("vortalux-test-" + std::to_string(getpid())) {}
  ~TestScheduler() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status;
      waitpid(pid_, &status, 0);
    }
    if (!pdf_settings_.empty()) fs::remove(pdf_settings_);
  }

  const std::string& queue() const { return queue_; }
  fs::path pdf_folder() const { return dir_ / "pdf"; }
  fs::path spool() const { return dir_ / "spool"; }
  std::string env() const { return "CUPS_SERVER=" + shell_quoted((dir_ / "cups.sock").string()); }
  std::string error_log() const { return slurp(dir_ / "log" / "error_log"); }

  // Empty when the scheduler and its queue are ready, otherwise what went wrong.
  std::string start() {
    for (const char* d : {"etc", "spool", "cache", "state", "log", "pdf", "pdf-spool"}) {
      fs::create_directories(dir_ / d);
      fs::permissions(dir_ / d, fs::perms::all & ~(fs::perms::group_write | fs::perms::others_write));
    }
    // The filters, which run as the scheduler's user, make their temporary files here.
    fs::create_directories(dir_ / "tmp");
    fs::permissions(dir_ / "tmp", fs::perms::all | fs::perms::sticky_bit);
    const std::string d = dir_.string();
    put(dir_ / "etc" / "cups-files.conf",
        "ServerRoot " + d + "/etc\nRequestRoot " + d + "/spool\nCacheDir " + d + "/cache\nStateDir " + d +
            "/state\nTempDir " + d + "/tmp\nErrorLog " + d + "/log/error_log\nAccessLog " + d +
            "/log/access_log\nPageLog " + d + "/log/page_log\nPrintcap " + d +
            "/printcap\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\nSystemGroup root\n");
    // Only the socket, no network port; the documents of every job are kept.
    put(dir_ / "etc" / "cupsd.conf",
        "Listen " + d + "/cups.sock\nLogLevel debug\nBrowsing Off\nPreserveJobFiles Yes\nPreserveJobHistory Yes\n"
        "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
        "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
    pdf_settings_ = "/etc/cups/cups-pdf-" + queue_ + ".conf";
    {
      std::ofstream f(pdf_settings_);
      f << "Out " << d << "/pdf\nSpool " << d << "/pdf-spool\nLog " << d << "/log\nAnonDirName " << d
        << "/pdf\nGrp root\n";
      if (!f) {
        pdf_settings_.clear();
        return "cannot write cups-pdf's settings into /etc/cups";
      }
    }
    std::vector<std::string> args = {"/usr/sbin/cupsd", "-f", "-c", d + "/etc/cupsd.conf", "-s",
                                     d + "/etc/cups-files.conf"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, (d + "/log/cupsd.out").c_str(), O_WRONLY | O_CREAT, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      pid_ = -1;
      return "cannot start cupsd";
    }
    bool up = false;
    for (int i = 0; i < 100 && !up; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      // lpstat ends with 0 either way: its words tell.
      std::string said;
      up = shell("env " + env() + " lpstat -r", &said) && said == "scheduler is running\n";
    }
    if (!up) return "the scheduler did not start: " + slurp(dir_ / "log" / "cupsd.out") + error_log();
    // A page of Letter with half-inch margins at 6 lines and 12 characters an inch: 60 lines
    // of up to 90 characters.
    std::string out;
    if (!shell("env " + env() + " lpadmin -p " + queue_ + " -E -v cups-pdf:/" + queue_ +
                   " -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd -o PageSize-default=Letter -o lpi-default=6"
                   " -o cpi-default=12 -o page-top-default=36 -o page-bottom-default=36"
                   " -o page-left-default=36 -o page-right-default=36 2>&1",
               &out)) {
      return "lpadmin: " + out;
    }
    return "";
  }

  // Waits until job `id` is among the completed jobs.
  bool wait_for_job(int id) {
    const std::string name = queue_ + "-" + std::to_string(id) + " ";
    for (int i = 0; i < 600; ++i) {
      std::string out;
      shell("env " + env() + " lpstat -W completed -o " + queue_, &out);
      if (out.find(name) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // The document of job `id` as the scheduler spooled it.
  std::string document(int id) const {
    char name[32];
    std::snprintf(name, sizeof name, "d%05d-001", id);
    return slurp(spool() / name);
  }

  // The scheduler's log lines about job `id`.
  std::vector<std::string> job_log(int id) const {
    std::vector<std::string> lines;
    std::istringstream in(error_log());
    const std::string tag = "[Job " + std::to_string(id) + "] ";
    for (std::string l; std::getline(in, l);) {
      if (l.find(tag) != std::string::npos) lines.push_back(l);
    }
    return lines;
  }

 private:
  fs::path dir_;
  std::string queue_;
  std::string pdf_settings_;
  pid_t pid_ = -1;
};

std::string missing_cups() {
  if (geteuid() != 0) return "not root: the scheduler runs the cups-pdf backend as root only when it is root itself";
  for (const char* p : {"/usr/sbin/cupsd", "/usr/lib/cups/backend/cups-pdf", "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd",
                        "/usr/lib/cups/filter/texttopdf", "/etc/cups"}) {
    if (!fs::exists(p)) return std::string(p) + " is not installed";
  }
  for (const char* tool : {"lp", "lpstat", "lpadmin", "pdfinfo"}) {
    if (!shell(std::string("command -v ") + tool)) return std::string(tool) + " is not installed";
  }
  return "";
}

// A line as pdftotext shows it: UTF-8, runs of blanks as one, none at either end.
std::string shown(const std::string& utf8) {
  std::string out;
  for (char ch : utf8) {
    if (ch == ' ' || ch == '\t') {
      if (!out.empty() && out.back() != ' ') out.push_back(' ');
    } else {
      out.push_back(ch);
    }
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The text of each page of a PDF, by pdftotext -layout, as its shown lines that are not
// blank.
std::vector<std::vector<std::string>> pdf_pages(const fs::path& pdf) {
  std::string text;
  EXPECT_TRUE(shell("pdftotext -layout " + shell_quoted(pdf.string()) + " -", &text));
  std::vector<std::vector<std::string>> pages;
  std::istringstream in(text);
  std::string page;
  while (std::getline(in, page, '\f')) {
    pages.emplace_back();
    std::istringstream page_in(page);
    for (std::string l; std::getline(page_in, l);) {
      if (std::string t = shown(l); !t.empty()) pages.back().push_back(t);
    }
  }
  // The text ends with a form feed after the last page.
  if (!pages.empty() && pages.back().empty()) pages.pop_back();
  return pages;
}

size_t count_of(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

TEST_F(Printing, ThroughARealCupsQueue) {
  std::string missing = missing_cups();
  if (!missing.empty()) GTEST_SKIP() << "CUPS test skipped: " << missing;
  TestScheduler cups(top_ / "cups");
  std::string trouble = cups.start();
  ASSERT_EQ(trouble, "");

  // The 500-user board's copy on pages of the queue's 60 lines: the spooled document is
  // the copy's pages in UTF-8 with their rules and chart blocks, the job went through the
  // filters without an error, and the PDF has the layout's pages, on which every block
  // is whole and every page of the user tables shows their heading.
  fs::path big = top_ / "big";
  ASSERT_NO_FATAL_FAILURE(generate_big(big));
  Outcome o = run(big, cups.env(), "--printer " + cups.queue() + " --page-lines 60");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  const std::string bulletin = slurp(big / "BBS" / "BULLET1.BBS");
  const std::vector<std::string> lines = lines_of(printed_copy_of(bulletin));
  const std::vector<PrintPage> layout = lay_out_pages(shapes_of(lines), 60);
  ASSERT_TRUE(cups.wait_for_job(1)) << cups.error_log();

  const std::string document = cups.document(1);
  EXPECT_TRUE(valid_utf8(document));
  EXPECT_EQ(document, paged_utf8(lines, layout));
  ASSERT_GT(count_of(bulletin, "\xDB"), 100u);
  ASSERT_GT(count_of(bulletin, "\xB1"), 10u);
  EXPECT_EQ(count_of(document, "\u2588"), count_of(bulletin, "\xDB"));  // full block
  EXPECT_EQ(count_of(document, "\u2584"), count_of(bulletin, "\xDC"));  // lower half block
  EXPECT_EQ(count_of(document, "\u2592"), count_of(bulletin, "\xB1"));  // medium shade

  std::vector<std::string> log = cups.job_log(1);
  bool completed = false;
  for (const auto& l : log) {
    EXPECT_NE(l.substr(0, 2), "E ") << l;
    EXPECT_EQ(l.find("filter errors"), std::string::npos) << l;
    if (l.find("Job completed.") != std::string::npos) completed = true;
  }
  EXPECT_TRUE(completed) << cups.error_log();

  std::vector<fs::path> pdfs;
  for (const auto& e : fs::directory_iterator(cups.pdf_folder())) pdfs.push_back(e.path());
  ASSERT_EQ(pdfs.size(), 1u);
  std::string info;
  ASSERT_TRUE(shell("pdfinfo " + shell_quoted(pdfs[0].string()), &info));
  EXPECT_NE(info.find("Pages:           " + std::to_string(layout.size()) + "\n"), std::string::npos) << info;
  // The job's title names the bulletin and its period.
  EXPECT_NE(info.find("BULLET1.BBS 10/31/26-11/30/26"), std::string::npos) << info;
  // The queue's text filter embeds its font without a map back to Unicode, so the PDF's
  // text shows which glyphs stand where, not which characters: each page of the PDF
  // holds as many lines as the layout's page, and the layout's pages are sound.
  const auto pages = pdf_pages(pdfs[0]);
  ASSERT_EQ(pages.size(), layout.size());
  for (size_t p = 0; p < layout.size(); ++p) {
    size_t shown_lines = 0;
    for (size_t r : layout[p].repeated) shown_lines += !is_blank(lines[r]);
    for (size_t i = layout[p].first; i < layout[p].end; ++i) shown_lines += !is_blank(lines[i]);
    EXPECT_EQ(pages[p].size(), shown_lines) << "page " << p + 1;
  }
  EXPECT_GE(expect_sound_pages(lines, layout, 60), 16);

  // The copy as the bulletin's bytes: the spooled document is code page 437, unchanged.
  fs::path raw_drive = fresh_drive("raw");
  o = run(raw_drive, cups.env(), "--printer " + cups.queue() + " --printer-raw");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  ASSERT_TRUE(cups.wait_for_job(2)) << cups.error_log();
  EXPECT_EQ(cups.document(2), printed_copy_of(slurp(raw_drive / "BBS" / "BULLET1.BBS")));

  // A queue that does not exist refuses the copy: the run completes, printing is off and
  // lp's own words are on standard error.
  fs::path missing_drive = fresh_drive("missing");
  o = run(missing_drive, cups.env(), "--printer no-such-queue");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err.rfind("vortalux: warning: print queue no-such-queue refused the printed copy (lp: ", 0), 0u) << o.err;
  EXPECT_NE(o.err.find("; printing is off\n"), std::string::npos) << o.err;
  EXPECT_EQ(slurp(missing_drive / "BBS" / "BULLET1.BBS").size(), slurp(raw_drive / "BBS" / "BULLET1.BBS").size());
}

}  // namespace
}  // namespace vortalux
