// The drive and its files on Windows, through the wide-character API: every path is made
// absolute and long ("\\?\"), so that deep trees and folder names in any language work,
// and every file is shared for reading, writing and deleting, so that the board can go on
// reading its files while the program runs.
#include <fcntl.h>
#include <io.h>

#include <direct.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <tuple>

#include "platform/dos_path.h"
#include "platform/failure.h"
#include "platform/host_io.h"
#include "platform/host_win32.h"
#include "platform/real_platform.h"
#include "platform/terminal_screen.h"

namespace vortalux::host {

using win32::long_path;
using win32::narrow;
using win32::widen;

namespace {

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A DOS name as a Windows name: the bytes from 128 up are the characters that code page
// 437 shows for them, as on the DOS machine; the rest is ASCII.
std::string host_name(const std::string& dos_name) {
  std::string out;
  for (char ch : dos_name) {
    auto b = static_cast<uint8_t>(ch);
    if (b < 0x80) {
      out.push_back(ch);
    } else {
      out += cp437_glyph(b);
    }
  }
  return out;
}

// Windows refuses control characters and these in a name (a colon would name a stream
// of a file, * and ? would be patterns to the directory search).
bool nameable(const std::string& dos_name) {
  for (char ch : dos_name) {
    auto b = static_cast<uint8_t>(ch);
    if (b < 0x20 || b == 0x7F) return false;
    switch (ch) {
      case '<':
      case '>':
      case ':':
      case '"':
      case '|':
      case '?':
      case '*':
        return false;
      default:
        break;
    }
  }
  return !dos_name.empty();
}

std::string join(const std::string& dir, const std::string& name) {
  return dir.empty() || dir.back() == '\\' ? dir + name : dir + "\\" + name;
}

struct Found {
  std::string name;  // as stored in the directory
  DWORD attributes;
};

// The entry called `name` in `dir`, found by the file system case-blind as Windows names
// are, with the name it is stored under.
std::optional<Found> find_entry(const std::string& dir, const std::string& dos_name) {
  if (!nameable(dos_name)) return std::nullopt;
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileExW(long_path(join(dir, host_name(dos_name))).c_str(), FindExInfoBasic,
                              &data, FindExSearchNameMatch, nullptr, 0);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  FindClose(h);
  return Found{narrow(data.cFileName), data.dwFileAttributes};
}

void describe(Entry& r, DWORD attributes) {
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    r.type = EntryType::other;
    return;
  }
  bool directory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  r.type = directory                                ? EntryType::directory
           : (attributes & FILE_ATTRIBUTE_DEVICE) != 0 ? EntryType::other
                                                       : EntryType::regular;
  r.write_protected = !directory && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

std::wstring current_directory() {
  DWORD n = GetCurrentDirectoryW(0, nullptr);
  std::wstring w(n, L'\0');
  n = GetCurrentDirectoryW(n, w.data());
  w.resize(n);
  return w;
}

// The narrow text of the working directory as the C runtime gives it (getcwd).
std::string runtime_current_directory() {
  char* cwd = _getcwd(nullptr, 0);
  if (!cwd) return {};
  std::string s(cwd);
  std::free(cwd);
  return s;
}

}  // namespace

ssize_t read(int fd, char* to, size_t n) {
  return _read(fd, to, static_cast<unsigned>(std::min<size_t>(n, INT_MAX)));
}

ssize_t write(int fd, const char* from, size_t n) {
  return _write(fd, from, static_cast<unsigned>(std::min<size_t>(n, INT_MAX)));
}

bool seek(int fd, uint64_t offset) { return _lseeki64(fd, static_cast<int64_t>(offset), SEEK_SET) >= 0; }

int64_t position(int fd) { return _telli64(fd); }

bool size(int fd, uint64_t& bytes) {
  int64_t n = _filelengthi64(fd);
  if (n < 0) return false;
  bytes = static_cast<uint64_t>(n);
  return true;
}

int close(int fd) { return _close(fd) == 0 ? 0 : errno; }

bool names_file(const std::string& host, int fd) {
  BY_HANDLE_FILE_INFORMATION open_info, path_info;
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (!GetFileInformationByHandle(h, &open_info)) return false;
  win32::Handle p(CreateFileW(long_path(host).c_str(), 0, share_all, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!p || !GetFileInformationByHandle(p.get(), &path_info)) return false;
  return open_info.dwVolumeSerialNumber == path_info.dwVolumeSerialNumber &&
         open_info.nFileIndexHigh == path_info.nFileIndexHigh && open_info.nFileIndexLow == path_info.nFileIndexLow;
}

int write_error_code(int err) {
  return err == ENOSPC || err == EFBIG ? code::disk_full : code::device_io_error;
}

int flush_to_disk(int fd) {
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  return FlushFileBuffers(h) ? 0 : win32::failure_code(GetLastError(), HostCall::flush);
}

namespace {

// A folder named in narrow text, as a wide absolute path: the working directory as the C
// runtime spells it (in the ANSI code page, which cannot spell every name: the wide name
// of the working directory is taken instead), or a folder named in UTF-8, or in the ANSI
// code page when it is no UTF-8.
std::wstring absolute_folder(const std::string& folder) {
  std::wstring w;
  if (folder.empty() || folder == "." || folder == runtime_current_directory()) {
    w = current_directory();
  } else if (win32::is_utf8(folder)) {
    w = widen(folder);
  } else {
    int n = MultiByteToWideChar(CP_ACP, 0, folder.data(), static_cast<int>(folder.size()), nullptr, 0);
    w.assign(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, folder.data(), static_cast<int>(folder.size()), w.data(), n);
  }
  DWORD n = GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
  if (n > 0) {
    std::wstring full(n, L'\0');
    n = GetFullPathNameW(w.c_str(), n, full.data(), nullptr);
    full.resize(n);
    w = full;
  }
  while (w.size() > 3 && w.back() == L'\\') w.pop_back();
  if (w.rfind(L"\\\\?\\", 0) == 0 && w.size() > 7) {
    // Kept in the plain form; the prefix is put on again for each call.
    w = w.rfind(L"\\\\?\\UNC\\", 0) == 0 ? L"\\\\" + w.substr(8) : w.substr(4);
  }
  return w;
}

}  // namespace

// The root is kept absolute, without a trailing separator except after a drive letter's
// root.
std::string normalise_root(std::string root) { return narrow(absolute_folder(root)); }

Entry resolve(const std::string& root, const std::vector<std::string>& parts) {
  Entry r;
  if (parts.empty()) {
    r.is_root = true;
    r.entry_found = r.exists = true;
    r.host = root;
    describe(r, GetFileAttributesW(long_path(root).c_str()));
    return r;
  }
  std::string dir = root;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    std::optional<Found> found = find_entry(dir, parts[i]);
    if (!found || (found->attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      r.parent_found = false;
      return r;
    }
    dir = join(dir, found->name);
  }
  std::optional<Found> found = find_entry(dir, parts.back());
  r.dir = dir;
  r.entry_found = r.exists = found.has_value();
  r.nameable = nameable(parts.back());
  r.host = join(dir, found ? found->name : host_name(dos_upper(parts.back())));
  if (found) describe(r, found->attributes);
  return r;
}

bool write_refused(const std::string& host) {
  win32::Handle h(CreateFileW(long_path(host).c_str(), GENERIC_WRITE, share_all, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  return !h && GetLastError() == ERROR_ACCESS_DENIED;
}

// Windows keeps no read-only mark for folders (the attribute on a folder only asks
// Explorer for a folder view of its own) and lets an administrator's access rules decide
// instead, which the operation itself meets and reports as 5 (ERROR_ACCESS_DENIED). So no
// folder counts as read-only beforehand.
bool folder_read_only(const std::string&) { return false; }

std::vector<std::string> folder_names(const std::string& host_dir) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileExW(long_path(join(host_dir, "*")).c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                              nullptr, 0);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    names.push_back(narrow(data.cFileName));
  } while (FindNextFileW(h, &data));
  FindClose(h);
  return names;
}

bool process_gone(unsigned long pid) {
  if (pid == 0 || pid > 0xffffffffUL) return false;
  win32::Handle p(OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid)));
  if (p) return WaitForSingleObject(p.get(), 0) == WAIT_OBJECT_0;
  return GetLastError() == ERROR_INVALID_PARAMETER;
}

std::string name_below(const std::string& root, const std::vector<std::string>& parts) {
  std::string dir = root;
  bool found = true;
  for (const std::string& part : parts) {
    std::optional<Found> entry = found ? find_entry(dir, part) : std::nullopt;
    found = entry.has_value();
    dir = join(dir, entry ? entry->name : host_name(dos_upper(part)));
  }
  return dir;
}

Descriptor open_file(const std::string& host) {
  win32::Handle h(CreateFileW(long_path(host).c_str(), GENERIC_READ, share_all, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!h) fail(win32::failure_code(GetLastError(), HostCall::drive_file));
  if (GetFileType(h.get()) != FILE_TYPE_DISK) fail(code::path_file_access_error);
  Descriptor fd = win32::descriptor_of(h, _O_RDONLY);
  if (!fd) fail(code::device_io_error);
  return fd;
}

namespace {

// The volume and file index of what the path names (links followed), or nothing.
std::optional<std::tuple<DWORD, DWORD, DWORD>> file_identity(const std::string& host) {
  win32::Handle h(CreateFileW(long_path(host).c_str(), 0, share_all, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  if (!h || !GetFileInformationByHandle(h.get(), &info)) return std::nullopt;
  return std::tuple(info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow);
}

}  // namespace

bool same_host_file(const std::string& a, const std::string& b) {
  auto ia = file_identity(a), ib = file_identity(b);
  if (ia && ib) return *ia == *ib;
  auto [dir_a, name_a] = split_host_path(a);
  auto [dir_b, name_b] = split_host_path(b);
  auto da = file_identity(dir_a), db = file_identity(dir_b);
  return da && db && *da == *db && dos_upper(name_a) == dos_upper(name_b);
}

void remove_file(const std::string& host) {
  if (!DeleteFileW(long_path(host).c_str())) fail(win32::failure_code(GetLastError(), HostCall::drive_file));
}


bool check_target(const std::string& host) {
  DWORD attributes = GetFileAttributesW(long_path(host).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD err = GetLastError();
    if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) return false;
    fail(win32::failure_code(err, HostCall::drive_file));
  }
  bool directory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // A symbolic link to a file: the rename replaces the link.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) && !directory) return true;
  if (directory || (attributes & (FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_READONLY)) || write_refused(host)) {
    fail(code::path_file_access_error);
  }
  return true;
}

std::pair<std::string, std::string> split_host_path(const std::string& host) {
  size_t at = host.find_last_of("\\/");
  if (at == std::string::npos) return {".", host};
  std::string dir = host.substr(0, at);
  if (dir.size() == 2 && dir[1] == ':') dir.push_back('\\');  // the root of a drive letter
  return {dir, host.substr(at + 1)};
}

namespace {

// Puts `from` in place of `to` in one step, replacing `to` when it exists.
void replace_file(const std::string& from, const std::string& to) {
  // One step that the file system makes atomic, written through before it returns. A
  // reader that holds the old bulletin open without sharing it for deletion (a caller
  // reading it at this moment) is waited for a little while.
  std::wstring f = long_path(from), t = long_path(to);
  for (int tries = 0;; ++tries) {
    if (MoveFileExW(f.c_str(), t.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return;
    DWORD err = GetLastError();
    bool busy = err == ERROR_SHARING_VIOLATION || err == ERROR_LOCK_VIOLATION ||
                err == ERROR_ACCESS_DENIED;
    if (!busy || tries >= 20) fail(win32::failure_code(err, HostCall::drive_file));
    Sleep(100);
  }
}

// The temporary file is made by name in the folder; MoveFileExW's write-through puts the
// rename on the disk before it returns, as the flush of the folder does on POSIX hosts.
class WindowsReplacement : public Replacement {
 public:
  WindowsReplacement(std::string temp, std::string target, int fd)
      : temp_(std::move(temp)), target_(std::move(target)), fd_(fd) {}
  ~WindowsReplacement() override {
    if (!renamed_) DeleteFileW(long_path(temp_).c_str());
  }
  int fd() const override { return fd_; }
  Descriptor open_for_reading() override { return open_file(temp_); }
  bool put_in_place() override {
    check_target(target_);
    replace_file(temp_, target_);
    renamed_ = true;
    return true;
  }

 private:
  std::string temp_;
  std::string target_;
  int fd_;
  bool renamed_ = false;
};

}  // namespace

std::unique_ptr<Replacement> begin_replacement(const std::string& dir, const std::string& name) {
  check_target(join(dir, name));
  const std::string token = std::to_string(GetCurrentProcessId());
  for (int attempt = 1;; ++attempt) {
    std::string temp = join(dir, temporary_name(name, token, attempt));
    // CREATE_NEW: made only when nothing stands at the name; nothing is followed or emptied.
    win32::Handle h(CreateFileW(long_path(temp).c_str(), GENERIC_WRITE, share_all, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h) {
      DWORD err = GetLastError();
      if ((err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS) && attempt < 1000) continue;
      fail(win32::failure_code(err, HostCall::drive_file));
    }
    Descriptor fd = win32::descriptor_of(h, _O_WRONLY);
    if (!fd) {
      h.reset();
      DeleteFileW(long_path(temp).c_str());
      fail(code::device_io_error);
    }
    // The writer owns the descriptor.
    return std::make_unique<WindowsReplacement>(std::move(temp), join(dir, name), fd.release());
  }
}

}  // namespace vortalux::host

namespace vortalux {

std::optional<std::string> host_directory(const std::string& path) {
  std::wstring folder = host::absolute_folder(path);
  DWORD attributes = GetFileAttributesW(win32::long_path(win32::narrow(folder)).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
  return win32::narrow(folder);
}

}  // namespace vortalux
