#include "platform/staging_file_system.h"

#include <algorithm>
#include <utility>

#include "platform/dos_path.h"

namespace vortalux {

namespace {

// "\PLUMO\LOG3.lst" and "PLUMO/log3.LST" name one file.
std::string key_of(std::string_view dos_path) {
  std::string key;
  for (const std::string& part : split_dos_path(dos_path)) key += "\\" + dos_upper(part);
  return key;
}

}  // namespace

// A replacement being written through the staging drive: its commit hands the finished
// file over to the staging drive instead of renaming it.
class StagingFileSystem::Held final : public ReplacementFile {
 public:
  Held(StagingFileSystem& owner, std::string path, std::unique_ptr<ReplacementFile> file)
      : owner_(owner), path_(std::move(path)), file_(std::move(file)) {}
  void write(std::string_view bytes) override { file_->write(bytes); }
  void finish() override { file_->finish(); }
  std::unique_ptr<InputFile> read_back() override { return file_->read_back(); }
  void settle() override { file_->settle(); }
  // Only through StagingFileSystem::put_in_place: a commit keeps the file.
  bool put_in_place() override {
    commit();
    return true;
  }
  void commit() override {
    if (!file_) return;
    file_->finish();
    owner_.keep(std::move(path_), std::move(file_));
  }

 private:
  StagingFileSystem& owner_;
  std::string path_;
  std::unique_ptr<ReplacementFile> file_;
};

std::unique_ptr<InputFile> StagingFileSystem::open_read(std::string_view dos_path) {
  std::string key = key_of(dos_path);
  for (Finished& f : held_) {
    if (f.key == key) return f.file->read_back();
  }
  return drive_.open_read(dos_path);
}

std::unique_ptr<ReplacementFile> StagingFileSystem::replace(std::string_view dos_path) {
  return std::make_unique<Held>(*this, std::string(dos_path), drive_.replace(dos_path));
}

void StagingFileSystem::keep(std::string path, std::unique_ptr<ReplacementFile> file) {
  std::string key = key_of(path);
  std::erase_if(held_, [&](const Finished& f) { return f.key == key; });
  held_.push_back(Finished{std::move(key), std::move(path), std::move(file)});
}

std::vector<std::string> StagingFileSystem::held() const {
  std::vector<std::string> paths;
  for (const Finished& f : held_) paths.push_back(f.path);
  return paths;
}

void StagingFileSystem::settle() {
  for (Finished& f : held_) f.file->settle();
}

StagingFileSystem::Placed StagingFileSystem::put_first_in_place() {
  Finished f = std::move(held_.front());
  held_.erase(held_.begin());
  bool flushed = f.file->put_in_place();
  return Placed{std::move(f.path), flushed};
}

std::vector<std::string> StagingFileSystem::put_in_place() {
  settle();
  std::vector<std::string> unflushed;
  while (!held_.empty()) {
    Placed p = put_first_in_place();
    if (!p.folder_flushed) unflushed.push_back(p.path);
  }
  return unflushed;
}

}  // namespace vortalux
