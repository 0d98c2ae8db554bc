/*
 * Exercises the staging of host files against a real folder: bytes go to a temporary file beside
 * the target, and only a commit renames it into place. Each test gets a temporary folder from the
 * fixture, stages through the shared object, then compares file contents and the folder's full
 * listing. The listing matters as much as the contents, since a leftover temporary file shows up
 * there.
 */
#include "platform/host_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "testing/test_support.h"

namespace vortalux {
namespace {

namespace stdfs = std::filesystem;

class RealHostFilesTest : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so no test runs with an empty dir_.
  void SetUp() override {
    ASSERT_TRUE(tmp_dir_.made());
    dir_ = tmp_dir_.str();
  }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  std::string read(const std::string& name) const { return test_support::slurp(path(name)); }
  // Sorted because directory iteration has no set order; dot files are listed too.
  std::vector<std::string> names() const {
    std::vector<std::string> v;
    for (const auto& e : stdfs::directory_iterator(dir_)) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
  }
  // Returns 0 when staging succeeds; the discarded result then removes its temporary file.
  int fails_with(const std::string& target) {
    try {
      files_.stage(target, "x");
    } catch (const Failure& f) {
      return f.code;
    }
    return 0;
  }

  test_support::TempFolder tmp_dir_{"host"};
  std::string dir_;
  RealHostFiles files_;
};

TEST_F(RealHostFilesTest, TargetChangesOnlyAtCommit) {
  std::ofstream(path("page.html")) << "old";
  // 0640 differs from the 0644 the temporary file is created with, so the last check proves the
  // mode was copied from the target.
  ASSERT_EQ(chmod(path("page.html").c_str(), 0640), 0);
  auto staged = files_.stage(path("page.html"), "new page");
  // Until the commit the old file is in place, beside a temporary file of the run's own.
  EXPECT_EQ(read("page.html"), "old");
  EXPECT_EQ(names().size(), 2u);
  staged->commit();
  EXPECT_EQ(read("page.html"), "new page");
  EXPECT_EQ(names(), std::vector<std::string>{"page.html"});
  struct stat st;
  ASSERT_EQ(stat(path("page.html").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(RealHostFilesTest, UncommittedStagingLeavesNothing) {
  std::ofstream(path("stats.json")) << "old";
  files_.stage(path("stats.json"), "new").reset();
  // Here no target exists beforehand, so dropping must not create one.
  files_.stage(path("fresh.json"), "new").reset();
  EXPECT_EQ(names(), std::vector<std::string>{"stats.json"});
  EXPECT_EQ(read("stats.json"), "old");
}

TEST_F(RealHostFilesTest, TargetsThatCannotBeWritten) {
  stdfs::create_directory(path("folder"));
  EXPECT_EQ(fails_with(path("missing/page.html")), code::path_not_found);
  EXPECT_EQ(fails_with(path("folder")), code::path_file_access_error);
  EXPECT_EQ(fails_with(path("folder/")), code::path_file_access_error);
  EXPECT_EQ(fails_with(""), code::path_file_access_error);
  EXPECT_EQ(names(), std::vector<std::string>{"folder"});
}

TEST_F(RealHostFilesTest, TwoStagingsOfOneTargetDoNotMeet) {
  auto first = files_.stage(path("page.html"), "first");
  auto second = files_.stage(path("page.html"), "second");
  second->commit();
  // Dropped after the other's commit: it may delete only its own temporary file, not the page now
  // in place.
  first.reset();
  EXPECT_EQ(read("page.html"), "second");
  EXPECT_EQ(names(), std::vector<std::string>{"page.html"});
}

}  // namespace
}  // namespace vortalux
