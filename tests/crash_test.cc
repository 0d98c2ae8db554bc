// Power cuts at every file operation of whole runs over the demo drive, in the manner of a
// database's crash tests. The in-memory drive keeps what would survive a cut (data on the
// disk only once its file is flushed, a rename only once its folder is flushed); before
// each operation of a run, and after its last, every combination that the model allows
// is formed. In each surviving drive BULLET1.BBS, LOG3.LST and HF.DAT must each be the
// old file whole or the new one whole, and the next run there must complete with the
// bulletin of a drive that never crashed, leaving whatever temporary files the cut left
// as they were. A file the run put in place must survive every cut after the run.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/failure.h"
#include "testing/fake_platform.h"
#include "run/control.h"
#include "test_programs.h"
#include "run/run.h"

namespace vortalux {
namespace {

namespace stdfs = std::filesystem;
using test_programs::slurp;

const char* const targets[] = {"\\BBS\\BULLET1.BBS", "\\PLUMO\\LOG3.LST", "\\PLUMO\\HF.DAT"};

// The old files a previous run left.
const std::map<std::string, std::string> old_files = {
    {"\\BBS\\BULLET1.BBS", "\fLAST MONTH'S BULLETIN\r\n"},
    {"\\PLUMO\\LOG3.LST", "LAST MONTH'S EVENT LIST\r\n"},
    {"\\PLUMO\\HF.DAT", "LAST MONTH'S POPULAR FILES\r\n"},
};

// The demo drive as the generator makes it, file by file, made once per test program.
const std::map<std::string, std::string>* demo_drive() {
  static std::map<std::string, std::string> files;
  static bool made = [] {
    if (std::string(VORTALUX_PYTHON).empty()) return false;
    std::string pattern = test_programs::new_scratch_folder("crash").string();
    if (pattern.empty()) return false;
    stdfs::path tree = stdfs::path(pattern) / "drive";
    std::string cmd = test_programs::demo_tree_command(tree, {}, stdfs::path(pattern) / "generator.log");
    bool ok = std::system(cmd.c_str()) == 0;
    if (ok) {
      for (const auto& e : stdfs::recursive_directory_iterator(tree)) {
        if (!e.is_regular_file()) continue;
        std::string rel = stdfs::relative(e.path(), tree).string();
        if (rel.find('/') == std::string::npos) continue;  // the generator's notes beside the drive
        for (char& c : rel) c = c == '/' ? '\\' : c;
        files["\\" + rel] = slurp(e.path());
      }
    }
    stdfs::remove_all(pattern);
    return ok;
  }();
  return made ? &files : nullptr;
}

void build_drive(MemoryFileSystem& fs) {
  for (const auto& [path, text] : *demo_drive()) fs.add_file(path, text);
  for (const auto& [path, text] : old_files) fs.add_file(path, text);
}

std::vector<std::string> temporary_files(const MemoryFileSystem& fs) {
  std::vector<std::string> out;
  for (const auto& f : fs.files()) {
    if (f.ends_with(".$$$")) out.push_back(f);
  }
  return out;
}

// What a drive that never crashed ends with.
struct Reference {
  std::map<std::string, std::string> files;  // the three targets after a complete run
};

const Reference& reference() {
  static Reference r = [] {
    Reference ref;
    FakePlatform fp;
    build_drive(fp.fs);
    RunResult result = run(fp.platform());
    EXPECT_EQ(result, (RunResult{0, ""}));
    for (const char* t : targets) ref.files[t] = fp.fs.contents(t).value_or("");
    return ref;
  }();
  return r;
}

// A run to cut the power in: how it is made to fail, if at all.
struct CrashCase {
  const char* what;
  std::function<void(FakePlatform&)> arm;  // sets the failure up; fs.fault is the cut's
  int status;                              // how the run ends when the power stays on
  // The failure the run meets at the operation that `fails` picks (op, path): its code.
  std::function<int(FsOp, std::string_view)> fails;
  // The files the run put in place for good: after its end, every cut keeps their new text.
  std::vector<std::string> durable;
};

// Counts of what the cuts of one run left, for the table.
struct Tally {
  size_t cuts = 0;
  size_t combinations = 0;
  size_t outcomes = 0;
  size_t next_runs = 0;
  std::map<std::string, std::map<std::string, size_t>> states;  // target -> old/new -> count
};

// Keys for telling outcomes apart without comparing the drive's long files again and
// again. With contents_of_temporaries false, temporary files count by their names only:
// the next run never reads them, so drives that differ only there need one next run.
class OutcomeKeys {
 public:
  std::string key(const SurvivingDrive& d, bool contents_of_temporaries) {
    std::string k;
    for (const auto& [path, f] : d.files) {
      k += path + ":";
      if (!contents_of_temporaries && path.ends_with(".$$$")) continue;
      auto it = hashes_.find(f.data.get());
      if (it == hashes_.end()) {
        it = hashes_.emplace(f.data.get(), std::hash<std::string>{}(*f.data)).first;
        kept_.push_back(f.data);  // so that no hashed address is reused
      }
      k += std::to_string(f.data->size()) + ":" + std::to_string(it->second) + ";";
    }
    return k;
  }

 private:
  std::unordered_map<const std::string*, size_t> hashes_;
  std::vector<std::shared_ptr<const std::string>> kept_;
};

// Each of the three files is the old one whole or the new one whole.
void check_targets(const SurvivingDrive& drive, const std::string& what, Tally& tally) {
  const Reference& ref = reference();
  MemoryFileSystem fs(drive);
  for (const char* t : targets) {
    std::optional<std::string> got = fs.contents(t);
    bool is_old = got == old_files.at(t);
    bool is_new = got == ref.files.at(t);
    EXPECT_TRUE(is_old || is_new) << what << ": " << t << " is neither the old file nor the new one ("
                                  << (got ? std::to_string(got->size()) + " bytes" : "missing") << ")";
    ++tally.states[t][is_old ? "old" : is_new ? "new" : "other"];
  }
}

// The next run on what survived completes as on a drive that never crashed, and leaves
// the temporary files the cut left as they were: none is taken for one of its files.
void check_next_run(const SurvivingDrive& drive, const std::string& what) {
  const Reference& ref = reference();
  FakePlatform next;
  next.fs = MemoryFileSystem(drive);
  const std::vector<std::string> left = temporary_files(next.fs);
  std::map<std::string, std::string> left_texts;
  for (const auto& f : left) left_texts[f] = *next.fs.contents(f);
  RunResult result = run(next.platform());
  EXPECT_EQ(result, (RunResult{0, ""})) << what << ": the next run";
  for (const char* t : targets) {
    EXPECT_EQ(next.fs.contents(t), ref.files.at(t)) << what << ": " << t << " after the next run";
  }
  EXPECT_EQ(temporary_files(next.fs), left) << what << ": the next run's temporary files";
  for (const auto& [f, text] : left_texts) EXPECT_EQ(next.fs.contents(f), text) << what << ": " << f;
}

Tally crash_everywhere(const CrashCase& c) {
  Tally tally;
  FakePlatform fp;
  build_drive(fp.fs);
  c.arm(fp);
  OutcomeKeys keys;
  std::set<std::string> seen, run_on;
  auto cut = [&](const std::string& at) {
    ++tally.cuts;
    MemoryFileSystem::PowerCut p = fp.fs.power_cut();
    tally.combinations += p.combinations;
    for (const auto& d : p.outcomes) {
      if (!seen.insert(keys.key(d, true)).second) continue;
      ++tally.outcomes;
      check_targets(d, std::string(c.what) + ", cut " + at, tally);
      if (!run_on.insert(keys.key(d, false)).second) continue;
      ++tally.next_runs;
      check_next_run(d, std::string(c.what) + ", cut " + at);
    }
  };
  size_t op = 0;
  fp.fs.fault = [&](FsOp o, std::string_view path) {
    cut("before operation " + std::to_string(op++));
    return c.fails ? c.fails(o, path) : 0;
  };
  RunResult result = run(fp.platform());
  fp.fs.fault = nullptr;
  cut("after the run");
  EXPECT_EQ(result.status, c.status) << c.what;
  for (const auto& d : fp.fs.power_cut().outcomes) {
    MemoryFileSystem after(d);
    for (const auto& t : c.durable) {
      EXPECT_EQ(after.contents(t), reference().files.at(t)) << c.what << ": " << t << " lost after the run";
    }
  }
  return tally;
}

bool is_temp_of(std::string_view path, std::string_view name) {
  return path.find(name) != std::string_view::npos && path.ends_with(".$$$");
}

TEST(PowerCut, AtEveryFileOperationEveryFileIsOldOrNewAndTheNextRunCompletes) {
  if (!demo_drive()) GTEST_SKIP() << "the demo generator needs python3";
  ASSERT_NE(reference().files.at("\\BBS\\BULLET1.BBS"), old_files.at("\\BBS\\BULLET1.BBS"));
  auto nth = [](FsOp op, std::string name, int n, int code) {
    auto count = std::make_shared<int>(0);
    return [=](FsOp o, std::string_view path) {
      if (o == op && (name.empty() || is_temp_of(path, name) || path.ends_with(name)) && ++*count == n) return code;
      return 0;
    };
  };
  const CrashCase cases[] = {
      {"a complete run", [](FakePlatform&) {}, 0, nullptr, {targets[0], targets[1], targets[2]}},
      {"a full disk in the middle of the bulletin",
       [](FakePlatform& fp) {
         // Room for HF.DAT, the event list and half of the bulletin.
         const Reference& ref = reference();
         fp.fs.free_bytes = static_cast<long long>(ref.files.at("\\PLUMO\\HF.DAT").size() +
                                                   ref.files.at("\\PLUMO\\LOG3.LST").size() +
                                                   ref.files.at("\\BBS\\BULLET1.BBS").size() / 2);
       },
       code::disk_full, nullptr, {}},
      {"a write of the event list failing", [](FakePlatform&) {}, code::device_io_error,
       nth(FsOp::write, "LOG3.LST", 2, code::device_io_error), {}},
      {"the bulletin's flush failing on a full disk", [](FakePlatform&) {}, code::disk_full,
       nth(FsOp::flush, "BULLET1.BBS", 1, code::disk_full), {}},
      {"the flush of \\PLUMO failing after the event list's rename", [](FakePlatform&) {}, 0,
       nth(FsOp::flush_folder, "", 2, code::path_file_access_error), {targets[0], targets[2]}},
      {"a read of the event list failing in the collation", [](FakePlatform&) {}, code::device_io_error,
       nth(FsOp::read, "\\PLUMO\\LOG3.LST", 1, code::device_io_error), {}},
  };
  std::ostringstream table;
  table << "| run | cuts | combinations | distinct drives | next runs | BULLET1.BBS old/new | LOG3.LST old/new | "
           "HF.DAT old/new |\n|---|---|---|---|---|---|---|---|\n";
  for (const auto& c : cases) {
    Tally t = crash_everywhere(c);
    table << "| " << c.what << " | " << t.cuts << " | " << t.combinations << " | " << t.outcomes << " | "
          << t.next_runs;
    for (const char* target : targets) {
      table << " | " << t.states[target]["old"] << "/" << t.states[target]["new"];
      EXPECT_EQ(t.states[target]["other"], 0u) << c.what << ": " << target;
    }
    table << " |\n";
    if (testing::Test::HasFailure()) break;
  }
  std::cout << table.str();
}

}  // namespace
}  // namespace vortalux
