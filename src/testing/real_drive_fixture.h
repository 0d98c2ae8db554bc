// Test support: a fresh host folder per test for the tests of the host drive, made with
// the standard library only, so that the same tests run on every host.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/file_system.h"
#include "testing/file_system_cases.h"
#include "testing/test_support.h"

namespace vortalux {

namespace stdfs = std::filesystem;

// Host paths in the program are UTF-8 text; these turn them into paths of the standard
// library and back, whatever the host's own narrow code page.
inline stdfs::path host_fs_path(const std::string& utf8) {
  return stdfs::path(std::u8string(utf8.begin(), utf8.end()));
}
inline std::string utf8_of(const stdfs::path& p) {
  std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

// <tmp>/drive is the root of the drive, and <tmp> itself holds a file that a path must
// never reach.
class RealFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stdfs::path dir = test_support::new_scratch_folder("fs");
    ASSERT_FALSE(dir.empty()) << "no scratch folder";
    tmp_ = utf8_of(dir);
    root_ = utf8_of(dir / "drive");
    stdfs::create_directory(dir / "drive");
    std::ofstream(dir / "outside.txt") << "outside";
  }
  void TearDown() override {
    test_support::remove_tree(host_fs_path(tmp_));
  }

  // The host path of `rel` (with slashes) below the root, as the drive spells it.
  std::string host(const std::string& rel) const {
    std::string p = root_ + "/" + rel;
    if (stdfs::path::preferred_separator != '/') std::replace(p.begin(), p.end(), '/', '\\');
    return p;
  }

  // Puts a file below the root; `rel` uses slashes and keeps its case.
  void put(const std::string& rel, const std::string& contents, std::string root = "") {
    stdfs::path p = host_fs_path(root.empty() ? root_ : root) / host_fs_path(rel);
    stdfs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << contents;
  }
  static void make_read_only(const std::string& path) {
    stdfs::permissions(host_fs_path(path),
                       stdfs::perms::owner_read | stdfs::perms::group_read | stdfs::perms::others_read);
  }
  std::optional<std::string> host_read(const std::string& path) {
    std::ifstream in(host_fs_path(path), std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::string> entries(const std::string& rel_dir) {
    std::vector<std::string> names;
    for (const auto& e : stdfs::directory_iterator(host_fs_path(root_) / rel_dir)) {
      names.push_back(utf8_of(e.path().filename()));
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::string read_all(FileSystem& fs, const std::string& dos_path) {
    auto f = fs.open_read(dos_path);
    std::string out;
    char buf[100];
    while (size_t n = f->read(buf, sizeof buf)) out.append(buf, n);
    return out;
  }
  void build_shared_drive(const std::string& root) {
    for (const auto& f : fs_cases::drive) {
      std::string rel = f.path;
      std::replace(rel.begin(), rel.end(), '\\', '/');
      put(rel, f.contents, root);
      if (f.read_only) make_read_only(root + "/" + rel);
    }
  }

  std::string tmp_, root_;
};

}  // namespace vortalux
