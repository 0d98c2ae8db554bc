#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>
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

// Standard output, a FIFO or a device: nothing can stand in for it until the run is
// complete, so the bytes are kept and written to it at commit, and nothing is written to
// it when the run fails.
class WrittenAtCommit final : public StagedFile {
 public:
  WrittenAtCommit(host::OutputTarget target, std::string_view bytes) : target_(std::move(target)), bytes_(bytes) {}
  bool replaces() const override { return false; }
  // There is no folder to flush: the bytes are written through.
  bool commit() override {
    if (target_.kind == host::OutputTarget::Kind::descriptor) {
      host::write_descriptor(target_.fd, bytes_);
    } else {
      host::write_special(target_.path, bytes_);
    }
    return true;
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
  file->finish();
  return std::make_unique<RealStagedFile>(std::move(file));
}

namespace {

namespace fs = std::filesystem;

// Host paths are UTF-8 on every host; the library takes them as UTF-8 through char8_t.
fs::path host_fs_path(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }
std::string utf8_name(const fs::path& p) {
  std::u8string s = p.filename().u8string();
  return std::string(s.begin(), s.end());
}

}  // namespace

std::vector<FolderFile> RealHostFiles::read_folder(const std::string& host_dir, std::string_view suffix,
                                                   size_t max_bytes) {
  std::vector<FolderFile> found;
  std::error_code ec;
  fs::directory_iterator it(host_fs_path(host_dir), ec);
  if (ec) return found;
  for (const fs::directory_entry& entry : it) {
    std::string name = utf8_name(entry.path());
    if (name.size() < suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
    std::error_code e;
    if (!entry.is_regular_file(e)) continue;
    uintmax_t size = entry.file_size(e);
    if (e) {
      found.push_back({name, "", "it cannot be examined"});
      continue;
    }
    if (size > max_bytes) {
      found.push_back({name, "", "it is larger than " + std::to_string(max_bytes) + " bytes"});
      continue;
    }
    std::ifstream in(entry.path(), std::ios::binary);
    std::string bytes(static_cast<size_t>(size), '\0');
    if (!in.read(bytes.data(), static_cast<std::streamsize>(size))) {
      found.push_back({name, "", "it cannot be read"});
      continue;
    }
    found.push_back({name, std::move(bytes), ""});
  }
  std::sort(found.begin(), found.end(), [](const FolderFile& a, const FolderFile& b) { return a.name < b.name; });
  return found;
}

// The target as stage() would take it: standard output, a FIFO or a device is written as
// it is and needs no check; a link is checked at its final target.
void RealHostFiles::check(const std::string& host_path) {
  if (host_path == standard_output_name) return;
  host::OutputTarget target = host::output_target(host_path);
  if (target.kind != host::OutputTarget::Kind::file) return;
  check_host_file(target.path);
}

bool RealHostFiles::same_file(const std::string& a, const std::string& b) { return host::same_host_file(a, b); }

}  // namespace vortalux
