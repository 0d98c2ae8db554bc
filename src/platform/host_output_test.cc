// The page's and the JSON's host files on the host's own file system, on every host: a
// folder refused with what it is, a new or regular file replaced at commit only, a device
// written as it is and never replaced, and the history folder's files read by suffix.
#include <gtest/gtest.h>

#include "platform/failure.h"
#include "platform/host_files.h"
#include "platform/host_io.h"
#include "testing/real_drive_fixture.h"

namespace vortalux {
namespace {

using HostOutput = RealFileSystemTest;

TEST_F(HostOutput, FoldersAreRefusedAndFilesReplacedAtCommit) {
  RealHostFiles files;
  put("site/old.json", "old");
  stdfs::create_directories(host_fs_path(root_) / "site" / "folder.json");
  try {
    files.stage(host("site/folder.json"), "x");
    FAIL() << "a folder was taken";
  } catch (const Failure& f) {
    EXPECT_EQ(f.code, code::path_file_access_error);
    EXPECT_EQ(f.detail, "it is a folder");
  }
  for (const char* name : {"site/old.json", "site/new.json"}) {
    SCOPED_TRACE(name);
    auto staged = files.stage(host(name), "{}\n");
    EXPECT_EQ(host::output_target(host(name)).kind, host::OutputTarget::Kind::file);
    EXPECT_NE(host_read(host(name)), "{}\n");
    staged->commit();
    EXPECT_EQ(host_read(host(name)), "{}\n");
  }
  EXPECT_EQ(entries("site"), (std::vector<std::string>{"folder.json", "new.json", "old.json"}));
}

TEST_F(HostOutput, DevicesAreWrittenAsTheyAre) {
#ifdef _WIN32
  const std::string device = "NUL";
#else
  const std::string device = "/dev/null";
#endif
  EXPECT_EQ(host::output_target(device).kind, host::OutputTarget::Kind::special);
  RealHostFiles files;
  files.stage(device, "nothing to keep")->commit();
#ifndef _WIN32
  EXPECT_FALSE(stdfs::is_regular_file("/dev/null"));
#endif
}

TEST_F(HostOutput, HistoryFolderReadBySuffix) {
  put("history/2026-11.json", "{\"a\": 1}");
  put("history/2026-10.json", "");
  put("history/notes.txt", "not read");
  put("history/sub.json/2026-09.json", "below");
  RealHostFiles files;
  std::vector<FolderFile> found = files.read_folder(host("history"), ".json", 100);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].name, "2026-10.json");
  EXPECT_EQ(found[0].bytes, "");
  EXPECT_EQ(found[1].name, "2026-11.json");
  EXPECT_EQ(found[1].bytes, "{\"a\": 1}");
  found = files.read_folder(host("history"), ".json", 4);
  EXPECT_EQ(found[1].problem, "it is larger than 4 bytes");
  EXPECT_TRUE(files.read_folder(host("missing"), ".json", 100).empty());
}

}  // namespace
}  // namespace vortalux
