#include "platform/print_job.h"

#include <map>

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

void PrintJob::read_pages(const std::function<void(std::string_view, bool)>& line) {
  // The lines printed again are kept from where they stand until the pages that repeat
  // them; they come before those pages in the copy.
  std::map<size_t, std::string> kept;
  for (const PrintPage& p : pages_) {
    for (size_t r : p.repeated) kept.emplace(r, std::string());
  }
  size_t index = 0, page = 0;
  // The line before is held back until it is known whether it ends its page.
  std::string held;
  bool holding = false;
  auto give = [&](std::string_view text) {
    if (holding) line(held, false);
    held.assign(text);
    holding = true;
  };
  auto end_page = [&] {
    if (holding) line(held, true);
    holding = false;
    ++page;
  };
  auto take_line = [&](std::string_view text) {
    if (auto k = kept.find(index); k != kept.end()) k->second = std::string(text);
    if (page < pages_.size() && index >= pages_[page].first) {
      const PrintPage& p = pages_[page];
      if (index == p.first) {
        for (size_t r : p.repeated) give(kept[r]);
      }
      give(text);
      if (index + 1 == p.end) end_page();
    }
    ++index;
  };
  std::string partial;
  read([&](std::string_view piece) {
    while (!piece.empty()) {
      size_t at = piece.find('\n');
      if (at == std::string_view::npos) {
        partial.append(piece);
        return;
      }
      partial.append(piece.substr(0, at + 1));
      piece.remove_prefix(at + 1);
      // A line ends at CR LF; an LF without a CR before it is part of the line.
      if (partial.size() >= 2 && partial[partial.size() - 2] == '\r') {
        partial.resize(partial.size() - 2);
        take_line(partial);
        partial.clear();
      }
    }
  });
  if (!partial.empty()) take_line(partial);
  // A page that reaches past the copy's last line ends with it.
  if (holding) end_page();
}

void PrintJob::append_paged_line(std::string& out, std::string_view line, bool ends_page) {
  out.append(line);
  out.append(ends_page ? "\r\f" : "\r\n");
}

std::string PrintJob::paged_contents() {
  std::string all;
  read_pages([&](std::string_view l, bool ends_page) { append_paged_line(all, l, ends_page); });
  return all;
}

}  // namespace vortalux
