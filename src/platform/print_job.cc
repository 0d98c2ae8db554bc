#include "platform/print_job.h"

#include "platform/failure.h"

namespace vortalux {

PrintJob::PrintJob(FileSystem& fs, std::string spool_path, size_t memory_limit)
    : fs_(fs), spool_path_(std::move(spool_path)), memory_limit_(memory_limit) {}

PrintJob::~PrintJob() {
  // An unfinished spool file is the temporary file of its replacement, deleted with it; a
  // finished one stands under the spool name and is deleted here.
  spool_.reset();
  if (!spool_in_place_) return;
  try {
    fs_.remove(spool_path_);
  } catch (...) {
  }
}

void PrintJob::append(std::string_view bytes) {
  if (done_) fail(code::bad_file_mode);
  if (!spool_ && memory_.size() + bytes.size() <= memory_limit_) {
    memory_.append(bytes);
  } else {
    if (!spool_) {
      // Written like every other file of the run: under a temporary name of its own,
      // created where nothing stands (a link planted at the spool name is never followed),
      // and put under the spool name only when the copy is complete.
      auto file = fs_.replace(spool_path_);
      spool_ = std::move(file);
      spooled_ = true;
      spool_->write(memory_);
      memory_.clear();
      memory_.shrink_to_fit();
    }
    spool_->write(bytes);
  }
  size_ += bytes.size();
}

void PrintJob::read(const std::function<void(std::string_view)>& take) {
  done_ = true;
  if (spool_) {
    auto file = std::move(spool_);
    file->close();
    spool_in_place_ = true;
  }
  if (!spooled_) {
    for (size_t at = 0; at < memory_.size(); at += piece_size) {
      take(std::string_view(memory_).substr(at, piece_size));
    }
    return;
  }
  auto in = fs_.open_read(spool_path_);
  std::string piece(piece_size, '\0');
  while (size_t n = in->read(piece.data(), piece.size())) take(std::string_view(piece.data(), n));
}

std::string PrintJob::contents() {
  if (!spooled_) return memory_;
  std::string all;
  read([&](std::string_view piece) { all.append(piece); });
  return all;
}

}  // namespace vortalux
