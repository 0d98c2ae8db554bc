/*
 * Keeps host files in a map so that tests can stage, commit and list them without a disk. Staging
 * returns an object holding its own copy of the bytes, and only its commit changes the map.
 * Failures are chosen per path through the failing_ maps.
 */
#include "platform/host_files.h"

#include <utility>

#include "platform/failure.h"

namespace vortalux {

namespace {

// Refers back to the MemoryHostFiles that made it, which must outlive it.
class MemoryStagedFile final : public StagedFile {
 public:
  MemoryStagedFile(MemoryHostFiles& files, std::string path, std::string bytes)
      : files_(files), path_(std::move(path)), bytes_(std::move(bytes)) {
    files_.staged.insert(path_);
  }
  ~MemoryStagedFile() override { files_.staged.erase(path_); }
  bool commit() override {
    // Fails before the map is touched, so the old bytes remain and the path stays in staged until
    // destruction.
    if (auto f = files_.failing_commit.find(path_); f != files_.failing_commit.end()) fail(f->second);
    files_.files[path_] = bytes_;
    files_.staged.erase(path_);
    return true;
  }

 private:
  MemoryHostFiles& files_;
  std::string path_, bytes_;
};

}  // namespace

std::unique_ptr<StagedFile> MemoryHostFiles::stage(const std::string& host_path, std::string_view bytes) {
  if (auto f = failing_stage.find(host_path); f != failing_stage.end()) fail(f->second);
  // What the check refuses, the staging refuses too, as on a real host.
  check(host_path);
  return std::make_unique<MemoryStagedFile>(*this, host_path, std::string(bytes));
}

std::vector<FolderFile> MemoryHostFiles::read_folder(const std::string& host_dir, std::string_view suffix,
                                                     size_t max_bytes) {
  std::vector<FolderFile> found;
  // The slash keeps a folder "history" from matching "history2/a.json".
  const std::string prefix = host_dir + "/";
  for (const auto& [path, bytes] : files) {
    if (path.rfind(prefix, 0) != 0) continue;
    std::string name = path.substr(prefix.size());
    if (name.find('/') != std::string::npos || name.size() < suffix.size() ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
      continue;
    }
    // A file of exactly max_bytes is still read.
    if (bytes.size() > max_bytes) {
      found.push_back({name, "", "it is larger than " + std::to_string(max_bytes) + " bytes"});
    } else {
      found.push_back({name, bytes, ""});
    }
  }
  return found;
}

void MemoryHostFiles::check(const std::string& host_path) {
  if (auto f = failing_check.find(host_path); f != failing_check.end()) fail(f->second);
}

}  // namespace vortalux
