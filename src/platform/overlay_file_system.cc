/*
 * Answers each path from a map of changes first and asks the drive below only when the map has no
 * entry. An entry with bytes is a file put there by a replacement, and a null entry is a deletion
 * that hides the file below. Replacements collect their bytes in a string of their own and enter
 * the map when put in place. Refusals are worked out by asking the drive below about the file and
 * its folder, without trying the change there.
 */
#include "platform/overlay_file_system.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "platform/dos_path.h"
#include "platform/failure.h"

namespace vortalux {

namespace {

// Spellings that differ only in case share a key: "\plumo\qz.prm" gives "\PLUMO\QZ.PRM".
std::string key_of(std::string_view dos_path) {
  std::string key;
  for (const std::string& p : split_dos_path(dos_path)) key += "\\" + dos_upper(p);
  return key;
}

// "\PLUMO\QZ.PRM" gives "\PLUMO"; a file in the root, and the root itself, give "\".
std::string folder_of(std::string_view dos_path) {
  std::vector<std::string> parts = split_dos_path(dos_path);
  if (parts.empty()) return "\\";
  std::string folder;
  for (size_t i = 0; i + 1 < parts.size(); ++i) folder += "\\" + parts[i];
  return folder.empty() ? "\\" : folder;
}

class StringInput final : public InputFile {
 public:
  explicit StringInput(std::shared_ptr<std::string> data) : data_(std::move(data)) {}
  size_t read(char* buf, size_t n) override {
    // A position past the end, which seek() allows, is brought back to the size first, so that the
    // subtraction gives 0 and does not wrap.
    size_t k = std::min(n, data_->size() - std::min(at_, data_->size()));
    if (k > 0) std::memcpy(buf, data_->data() + at_, k);
    at_ += k;
    return k;
  }
  void seek(uint64_t offset) override { at_ = static_cast<size_t>(offset); }
  uint64_t size() override { return data_->size(); }

 private:
  std::shared_ptr<std::string> data_;
  size_t at_ = 0;
};

// Collects the new file, reads it back from memory, and puts it into the overlay when it is
// put in place. Nothing reaches a disk, so settling has nothing to wait for.
class StringReplacement final : public ReplacementFile {
 public:
  explicit StringReplacement(std::function<void(std::shared_ptr<std::string>)> put) : put_(std::move(put)) {}
  void write(std::string_view bytes) override { data_->append(bytes); }
  void finish() override {}
  std::unique_ptr<InputFile> read_back() override { return std::make_unique<StringInput>(data_); }
  void settle() override {}
  bool put_in_place() override {
    // Hands over the string at most once; a further call changes nothing and still gives true. A
    // replacement dropped before this leaves the map untouched.
    if (put_) put_(data_);
    put_ = nullptr;
    return true;
  }

 private:
  std::function<void(std::shared_ptr<std::string>)> put_;
  std::shared_ptr<std::string> data_ = std::make_shared<std::string>();
};

}  // namespace

// The result has two levels: nullptr means ask the drive below, a pointer to a null Entry means
// deleted, and otherwise it leads to the bytes. Callers must test both.
const OverlayFileSystem::Entry* OverlayFileSystem::entry(std::string_view dos_path) const {
  auto it = entries_.find(key_of(dos_path));
  return it == entries_.end() ? nullptr : &it->second;
}

std::optional<std::string> OverlayFileSystem::written(std::string_view dos_path) const {
  const Entry* e = entry(dos_path);
  if (!e || !*e) return std::nullopt;
  return **e;
}

bool OverlayFileSystem::deleted(std::string_view dos_path) const {
  const Entry* e = entry(dos_path);
  return e && !*e;
}

PathKind OverlayFileSystem::kind(std::string_view dos_path) {
  if (const Entry* e = entry(dos_path)) return *e ? PathKind::file : PathKind::missing;
  return below_.kind(dos_path);
}

std::unique_ptr<InputFile> OverlayFileSystem::open_read(std::string_view dos_path) {
  const Entry* e = entry(dos_path);
  if (!e) return below_.open_read(dos_path);
  if (!*e) throw Failure(code::file_not_found, std::string(dos_path));
  return naming_path(std::make_unique<StringInput>(*e), std::string(dos_path));
}

void OverlayFileSystem::remove(std::string_view dos_path) {
  naming_path(dos_path, [&] {
    if (const Entry* e = entry(dos_path)) {
      if (!*e) fail(code::file_not_found);
    } else {
      // The folder is tested before the file, so that a missing folder gives path not found and
      // not file not found. A file the overlay wrote needs none of this.
      if (below_.kind(folder_of(dos_path)) != PathKind::directory) fail(code::path_not_found);
      PathKind k = below_.kind(dos_path);
      if (k == PathKind::missing) fail(code::file_not_found);
      if (k != PathKind::file || !below_.folder_writable(folder_of(dos_path))) fail(code::path_file_access_error);
    }
    // The entry is set to null and not erased, since without an entry the file below would show
    // again.
    entries_[key_of(dos_path)] = nullptr;
  });
}

std::vector<std::string> OverlayFileSystem::stale_temporaries(std::string_view dos_path) {
  std::vector<std::string> stale;
  for (std::string& p : below_.stale_temporaries(dos_path)) {
    if (!deleted(p)) stale.push_back(std::move(p));
  }
  return stale;
}

void OverlayFileSystem::check_replaceable(std::string_view dos_path) {
  // An entry gets here only through replace() or remove(), which have already put the path to the
  // drive below.
  if (entry(dos_path)) return;
  below_.check_replaceable(dos_path);
}

std::unique_ptr<ReplacementFile> OverlayFileSystem::replace(std::string_view dos_path) {
  check_replaceable(dos_path);
  // The temporary file is made in the target's folder, which must take new files.
  naming_path(dos_path, [&] {
    if (!below_.folder_writable(folder_of(dos_path))) fail(code::path_file_access_error);
  });
  // The key is a copy because the replacement may outlive the text behind dos_path. It also keeps
  // a pointer to this overlay, which must still exist when it is put in place.
  std::string key = key_of(dos_path);
  return std::make_unique<StringReplacement>(
      [this, key](std::shared_ptr<std::string> data) { entries_[key] = std::move(data); });
}

}  // namespace vortalux
