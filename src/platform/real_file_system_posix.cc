// The drive and its files on a POSIX host.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <signal.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/dos_path.h"
#include "platform/failure.h"
#include "platform/host_io.h"
#include "platform/host_posix.h"
#include "platform/real_platform.h"

namespace vortalux::host {

namespace {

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

bool names_file(const std::string& host, int fd) {
  struct stat open_file_stat, path_stat;
  if (fstat(fd, &open_file_stat) != 0 || stat(host.c_str(), &path_stat) != 0) return false;
  return open_file_stat.st_dev == path_stat.st_dev && open_file_stat.st_ino == path_stat.st_ino;
}

int write_error_code(int err) { return posix::failure_code(err, HostCall::write); }

int flush_to_disk(int fd) {
  int r;
  do {
    r = fsync(fd);
  } while (r != 0 && errno == EINTR);
  return r == 0 ? 0 : posix::failure_code(errno, HostCall::flush);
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
std::vector<std::string> folder_names(const std::string& host_dir) {
  std::vector<std::string> names;
  DIR* d = opendir(host_dir.empty() ? "/" : host_dir.c_str());
  if (!d) return names;
  while (const dirent* e = readdir(d)) names.emplace_back(e->d_name);
  closedir(d);
  return names;
}

bool process_gone(unsigned long pid) {
  if (pid == 0 || pid > static_cast<unsigned long>(INT_MAX)) return false;
  return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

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

Descriptor open_file(const std::string& host) {
  const int flags = O_RDONLY;
  // O_NONBLOCK keeps a FIFO placed in the tree from stalling the open; only regular files
  // are accepted afterwards.
  Descriptor fd;
  do {
    fd.reset(::open(host.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666));
  } while (!fd && errno == EINTR);
  if (!fd) fail(posix::failure_code(errno, HostCall::drive_file));
  struct stat st;
  if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) fail(code::path_file_access_error);
  fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  return fd;
}

bool same_host_file(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  bool has_a = stat(a.c_str(), &sa) == 0, has_b = stat(b.c_str(), &sb) == 0;
  if (has_a && has_b) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  auto [dir_a, name_a] = split_host_path(a);
  auto [dir_b, name_b] = split_host_path(b);
  if (stat(dir_a.empty() ? "/" : dir_a.c_str(), &sa) != 0 || stat(dir_b.empty() ? "/" : dir_b.c_str(), &sb) != 0) {
    return false;
  }
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino && dos_upper(name_a) == dos_upper(name_b);
}

void remove_file(const std::string& host) {
  if (unlink(host.c_str()) != 0) fail(posix::failure_code(errno, HostCall::drive_file));
}

namespace {

// check_target with what lstat gave in `st`.
bool check_target(const std::string& host, struct stat& st) {
  if (lstat(host.c_str(), &st) != 0) {
    if (errno == ENOENT) return false;
    fail(posix::failure_code(errno, HostCall::drive_file));
  }
  if (S_ISLNK(st.st_mode)) return true;
  if (!S_ISREG(st.st_mode) || no_write_bits(st) || write_refused(host)) fail(code::path_file_access_error);
  return true;
}

// The folder is held by its descriptor, so that the rename and the flush of the folder
// reach the folder the file was created in.
class PosixReplacement : public Replacement {
 public:
  PosixReplacement(Descriptor dir_fd, std::string dir, std::string temp, std::string target, int fd)
      : dir_fd_(std::move(dir_fd)),
        dir_(std::move(dir)),
        temp_(std::move(temp)),
        target_(std::move(target)),
        fd_(fd) {}
  ~PosixReplacement() override {
    if (!renamed_) unlinkat(dir_fd_.get(), temp_.c_str(), 0);
  }
  int fd() const override { return fd_; }
  Descriptor open_for_reading() override {
    Descriptor fd;
    do {
      fd.reset(openat(dir_fd_.get(), temp_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    } while (!fd && errno == EINTR);
    if (!fd) fail(posix::failure_code(errno, HostCall::drive_file));
    return fd;
  }
  bool put_in_place() override {
    // What the target has become meanwhile is checked again, as for any rename.
    struct stat st;
    check_target(join(dir_, target_), st);
    if (renameat(dir_fd_.get(), temp_.c_str(), dir_fd_.get(), target_.c_str()) != 0) {
      fail(posix::failure_code(errno, HostCall::drive_file));
    }
    renamed_ = true;
    return flush_to_disk(dir_fd_.get()) == 0;
  }

 private:
  Descriptor dir_fd_;
  std::string dir_;
  std::string temp_;
  std::string target_;
  int fd_;
  bool renamed_ = false;
};

}  // namespace

bool check_target(const std::string& host) {
  struct stat st;
  return check_target(host, st);
}

std::pair<std::string, std::string> split_host_path(const std::string& host) {
  size_t slash = host.rfind('/');
  if (slash == std::string::npos) return {".", host};
  return {host.substr(0, slash), host.substr(slash + 1)};
}

std::unique_ptr<Replacement> begin_replacement(const std::string& dir, const std::string& name) {
  struct stat st;
  bool existed = check_target(join(dir, name), st);
  // The temporary file is a new file: a folder read-only by its mode bits refuses it, also
  // to the superuser, as it refuses any new file.
  const std::string folder = dir.empty() ? "/" : dir;
  if (folder_read_only(folder)) fail(code::path_file_access_error);
  Descriptor dir_fd;
  do {
    dir_fd.reset(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  } while (!dir_fd && errno == EINTR);
  if (!dir_fd) fail(posix::failure_code(errno, HostCall::folder));
  const std::string token = std::to_string(getpid());
  std::string temp;
  int fd = -1;
  for (int attempt = 1; fd < 0;) {
    temp = temporary_name(name, token, attempt);
    fd = openat(dir_fd.get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno == EINTR) continue;
    if (errno == EEXIST && attempt < 1000) {
      ++attempt;
      continue;
    }
    fail(posix::failure_code(errno, HostCall::drive_file));
  }
  // The new file keeps the old one's permissions (and, where this process may give them,
  // its owner and group), as emptying the old file in place would have.
  if (existed && S_ISREG(st.st_mode)) {
    fchmod(fd, st.st_mode & 0777);
    if (fchown(fd, st.st_uid, st.st_gid) != 0) {
      // Not allowed: the file stays this process's own.
    }
  }
  return std::make_unique<PosixReplacement>(std::move(dir_fd), dir, std::move(temp), name, fd);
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
