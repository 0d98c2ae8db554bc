// Files at host paths outside the drive (the web page and the JSON that the command line
// asks for). A file is staged whole to a temporary file of its own beside the target and
// put in the target's place only when committed, so the target is always either the old
// file or the complete new one.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace vortalux {

// A staged file: deleted when destroyed uncommitted.
class StagedFile {
 public:
  virtual ~StagedFile() = default;
  // Waits until the file's data is on the disk; its failure throws.
  virtual void settle() {}
  // Renames the temporary file over the target; false when its folder could not be
  // flushed after the rename (the new file is in place).
  virtual bool commit() = 0;
};

class HostFiles {
 public:
  virtual ~HostFiles() = default;
  // Writes bytes to a new temporary file of its own beside host_path. Fails with 76 when
  // the folder does not exist, 75 when it may not be written or the target is a folder, 61
  // when the disk is full.
  virtual std::unique_ptr<StagedFile> stage(const std::string& host_path, std::string_view bytes) = 0;
  // What stage() and the commit would refuse for the target itself, checked without
  // changing anything: 76 when its folder does not exist, 75 when the folder refuses new
  // files or a folder or a read-only file stands at the name.
  virtual void check(const std::string& host_path) = 0;
  // Whether the two host paths name one file: the same file where both exist (links
  // followed), or else the same name (case-blind, as the drive's names are) in the same
  // folder.
  virtual bool same_file(const std::string& a, const std::string& b) = 0;
};

// The host's file system, through the replacement of host files that the drive's own
// replacements use. Relative paths are taken from the working directory.
class RealHostFiles final : public HostFiles {
 public:
  std::unique_ptr<StagedFile> stage(const std::string& host_path, std::string_view bytes) override;
  void check(const std::string& host_path) override;
  bool same_file(const std::string& a, const std::string& b) override;
};

// In memory, for tests: the files by path, and paths whose staging or commit fails.
class MemoryHostFiles final : public HostFiles {
 public:
  std::map<std::string, std::string> files;
  std::map<std::string, int> failing_stage;   // path -> failure code
  std::map<std::string, int> failing_commit;  // path -> failure code
  std::map<std::string, int> failing_check;   // path -> failure code
  std::set<std::string> staged;               // staged and not yet committed or dropped

  std::unique_ptr<StagedFile> stage(const std::string& host_path, std::string_view bytes) override;
  void check(const std::string& host_path) override;
  bool same_file(const std::string& a, const std::string& b) override { return a == b; }
};

}  // namespace vortalux
