// The DOS drive on the host file system: a directory of the host stands for the drive
// root, and every DOS path is resolved below it with case-blind names.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/read_ahead.h"

namespace vortalux {

class RealFileSystem : public FileSystem {
 public:
  static constexpr size_t default_buffer_size = 1 << 16;

  // root: the host directory that is the root of the drive. buffer_size: the size of the
  // read and write buffers of the files opened through this object.
  explicit RealFileSystem(std::string root, size_t buffer_size = default_buffer_size);

  std::unique_ptr<InputFile> open_read(std::string_view dos_path) override;
  void remove(std::string_view dos_path) override;
  PathKind kind(std::string_view dos_path) override;
  std::unique_ptr<ReplacementFile> replace(std::string_view dos_path) override;
  void check_replaceable(std::string_view dos_path) override;
  std::string host_name(std::string_view dos_path) override;
  bool folder_writable(std::string_view dos_path) override;
  std::vector<std::string> stale_temporaries(std::string_view dos_path) override;

  // The host path of something that exists at dos_path, or nothing when a component of
  // the path is missing.
  std::optional<std::string> host_path(std::string_view dos_path);

  const std::string& root() const { return root_; }

  // Called on every operation and on every read or write of a file buffer, so that a
  // screen can draw what is pending while the run is busy with files.
  void set_activity_hook(std::function<void()> hook);

  // How files read at length are read ahead, and what reads them: `read`, when set,
  // stands in for ::read, so that tests can make reads fail. For files opened after.
  struct ReadSetup {
    ReadAheadSizes sizes;
    ReadFunction read;
  };
  void set_read_setup(ReadSetup setup);

 private:
  struct Resolved;
  Resolved resolve(std::string_view dos_path);
  void remove_unnamed(std::string_view dos_path);

  std::string root_;
  size_t buffer_size_;
  // Shared with the open files, which may outlive this object.
  std::shared_ptr<const std::function<void()>> activity_;
  std::shared_ptr<const ReadSetup> read_setup_;  // shared likewise
};

// The replacement of a file named by its host path, outside any drive (the file's folder
// must exist): written under a temporary name of its own beside it and renamed over it
// with the same checks, flushes and clean-up as the drive's replacements.
std::unique_ptr<ReplacementFile> replace_host_file(
    const std::string& host_path, size_t buffer_size = RealFileSystem::default_buffer_size);

// What replace_host_file would refuse, checked without changing anything: 76 when the
// folder does not exist, 75 when it refuses new files or a folder or a read-only file
// stands at the name.
void check_host_file(const std::string& host_path);

// An output file on a descriptor that is already open for writing, with the buffering and
// failure codes of the files that RealFileSystem creates. Takes ownership of fd.
std::unique_ptr<OutputFile> adopt_output_fd(int fd, size_t buffer_size);

}  // namespace vortalux
