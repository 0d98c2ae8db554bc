#include <utility>

#include "platform/host_files.h"
#include "platform/host_io.h"
#include "platform/real_file_system.h"

namespace vortalux {

namespace {

// A file staged as a replacement of the host file: its bytes written out at once, so
// that what the disk refuses while they are written fails the staging; the replacement
// flushes them and renames the file into place at commit, and deletes it when dropped.
class RealStagedFile final : public StagedFile {
 public:
  explicit RealStagedFile(std::unique_ptr<ReplacementFile> file) : file_(std::move(file)) {}
  void commit() override { file_->commit(); }

 private:
  std::unique_ptr<ReplacementFile> file_;
};

// Standard output, a FIFO or a device: nothing can stand in for it until the run is
// complete, so the bytes are kept and written to it at commit, and nothing is written to
// it when the run fails.
class WrittenAtCommit final : public StagedFile {
 public:
  WrittenAtCommit(host::OutputTarget target, std::string_view bytes) : target_(std::move(target)), bytes_(bytes) {}
  void commit() override {
    if (target_.kind == host::OutputTarget::Kind::descriptor) {
      host::write_descriptor(target_.fd, bytes_);
    } else {
      host::write_special(target_.path, bytes_);
    }
  }

 private:
  host::OutputTarget target_;
  std::string bytes_;
};

}  // namespace

std::unique_ptr<StagedFile> RealHostFiles::stage(const std::string& host_path, std::string_view bytes) {
  host::OutputTarget target = host_path == standard_output_name
                                  ? host::OutputTarget{host::OutputTarget::Kind::descriptor, host_path, host::stdout_fd}
                                  : host::output_target(host_path);
  if (target.kind != host::OutputTarget::Kind::file) return std::make_unique<WrittenAtCommit>(std::move(target), bytes);
  // A buffer of one byte: a write of more goes to the file as it is made.
  auto file = replace_host_file(target.path, 1);
  file->write(bytes);
  return std::make_unique<RealStagedFile>(std::move(file));
}

}  // namespace vortalux
