// Replacement files on both backends: what stands at the target's name and at the
// temporary name, a commit and a drop, and on the host symbolic links wherever they are
// planted.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos_path.h"
#include "platform/failure.h"
#include "testing/file_system_cases.h"
#include "testing/memory_file_system.h"
#include "platform/real_file_system.h"
#include "testing/test_support.h"

namespace vortalux {
namespace {

namespace stdfs = std::filesystem;
using fs_cases::code_of;

// What stands at a name before the replacement.
enum class Stand { nothing, file, read_only_file, directory };

// One row: what is planted before the replacement and the code expected from it. A new row needs
// no other code, since check_target_cases works out the expected folder listing from these fields.
struct TargetCase {
  const char* what;
  Stand target;      // at \BBS\BULLET1.BBS
  Stand first_temp;  // at the first temporary name the replacement would take
  int code;          // of replace() and commit(); 0: the new file is in place
};

// A read-only target has to be refused by a check, since a POSIX rename would replace it without
// complaint. Whatever occupies the first temporary name is no error: the replacement must go on to
// another name.
const TargetCase target_cases[] = {
    {"no old file", Stand::nothing, Stand::nothing, 0},
    {"an old file", Stand::file, Stand::nothing, 0},
    {"a read-only old file", Stand::read_only_file, Stand::nothing, code::path_file_access_error},
    {"a directory at the name", Stand::directory, Stand::nothing, code::path_file_access_error},
    {"a file left at the temporary name", Stand::file, Stand::file, 0},
    {"a read-only file left at the temporary name", Stand::file, Stand::read_only_file, 0},
    {"a directory at the temporary name", Stand::nothing, Stand::directory, 0},
};

// One drive, on either backend, with the operations the table needs.
struct Drive {
  // Virtual because the checks own their drives through unique_ptr<Drive>; the host drive's
  // scratch folder is removed by this route.
  virtual ~Drive() = default;
  virtual FileSystem& fs() = 0;
  // Takes and returns a bare file name without its folder; the caller puts the folder in front.
  virtual std::string first_temp_name(const std::string& target) = 0;
  virtual void put(const std::string& dos_path, const std::string& text, bool read_only) = 0;
  virtual void put_dir(const std::string& dos_path) = 0;
  // Nothing when no file can be read at the name, which a directory also gives on the host drive;
  // an empty file gives an empty string.
  virtual std::optional<std::string> contents(const std::string& dos_path) = 0;
  // Sorted, so that listings taken before and after can be compared as whole vectors.
  virtual std::vector<std::string> names(const std::string& dos_dir) = 0;
};

struct MemoryDrive : Drive {
  MemoryDrive() {
    mem.add_dir("\\BBS");
    mem.add_dir("\\PLUMO");
  }
  MemoryFileSystem mem;
  FileSystem& fs() override { return mem; }
  std::string first_temp_name(const std::string& target) override {
    // The token is the memory drive's own, where the host drive uses the process id; 1 stands for
    // the first attempt.
    return temporary_name(target, mem.temporary_token, 1);
  }
  void put(const std::string& p, const std::string& text, bool ro) override { mem.add_file(p, text, ro); }
  // A folder is made by way of a file in it, because names() finds folders only through the files
  // below them.
  void put_dir(const std::string& p) override { mem.add_file(p + "\\INSIDE", "inside"); }
  std::optional<std::string> contents(const std::string& p) override { return mem.contents(p); }
  // The names in the folder: its files, and its folders by the files below them.
  std::vector<std::string> names(const std::string& dir) override {
    std::vector<std::string> out;
    // The stored names carry no leading backslash, so "\BBS" becomes the prefix "BBS\".
    std::string prefix = dir.substr(1) + "\\";
    for (const auto& f : mem.files()) {
      if (!f.starts_with(prefix)) continue;
      // With the prefix "BBS\", "BBS\X\INSIDE" has its next backslash at 5, so one character is
      // taken and the name is "X". "BBS\BULLET1.BBS" has no further backslash: find gives npos,
      // the count is huge, and substr stops at the end of the string.
      std::string name = f.substr(prefix.size(), f.find('\\', prefix.size()) - prefix.size());
      // A folder with several files below it turns up once for each of them but is listed once.
      if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
};

// A fresh host directory: <tmp>/drive is the drive, <tmp> holds what lies outside it.
class HostDir {
 public:
  HostDir() {
    tmp = test_support::new_scratch_folder("replace").string();
    // A constructor cannot use the ASSERT macros. Going on with an empty name would put the drive
    // at "/drive", in the host's own root.
    if (tmp.empty()) throw std::runtime_error("no scratch folder");
    root = tmp + "/drive";
    stdfs::create_directories(root + "/BBS");
    stdfs::create_directories(root + "/PLUMO");
  }
  ~HostDir() { test_support::remove_tree(tmp); }
  // Replaces any old contents, and follows a link at the path as an ordinary open does.
  static void write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  // A file that cannot be opened gives nothing, which keeps a missing file apart from an empty
  // one.
  static std::optional<std::string> read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string tmp, root;
};

// The leading backslash of the DOS path becomes the separator: "/t/drive" and "\BBS\BULLET1.BBS"
// give "/t/drive/BBS/BULLET1.BBS". The case is taken as given, so on a case-sensitive host the
// path must be spelled as it is on disk.
std::string host_of(const std::string& root, const std::string& dos_path) {
  std::string rel = dos_path;
  std::replace(rel.begin(), rel.end(), '\\', '/');
  return root + rel;
}

// dir must be declared before real: members are built in that order, and real needs the root that
// dir has just made. They go in reverse, so the folder outlasts the file system using it.
struct HostDrive : Drive {
  HostDir dir;
  RealFileSystem real{dir.root};
  FileSystem& fs() override { return real; }
  std::string first_temp_name(const std::string& target) override {
    return temporary_name(target, std::to_string(getpid()), 1);
  }
  void put(const std::string& p, const std::string& text, bool ro) override {
    HostDir::write(host_of(dir.root, p), text);
    // The mode is set after the writing, since a file without write permission could not be opened
    // for it.
    if (ro) chmod(host_of(dir.root, p).c_str(), 0444);
  }
  void put_dir(const std::string& p) override {
    stdfs::create_directories(host_of(dir.root, p));
    // The file inside keeps the folder from being removed as an empty one.
    HostDir::write(host_of(dir.root, p) + "/INSIDE", "inside");
  }
  std::optional<std::string> contents(const std::string& p) override {
    std::string h = host_of(dir.root, p);
    // Asked first because opening a directory for reading can succeed on POSIX hosts, and it would
    // then look like an empty file.
    if (stdfs::is_directory(h)) return std::nullopt;
    return HostDir::read(h);
  }
  std::vector<std::string> names(const std::string& d) override {
    std::vector<std::string> out;
    for (const auto& e : stdfs::directory_iterator(host_of(dir.root, d))) out.push_back(e.path().filename().string());
    // directory_iterator promises no order.
    std::sort(out.begin(), out.end());
    return out;
  }
};

// The text goes into a file only; a directory gets its own fixed contents, and nothing leaves the
// name free.
void put_stand(Drive& d, Stand s, const std::string& path, const std::string& text) {
  switch (s) {
    case Stand::nothing:
      break;
    case Stand::file:
      d.put(path, text, false);
      break;
    case Stand::read_only_file:
      d.put(path, text, true);
      break;
    case Stand::directory:
      d.put_dir(path);
      break;
  }
}

// Takes a maker rather than a drive, so that each row starts on a fresh one and both backends are
// held to the same table.
void check_target_cases(const std::function<std::unique_ptr<Drive>()>& make) {
  const std::string target = "\\BBS\\BULLET1.BBS";
  for (const auto& c : target_cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<Drive> d = make();
    const std::string first_temp = "\\BBS\\" + d->first_temp_name("BULLET1.BBS");
    put_stand(*d, c.target, target, "old");
    put_stand(*d, c.first_temp, first_temp, "stale");
    // Taken after planting, so that the stale temporary entry counts as something that has to
    // stay.
    const std::vector<std::string> before = d->names("\\BBS");
    // The replacement lives inside the lambda: by the time the folder is looked at, it has been
    // destroyed, whether it was committed or refused with a throw.
    int got = code_of([&] {
      auto f = d->fs().replace(target);
      f->write("new");
      f->commit();
    });
    EXPECT_EQ(got, c.code);
    if (c.code == 0) {
      EXPECT_EQ(d->contents(target), "new");
    } else {
      // Refused before anything was created.
      EXPECT_EQ(d->names("\\BBS"), before);
    }
    if (c.target == Stand::file && c.code != 0) {
      EXPECT_EQ(d->contents(target), "old");
    }
    // What stood at the temporary name is untouched, and nothing else is left.
    if (c.first_temp == Stand::file || c.first_temp == Stand::read_only_file) {
      EXPECT_EQ(d->contents(first_temp), "stale");
    }
    std::vector<std::string> after = d->names("\\BBS");
    std::vector<std::string> expected = before;
    // Only a new target adds a name. With an old file in place the listing is the same before and
    // after; with a free target and a directory at the temporary name it grows from one entry to
    // two.
    if (c.code == 0 && c.target == Stand::nothing) expected.push_back("BULLET1.BBS");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(after, expected);
  }
}

TEST(Replacement, TargetsAndTemporaryNamesOnTheMemoryDrive) {
  check_target_cases([] { return std::make_unique<MemoryDrive>(); });
}

TEST(Replacement, TargetsAndTemporaryNamesOnTheHostDrive) {
  check_target_cases([] { return std::make_unique<HostDrive>(); });
}

// How a replacement can end without its new file in place.
struct DropCase {
  const char* what;
  // Gets the replacement after its text is written; returning without a commit leaves it to be
  // dropped.
  std::function<void(Drive&, ReplacementFile&)> end;  // may throw
  int code;
};

void check_drops(const std::function<std::unique_ptr<Drive>()>& make) {
  const std::string target = "\\PLUMO\\HF.DAT";
  const DropCase cases[] = {
      {"dropped after writing", [](Drive&, ReplacementFile&) {}, 0},
      {"the target became a directory before the commit",
       [&](Drive& d, ReplacementFile& f) {
         // The target changes after replace() has accepted it, so the refusal must come from a
         // second look in commit(). The old file is removed first because a folder cannot be made
         // where a file stands.
         d.fs().remove(target);
         d.put_dir(target);
         f.commit();
       },
       code::path_file_access_error},
      {"the target became read-only before the commit",
       [&](Drive& d, ReplacementFile& f) {
         // Removed and put back as read-only, so that commit() meets a target other than the one
         // replace() accepted.
         d.fs().remove(target);
         d.put(target, "old", true);
         f.commit();
       },
       code::path_file_access_error},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<Drive> d = make();
    d->put(target, "old", false);
    int got = code_of([&] {
      auto f = d->fs().replace(target);
      f->write(std::string(100000, 'x'));
      // Called inside code_of so that a refused commit is turned into its code. f is destroyed as
      // the lambda is left, before the search for temporary files below.
      c.end(*d, *f);
    });
    EXPECT_EQ(got, c.code);
    // Temporary names end in ".$$$", so one still listed is a file that the drop left behind.
    for (const auto& n : d->names("\\PLUMO")) EXPECT_FALSE(n.ends_with(".$$$")) << n;
    // In the other cases the test itself has changed the target, so only a plain drop can be held
    // to the old text.
    if (c.code == 0) {
      EXPECT_EQ(d->contents(target), "old");
    }
  }
}

TEST(Replacement, ADroppedOrRefusedReplacementDeletesItsTemporaryFile) {
  check_drops([] { return std::make_unique<MemoryDrive>(); });
  check_drops([] { return std::make_unique<HostDrive>(); });
}

TEST(Replacement, ANewTargetGetsItsNameInUpperCaseAnOldOneKeepsItsName) {
  for (auto make : {std::function<std::unique_ptr<Drive>()>([] { return std::make_unique<MemoryDrive>(); }),
                    std::function<std::unique_ptr<Drive>()>([] { return std::make_unique<HostDrive>(); })}) {
    std::unique_ptr<Drive> d = make();
    d->put("\\PLUMO\\log3.lst", "old", false);
    // The first path differs in case from the file on the drive and must still find it; the second
    // finds nothing and makes a new file.
    for (const char* p : {"\\plumo\\LOG3.lst", "\\plumo\\hf.dat"}) {
      auto f = d->fs().replace(p);
      f->write("new");
      f->close();  // the same as commit()
    }
    // Byte order puts capitals before small letters, so "HF.DAT" comes ahead of "log3.lst".
    EXPECT_EQ(d->names("\\PLUMO"), (std::vector<std::string>{"HF.DAT", "log3.lst"}));
    EXPECT_EQ(d->contents("\\PLUMO\\log3.lst"), "new");
  }
}

TEST(Replacement, CheckingATargetChangesNothing) {
  for (auto make : {std::function<std::unique_ptr<Drive>()>([] { return std::make_unique<MemoryDrive>(); }),
                    std::function<std::unique_ptr<Drive>()>([] { return std::make_unique<HostDrive>(); })}) {
    std::unique_ptr<Drive> d = make();
    d->put("\\PLUMO\\QZ.PRM", "prm", false);
    d->put("\\PLUMO\\RO.DAT", "ro", true);
    d->put_dir("\\PLUMO\\DIR");
    struct {
      const char* path;
      int code;
    } cases[] = {{"\\PLUMO\\QZ.PRM", 0},
                 {"\\PLUMO\\NEW.DAT", 0},
                 {"\\PLUMO\\RO.DAT", code::path_file_access_error},
                 {"\\PLUMO\\DIR", code::path_file_access_error},
                 {"\\NODIR\\X.DAT", code::path_not_found},
                 {"\\", code::path_file_access_error}};
    auto before = d->names("\\PLUMO");
    for (const auto& c : cases) {
      // The check and the replacement itself must agree on each path, so that a target passed by
      // the one is not then refused by the other.
      EXPECT_EQ(code_of([&] { d->fs().check_replaceable(c.path); }), c.code) << c.path;
      // The returned file is destroyed at once without a commit, so even an accepted target must
      // end up as it was.
      EXPECT_EQ(code_of([&] { d->fs().replace(c.path); }), c.code) << c.path;
    }
    // NEW.DAT was accepted by both calls and must still not exist, and no temporary file may be
    // left.
    EXPECT_EQ(d->names("\\PLUMO"), before);
  }
}

// ---- The host only: symbolic links, folders kept elsewhere, permissions, host paths ----

bool is_link(const std::string& p) { return stdfs::is_symlink(stdfs::symlink_status(p)); }

// A link planted at the target's name or at the temporary name, leading out of the drive:
// to a file, to a file that does not exist, or to a directory. The link at the target is
// replaced by the new file; a link at the temporary name is passed by; what lies outside
// is never written.
TEST(HostReplacement, LinksArePassedByOrReplacedNeverFollowed) {
  enum class At { target, temp };
  enum class To { file, missing, directory };
  struct Case {
    const char* what;
    At at;
    To to;
  } cases[] = {
      {"target -> outside file", At::target, To::file},
      {"target -> missing outside file", At::target, To::missing},
      {"target -> outside directory", At::target, To::directory},
      {"temporary name -> outside file", At::temp, To::file},
      {"temporary name -> missing outside file", At::temp, To::missing},
      {"temporary name -> outside directory", At::temp, To::directory},
  };
  // Three targets with six links each make 18 runs, each in a new host directory, so no link or
  // outside file carries over.
  for (const char* target : {"\\BBS\\BULLET1.BBS", "\\PLUMO\\LOG3.LST", "\\PLUMO\\HF.DAT"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(target) + ": " + c.what);
      HostDir h;
      stdfs::create_directories(h.tmp + "/outdir");
      HostDir::write(h.tmp + "/outdir/KEEP", "outside dir");
      HostDir::write(h.tmp + "/outside", "outside file");
      // Nothing is ever made at "/nothing" by the test, so if it exists afterwards the replacement
      // wrote through the link.
      std::string lead = c.to == To::file ? h.tmp + "/outside" : c.to == To::missing ? h.tmp + "/nothing" : h.tmp + "/outdir";
      std::string name = split_dos_path(target).back();
      // A link at the temporary name has to lie in the target's own folder and match the first
      // name the replacement tries; otherwise it would never be met and the case would prove
      // nothing.
      std::string link = c.at == At::target ? host_of(h.root, target)
                                             : stdfs::path(host_of(h.root, target)).parent_path().string() + "/" +
                                                   temporary_name(name, std::to_string(getpid()), 1);
      stdfs::create_symlink(lead, link);
      RealFileSystem fs(h.root);
      auto f = fs.replace(target);
      f->write("new");
      f->commit();
      EXPECT_FALSE(is_link(host_of(h.root, target)));
      // Together with the check above, this shows that the new text is in a file of the drive and
      // not behind a link.
      EXPECT_EQ(HostDir::read(host_of(h.root, target)), "new");
      EXPECT_EQ(HostDir::read(h.tmp + "/outside"), "outside file");
      EXPECT_FALSE(stdfs::exists(h.tmp + "/nothing"));
      EXPECT_EQ(HostDir::read(h.tmp + "/outdir/KEEP"), "outside dir");
      // KEEP must be the only entry: following the link to the directory could have put the new
      // file in beside it.
      EXPECT_EQ(std::distance(stdfs::directory_iterator(h.tmp + "/outdir"), stdfs::directory_iterator()), 1);
      // Passing by means leaving alone: a link found at the temporary name is not deleted to make
      // room.
      if (c.at == At::temp) {
        EXPECT_TRUE(is_link(link));
      }
    }
  }
}

// A sysop's BBS folder kept elsewhere and linked into the drive goes on working: the
// new file is made in that folder, beside the old one, and the link stays.
TEST(HostReplacement, AFolderLinkedIntoTheDriveKeepsWorking) {
  HostDir h;
  // This remove works because HostDir leaves BBS empty; it would fail on a folder with files in
  // it.
  stdfs::remove(h.root + "/BBS");
  stdfs::create_directories(h.tmp + "/elsewhere/bbs");
  HostDir::write(h.tmp + "/elsewhere/bbs/BULLET1.BBS", "old");
  stdfs::create_directory_symlink(h.tmp + "/elsewhere/bbs", h.root + "/BBS");
  RealFileSystem fs(h.root);
  auto f = fs.replace("\\BBS\\BULLET1.BBS");
  f->write("new");
  f->commit();
  EXPECT_TRUE(is_link(h.root + "/BBS"));
  // Read by the folder's real path, so the result does not depend on the link.
  EXPECT_EQ(HostDir::read(h.tmp + "/elsewhere/bbs/BULLET1.BBS"), "new");
  std::vector<std::string> left;
  for (const auto& e : stdfs::directory_iterator(h.tmp + "/elsewhere/bbs")) left.push_back(e.path().filename());
  // One name only: the old file was replaced, not joined by another, and no temporary file stayed
  // in the linked folder.
  EXPECT_EQ(left, std::vector<std::string>{"BULLET1.BBS"});
}

TEST(HostReplacement, TheNewFileKeepsTheOldOnesPermissions) {
  HostDir h;
  // 0664 is the telling one: under the common umask 022 a newly created file would lose the
  // group's write permission, so the old mode has to be set on the new file explicitly.
  for (mode_t mode : {0600, 0640, 0664, 0644}) {
    std::string host = h.root + "/PLUMO/HF.DAT";
    // From the second round on this writes over the previous round's file, which works because all
    // four modes let the owner write.
    HostDir::write(host, "old");
    chmod(host.c_str(), mode);
    RealFileSystem fs(h.root);
    auto f = fs.replace("\\PLUMO\\HF.DAT");
    f->write("new");
    f->commit();
    struct stat st;
    ASSERT_EQ(stat(host.c_str(), &st), 0);
    // The mask takes off the file type bits: 0100644 becomes 0644.
    EXPECT_EQ(st.st_mode & 0777, mode);
  }
}

// replace_host_file takes a host path and no drive, yet must treat old files, links and
// directories as a replacement on the drive does.
TEST(HostReplacement, FilesNamedByTheirHostPath) {
  HostDir h;
  const std::string out = h.tmp + "/report.html";
  HostDir::write(h.tmp + "/outside", "outside file");
  struct Case {
    const char* what;
    // A std::function because the lambdas capture the paths, which a plain function pointer cannot
    // do.
    std::function<void()> plant;
    int code;
  } cases[] = {
      {"a new file", [] {}, 0},
      {"an old file", [&] { HostDir::write(out, "old"); }, 0},
      {"a link to an outside file", [&] { stdfs::create_symlink(h.tmp + "/outside", out); }, 0},
      {"a directory", [&] { stdfs::create_directory(out); }, code::path_file_access_error},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the last case left at the name; for a link, only the link goes and the outside
    // file stays for the later checks.
    stdfs::remove_all(out);
    c.plant();
    int got = code_of([&] {
      auto f = replace_host_file(out);
      f->write("new");
      f->commit();
    });
    EXPECT_EQ(got, c.code);
    if (c.code == 0) {
      EXPECT_EQ(HostDir::read(out), "new");
    }
    // Checked after each case, though only the link case could reach this file: the link must be
    // replaced and not written through.
    EXPECT_EQ(HostDir::read(h.tmp + "/outside"), "outside file");
    for (const auto& e : stdfs::directory_iterator(h.tmp)) EXPECT_FALSE(e.path().string().ends_with(".$$$"));
  }
  // The missing folder is reported by the call itself, before there is anything to write or
  // commit.
  EXPECT_EQ(code_of([&] { replace_host_file(h.tmp + "/no/such/folder/x.json"); }), code::path_not_found);
}

}  // namespace
}  // namespace vortalux
