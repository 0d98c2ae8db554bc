// Files the command line names, on Windows: what a path stands for once its links are
// followed, and the writing of the files that are written as they are.
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <string>

#include "platform/failure.h"
#include "platform/host_io.h"
#include "platform/host_win32.h"

namespace vortalux::host {

using win32::long_path;
using win32::narrow;
using win32::widen;

namespace {

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

[[noreturn]] void fail_with(int code, std::string detail) {
  Failure f(code);
  f.detail = std::move(detail);
  throw f;
}

// A device the user means by its name: NUL, CON, COM1 and the like (with or without an
// extension or a colon), or a path in the device namespace such as \\.\pipe\name. The
// long form of a path would make these ordinary file names.
bool device_name(const std::string& path) {
  if (path.rfind("\\\\.\\", 0) == 0 || path.rfind("//./", 0) == 0) return true;
  size_t from = path.find_last_of("\\/:");
  std::string base = path.substr(from == std::string::npos || path[from] == ':' ? 0 : from + 1);
  if (!base.empty() && base.back() == ':') base.pop_back();
  base = base.substr(0, base.find('.'));
  for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (base == "NUL" || base == "CON" || base == "PRN" || base == "AUX" || base == "CONOUT$") return true;
  return base.size() == 4 && (base.rfind("COM", 0) == 0 || base.rfind("LPT", 0) == 0) && base[3] >= '1' &&
         base[3] <= '9';
}

// A final path as GetFinalPathNameByHandleW gives it, in the program's form: "\\?\C:\..."
// as "C:\...", "\\?\UNC\server\..." as "\\server\...".
std::string plain_path(const std::wstring& wide) {
  std::string p = narrow(wide);
  if (p.rfind("\\\\?\\UNC\\", 0) == 0) return "\\\\" + p.substr(8);
  if (p.rfind("\\\\?\\", 0) == 0) return p.substr(4);
  return p;
}

}  // namespace

OutputTarget output_target(const std::string& host_path) {
  if (host_path.empty() || host_path.find('\0') != std::string::npos) fail(code::path_file_access_error);
  if (device_name(host_path)) return {OutputTarget::Kind::special, host_path, -1};
  DWORD attributes = GetFileAttributesW(long_path(host_path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD err = GetLastError();
    if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) return {OutputTarget::Kind::file, host_path, -1};
    fail(win32::failure_code(err, HostCall::named_file));
  }
  bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  if (!link) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) fail_with(code::path_file_access_error, "it is a folder");
    return {OutputTarget::Kind::file, host_path, -1};
  }
  // A symbolic link: opened through to what it leads to, whose final path is replaced.
  win32::Handle h(CreateFileW(long_path(host_path).c_str(), 0, share_all, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!h) {
    DWORD err = GetLastError();
    if (err == ERROR_CANT_RESOLVE_FILENAME) fail_with(code::path_not_found, "its symbolic links go round in a loop");
    if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) {
      fail_with(code::path_not_found, "it is a symbolic link to a file that does not exist");
    }
    fail(win32::failure_code(err, HostCall::named_file));
  }
  BY_HANDLE_FILE_INFORMATION info{};
  bool known = GetFileInformationByHandle(h.get(), &info) != 0;
  std::wstring final_path(32768, L'\0');
  DWORD n = GetFinalPathNameByHandleW(h.get(), final_path.data(), static_cast<DWORD>(final_path.size()), 0);
  DWORD type = GetFileType(h.get());
  h.reset();
  if (known && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    fail_with(code::path_file_access_error, "it is a link to a folder");
  }
  if (type != FILE_TYPE_DISK) return {OutputTarget::Kind::special, host_path, -1};
  if (n == 0 || n >= final_path.size()) fail(code::path_not_found);
  final_path.resize(n);
  return {OutputTarget::Kind::file, plain_path(final_path), -1};
}

void write_special(const std::string& host_path, std::string_view bytes) {
  std::wstring name = device_name(host_path) ? widen(host_path) : long_path(host_path);
  win32::Handle h(
      CreateFileW(name.c_str(), GENERIC_WRITE, share_all, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h) fail(win32::failure_code(GetLastError(), HostCall::named_file));
  while (!bytes.empty()) {
    DWORD part = static_cast<DWORD>(std::min<size_t>(bytes.size(), INT_MAX / 2));
    DWORD written = 0;
    if (!WriteFile(h.get(), bytes.data(), part, &written, nullptr) || written == 0) {
      fail(win32::failure_code(GetLastError(), HostCall::write));
    }
    bytes.remove_prefix(written);
  }
}

void write_descriptor(int fd, std::string_view bytes) {
  // The bytes as they are: no line end becomes CR LF on the way.
  _setmode(fd, _O_BINARY);
  if (!write_fully(fd, bytes.data(), bytes.size())) fail(code::device_io_error);
}

}  // namespace vortalux::host
