// The text of one printed copy, kept as the run writes it until it is handed to the print
// queue in one piece.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace vortalux {

// One page of a copy laid out in pages: the lines `repeated` (earlier lines of the copy,
// such as a table's column heading, printed again at the top), then the copy's lines
// first..end-1. Lines count from 0 and end with CR LF in the copy's text; a last line
// without one counts too. Lines that fall between two pages are not printed.
struct PrintPage {
  std::vector<size_t> repeated;
  size_t first = 0, end = 0;
  bool operator==(const PrintPage&) const = default;
};

class PrintJob {
 public:
  // The first memory_limit bytes are kept in memory. A longer copy goes on into a spool
  // file at spool_path on the drive (beside the bulletin), so that the memory a copy takes
  // stays bounded whatever the length of the bulletin.
  static constexpr size_t default_memory_limit = size_t{4} << 20;
  PrintJob(FileSystem& fs, std::string spool_path, size_t memory_limit = default_memory_limit);
  // Deletes the spool file, quietly.
  ~PrintJob();
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;

  // Failures of the spool file throw as file failures do.
  void append(std::string_view bytes);
  uint64_t size() const { return size_; }
  bool spooled() const { return spooled_; }

  // Gives the copy's text to take in order, in pieces of at most piece_size bytes. The
  // first call ends the writing: nothing may be appended afterwards.
  static constexpr size_t piece_size = size_t{1} << 16;
  void read(const std::function<void(std::string_view)>& take);
  // The whole text at once, for tests; a spooled copy is complete afterwards.
  std::string contents();

  // The job's name in the print queue.
  void set_title(std::string title) { title_ = std::move(title); }
  const std::string& title() const { return title_; }
  // The pages the copy is printed on; without pages, the copy has no page layout of its
  // own (the queue breaks its pages).
  // page_lines: the printed lines each page holds (a queue that draws the pages itself
  // spaces the lines by it).
  void set_pages(std::vector<PrintPage> pages, int page_lines) {
    pages_ = std::move(pages);
    page_lines_ = page_lines;
  }
  const std::vector<PrintPage>& pages() const { return pages_; }
  int page_lines() const { return page_lines_; }
  // Gives the laid-out copy page by page: each line's bytes without its line end, in
  // order, and whether it is the last line of its page. Like read, it ends the writing.
  void read_pages(const std::function<void(std::string_view line, bool ends_page)>& line);
  // The laid-out copy as text for a queue that reads it: every line ends with CR LF but
  // the last of a page, which ends with CR and a form feed (a form feed after a line end
  // would leave an empty page where the page is full).
  std::string paged_contents();
  static void append_paged_line(std::string& out, std::string_view line, bool ends_page);

 private:
  FileSystem& fs_;
  std::string spool_path_;
  size_t memory_limit_;
  std::string memory_;
  std::unique_ptr<OutputFile> spool_;
  bool spooled_ = false;  // the spool file was made
  bool spool_in_place_ = false;  // the spool file stands under its name
  bool done_ = false;     // the text has been read: the copy is complete
  uint64_t size_ = 0;
  std::string title_;
  std::vector<PrintPage> pages_;
  int page_lines_ = 0;
};

}  // namespace vortalux
