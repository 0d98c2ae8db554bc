// An in-memory DOS drive for tests, with failures that a test can inject into any
// file operation.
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

enum class FsOp { open_read, read, create, write, close, remove, rename };

class MemoryFileSystem : public FileSystem {
 public:
  MemoryFileSystem();

  std::unique_ptr<InputFile> open_read(std::string_view dos_path) override;
  std::unique_ptr<OutputFile> create(std::string_view dos_path) override;
  void remove(std::string_view dos_path) override;
  void rename(std::string_view from, std::string_view to) override;
  PathKind kind(std::string_view dos_path) override;

  // Test set-up. Directories above a file are created as needed; names keep their case.
  void add_file(std::string_view dos_path, std::string contents, bool read_only = false);
  void add_dir(std::string_view dos_path);
  // Cuts a file to size bytes in place, as the board does when it rotates its log: files
  // open for reading see it at their next read.
  void truncate(std::string_view dos_path, size_t size);
  std::optional<std::string> contents(std::string_view dos_path) const;
  bool exists(std::string_view dos_path) const;
  // Every file as "DIR\NAME" with the case it was stored with, in sorted order.
  std::vector<std::string> files() const;

  // Called before every operation with the operation and the path as given (for read,
  // write and close, the path the file was opened with); a nonzero result makes the
  // operation fail with that code.
  std::function<int(FsOp, std::string_view)> fault;
  // Bytes that can still be written before writes fail with code 61; negative: no limit.
  long long free_bytes = -1;
  // The most bytes one read gives (0: as many as asked), so that a test can act between
  // the reads of a file.
  size_t read_piece = 0;

 private:
  struct Node {
    std::string name;  // the name as stored, in its case
    bool dir = false;
    bool read_only = false;
    std::shared_ptr<std::string> data;
    std::map<std::string, Node> children;  // keyed by the upper-case name
  };
  friend class MemoryOutputFile;
  friend class MemoryInputFile;

  void check(FsOp op, std::string_view path) const;
  std::unique_ptr<InputFile> open_read_unnamed(std::string_view dos_path);
  std::unique_ptr<OutputFile> create_unnamed(std::string_view dos_path);
  void remove_unnamed(std::string_view dos_path);
  Node* find(const std::vector<std::string>& parts);
  const Node* find(const std::vector<std::string>& parts) const;
  // The directory that holds the last component; throws 76 when it does not exist.
  Node& parent_of(const std::vector<std::string>& parts);

  Node root_;
};

}  // namespace vortalux
