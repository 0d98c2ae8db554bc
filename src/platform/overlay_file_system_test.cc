#include "platform/overlay_file_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/file_system_cases.h"
#include "testing/memory_file_system.h"

namespace vortalux {
namespace {

void build_shared_drive(MemoryFileSystem& fs) {
  for (const auto& f : fs_cases::drive) fs.add_file(f.path, f.contents, f.read_only);
}
using fs_cases::read_all;

// The overlay refuses what the drive below it refuses, with the same code and path, and
// what it does is seen through it and never below it.
TEST(OverlayFileSystem, GivesTheCodesOfTheDriveBelowAndChangesNothingThere) {
  for (const auto& c : fs_cases::code_cases) {
    MemoryFileSystem below;
    build_shared_drive(below);
    const std::vector<std::string> files = below.files();
    OverlayFileSystem fs(below);
    EXPECT_EQ(fs_cases::run_case(fs, c), c.code) << c.path;
    if (c.code != 0) {
      OverlayFileSystem again(below);
      EXPECT_EQ(fs_cases::failure_path(again, c), c.path) << c.path;
    }
    EXPECT_EQ(below.files(), files) << c.path;
    EXPECT_EQ(*below.contents("\\PLUMO\\QZ.PRM"), "parameters");
  }
}

TEST(OverlayFileSystem, ReadsThroughToItsOwnFiles) {
  MemoryFileSystem below;
  build_shared_drive(below);
  OverlayFileSystem fs(below);
  EXPECT_EQ(read_all(fs, "\\BBS\\ACTIVITY.LOG"), "log");
  // A replacement is seen only once committed; one dropped leaves the old file.
  {
    auto r = fs.replace("\\PLUMO\\QZ.PRM");
    r->write("dropped");
  }
  EXPECT_EQ(read_all(fs, "\\PLUMO\\QZ.PRM"), "parameters");
  auto r = fs.replace("\\PLUMO\\QZ.PRM");
  r->write("new");
  r->commit();
  EXPECT_EQ(read_all(fs, "\\plumo\\qz.prm"), "new");
  // Deleted: gone through the overlay, there below.
  fs.remove("\\PLUMO\\QZ.PRM");
  EXPECT_EQ(fs.kind("\\PLUMO\\QZ.PRM"), PathKind::missing);
  EXPECT_EQ(fs_cases::code_of([&] { fs.open_read("\\PLUMO\\QZ.PRM"); }), code::file_not_found);
  EXPECT_EQ(fs_cases::code_of([&] { fs.remove("\\PLUMO\\QZ.PRM"); }), code::file_not_found);
  EXPECT_EQ(*below.contents("\\PLUMO\\QZ.PRM"), "parameters");
  // A read-only file below refuses its replacement as the drive would.
  EXPECT_EQ(fs_cases::code_of([&] { fs.replace("\\BBS\\BULLET1.BBS"); }), code::path_file_access_error);
  EXPECT_EQ(fs_cases::code_of([&] { fs.replace("\\NODIR\\X.DAT"); }), code::path_not_found);
}

}  // namespace
}  // namespace vortalux
