// The drive and its files on a POSIX host.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/dos_path.h"
#include "platform/failure.h"
#include "platform/host_io.h"
#include "platform/real_platform.h"

namespace vortalux::host {

namespace {

// The code of a failed open, unlink or rename.
int path_error_code(int err) {
  switch (err) {
    case ENOENT:
      return code::file_not_found;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return code::path_not_found;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
    case EBUSY:
    case ENXIO:
    case EWOULDBLOCK:
    case ENOTEMPTY:
    case EEXIST:
    case EXDEV:
    case EINVAL:
      return code::path_file_access_error;
    case ENOSPC:
    case EDQUOT:
      return code::disk_full;
    default:
      return code::device_io_error;
  }
}

std::string join(const std::string& dir, const std::string& name) { return dir + "/" + name; }

bool has_nul(const std::string& s) { return s.find('\0') != std::string::npos; }

// The host name of the entry called `name` case-blind in directory `dir`: the exact name
// when it exists, else the first match in byte order (so that a directory holding two
// case variants always gives the same one).
std::optional<std::string> find_entry(const std::string& dir, const std::string& name) {
  if (has_nul(name)) return std::nullopt;
  struct stat st;
  if (fstatat(AT_FDCWD, join(dir, name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return name;
  DIR* d = opendir(dir.empty() ? "/" : dir.c_str());
  if (!d) return std::nullopt;
  std::optional<std::string> found;
  while (const dirent* e = readdir(d)) {
    std::string_view entry(e->d_name);
    if (entry == "." || entry == "..") continue;
    if (dos_name_equal(entry, name) && (!found || entry < *found)) found = std::string(entry);
  }
  closedir(d);
  return found;
}

bool no_write_bits(const struct stat& st) { return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

void describe(Entry& r, const struct stat& st) {
  r.type = S_ISREG(st.st_mode)   ? EntryType::regular
           : S_ISDIR(st.st_mode) ? EntryType::directory
                                 : EntryType::other;
  r.write_protected = no_write_bits(st);
}

}  // namespace

ssize_t read(int fd, char* to, size_t n) { return ::read(fd, to, n); }

ssize_t write(int fd, const char* from, size_t n) { return ::write(fd, from, n); }

bool seek(int fd, uint64_t offset) { return lseek(fd, static_cast<off_t>(offset), SEEK_SET) >= 0; }

int64_t position(int fd) { return lseek(fd, 0, SEEK_CUR); }

bool size(int fd, uint64_t& bytes) {
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  bytes = static_cast<uint64_t>(st.st_size);
  return true;
}

int close(int fd) { return ::close(fd) == 0 ? 0 : errno; }

int write_error_code(int err) {
  return err == ENOSPC || err == EDQUOT || err == EFBIG ? code::disk_full : code::device_io_error;
}

std::string normalise_root(std::string root) {
  if (root.empty()) root.push_back('.');
  // Kept without a trailing slash; the host root "/" becomes "", which join() turns back
  // into "/NAME".
  while (!root.empty() && root.back() == '/') root.pop_back();
  return root;
}

Entry resolve(const std::string& root, const std::vector<std::string>& parts) {
  Entry r;
  std::string dir = root;
  if (parts.empty()) {
    r.is_root = true;
    r.entry_found = r.exists = true;
    r.host = root.empty() ? "/" : root;
    struct stat st {};
    stat(r.host.c_str(), &st);
    describe(r, st);
    return r;
  }
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    std::optional<std::string> name = find_entry(dir, parts[i]);
    struct stat st;
    if (!name || stat(join(dir, *name).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      r.parent_found = false;
      return r;
    }
    dir = join(dir, *name);
  }
  std::optional<std::string> name = find_entry(dir, parts.back());
  r.dir = dir.empty() ? "/" : dir;
  r.entry_found = name.has_value();
  r.host = join(dir, name ? *name : dos_upper(parts.back()));
  r.nameable = !has_nul(parts.back());
  struct stat st;
  r.exists = r.entry_found && stat(r.host.c_str(), &st) == 0;
  if (r.exists) describe(r, st);
  return r;
}

bool write_refused(const std::string& host) {
  return faccessat(AT_FDCWD, host.c_str(), W_OK, AT_EACCESS) != 0;
}

// A folder is read-only as a file is: by its mode bits for everyone, or for this process
// when it may not write it.
bool folder_read_only(const std::string& host_dir) {
  struct stat st;
  if (stat(host_dir.c_str(), &st) != 0) return false;
  return no_write_bits(st) || write_refused(host_dir);
}

std::string name_below(const std::string& root, const std::vector<std::string>& parts) {
  std::string dir = root;
  bool found = true;
  for (const std::string& part : parts) {
    std::optional<std::string> name = found ? find_entry(dir, part) : std::nullopt;
    found = name.has_value();
    dir = join(dir, name ? *name : dos_upper(part));
  }
  return dir.empty() ? "/" : dir;
}

int open_file(const std::string& host, bool for_writing) {
  int flags = for_writing ? O_WRONLY | O_CREAT | O_TRUNC : O_RDONLY;
  // O_NONBLOCK keeps a FIFO placed in the tree from stalling the open; only regular files
  // are accepted afterwards.
  int fd;
  do {
    fd = ::open(host.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) fail(path_error_code(errno));
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    fail(code::path_file_access_error);
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

void remove_file(const std::string& host) {
  if (unlink(host.c_str()) != 0) fail(path_error_code(errno));
}

void replace_file(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) fail(path_error_code(errno));
}

}  // namespace vortalux::host

namespace vortalux {

std::optional<std::string> host_directory(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return std::nullopt;
  std::string absolute(real);
  std::free(real);
  struct stat st;
  if (stat(absolute.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return absolute;
}

}  // namespace vortalux
