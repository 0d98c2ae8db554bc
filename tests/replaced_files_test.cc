// The built program on demo drives whose written files meet what other processes leave:
// symbolic links planted at the files' names and at their temporary names, stale
// temporary files, a full disk (a small tmpfs, as root), and on a small ext4 image the
// flushes and renames the program makes (strace, as root).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "test_programs.h"

namespace vortalux {
namespace {

namespace fs = std::filesystem;
using test_programs::shell_quoted;
using test_programs::slurp;
using test_programs::put;

bool is_link(const fs::path& p) { return fs::is_symlink(fs::symlink_status(p)); }

bool have(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// The files a run writes, below the drive root.
const char* const written_files[] = {"BBS/BULLET1.BBS", "PLUMO/LOG3.LST", "PLUMO/HF.DAT"};

// What the old files hold before a run, so that a kept one can be told from a new one.
const std::map<std::string, std::string> old_texts = {
    {"BBS/BULLET1.BBS", "OLD BULLETIN\r\n"},
    {"PLUMO/LOG3.LST", "OLD EVENT LIST\r\n"},
    {"PLUMO/HF.DAT", "OLD POPULAR FILES\r\n"},
};

using test_programs::Outcome;

class ReplacedFiles : public testing::Test {
 protected:
  void SetUp() override {
    if (std::string why = test_programs::missing_for_program_tests(); !why.empty()) GTEST_SKIP() << why;
    binary_ = test_programs::built_program();
    top_ = test_programs::new_scratch_folder("replaced");
    ASSERT_FALSE(top_.empty());
    // One demo drive over a long period, so that the event list is many blocks long;
    // every case runs in a copy of it.
    made_ = top_ / "made";
    std::string cmd = test_programs::demo_tree_command(made_, {"period_start=10/15/26", "period_end=12/06/26"},
                                                       top_ / "generator.log");
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    for (const auto& [rel, text] : old_texts) put(made_ / rel, text);
    // What a run without anything planted writes.
    fs::path ref = copy_of_made("reference");
    Outcome o = run(ref);
    ASSERT_EQ(o.status, 0) << o.err;
    for (const char* f : written_files) new_texts_[f] = slurp(ref / f);
    ASSERT_GT(new_texts_["PLUMO/LOG3.LST"].size(), 16384u);
  }
  void TearDown() override {
    for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it) {
      std::system(("umount " + shell_quoted(it->string()) + " 2>/dev/null").c_str());
    }
    if (!top_.empty()) fs::remove_all(top_);
  }

  fs::path copy_of_made(const std::string& name, fs::path under = {}) {
    fs::path to = (under.empty() ? top_ : under) / name;
    fs::copy(made_, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    return to;
  }

  // Runs the program in `drive` through sh, which runs `before` and then becomes the
  // program: the program has the shell's process id, so `before` can name the program's
  // own temporary files as "NAME.$$.$$$". strace, when given, traces the program.
  Outcome run(const fs::path& drive, const std::string& before = "", const std::string& strace = "") {
    std::string script = before + " exec " + strace + " " + shell_quoted(binary_);
    return test_programs::run_command("cd " + shell_quoted(drive.string()) + " && sh -c " + shell_quoted(script), top_);
  }

  // Every entry below dir, as "relative-path kind contents-or-link".
  static std::vector<std::string> listing(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
      std::string rel = fs::relative(e.path(), dir).string();
      if (is_link(e.path())) {
        out.push_back(rel + " link " + fs::read_symlink(e.path()).string());
      } else if (e.is_regular_file()) {
        out.push_back(rel + " file " + slurp(e.path()));
      } else {
        out.push_back(rel + " dir");
      }
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  // Temporary files left in the drive's two folders, other than those planted.
  static std::vector<std::string> temporaries(const fs::path& drive, const std::vector<std::string>& planted) {
    std::vector<std::string> out;
    for (const char* dir : {"BBS", "PLUMO"}) {
      for (const auto& e : fs::directory_iterator(drive / dir)) {
        std::string rel = std::string(dir) + "/" + e.path().filename().string();
        if (rel.ends_with(".$$$") && std::find(planted.begin(), planted.end(), rel) == planted.end()) out.push_back(rel);
      }
    }
    return out;
  }

  // Mounts a file system of its own at `at` (made first); false when that cannot be done.
  bool mount(const std::string& how, const fs::path& at) {
    fs::create_directories(at);
    if (std::system((how + " " + shell_quoted(at.string()) + " >/dev/null 2>&1").c_str()) != 0) return false;
    mounts_.push_back(at);
    return true;
  }

  std::string binary_;
  fs::path top_, made_;
  std::map<std::string, std::string> new_texts_;
  std::vector<fs::path> mounts_;
};

// A symbolic link at a written file's name is replaced by the new file and what it leads
// to stays as it was; a link at one of the program's temporary names (its own per-run
// name, or the fixed name BULLETn.$$$ beside the bulletin) is passed by. Outside
// the drive nothing changes.
TEST_F(ReplacedFiles, LinksPlantedAtEveryWrittenFileLeaveTheOutsideAlone) {
  enum class At { name, run_temporary, old_temporary };
  enum class To { file, nothing, folder };
  struct Case {
    const char* what;
    At at;
    To to;
  } cases[] = {
      {"link at the name to an outside file", At::name, To::file},
      {"link at the name to nothing", At::name, To::nothing},
      {"link at the name to an outside folder", At::name, To::folder},
      {"link at the run's temporary name to an outside file", At::run_temporary, To::file},
      {"link at the run's temporary name to nothing", At::run_temporary, To::nothing},
      {"link at the old temporary name to an outside file", At::old_temporary, To::file},
  };
  int n = 0;
  for (const char* file : written_files) {
    for (const auto& c : cases) {
      if (c.at == At::old_temporary && std::string(file) != "BBS/BULLET1.BBS") continue;
      SCOPED_TRACE(std::string(file) + ": " + c.what);
      fs::path box = top_ / ("case" + std::to_string(n++));
      fs::path outside = box / "outside";
      fs::create_directories(outside / "folder");
      put(outside / "file", "OUTSIDE FILE\r\n");
      put(outside / "folder" / "KEEP", "KEPT\r\n");
      fs::path drive = copy_of_made("drive", box);
      fs::path lead = c.to == To::file ? outside / "file" : c.to == To::nothing ? outside / "nothing" : outside / "folder";
      std::string before;
      std::vector<std::string> planted;
      switch (c.at) {
        case At::name:
          fs::remove(drive / file);
          fs::create_symlink(lead, drive / file);
          break;
        case At::run_temporary:
          before = "ln -s " + shell_quoted(lead.string()) + " \"" + file + ".$$.\\$\\$\\$\" &&";
          break;
        case At::old_temporary:
          fs::create_symlink(lead, drive / "BBS" / "BULLET1.$$$");
          planted.push_back("BBS/BULLET1.$$$");
          break;
      }
      const std::vector<std::string> outside_before = listing(outside);
      Outcome o = run(drive, before);
      EXPECT_EQ(o.status, 0) << o.err;
      EXPECT_EQ(listing(outside), outside_before);
      for (const char* f : written_files) {
        EXPECT_FALSE(is_link(drive / f)) << f;
        EXPECT_EQ(slurp(drive / f), new_texts_[f]) << f;
      }
      if (c.at == At::run_temporary) {
        // The link planted under the run's own name is still there, untouched.
        std::vector<std::string> left = temporaries(drive, {});
        ASSERT_EQ(left.size(), 1u);
        EXPECT_TRUE(is_link(drive / left[0]));
        EXPECT_EQ(fs::read_symlink(drive / left[0]), lead);
      } else {
        EXPECT_EQ(temporaries(drive, planted), std::vector<std::string>{});
      }
    }
  }
}

// A read-only file left at a temporary name, the bulletin's old fixed one or the run's
// own, stands in nobody's way and is left as it is.
TEST_F(ReplacedFiles, StaleReadOnlyTemporaryFilesNoLongerEndTheRun) {
  fs::path drive = copy_of_made("drive");
  put(drive / "BBS" / "BULLET1.$$$", "STALE\r\n");
  chmod((drive / "BBS" / "BULLET1.$$$").c_str(), 0444);
  std::string before;
  for (const char* f : written_files) {
    before += "printf 'STALE\\r\\n' > \"" + std::string(f) + ".$$.\\$\\$\\$\" && chmod 444 \"" + f + ".$$.\\$\\$\\$\" && ";
  }
  Outcome o = run(drive, before);
  EXPECT_EQ(o.status, 0) << o.err;
  for (const char* f : written_files) EXPECT_EQ(slurp(drive / f), new_texts_[f]) << f;
  std::vector<std::string> left = temporaries(drive, {});
  EXPECT_EQ(left.size(), 4u);
  for (const auto& t : left) {
    EXPECT_EQ(slurp(drive / t), "STALE\r\n") << t;
    struct stat st;
    ASSERT_EQ(stat((drive / t).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u) << t;
  }
}

// A disk that fills up while the event list or the bulletin is written: the run ends with
// 61, every file written so far is deleted, and every old file is kept, also those that
// were complete before the disk filled up.
TEST_F(ReplacedFiles, AFullDiskKeepsTheOldFilesAndLeavesNoPartialOne) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  const size_t page = 4096;
  auto pages = [&](size_t bytes) { return (bytes + page - 1) / page; };
  struct Case {
    const char* what;
    size_t room;  // pages free when the run starts
    std::map<std::string, bool> replaced;
  } cases[] = {
      {"full while the event list is written",
       pages(new_texts_["PLUMO/HF.DAT"].size()) + pages(new_texts_["PLUMO/LOG3.LST"].size()) / 2,
       {{"BBS/BULLET1.BBS", false}, {"PLUMO/LOG3.LST", false}, {"PLUMO/HF.DAT", false}}},
      {"full while the bulletin is written",
       pages(new_texts_["PLUMO/HF.DAT"].size()) + pages(new_texts_["PLUMO/LOG3.LST"].size()) +
           pages(new_texts_["BBS/BULLET1.BBS"].size()) / 2,
       {{"BBS/BULLET1.BBS", false}, {"PLUMO/LOG3.LST", false}, {"PLUMO/HF.DAT", false}}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path disk = top_ / ("disk" + std::to_string(n++));
    if (!mount("mount -t tmpfs -o size=4m tmpfs", disk)) GTEST_SKIP() << "tmpfs cannot be mounted here";
    fs::path drive = copy_of_made("drive", disk);
    struct statvfs sv;
    ASSERT_EQ(statvfs(disk.c_str(), &sv), 0);
    size_t free_pages = sv.f_bavail * sv.f_frsize / page;
    ASSERT_GT(free_pages, c.room + 1);
    {
      std::ofstream filler(disk / "filler", std::ios::binary);
      filler << std::string((free_pages - c.room) * page, 'x');
    }
    Outcome o = run(drive);
    EXPECT_EQ(o.status, 61) << o.err;
    for (const auto& [f, replaced] : c.replaced) {
      EXPECT_EQ(slurp(drive / f), replaced ? new_texts_[f] : old_texts.at(f)) << f;
    }
    EXPECT_EQ(temporaries(drive, {}), std::vector<std::string>{});
  }
}

// On a real file system (a small ext4 image), one run traced: each replaced file is
// flushed before it is renamed over its target, and its folder is flushed after; every
// flush of a file comes before the first rename, so that a flush that fails changes
// nothing. The flushes run on threads of their own: a descriptor is the process's, whichever
// thread used it.
TEST_F(ReplacedFiles, EachFileIsFlushedBeforeItsRenameAndItsFolderAfter) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting an ext4 image needs root";
  if (!have("mkfs.ext4") || !have("strace")) GTEST_SKIP() << "mkfs.ext4 or strace is missing";
  fs::path image = top_ / "ext4.img";
  ASSERT_EQ(std::system(("truncate -s 16M " + shell_quoted(image.string())).c_str()), 0);
  ASSERT_EQ(std::system(("mkfs.ext4 -q -F " + shell_quoted(image.string()) + " >/dev/null 2>&1").c_str()), 0);
  fs::path disk = top_ / "ext4";
  if (!mount("mount -o loop " + shell_quoted(image.string()), disk)) GTEST_SKIP() << "the image cannot be loop-mounted here";
  fs::path drive = copy_of_made("drive", disk);
  fs::path trace = top_ / "trace";
  // A sanitizer's leak check cannot run under ptrace; it is off for the traced run.
  Outcome o = run(drive, "export ASAN_OPTIONS=detect_leaks=0 &&", "strace -f -qq -e trace=openat,fsync,fdatasync,rename,renameat,renameat2 -o " + shell_quoted(trace.string()));
  ASSERT_EQ(o.status, 0) << o.err;
  for (const char* f : written_files) EXPECT_EQ(slurp(drive / f), new_texts_[f]) << f;

  // The descriptors of the temporary files and of the folders, from their openat lines.
  std::ifstream in(trace);
  std::map<std::string, std::string> fd_name;  // fd -> name, while open
  std::vector<std::string> events;             // "flush NAME", "rename FROM TO"
  std::regex open_re(R"re(^(\d+)\s+openat\([^"]*"([^"]+)",\s*([^)]*)\)\s*=\s*(\d+))re");
  std::regex fsync_re(R"re(^(\d+)\s+f(data)?sync\((\d+)\)\s*=\s*0)re");
  std::regex rename_re(R"re(^(\d+)\s+rename(at2?)?\((?:\d+,\s*)?"([^"]+)",\s*(?:\d+,\s*)?"([^"]+)"(?:,\s*\w+)?\)\s*=\s*0)re");
  // A call that another thread's call interrupted comes in two lines; they are joined.
  std::regex unfinished_re(R"re(^(\d+)\s+(.*) <unfinished \.\.\.>$)re");
  std::regex resumed_re(R"re(^(\d+)\s+<\.\.\. \w+ resumed>(.*)$)re");
  std::map<std::string, std::string> begun;
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_search(line, m, unfinished_re)) {
      begun[m[1]] = m[2];
      continue;
    }
    if (std::regex_search(line, m, resumed_re)) line = m[1].str() + " " + begun[m[1]] + m[2].str();
    if (std::regex_search(line, m, open_re)) {
      std::string name = m[2];
      if (name.ends_with(".$$$") || m[3].str().find("O_DIRECTORY") != std::string::npos) {
        fd_name[m[4].str()] = fs::path(name).filename().string();
      }
    } else if (std::regex_search(line, m, fsync_re)) {
      auto it = fd_name.find(m[3].str());
      events.push_back("flush " + (it == fd_name.end() ? "?" : it->second));
    } else if (std::regex_search(line, m, rename_re)) {
      events.push_back("rename " + fs::path(m[3].str()).filename().string() + " " +
                       fs::path(m[4].str()).filename().string());
    }
  }
  const std::string pid_name = R"re(\.\d+\.\$\$\$)re";
  std::string joined;
  for (const auto& e : events) joined += e + "\n";
  auto first_rename = std::find_if(events.begin(), events.end(), [](const std::string& e) { return e.starts_with("rename "); });
  for (const auto& [dir, name] : {std::pair<std::string, std::string>{"PLUMO", "HF.DAT"}, {"PLUMO", "LOG3.LST"},
                                  {"BBS", "BULLET1.BBS"}}) {
    std::regex temp(std::regex_replace(name, std::regex(R"re(\.)re"), R"re(\.)re") + pid_name);
    auto flush = std::find_if(events.begin(), events.end(), [&](const std::string& e) {
      return e.starts_with("flush ") && std::regex_match(e.substr(6), temp);
    });
    auto rename = std::find_if(events.begin(), events.end(), [&](const std::string& e) {
      return e.starts_with("rename ") && e.ends_with(" " + name) && std::regex_match(e.substr(7, e.size() - 8 - name.size()), temp);
    });
    ASSERT_NE(flush, events.end()) << name << " in:\n" << joined;
    ASSERT_NE(rename, events.end()) << name << " in:\n" << joined;
    EXPECT_LT(flush, first_rename) << name << " in:\n" << joined;
    ASSERT_NE(rename + 1, events.end()) << name << " in:\n" << joined;
    EXPECT_EQ(*(rename + 1), "flush " + dir) << name << " in:\n" << joined;
  }
  // The trace, for the record.
  std::cout << "flushes and renames of the run:\n" << joined;
}

}  // namespace
}  // namespace vortalux
