#include <utility>

#include "platform/host_files.h"
#include "platform/host_io.h"
#include "platform/real_file_system.h"

namespace vortalux {

namespace {

// A file staged as a replacement of the host file: its bytes written out at once and their
// flush to the disk begun, so that what the disk refuses while they are written fails the
// staging; the replacement renames the file into place at commit, and deletes it when
// dropped.
class RealStagedFile final : public StagedFile {
 public:
  explicit RealStagedFile(std::unique_ptr<ReplacementFile> file) : file_(std::move(file)) {}
  void settle() override { file_->settle(); }
  bool commit() override { return file_->put_in_place(); }

 private:
  std::unique_ptr<ReplacementFile> file_;
};

}  // namespace

std::unique_ptr<StagedFile> RealHostFiles::stage(const std::string& host_path, std::string_view bytes) {
  // A buffer of one byte: a write of more goes to the file as it is made.
  auto file = replace_host_file(host_path, 1);
  file->write(bytes);
  file->finish();
  return std::make_unique<RealStagedFile>(std::move(file));
}

void RealHostFiles::check(const std::string& host_path) { check_host_file(host_path); }

bool RealHostFiles::same_file(const std::string& a, const std::string& b) { return host::same_host_file(a, b); }

}  // namespace vortalux
