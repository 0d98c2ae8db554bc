#include "platform/real_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <vector>

#include "platform/dos_path.h"
#include "platform/failure.h"
#include "platform/read_ahead.h"
#include "platform/stop.h"

namespace vortalux {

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

// The code of a failed write or close.
int write_error_code(int err) {
  return err == ENOSPC || err == EDQUOT || err == EFBIG ? code::disk_full : code::device_io_error;
}

// Flushes what was written through fd (a file or a folder) to the disk: 0 when done or
// when the file system has no such flush, 61 for a full disk, 75 for any other failure.
int flush_to_disk(int fd) {
  int r;
  do {
    r = fsync(fd);
  } while (r != 0 && errno == EINTR);
  if (r == 0) return 0;
  switch (errno) {
    case EINVAL:
    case ENOSYS:
    case ENOTSUP:
#if EOPNOTSUPP != ENOTSUP
    case EOPNOTSUPP:
#endif
      return 0;
    case ENOSPC:
    case EDQUOT:
      return code::disk_full;
    default:
      return code::path_file_access_error;
  }
}

// DOS knows one read-only attribute; on the host a file is read-only when nobody may write
// it by its mode bits, or when this process may not write it. The mode bits count even for
// the superuser, so that a read-only file stays protected whoever runs the program.
bool is_read_only(const std::string& host, const struct stat& st) {
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
  return faccessat(AT_FDCWD, host.c_str(), W_OK, AT_EACCESS) != 0;
}

// A folder is read-only likewise: by its mode bits for everyone, or for this process when
// it may not write it. A new file is not made in it and none is deleted or renamed there.
bool folder_read_only(const std::string& host) {
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return false;  // the operation itself will say what is wrong
  return is_read_only(host, st);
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

using Activity = std::shared_ptr<const std::function<void()>>;

void report(const Activity& a) {
  if (a) (*a)();
}

int open_checked(const std::string& host, int flags) {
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

using ReadSetup = RealFileSystem::ReadSetup;

class RealInputFile : public InputFile {
 public:
  RealInputFile(int fd, size_t buffer_size, Activity activity,
                std::shared_ptr<const ReadSetup> setup)
      : fd_(fd),
        cap_(buffer_size),
        buf_(new char[buffer_size]),
        activity_(std::move(activity)),
        setup_(std::move(setup)) {}
  ~RealInputFile() override {
    ahead_.reset();  // the thread reads fd_: stopped before it is closed
    ::close(fd_);
  }

  size_t read(char* out, size_t n) override {
    check_stop();
    size_t done = 0;
    while (done < n) {
      if (pos_ < end_) {
        size_t k = std::min(n - done, end_ - pos_);
        std::memcpy(out + done, buf_.get() + pos_, k);
        pos_ += k;
        done += k;
        streak_ += k;
        continue;
      }
      offset_ += end_;
      pos_ = end_ = 0;
      if (!ahead_ && streak_ >= setup_->sizes.start_after) start_ahead();
      if (ahead_) {
        report(activity_);
        ReadAhead::Taken t = ahead_->take(out + done, n - done);
        if (t.bytes != 0) read_since_seek_ = true;
        offset_ += t.bytes;
        done += t.bytes;
        streak_ += t.bytes;
        if (!t.finished) continue;
        // The thread stopped where the descriptor now stands, at offset_. At the end of
        // the file this read goes on with a read of its own, as it would without the
        // thread, so that bytes added to the file since are read; a failure is the
        // failure this read would have met.
        ahead_.reset();
        streak_ = 0;
        if (t.error != 0) fail(code::device_io_error);
        continue;
      }
      if (n - done >= cap_) {
        // A large request goes straight into the caller's memory.
        size_t r = read_some(out + done, n - done);
        if (r == 0) {
          check_not_shrunk();
          break;
        }
        offset_ += r;
        done += r;
        streak_ += r;
      } else {
        size_t r = read_some(buf_.get(), cap_);
        if (r == 0) {
          check_not_shrunk();
          break;
        }
        end_ = r;
      }
    }
    return done;
  }

  void seek(uint64_t offset) override {
    streak_ = 0;
    read_since_seek_ = false;
    if (ahead_) {
      // Back where the reader is, so that a failed seek leaves the file as it was.
      ahead_.reset();
      if (lseek(fd_, static_cast<off_t>(offset_), SEEK_SET) < 0) fail(code::device_io_error);
    } else if (offset >= offset_ && offset <= offset_ + end_) {
      pos_ = static_cast<size_t>(offset - offset_);
      return;
    }
    if (lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) fail(code::device_io_error);
    offset_ = offset;
    pos_ = end_ = 0;
  }

  uint64_t size() override {
    struct stat st;
    if (fstat(fd_, &st) != 0) fail(code::device_io_error);
    return static_cast<uint64_t>(st.st_size);
  }

 private:
  size_t read_some(char* to, size_t n) {
    report(activity_);
    for (;;) {
      ssize_t r = setup_->read ? setup_->read(fd_, to, n) : ::read(fd_, to, n);
      if (r > 0) read_since_seek_ = true;
      if (r >= 0) return static_cast<size_t>(r);
      if (errno != EINTR) fail(code::device_io_error);
    }
  }

  // At a read that gave nothing, with the descriptor at offset_: a file that now ends
  // before that shrank while it was read, and what the reader has is not the file's data
  // up to its end. One test per end of file, none per read; the read-ahead thread stops
  // at the end of the file, so its reads end here too.
  void check_not_shrunk() {
    struct stat st;
    if (fstat(fd_, &st) != 0) fail(code::device_io_error);
    // After a seek past the end nothing was read there: only a position that reads
    // reached counts.
    if (read_since_seek_ && static_cast<uint64_t>(st.st_size) < offset_) {
      fail_shrunk(static_cast<uint64_t>(st.st_size), offset_);
    }
  }

  // Called with the buffer empty, so that the descriptor stands at offset_. A thread is
  // only worth it while a good part of the file is still to come; when none can be had,
  // reading goes on without.
  void start_ahead() {
    const ReadAheadSizes& sizes = setup_->sizes;
    struct stat st;
    if (fstat(fd_, &st) != 0 || static_cast<uint64_t>(st.st_size) < offset_ + sizes.buffer_size) {
      return;
    }
    ReadFunction read = setup_->read;
    if (!read) read = [](int fd, char* to, size_t n) { return ::read(fd, to, n); };
    try {
      ahead_ = std::make_unique<ReadAhead>(fd_, std::move(read), sizes.buffer_size, sizes.buffers);
    } catch (const std::exception&) {
      streak_ = 0;
    }
  }

  int fd_;
  size_t cap_;
  std::unique_ptr<char[]> buf_;
  Activity activity_;
  std::shared_ptr<const ReadSetup> setup_;
  std::unique_ptr<ReadAhead> ahead_;
  // Without ahead_ the descriptor stands at offset_ + end_ and buf_[pos_] is the byte at
  // offset_ + pos_; with it the buffer is empty and offset_ is the next byte to give.
  uint64_t offset_ = 0;
  size_t pos_ = 0;
  size_t end_ = 0;
  uint64_t streak_ = 0;  // bytes given in a row since the open or the last seek
  bool read_since_seek_ = false;  // a read gave bytes since the open or the last seek
};

class RealOutputFile : public OutputFile {
 public:
  RealOutputFile(int fd, size_t buffer_size, Activity activity)
      : fd_(fd), cap_(buffer_size), buf_(new char[buffer_size]), activity_(std::move(activity)) {}

  ~RealOutputFile() override {
    if (closed_) return;
    closed_ = true;
    try {
      flush();
    } catch (...) {
    }
    ::close(fd_);
  }

  void write(std::string_view bytes) override {
    check_stop();
    if (closed_) fail(code::bad_file_mode);
    if (len_ + bytes.size() <= cap_) {
      std::memcpy(buf_.get() + len_, bytes.data(), bytes.size());
      len_ += bytes.size();
      return;
    }
    flush();
    if (bytes.size() >= cap_) {
      write_all(bytes.data(), bytes.size());
    } else {
      std::memcpy(buf_.get(), bytes.data(), bytes.size());
      len_ = bytes.size();
    }
  }

  void close() override { close_with(false); }

  // Writes out what is buffered, flushes the file's data to the disk and closes it; a
  // failure of any of these throws, after the descriptor is closed.
  void close_durably() { close_with(true); }

  // Closes the descriptor without writing what is still buffered, for a file that is
  // about to be deleted.
  void abandon() noexcept {
    if (closed_) return;
    closed_ = true;
    ::close(fd_);
  }

 private:
  void close_with(bool durable) {
    check_stop();
    if (closed_) return;
    closed_ = true;
    int failed = 0;
    try {
      flush();
    } catch (const Failure& f) {
      failed = f.code;
    }
    if (durable && !failed) failed = flush_to_disk(fd_);
    if (::close(fd_) != 0 && !failed && errno != EINTR) failed = write_error_code(errno);
    if (failed) fail(failed);
  }

  // Writes the buffer out; after a failure the bytes not yet written stay in it.
  void flush() {
    size_t written = 0;
    try {
      write_all(buf_.get(), len_, &written);
    } catch (const Failure&) {
      std::memmove(buf_.get(), buf_.get() + written, len_ - written);
      len_ -= written;
      throw;
    }
    len_ = 0;
  }

  void write_all(const char* data, size_t n, size_t* written = nullptr) {
    if (n > 0) report(activity_);
    size_t done = 0;
    while (done < n) {
      ssize_t r = ::write(fd_, data + done, n - done);
      if (r > 0) {
        done += static_cast<size_t>(r);
        if (written) *written = done;
      } else if (r < 0 && errno == EINTR) {
        continue;
      } else {
        fail(r < 0 ? write_error_code(errno) : code::device_io_error);
      }
    }
  }

  int fd_;
  size_t cap_;
  std::unique_ptr<char[]> buf_;
  Activity activity_;
  size_t len_ = 0;
  bool closed_ = false;
};

// What stands at a replacement's target: refused with 75 when it is a directory, a
// read-only file or anything else than a file, as deleting it would be. A symbolic link is
// no obstacle whatever it leads to: the rename takes the place of the link itself. `st`
// gets what lstat gave, when the name exists.
bool check_target(const std::string& host, struct stat& st) {
  if (lstat(host.c_str(), &st) != 0) {
    if (errno == ENOENT) return false;
    fail(path_error_code(errno));
  }
  if (S_ISLNK(st.st_mode)) return true;
  if (!S_ISREG(st.st_mode) || is_read_only(host, st)) fail(code::path_file_access_error);
  return true;
}

// A file written under a temporary name in the folder held open by dir_fd and renamed over
// its target there. The folder is held by its descriptor, so that the rename and the flush
// of the folder reach the folder the file was created in.
class RealReplacementFile : public ReplacementFile {
 public:
  RealReplacementFile(int dir_fd, std::string dir, std::string temp, std::string target, int fd,
                      size_t buffer_size, Activity activity)
      : dir_fd_(dir_fd),
        dir_(std::move(dir)),
        temp_(std::move(temp)),
        target_(std::move(target)),
        out_(fd, buffer_size, activity),
        activity_(std::move(activity)) {}

  ~RealReplacementFile() override {
    if (!renamed_) {
      out_.abandon();
      unlinkat(dir_fd_, temp_.c_str(), 0);
    }
    ::close(dir_fd_);
  }

  void write(std::string_view bytes) override { out_.write(bytes); }

  void commit() override {
    if (committed_) return;
    committed_ = true;
    out_.close_durably();
    // What the target has become meanwhile is checked again, as for any rename.
    struct stat st;
    check_target(join(dir_, target_), st);
    report(activity_);
    if (renameat(dir_fd_, temp_.c_str(), dir_fd_, target_.c_str()) != 0) fail(path_error_code(errno));
    renamed_ = true;
    // The new file is in place for every reader now; the folder's flush only decides
    // whether the rename is on the disk before a power cut. A failed one is not the run's
    // failure: it would end the run as if the old file had been kept, and whatever a cut
    // then leaves is the old file or the new one, whole.
    flush_to_disk(dir_fd_);
  }

 private:
  int dir_fd_;
  std::string dir_;
  std::string temp_;
  std::string target_;
  RealOutputFile out_;
  Activity activity_;
  bool committed_ = false;
  bool renamed_ = false;
};

// Begins the replacement of the file `name` in the host folder `dir` ("" for "/").
std::unique_ptr<ReplacementFile> replace_in_folder(const std::string& dir, const std::string& name,
                                                   size_t buffer_size, Activity activity) {
  report(activity);
  struct stat st;
  bool existed = check_target(join(dir, name), st);
  // The temporary file is a new file: a folder read-only by its mode bits refuses it, also
  // to the superuser, as it refuses any new file.
  if (folder_read_only(dir.empty() ? "/" : dir)) fail(code::path_file_access_error);
  int dir_fd;
  do {
    dir_fd = ::open(dir.empty() ? "/" : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (dir_fd < 0 && errno == EINTR);
  if (dir_fd < 0) fail(errno == ENOENT ? code::path_not_found : path_error_code(errno));
  // A name of this process's own, created only when nothing stands at it: a file or a
  // link left there by another run (or planted) is never opened, followed or emptied.
  const std::string token = std::to_string(getpid());
  std::string temp;
  int fd = -1;
  for (int attempt = 1; fd < 0; ) {
    temp = temporary_name(name, token, attempt);
    fd = openat(dir_fd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno == EINTR) continue;
    if (errno == EEXIST && attempt < 1000) {
      ++attempt;
      continue;
    }
    int err = errno;
    ::close(dir_fd);
    fail(path_error_code(err));
  }
  // The new file keeps the old one's permissions (and, where this process may give them,
  // its owner and group), as emptying the old file in place would have.
  if (existed && S_ISREG(st.st_mode)) {
    fchmod(fd, st.st_mode & 0777);
    if (fchown(fd, st.st_uid, st.st_gid) != 0) {
      // Not allowed: the file stays this process's own.
    }
  }
  return std::make_unique<RealReplacementFile>(dir_fd, dir, std::move(temp), name, fd,
                                               std::max<size_t>(buffer_size, 1), std::move(activity));
}

}  // namespace

std::unique_ptr<ReplacementFile> replace_host_file(const std::string& host_path, size_t buffer_size) {
  size_t slash = host_path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : host_path.substr(0, slash);
  std::string name = slash == std::string::npos ? host_path : host_path.substr(slash + 1);
  if (name.empty() || name == "." || name == ".." || has_nul(host_path)) {
    fail(code::path_file_access_error);
  }
  return replace_in_folder(dir, name, buffer_size, nullptr);
}

std::unique_ptr<OutputFile> adopt_output_fd(int fd, size_t buffer_size) {
  return std::make_unique<RealOutputFile>(fd, std::max<size_t>(buffer_size, 1), nullptr);
}

// Where a DOS path leads on the host.
struct RealFileSystem::Resolved {
  bool is_root = false;
  bool parent_found = true;  // every directory above the last component exists
  bool entry_found = false;  // the last component names an entry of its directory
  bool exists = false;       // ... and that entry can be examined (not a dangling link)
  std::string host;          // the entry's host path, a new name in upper case when missing
  std::string dir;           // the host path of the folder that holds it
  struct stat st {};
};

RealFileSystem::RealFileSystem(std::string root, size_t buffer_size)
    : root_(std::move(root)),
      buffer_size_(std::max<size_t>(buffer_size, 1)),
      read_setup_(std::make_shared<const ReadSetup>()) {
  if (root_.empty()) root_.push_back('.');
  // Kept without a trailing slash; the host root "/" becomes "", which join() turns back
  // into "/NAME".
  while (!root_.empty() && root_.back() == '/') root_.pop_back();
}

void RealFileSystem::set_read_setup(ReadSetup setup) {
  read_setup_ = std::make_shared<const ReadSetup>(std::move(setup));
}

void RealFileSystem::set_activity_hook(std::function<void()> hook) {
  activity_ = hook ? std::make_shared<const std::function<void()>>(std::move(hook)) : nullptr;
}

RealFileSystem::Resolved RealFileSystem::resolve(std::string_view dos_path) {
  check_stop();
  report(activity_);
  // split_dos_path never yields "." or ".." or a separator, so every host path built here
  // stays below the root.
  std::vector<std::string> parts = split_dos_path(dos_path);
  Resolved r;
  std::string dir = root_;
  if (parts.empty()) {
    r.is_root = true;
    r.entry_found = r.exists = true;
    r.host = root_.empty() ? "/" : root_;
    stat(r.host.c_str(), &r.st);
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
  r.exists = r.entry_found && stat(r.host.c_str(), &r.st) == 0;
  return r;
}

std::unique_ptr<InputFile> RealFileSystem::open_read(std::string_view dos_path) {
  int fd = naming_path(dos_path, [&] {
    Resolved r = resolve(dos_path);
    if (r.is_root) fail(code::path_file_access_error);
    if (!r.parent_found) fail(code::path_not_found);
    if (!r.exists) fail(code::file_not_found);
    if (!S_ISREG(r.st.st_mode)) fail(code::path_file_access_error);
    return open_checked(r.host, O_RDONLY);
  });
  return naming_path(std::make_unique<RealInputFile>(fd, buffer_size_, activity_, read_setup_),
                     std::string(dos_path));
}

std::unique_ptr<OutputFile> RealFileSystem::create(std::string_view dos_path) {
  int fd = naming_path(dos_path, [&] {
    Resolved r = resolve(dos_path);
    if (r.is_root) fail(code::path_file_access_error);
    if (!r.parent_found) fail(code::path_not_found);
    // A dangling link is not followed: it could lead out of the drive.
    if (r.entry_found && !r.exists) fail(code::path_file_access_error);
    if (r.exists && (!S_ISREG(r.st.st_mode) || is_read_only(r.host, r.st))) {
      fail(code::path_file_access_error);
    }
    if (has_nul(r.host)) fail(code::path_file_access_error);
    if (!r.exists && folder_read_only(r.dir)) fail(code::path_file_access_error);
    return open_checked(r.host, O_WRONLY | O_CREAT | O_TRUNC);
  });
  return naming_path(std::make_unique<RealOutputFile>(fd, buffer_size_, activity_), std::string(dos_path));
}

void RealFileSystem::remove(std::string_view dos_path) {
  naming_path(dos_path, [&] { remove_unnamed(dos_path); });
}

void RealFileSystem::remove_unnamed(std::string_view dos_path) {
  Resolved r = resolve(dos_path);
  if (r.is_root) fail(code::path_file_access_error);
  if (!r.parent_found) fail(code::path_not_found);
  if (!r.entry_found) fail(code::file_not_found);
  if (r.exists && (S_ISDIR(r.st.st_mode) || is_read_only(r.host, r.st))) {
    fail(code::path_file_access_error);
  }
  if (folder_read_only(r.dir)) fail(code::path_file_access_error);
  if (unlink(r.host.c_str()) != 0) fail(path_error_code(errno));
}

void RealFileSystem::rename(std::string_view from, std::string_view to) {
  // A failure names the file to be moved while that is what fails, and the target after.
  Resolved f = naming_path(from, [&] {
    Resolved f = resolve(from);
    if (f.is_root) fail(code::path_file_access_error);
    if (!f.parent_found) fail(code::path_not_found);
    if (!f.exists) fail(code::file_not_found);
    if (S_ISDIR(f.st.st_mode)) fail(code::path_file_access_error);
    return f;
  });
  naming_path(to, [&] { rename_to(f, to); });
}

void RealFileSystem::rename_to(const Resolved& f, std::string_view to) {
  Resolved t = resolve(to);
  if (t.is_root) fail(code::path_file_access_error);
  if (!t.parent_found) fail(code::path_not_found);
  if (f.host == t.host) return;
  if (t.entry_found && !t.exists) fail(code::path_file_access_error);
  if (t.exists && (!S_ISREG(t.st.st_mode) || is_read_only(t.host, t.st))) {
    fail(code::path_file_access_error);
  }
  if (has_nul(t.host)) fail(code::path_file_access_error);
  if (folder_read_only(t.dir) || folder_read_only(f.dir)) fail(code::path_file_access_error);
  if (::rename(f.host.c_str(), t.host.c_str()) != 0) fail(path_error_code(errno));
}

// The host folder and name of a replacement's target, after the checks every
// replacement makes of its DOS path.
static std::pair<std::string, std::string> split_target(const std::string& host) {
  size_t slash = host.rfind('/');
  return {host.substr(0, slash), host.substr(slash + 1)};
}

void RealFileSystem::check_replaceable(std::string_view dos_path) {
  naming_path(dos_path, [&] {
    Resolved r = resolve(dos_path);
    if (r.is_root) fail(code::path_file_access_error);
    if (!r.parent_found) fail(code::path_not_found);
    if (has_nul(r.host)) fail(code::path_file_access_error);
    struct stat st;
    // An old file in a read-only folder could not have been deleted either.
    if (check_target(r.host, st) && folder_read_only(r.dir)) fail(code::path_file_access_error);
  });
}

std::unique_ptr<ReplacementFile> RealFileSystem::replace(std::string_view dos_path) {
  auto file = naming_path(dos_path, [&] {
    Resolved r = resolve(dos_path);
    if (r.is_root) fail(code::path_file_access_error);
    if (!r.parent_found) fail(code::path_not_found);
    if (has_nul(r.host)) fail(code::path_file_access_error);
    auto [dir, name] = split_target(r.host);
    return replace_in_folder(dir, name, buffer_size_, activity_);
  });
  return naming_path(std::move(file), std::string(dos_path));
}

PathKind RealFileSystem::kind(std::string_view dos_path) {
  Resolved r = resolve(dos_path);
  if (!r.parent_found || !r.exists) return PathKind::missing;
  if (S_ISDIR(r.st.st_mode)) return PathKind::directory;
  return is_read_only(r.host, r.st) ? PathKind::read_only_file : PathKind::file;
}

bool RealFileSystem::folder_writable(std::string_view dos_path) {
  Resolved r = resolve(dos_path);
  if (!r.parent_found || !r.exists || !S_ISDIR(r.st.st_mode)) return false;
  return !folder_read_only(r.host);
}

std::string RealFileSystem::host_name(std::string_view dos_path) {
  report(activity_);
  std::string dir = root_;
  bool found = true;
  for (const std::string& part : split_dos_path(dos_path)) {
    std::optional<std::string> name = found ? find_entry(dir, part) : std::nullopt;
    found = name.has_value();
    dir = join(dir, name ? *name : dos_upper(part));
  }
  return dir.empty() ? "/" : dir;
}

std::optional<std::string> RealFileSystem::host_path(std::string_view dos_path) {
  Resolved r = resolve(dos_path);
  if (!r.parent_found || !r.entry_found) return std::nullopt;
  return r.host;
}

}  // namespace vortalux
