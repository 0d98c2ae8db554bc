#include <utility>

#include "platform/host_files.h"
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

}  // namespace

std::unique_ptr<StagedFile> RealHostFiles::stage(const std::string& host_path, std::string_view bytes) {
  // A buffer of one byte: a write of more goes to the file as it is made.
  auto file = replace_host_file(host_path, 1);
  file->write(bytes);
  return std::make_unique<RealStagedFile>(std::move(file));
}

}  // namespace vortalux
