#include "platform/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <utility>

#include "platform/failure.h"

namespace vortalux {

namespace {

// The code of a failed open, write or rename of a host file.
int host_error_code(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return code::path_not_found;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return code::disk_full;
    case EIO:
      return code::device_io_error;
    default:
      return code::path_file_access_error;
  }
}

// The temporary file's name: beside the target, hidden, and of this process and staging
// alone, so that two runs never write into each other's file.
std::string temporary_name(const std::string& target) {
  static std::atomic<unsigned> serial{0};
  size_t slash = target.rfind('/');
  std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  return dir + "." + base + "." + std::to_string(getpid()) + "-" + std::to_string(serial++) + ".tmp";
}

class RealStagedFile final : public StagedFile {
 public:
  RealStagedFile(std::string temp, std::string target) : temp_(std::move(temp)), target_(std::move(target)) {}
  ~RealStagedFile() override {
    if (!temp_.empty()) ::unlink(temp_.c_str());
  }
  void commit() override {
    if (::rename(temp_.c_str(), target_.c_str()) != 0) fail(host_error_code(errno));
    temp_.clear();
  }

 private:
  std::string temp_, target_;
};

}  // namespace

std::unique_ptr<StagedFile> RealHostFiles::stage(const std::string& host_path, std::string_view bytes) {
  if (host_path.empty() || host_path.back() == '/' || host_path.find('\0') != std::string::npos)
    fail(code::path_file_access_error);
  struct stat target;
  bool exists = ::stat(host_path.c_str(), &target) == 0;
  if (exists && !S_ISREG(target.st_mode)) fail(code::path_file_access_error);

  std::string temp = temporary_name(host_path);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) fail(host_error_code(errno));
  // From here on the temporary file is the staged file's, deleted unless committed.
  auto staged = std::make_unique<RealStagedFile>(temp, host_path);
  // A file that is replaced keeps its permissions.
  if (exists) (void)::fchmod(fd, target.st_mode & 07777);
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int err = n < 0 ? errno : EIO;
      ::close(fd);
      fail(host_error_code(err));
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  if (::fsync(fd) != 0 && errno != EINVAL) {
    int err = errno;
    ::close(fd);
    fail(host_error_code(err));
  }
  if (::close(fd) != 0) fail(host_error_code(errno));
  return staged;
}

}  // namespace vortalux
