// Test support: the failure codes that every file system backend must give alike, as a
// table over one small drive. Included by the tests of the in-memory and the host drive.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/file_system.h"

namespace vortalux::fs_cases {

struct DriveFile {
  std::string path;  // below the root, with backslashes, in the case it is stored with
  std::string contents;
  bool read_only = false;
};

// PLUMO\DIR is a directory (it holds a file); BBS\BULLET1.BBS is read-only.
inline const std::vector<DriveFile> drive = {
    {"PLUMO\\QZ.PRM", "parameters"},
    {"PLUMO\\DIR\\INNER.TXT", "inner"},
    {"BBS\\activity.log", "log"},
    {"BBS\\BULLET1.BBS", "old bulletin", true},
};

enum class Op { open_read, replace, remove };

struct CodeCase {
  Op op;
  std::string path;
  int code;  // 0: the operation succeeds
};

inline const std::vector<CodeCase> code_cases = {
    {Op::open_read, "\\PLUMO\\QZ.PRM", 0},
    {Op::open_read, "\\BBS\\BULLET1.BBS", 0},  // a read-only file can be read
    {Op::open_read, "\\PLUMO\\NONE.PRM", code::file_not_found},
    {Op::open_read, "\\NODIR\\QZ.PRM", code::path_not_found},
    {Op::open_read, "\\PLUMO\\QZ.PRM\\X", code::path_not_found},  // a file is no directory
    {Op::open_read, "\\PLUMO\\DIR", code::path_file_access_error},
    {Op::open_read, "\\", code::path_file_access_error},
    {Op::replace, "\\PLUMO\\NEW.LST", 0},
    {Op::replace, "\\PLUMO\\QZ.PRM", 0},
    {Op::replace, "\\NODIR\\NEW.LST", code::path_not_found},
    {Op::replace, "\\PLUMO\\DIR", code::path_file_access_error},
    {Op::replace, "\\bbs\\bullet1.bbs", code::path_file_access_error},
    {Op::replace, "\\", code::path_file_access_error},
    {Op::remove, "\\PLUMO\\qz.prm", 0},
    {Op::remove, "\\PLUMO\\NONE.PRM", code::file_not_found},
    {Op::remove, "\\NODIR\\QZ.PRM", code::path_not_found},
    {Op::remove, "\\PLUMO\\DIR", code::path_file_access_error},
    {Op::remove, "\\BBS\\BULLET1.BBS", code::path_file_access_error},
};

struct KindCase {
  std::string path;
  PathKind kind;
};

inline const std::vector<KindCase> kind_cases = {
    {"\\PLUMO\\QZ.PRM", PathKind::file},
    {"c:\\plumo\\qz.prm", PathKind::file},
    {"\\BBS\\ACTIVITY.LOG", PathKind::file},
    {"\\BBS\\BULLET1.BBS", PathKind::read_only_file},
    {"\\PLUMO\\DIR", PathKind::directory},
    {"\\", PathKind::directory},
    {"\\PLUMO\\NONE.PRM", PathKind::missing},
    {"\\NODIR\\QZ.PRM", PathKind::missing},
    {"\\PLUMO\\QZ.PRM\\X", PathKind::missing},
};

inline int code_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const Failure& e) {
    return e.code;
  }
  return 0;
}

// Runs one case; on success also checks what the operation left behind and returns -1
// when that is wrong.
// The case's operation; a replacement gets a few bytes and is committed.
inline void perform(FileSystem& fs, const CodeCase& c) {
  switch (c.op) {
    case Op::open_read:
      fs.open_read(c.path);
      break;
    case Op::replace: {
      auto f = fs.replace(c.path);
      f->write("new");
      f->commit();
      break;
    }
    case Op::remove:
      fs.remove(c.path);
      break;
  }
}

// The DOS path that a failed case names: the one the program gave for the operation.
inline std::string failure_path(FileSystem& fs, const CodeCase& c) {
  try {
    perform(fs, c);
  } catch (const Failure& e) {
    return e.path;
  }
  return "(no failure)";
}

inline int run_case(FileSystem& fs, const CodeCase& c) {
  int got = code_of([&] { perform(fs, c); });
  if (got != 0) return got;
  switch (c.op) {
    case Op::open_read:
      return 0;
    case Op::replace:
      return fs.kind(c.path) == PathKind::file ? 0 : -1;
    case Op::remove:
      return fs.kind(c.path) == PathKind::missing ? 0 : -1;
  }
  return -1;
}

}  // namespace vortalux::fs_cases
