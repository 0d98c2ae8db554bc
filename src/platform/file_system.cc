/*
 * Wrappers that put a DOS path on failures coming out of an open file. Each call is forwarded
 * inside the naming_path template of failure.h, which fills in the path only when the Failure has
 * none, then rethrows it. The overloads at the end take ownership of a file and return it wrapped;
 * the file must not be null, as the wrappers call through it untested.
 */
#include "platform/file_system.h"

#include "platform/failure.h"

namespace vortalux {

namespace {

class PathNamingInput final : public InputFile {
 public:
  PathNamingInput(std::unique_ptr<InputFile> f, std::string path) : f_(std::move(f)), path_(std::move(path)) {}
  size_t read(char* buf, size_t n) override {
    return naming_path(path_, [&] { return f_->read(buf, n); });
  }
  void seek(uint64_t offset) override {
    naming_path(path_, [&] { f_->seek(offset); });
  }
  uint64_t size() override {
    return naming_path(path_, [&] { return f_->size(); });
  }
  // The base version does nothing, so without this forward a changed file would pass unnoticed.
  void check_unchanged() override {
    naming_path(path_, [&] { f_->check_unchanged(); });
  }

 private:
  std::unique_ptr<InputFile> f_;
  std::string path_;
};

class PathNamingOutput final : public OutputFile {
 public:
  PathNamingOutput(std::unique_ptr<OutputFile> f, std::string path) : f_(std::move(f)), path_(std::move(path)) {}
  void write(std::string_view bytes) override {
    naming_path(path_, [&] { f_->write(bytes); });
  }
  void close() override {
    naming_path(path_, [&] { f_->close(); });
  }

 private:
  std::unique_ptr<OutputFile> f_;
  std::string path_;
};

// Destroying the wrapper destroys the wrapped replacement, so the cleanup of an abandoned
// temporary file still happens.
class PathNamingReplacement final : public ReplacementFile {
 public:
  PathNamingReplacement(std::unique_ptr<ReplacementFile> f, std::string path)
      : f_(std::move(f)), path_(std::move(path)) {}
  void write(std::string_view bytes) override {
    naming_path(path_, [&] { f_->write(bytes); });
  }
  void finish() override {
    naming_path(path_, [&] { f_->finish(); });
  }
  std::unique_ptr<InputFile> read_back() override {
    // The inner call names a failure of read_back itself; the outer one wraps the returned file,
    // so that its later reads name the target too.
    return naming_path(naming_path(path_, [&] { return f_->read_back(); }), path_);
  }
  void settle() override {
    naming_path(path_, [&] { f_->settle(); });
  }
  bool put_in_place() override {
    return naming_path(path_, [&] { return f_->put_in_place(); });
  }
  // Forwarded whole, so that a commit overridden by the wrapped file is the one that runs. close()
  // is final in the base and arrives here as well.
  void commit() override {
    naming_path(path_, [&] { f_->commit(); });
  }

 private:
  std::unique_ptr<ReplacementFile> f_;
  std::string path_;
};

}  // namespace

std::unique_ptr<ReplacementFile> naming_path(std::unique_ptr<ReplacementFile> file, std::string dos_path) {
  return std::make_unique<PathNamingReplacement>(std::move(file), std::move(dos_path));
}

std::unique_ptr<InputFile> naming_path(std::unique_ptr<InputFile> file, std::string dos_path) {
  return std::make_unique<PathNamingInput>(std::move(file), std::move(dos_path));
}

std::unique_ptr<OutputFile> naming_path(std::unique_ptr<OutputFile> file, std::string dos_path) {
  return std::make_unique<PathNamingOutput>(std::move(file), std::move(dos_path));
}

}  // namespace vortalux
