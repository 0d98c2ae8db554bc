// An in-memory DOS drive for tests, with failures that a test can inject into any
// file operation, and a model of what a power cut would leave of it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace vortalux {

// check: check_replaceable (replace() checks its target within its create); flush: the flush of a replacement file's data to the disk;
// flush_folder: the flush of a folder after a replacement was renamed into it.
enum class FsOp { open_read, read, create, write, close, remove, rename, check, flush, flush_folder };

// What a power cut could leave of a drive: every file with its contents.
struct SurvivingDrive {
  struct File {
    std::string path;  // "DIR\NAME" as stored
    std::shared_ptr<const std::string> data;
    bool read_only = false;
  };
  std::map<std::string, File> files;  // by the upper-case path
  std::vector<std::string> dirs;      // every folder, as stored
  bool operator==(const SurvivingDrive& o) const;
};

class MemoryFileSystem : public FileSystem {
 public:
  MemoryFileSystem();
  // A drive holding what survived a power cut, all of it on the disk.
  explicit MemoryFileSystem(const SurvivingDrive& drive);

  std::unique_ptr<InputFile> open_read(std::string_view dos_path) override;
  // Beyond the drive's interface, for tests: a file created or emptied for writing (a new
  // one named in upper case), and a rename in one step (an existing target keeps its name).
  std::unique_ptr<OutputFile> create(std::string_view dos_path);
  void remove(std::string_view dos_path) override;
  void rename(std::string_view from, std::string_view to);
  PathKind kind(std::string_view dos_path) override;
  std::unique_ptr<ReplacementFile> replace(std::string_view dos_path) override;
  void check_replaceable(std::string_view dos_path) override;
  // Temporary files of tokens other than this drive's own and those in live_tokens.
  std::vector<std::string> stale_temporaries(std::string_view dos_path) override;

  // Test set-up. Directories above a file are created as needed; names keep their case.
  // What is set up this way is on the disk at once.
  void add_file(std::string_view dos_path, std::string contents, bool read_only = false);
  void add_dir(std::string_view dos_path);
  // Cuts a file to size bytes in place, as the board does when it rotates its log: files
  // open for reading see it at their next read.
  void truncate(std::string_view dos_path, size_t size);
  // Adds bytes at the end of the file, as another process writing it would.
  void append(std::string_view dos_path, std::string_view bytes);
  std::optional<std::string> contents(std::string_view dos_path) const;
  bool exists(std::string_view dos_path) const;
  // Every file as "DIR\NAME" with the case it was stored with, in sorted order.
  std::vector<std::string> files() const;

  // Called before every operation with the operation and the path as given (for read,
  // write, close and flush, the path the file was opened with; for flush_folder, the
  // folder); a nonzero result makes the operation fail with that code, except a folder's
  // flush, which then just does not happen, as a failed one on the host. The deletion of
  // an uncommitted replacement's temporary file is not an operation of the run and is
  // not offered.
  std::function<int(FsOp, std::string_view)> fault;
  // Bytes that can still be written before writes fail with code 61; negative: no limit.
  long long free_bytes = -1;
  // The most bytes one read gives (0: as many as asked), so that a test can act between
  // the reads of a file.
  size_t read_piece = 0;
  // What names this drive's temporary files, as the process id does on the host.
  std::string temporary_token = "1";
  // The tokens of writers that still run, besides this drive's own.
  std::set<std::string> live_tokens;
  // The calls that decide what a power cut leaves, in order, as "create PATH", "flush
  // PATH", "rename FROM TO", "flush folder DIR", "remove PATH".
  std::vector<std::string> sync_calls;

  // The power-cut model. Besides what a reader sees, the drive keeps what is on the disk:
  // a file's data reaches the disk only when the file is flushed, and a change of a
  // folder's names (a creation, a deletion, a rename) only when that folder is flushed.
  // A power cut keeps or loses each change that is not on the disk yet, independently:
  // the names changed, each as one whole change, and each file's unflushed data (a file
  // emptied and written again since its flush may also be left empty).
  struct PowerCut {
    std::vector<SurvivingDrive> outcomes;  // each allowed combination, none twice
    size_t changes = 0;                    // how many changes were not on the disk
    size_t combinations = 0;               // how many combinations were formed
  };
  // Every combination when there are at most 2^max_all of them; beyond that, none kept,
  // all kept, and each change alone kept and alone lost.
  PowerCut power_cut(size_t max_all = 12) const;

 private:
  // A file's contents: what readers see and what is on the disk. While the file is clean
  // both are one string; the first change after a flush goes to a copy.
  struct Inode {
    std::shared_ptr<std::string> data;
    std::shared_ptr<const std::string> on_disk;
    bool dirty = false;    // data may differ from on_disk
    bool emptied = false;  // emptied since its last flush
  };
  // A file whose data is not all on the disk, and what a power cut can leave of it.
  struct Dirty {
    const Inode* inode;
    std::vector<std::shared_ptr<const std::string>> states;
  };
  struct Node {
    std::string name;  // the name as stored, in its case
    bool dir = false;
    bool read_only = false;
    std::shared_ptr<Inode> file;
    std::map<std::string, Node> children;  // keyed by the upper-case name
  };
  // A change of names not yet on the disk: `from` loses its file, `to` gets `inode`.
  struct NameChange {
    std::string folder;  // the upper-case folder (of `to`, else of `from`)
    std::string from;    // upper-case path, or empty
    std::string to;      // upper-case path, or empty
    std::string to_stored;
    std::shared_ptr<Inode> inode;
    bool read_only = false;
  };
  struct DiskEntry {
    std::string stored;
    std::shared_ptr<Inode> inode;
    bool read_only = false;
  };
  friend class MemoryOutputFile;
  friend class MemoryInputFile;
  friend class MemoryReplacementFile;

  void check(FsOp op, std::string_view path) const;
  void check_target(std::string_view dos_path);
  std::unique_ptr<ReplacementFile> replace_unnamed(std::string_view dos_path);
  std::unique_ptr<InputFile> open_read_unnamed(std::string_view dos_path);
  std::unique_ptr<OutputFile> create_unnamed(std::string_view dos_path);
  void remove_unnamed(std::string_view dos_path);
  Node* find(const std::vector<std::string>& parts);
  const Node* find(const std::vector<std::string>& parts) const;
  // The directory that holds the last component; throws 76 when it does not exist.
  Node& parent_of(const std::vector<std::string>& parts);
  // The stored "DIR\NAME" of the entry `name` of the folder given by its parts.
  std::string stored_path(const std::vector<std::string>& parts, const std::string& name) const;
  void write_data(Inode& inode, std::string_view path, std::string_view bytes);
  void note_change(NameChange c);
  void flush_file(Inode& inode, std::string_view path);
  // False when the fault hook failed the flush.
  bool flush_folder(const std::vector<std::string>& folder_parts);
  // Puts the file at `from` in place of `to` (both split); checks as rename() does.
  void move(const std::vector<std::string>& from, const std::vector<std::string>& to);
  void unlink_quietly(const std::vector<std::string>& parts);
  // The drive after a cut that keeps the changes whose digit in `choice` is 1 and leaves
  // each dirty file in the state its digit names.
  SurvivingDrive surviving(const std::vector<int>& choice, const std::vector<Dirty>& dirty) const;

  Node root_;
  std::map<std::string, DiskEntry> disk_;  // the files on the disk, by upper-case path
  std::vector<NameChange> pending_;        // in the order they were made
};

}  // namespace vortalux
