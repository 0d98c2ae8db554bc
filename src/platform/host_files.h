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
#include <vector>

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
  // Whether commit() puts a new file in the old one's place; false for standard output, a
  // FIFO or a device, which are written as they are.
  virtual bool replaces() const { return true; }
};

// A file read from a host folder: its name in the folder and its bytes, or why it could
// not be read.
struct FolderFile {
  std::string name;
  std::string bytes;
  std::string problem;  // empty when the bytes were read
};

// The name by which the command line means standard output.
inline constexpr const char* standard_output_name = "-";

class HostFiles {
 public:
  virtual ~HostFiles() = default;
  // Writes bytes to a new temporary file of its own beside host_path, or beside the final
  // target when host_path is a symbolic link. Standard output ("-"), a FIFO or a device
  // is written as it is at commit, never replaced. Fails with 76 when the folder does not
  // exist or a link leads nowhere, 75 when it may not be written or the target is a
  // folder, 61 when the disk is full.
  virtual std::unique_ptr<StagedFile> stage(const std::string& host_path, std::string_view bytes) = 0;
  // The regular files of the folder whose names end in `suffix`, by name; nothing when
  // the folder cannot be read (the staging of a file in it then says why). A file larger
  // than max_bytes is not read and carries a problem.
  virtual std::vector<FolderFile> read_folder(const std::string& host_dir, std::string_view suffix,
                                              size_t max_bytes) = 0;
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
  std::vector<FolderFile> read_folder(const std::string& host_dir, std::string_view suffix, size_t max_bytes) override;
  void check(const std::string& host_path) override;
  bool same_file(const std::string& a, const std::string& b) override;
};

// In memory, for tests: the files by path, and paths whose staging or commit fails.
class MemoryHostFiles final : public HostFiles {
 public:
  std::map<std::string, std::string> files;
  std::map<std::string, int> failing_stage;   // path -> failure code
  std::map<std::string, int> failing_commit;  // path -> failure code
  std::map<std::string, int> failing_check;   // path -> failure code of check(), and of stage() too
  std::set<std::string> staged;               // staged and not yet committed or dropped

  std::unique_ptr<StagedFile> stage(const std::string& host_path, std::string_view bytes) override;
  // The files whose paths are host_dir + "/" + a name without a further "/".
  std::vector<FolderFile> read_folder(const std::string& host_dir, std::string_view suffix, size_t max_bytes) override;
  void check(const std::string& host_path) override;
  bool same_file(const std::string& a, const std::string& b) override { return a == b; }
};

}  // namespace vortalux
