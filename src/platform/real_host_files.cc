#include <filesystem>
#include <system_error>
#include <utility>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "platform/failure.h"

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

int RealHostFiles::check_stage(const std::string& host_path) {
  namespace stdfs = std::filesystem;
  std::error_code ec;
  stdfs::path target = stdfs::absolute(stdfs::path(reinterpret_cast<const char8_t*>(host_path.c_str())), ec);
  if (ec) return code::path_not_found;
  stdfs::path folder = target.parent_path();
  if (!stdfs::is_directory(folder, ec)) return code::path_not_found;
  if (stdfs::is_directory(target, ec)) return code::path_file_access_error;
#ifndef _WIN32
  // The temporary file is made in the folder, and the target renamed over there.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return code::path_file_access_error;
#endif
  return 0;
}

}  // namespace vortalux
