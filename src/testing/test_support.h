// Small helpers that the tests of every layer share: scratch folders on the host, whole
// files read and written, runs of blanks.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <system_error>

namespace vortalux::test_support {

// A new empty folder vortalux-<what>-<random> below TMPDIR (below /tmp when short_path: a
// socket's path inside it must stay short), or below the system's temporary folder where
// TMPDIR is not set; empty when none can be made.
inline std::filesystem::path new_scratch_folder(const std::string& what, bool short_path = false) {
  namespace stdfs = std::filesystem;
  std::error_code failed;
  stdfs::path base;
#ifdef _WIN32
  (void)short_path;
  base = stdfs::temp_directory_path(failed);
#else
  const char* tmp = short_path ? nullptr : std::getenv("TMPDIR");
  base = tmp && *tmp ? stdfs::path(tmp) : stdfs::path("/tmp");
#endif
  if (failed) return {};
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    stdfs::path dir = base / ("vortalux-" + what + "-" + std::to_string(random()) + std::to_string(random()));
    if (stdfs::create_directory(dir, failed)) return stdfs::canonical(dir, failed);
    if (failed) return {};
  }
  return {};
}

// Removes a folder and all it holds, first making writable again what a test made
// read-only or unwritable.
inline void remove_tree(const std::filesystem::path& dir) {
  namespace stdfs = std::filesystem;
  if (dir.empty()) return;
  std::error_code ignored;
  stdfs::recursive_directory_iterator it(dir, ignored), end;
  for (; !ignored && it != end; it.increment(ignored)) {
    if (!it->is_symlink(ignored)) {
      stdfs::permissions(it->path(), stdfs::perms::owner_all, stdfs::perm_options::add, ignored);
    }
  }
  stdfs::remove_all(dir, ignored);
}

// A scratch folder for the life of the object.
class TempFolder {
 public:
  explicit TempFolder(const std::string& what, bool short_path = false)
      : path_(new_scratch_folder(what, short_path)) {}
  ~TempFolder() { remove_tree(path_); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  bool made() const { return !path_.empty(); }

 private:
  std::filesystem::path path_;
};

// The whole file, or empty when it cannot be read.
inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Writes data as the whole file at p, making its folders.
inline void put(const std::filesystem::path& p, const std::string& data) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << data;
}

inline std::string blanks(long long n) { return std::string(n > 0 ? static_cast<size_t>(n) : 0, ' '); }

}  // namespace vortalux::test_support
