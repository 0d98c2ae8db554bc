// A drive that is read from another drive below it and written only in memory: every
// replacement and deletion is kept in the overlay and seen by later
// reads, while the drive below is never changed. What the drive below would refuse (a
// missing folder, a read-only file or folder, a directory at a file's name) is refused
// with the same code, so that a run on the overlay ends as the run on the drive would.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/file_system.h"

namespace vortalux {

class OverlayFileSystem final : public FileSystem {
 public:
  explicit OverlayFileSystem(FileSystem& below) : below_(below) {}

  std::unique_ptr<InputFile> open_read(std::string_view dos_path) override;
  void remove(std::string_view dos_path) override;
  PathKind kind(std::string_view dos_path) override;
  std::unique_ptr<ReplacementFile> replace(std::string_view dos_path) override;
  void check_replaceable(std::string_view dos_path) override;
  bool folder_writable(std::string_view dos_path) override { return below_.folder_writable(dos_path); }
  // Those below that the overlay has not deleted.
  std::vector<std::string> stale_temporaries(std::string_view dos_path) override;
  std::string host_name(std::string_view dos_path) override { return below_.host_name(dos_path); }

  // What the overlay holds for a file: its contents, or nothing when it was deleted there
  // or never written there.
  std::optional<std::string> written(std::string_view dos_path) const;
  bool deleted(std::string_view dos_path) const;

 private:
  // A file of the overlay: its bytes, or null when it was deleted there.
  using Entry = std::shared_ptr<std::string>;
  // The overlay's entry for the path, or nullptr when the path is the drive below's.
  const Entry* entry(std::string_view dos_path) const;

  FileSystem& below_;
  std::map<std::string, Entry> entries_;  // by the upper-case path below the root
};

}  // namespace vortalux
