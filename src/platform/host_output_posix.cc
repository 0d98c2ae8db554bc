// Files the command line names, on a POSIX host: what a path stands for once its links are
// followed, and the writing of the files that are written as they are.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/failure.h"
#include "platform/host_io.h"
#include "platform/host_posix.h"
#include "platform/pipe_signal_posix.h"

namespace vortalux::host {

namespace {

[[noreturn]] void fail_with(int code, std::string detail) {
  Failure f(code);
  f.detail = std::move(detail);
  throw f;
}

std::string link_text(const std::string& path) {
  char buf[PATH_MAX];
  ssize_t n = readlink(path.c_str(), buf, sizeof buf);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The standard descriptor (1 or 2) that is the file `st`, or -1: /dev/stdout reaches the
// file that standard output was sent to, and writing there goes through the descriptor
// so that the file is neither replaced nor written from its beginning again.
int standard_descriptor_of(const struct stat& st) {
  for (int fd : {stdout_fd, stderr_fd}) {
    struct stat own;
    if (fstat(fd, &own) == 0 && same_file(own, st)) return fd;
  }
  return -1;
}

}  // namespace

OutputTarget output_target(const std::string& host_path) {
  if (host_path.empty() || host_path.find('\0') != std::string::npos) fail(code::path_file_access_error);
  struct stat lst;
  if (lstat(host_path.c_str(), &lst) != 0) {
    // Nothing at the name: a new file, whose replacement says what is wrong with its folder.
    if (errno == ENOENT || errno == ENOTDIR) return {OutputTarget::Kind::file, host_path, -1};
    fail(posix::failure_code(errno, HostCall::named_file));
  }
  struct stat st = lst;
  bool link = S_ISLNK(lst.st_mode);
  if (link && stat(host_path.c_str(), &st) != 0) {
    if (errno == ELOOP) fail_with(code::path_not_found, "its symbolic links go round in a loop");
    std::string to = link_text(host_path);
    fail_with(code::path_not_found, "it is a symbolic link to " + (to.empty() ? std::string("nowhere") : to) +
                                        ", which does not exist");
  }
  if (S_ISDIR(st.st_mode)) fail_with(code::path_file_access_error, link ? "it is a link to a folder" : "it is a folder");
  if (int fd = standard_descriptor_of(st); fd >= 0) return {OutputTarget::Kind::descriptor, host_path, fd};
  if (!S_ISREG(st.st_mode)) return {OutputTarget::Kind::special, host_path, -1};
  if (!link) return {OutputTarget::Kind::file, host_path, -1};
  // The link's final target, every link on the way followed: the new file is made beside
  // it and renamed over it, and the links stay as they are.
  char* real = realpath(host_path.c_str(), nullptr);
  if (!real) fail(posix::failure_code(errno, HostCall::named_file));
  std::string target(real);
  std::free(real);
  return {OutputTarget::Kind::file, target, -1};
}

void write_special(const std::string& host_path, std::string_view bytes) {
  // Without O_CREAT or O_TRUNC: a FIFO waits for its reader here, a device takes the bytes.
  Descriptor fd;
  do {
    fd.reset(::open(host_path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
  } while (!fd && errno == EINTR);
  if (!fd) fail(posix::failure_code(errno, HostCall::named_file));
  PipeSignalHeld held;
  if (!write_fully(fd.get(), bytes.data(), bytes.size())) fail(write_error_code(errno));
  if (int err = fd.close(); err != 0) fail(write_error_code(err));
}

void write_descriptor(int fd, std::string_view bytes) {
  PipeSignalHeld held;
  if (!write_fully(fd, bytes.data(), bytes.size())) fail(write_error_code(errno));
}

}  // namespace vortalux::host
