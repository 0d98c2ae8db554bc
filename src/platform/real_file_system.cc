#include "platform/real_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/dos_path.h"
#include "platform/failure.h"
#include "platform/host_io.h"
#include "platform/read_ahead.h"
#include "platform/real_platform.h"
#include "platform/stop.h"

namespace vortalux {

namespace {

using Activity = std::shared_ptr<const std::function<void()>>;

void report(const Activity& a) {
  if (a) (*a)();
}

using ReadSetup = RealFileSystem::ReadSetup;

class RealInputFile : public InputFile {
 public:
  // host: the path it was opened by, for check_unchanged (empty: no such check).
  RealInputFile(host::Descriptor fd, size_t buffer_size, Activity activity,
                std::shared_ptr<const ReadSetup> setup, std::string host = {})
      : host_(std::move(host)),
        fd_(std::move(fd)),
        cap_(buffer_size),
        buf_(new char[buffer_size]),
        activity_(std::move(activity)),
        setup_(std::move(setup)) {}
  ~RealInputFile() override {
    ahead_.reset();  // the thread reads fd_: stopped before it is closed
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
      if (!host::seek(fd_.get(), offset_)) fail(code::device_io_error);
    } else if (offset >= offset_ && offset <= offset_ + end_) {
      pos_ = static_cast<size_t>(offset - offset_);
      return;
    }
    if (!host::seek(fd_.get(), offset)) fail(code::device_io_error);
    offset_ = offset;
    pos_ = end_ = 0;
  }

  uint64_t size() override {
    uint64_t bytes;
    if (!host::size(fd_.get(), bytes)) fail(code::device_io_error);
    return bytes;
  }

  void check_unchanged() override {
    if (host_.empty()) return;
    uint64_t bytes = size();
    if (bytes < size_at_open_) fail_changed(size_at_open_, bytes, false);
    if (!host::names_file(host_, fd_.get())) fail_changed(size_at_open_, bytes, true);
  }

 private:
  size_t read_some(char* to, size_t n) {
    report(activity_);
    for (;;) {
      ssize_t r = setup_->read ? setup_->read(fd_.get(), to, n) : host::read(fd_.get(), to, n);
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
    uint64_t bytes;
    if (!host::size(fd_.get(), bytes)) fail(code::device_io_error);
    // After a seek past the end nothing was read there: only a position that reads
    // reached counts.
    if (read_since_seek_ && bytes < offset_) fail_shrunk(bytes, offset_);
  }

  // Called with the buffer empty, so that the descriptor stands at offset_. A thread is
  // only worth it while a good part of the file is still to come; when none can be had,
  // reading goes on without.
  void start_ahead() {
    const ReadAheadSizes& sizes = setup_->sizes;
    uint64_t bytes;
    if (!host::size(fd_.get(), bytes) || bytes < offset_ + sizes.buffer_size) return;
    ReadFunction read = setup_->read;
    if (!read) read = [](int fd, char* to, size_t n) { return host::read(fd, to, n); };
    try {
      ahead_ = std::make_unique<ReadAhead>(fd_.get(), std::move(read), sizes.buffer_size, sizes.buffers);
    } catch (const std::exception&) {
      streak_ = 0;
    }
  }

  std::string host_;
  host::Descriptor fd_;
  uint64_t size_at_open_ = [this] {
    uint64_t bytes = 0;
    host::size(fd_.get(), bytes);
    return bytes;
  }();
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
  RealOutputFile(host::Descriptor fd, size_t buffer_size, Activity activity)
      : fd_(std::move(fd)), cap_(buffer_size), buf_(new char[buffer_size]), activity_(std::move(activity)) {}

  ~RealOutputFile() override {
    if (closed_) return;
    closed_ = true;
    try {
      flush();
    } catch (...) {
    }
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

  // Writes out what is buffered and takes no more writes; the descriptor stays open.
  void write_out() {
    check_stop();
    if (closed_) fail(code::bad_file_mode);
    flush();
    closed_ = true;
  }

  // Closes the descriptor after write_out() and a flush to the disk that gave `flushed`
  // (0, or its failure code); a failure of either throws, after the descriptor is closed.
  void close_after_flush(int flushed) {
    int err = fd_.close();
    if (flushed) fail(flushed);
    if (err != 0 && err != EINTR) fail(host::write_error_code(err));
  }

  // Closes the descriptor without writing what is still buffered, for a file that is
  // about to be deleted.
  void abandon() noexcept {
    fd_.reset();
    closed_ = true;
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
    if (durable && !failed) failed = host::flush_to_disk(fd_.get());
    int err = fd_.close();
    if (err != 0 && !failed && err != EINTR) failed = host::write_error_code(err);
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
      ssize_t r = host::write(fd_.get(), data + done, n - done);
      if (r > 0) {
        done += static_cast<size_t>(r);
        if (written) *written = done;
      } else if (r < 0 && errno == EINTR) {
        continue;
      } else {
        fail(r < 0 ? host::write_error_code(errno) : code::device_io_error);
      }
    }
  }

  host::Descriptor fd_;
  size_t cap_;
  std::unique_ptr<char[]> buf_;
  Activity activity_;
  size_t len_ = 0;
  bool closed_ = false;
};

// A file written under a temporary name beside its target and put in the target's place:
// the host makes the temporary file and renames it, the writing is the output files'.
// The flush of its data runs on a thread of its own from the moment the file is finished
// until it is put in place, so that a long file's write-back to the disk (tens of
// milliseconds for a large event list) overlaps the work that follows instead of holding
// it up. The thread only flushes the descriptor; it is joined before the descriptor is
// closed, and before the rename, so that every file is on the disk before its rename.
class RealReplacementFile : public ReplacementFile {
 public:
  RealReplacementFile(std::unique_ptr<host::Replacement> site, size_t buffer_size, Activity activity,
                      std::shared_ptr<const ReadSetup> read_setup)
      : site_(std::move(site)),
        out_(host::Descriptor(site_->fd()), buffer_size, activity),
        buffer_size_(buffer_size),
        activity_(std::move(activity)),
        read_setup_(std::move(read_setup)) {}

  // The flush is waited for and the temporary file closed before the host deletes it (in
  // site_'s destructor).
  ~RealReplacementFile() override {
    if (flusher_.joinable()) flusher_.join();
    out_.abandon();
  }

  void write(std::string_view bytes) override { out_.write(bytes); }

  void finish() override {
    if (finished_) return;
    out_.write_out();
    finished_ = true;
    try {
      flusher_ = std::thread([this] { flush_result_ = host::flush_to_disk(site_->fd()); });
    } catch (const std::system_error&) {
      // No thread to be had: the flush is made here.
      flush_result_ = host::flush_to_disk(site_->fd());
    }
  }

  std::unique_ptr<InputFile> read_back() override {
    finish();
    report(activity_);
    return std::make_unique<RealInputFile>(site_->open_for_reading(), buffer_size_, activity_, read_setup_);
  }

  void settle() override {
    if (settled_) return;
    finish();
    if (flusher_.joinable()) flusher_.join();
    settled_ = true;
    out_.close_after_flush(flush_result_);
  }

  bool put_in_place() override {
    if (placed_) return folder_flushed_;
    settle();
    placed_ = true;
    report(activity_);
    folder_flushed_ = site_->put_in_place();
    return folder_flushed_;
  }

  void commit() override { put_in_place(); }

 private:
  std::unique_ptr<host::Replacement> site_;
  RealOutputFile out_;
  size_t buffer_size_;
  Activity activity_;
  std::shared_ptr<const ReadSetup> read_setup_;
  std::thread flusher_;
  int flush_result_ = 0;  // written by flusher_ before it ends, read after the join
  bool finished_ = false;
  bool settled_ = false;
  bool placed_ = false;
  bool folder_flushed_ = true;
};

// Begins the replacement of the file `name` in the host folder `dir`.
std::unique_ptr<ReplacementFile> replace_in_folder(const std::string& dir, const std::string& name,
                                                   size_t buffer_size, Activity activity,
                                                   std::shared_ptr<const ReadSetup> read_setup) {
  report(activity);
  return std::make_unique<RealReplacementFile>(host::begin_replacement(dir, name),
                                               std::max<size_t>(buffer_size, 1), std::move(activity),
                                               std::move(read_setup));
}

}  // namespace

std::unique_ptr<ReplacementFile> replace_host_file(const std::string& host_path, size_t buffer_size) {
  auto [dir, name] = host::split_host_path(host_path);
  if (name.empty() || name == "." || name == ".." || host_path.find('\0') != std::string::npos) {
    fail(code::path_file_access_error);
  }
  return replace_in_folder(dir, name, buffer_size, nullptr, std::make_shared<const ReadSetup>());
}

void check_host_file(const std::string& host_path) {
  auto [dir, name] = host::split_host_path(host_path);
  if (name.empty() || name == "." || name == ".." || host_path.find('\0') != std::string::npos) {
    fail(code::path_file_access_error);
  }
  if (!host_directory(dir)) fail(code::path_not_found);
  host::check_target(host_path);
  if (host::folder_read_only(dir)) fail(code::path_file_access_error);
}

std::unique_ptr<OutputFile> adopt_output_fd(int fd, size_t buffer_size) {
  return std::make_unique<RealOutputFile>(host::Descriptor(fd), std::max<size_t>(buffer_size, 1), nullptr);
}

struct RealFileSystem::Resolved : host::Entry {
  // DOS knows one read-only attribute; on the host a file is read-only when it is marked
  // so, or when this process may not write it. The mark counts even for the superuser
  // (or an administrator), so that a read-only file stays protected whoever runs the
  // program.
  bool read_only() const { return write_protected || host::write_refused(host); }
  bool regular() const { return type == host::EntryType::regular; }
  bool directory() const { return type == host::EntryType::directory; }
};

RealFileSystem::RealFileSystem(std::string root, size_t buffer_size)
    : root_(host::normalise_root(std::move(root))),
      buffer_size_(std::max<size_t>(buffer_size, 1)),
      read_setup_(std::make_shared<const ReadSetup>()) {}

void RealFileSystem::set_read_setup(ReadSetup setup) {
  read_setup_ = std::make_shared<const ReadSetup>(std::move(setup));
}

void RealFileSystem::set_activity_hook(std::function<void()> hook) {
  activity_ = hook ? std::make_shared<const std::function<void()>>(std::move(hook)) : nullptr;
}

RealFileSystem::Resolved RealFileSystem::resolve(std::string_view dos_path) {
  check_stop();
  report(activity_);
  // split_dos_path never yields "." or ".." or a separator, so every host path built from
  // its parts stays below the root.
  Resolved r;
  static_cast<host::Entry&>(r) = host::resolve(root_, split_dos_path(dos_path));
  return r;
}

std::unique_ptr<InputFile> RealFileSystem::open_read(std::string_view dos_path) {
  auto [fd, opened_as] = naming_path(dos_path, [&] {
    Resolved r = resolve(dos_path);
    if (r.is_root) fail(code::path_file_access_error);
    if (!r.parent_found) fail(code::path_not_found);
    if (!r.exists) fail(code::file_not_found);
    if (!r.regular()) fail(code::path_file_access_error);
    return std::pair(host::open_file(r.host), r.host);
  });
  return naming_path(std::make_unique<RealInputFile>(std::move(fd), buffer_size_, activity_, read_setup_, opened_as),
                     std::string(dos_path));
}

void RealFileSystem::remove(std::string_view dos_path) {
  naming_path(dos_path, [&] { remove_unnamed(dos_path); });
}

void RealFileSystem::remove_unnamed(std::string_view dos_path) {
  Resolved r = resolve(dos_path);
  if (r.is_root) fail(code::path_file_access_error);
  if (!r.parent_found) fail(code::path_not_found);
  if (!r.entry_found) fail(code::file_not_found);
  if (r.exists && (r.directory() || r.read_only())) fail(code::path_file_access_error);
  if (host::folder_read_only(r.dir)) fail(code::path_file_access_error);
  host::remove_file(r.host);
}

void RealFileSystem::check_replaceable(std::string_view dos_path) {
  naming_path(dos_path, [&] {
    Resolved r = resolve(dos_path);
    if (r.is_root) fail(code::path_file_access_error);
    if (!r.parent_found) fail(code::path_not_found);
    if (!r.nameable) fail(code::path_file_access_error);
    // An old file in a read-only folder could not have been deleted either.
    if (host::check_target(r.host) && host::folder_read_only(r.dir)) fail(code::path_file_access_error);
  });
}

std::unique_ptr<ReplacementFile> RealFileSystem::replace(std::string_view dos_path) {
  auto file = naming_path(dos_path, [&] {
    Resolved r = resolve(dos_path);
    if (r.is_root) fail(code::path_file_access_error);
    if (!r.parent_found) fail(code::path_not_found);
    if (!r.nameable) fail(code::path_file_access_error);
    auto [dir, name] = host::split_host_path(r.host);
    return replace_in_folder(dir, name, buffer_size_, activity_, read_setup_);
  });
  return naming_path(std::move(file), std::string(dos_path));
}

PathKind RealFileSystem::kind(std::string_view dos_path) {
  Resolved r = resolve(dos_path);
  if (!r.parent_found || !r.exists) return PathKind::missing;
  if (r.directory()) return PathKind::directory;
  return r.read_only() ? PathKind::read_only_file : PathKind::file;
}

bool RealFileSystem::folder_writable(std::string_view dos_path) {
  Resolved r = resolve(dos_path);
  if (!r.parent_found || !r.exists || !r.directory()) return false;
  return !host::folder_read_only(r.host);
}

std::string RealFileSystem::host_name(std::string_view dos_path) {
  report(activity_);
  return host::name_below(root_, split_dos_path(dos_path));
}

std::optional<std::string> RealFileSystem::host_path(std::string_view dos_path) {
  Resolved r = resolve(dos_path);
  if (!r.parent_found || !r.entry_found) return std::nullopt;
  return r.host;
}

std::vector<std::string> RealFileSystem::stale_temporaries(std::string_view dos_path) {
  std::vector<std::string> stale;
  std::optional<std::string> folder = host_path(dos_path);
  if (!folder) return stale;
  for (const std::string& name : host::folder_names(*folder)) {
    std::string token = temporary_token_of(name);
    if (token.empty() || token.find_first_not_of("0123456789") != std::string::npos || token.size() > 10) continue;
    if (!host::process_gone(std::stoul(token))) continue;
    std::string dir(dos_path);
    stale.push_back(dir + (dir.ends_with("\\") ? "" : "\\") + name);
  }
  return stale;
}

}  // namespace vortalux
