// The drive with every replacement held back until the caller puts them all in place at
// once. A replacement made through it is finished at its commit (written out, its flush
// to the disk begun) and kept under its temporary name; a later read of its target reads
// the finished file, so that a run reads back what it wrote without the old file having
// been touched. put_in_place() renames them all over their targets, in the order they were
// finished; drop() (or the destruction) deletes them and leaves every target as it was.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace vortalux {

class StagingFileSystem final : public FileSystem {
 public:
  explicit StagingFileSystem(FileSystem& drive) : drive_(drive) {}

  // Reads a file finished here and not yet put in place from its temporary file.
  std::unique_ptr<InputFile> open_read(std::string_view dos_path) override;
  void remove(std::string_view dos_path) override { drive_.remove(dos_path); }
  PathKind kind(std::string_view dos_path) override { return drive_.kind(dos_path); }
  // A replacement whose commit() finishes the file and keeps it here. A second one of the
  // same target takes the place of the first once it is committed.
  std::unique_ptr<ReplacementFile> replace(std::string_view dos_path) override;
  void check_replaceable(std::string_view dos_path) override { drive_.check_replaceable(dos_path); }
  bool folder_writable(std::string_view dos_path) override { return drive_.folder_writable(dos_path); }
  std::vector<std::string> stale_temporaries(std::string_view dos_path) override {
    return drive_.stale_temporaries(dos_path);
  }
  std::string host_name(std::string_view dos_path) override { return drive_.host_name(dos_path); }

  // The finished files, by their targets' DOS paths, in the order they were finished.
  std::vector<std::string> held() const;
  // Waits until every finished file is on the disk; a failure of one throws.
  void settle();
  bool empty() const { return held_.empty(); }
  // Puts the first finished file in place (checked again, renamed over its target) and
  // forgets it. Gives its target's path and whether its folder was flushed after. A
  // failure forgets it too (its temporary file is deleted, its old file stays) and throws.
  struct Placed {
    std::string path;
    bool folder_flushed;
  };
  Placed put_first_in_place();
  // Puts every finished file in place: all of them settled first, then each as above.
  // A failure leaves the files not yet renamed held (a drop() deletes them). Gives the
  // targets whose folder could not be flushed afterwards.
  std::vector<std::string> put_in_place();
  // Deletes every finished file; their targets stay as they were.
  void drop() noexcept { held_.clear(); }

 private:
  class Held;
  struct Finished {
    std::string key;  // the target's path as a case-blind key
    std::string path;
    std::unique_ptr<ReplacementFile> file;
  };
  void keep(std::string path, std::unique_ptr<ReplacementFile> file);

  FileSystem& drive_;
  std::vector<Finished> held_;
};

}  // namespace vortalux
