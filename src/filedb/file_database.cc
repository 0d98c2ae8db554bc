#include "filedb/file_database.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/board_files.h"
#include "platform/failure.h"
#include "platform/text_reader.h"
#include "core/gap_sort.h"
#include "core/shown_text.h"

namespace vortalux {

namespace {

constexpr uint64_t first_record = 164;
constexpr uint64_t record_size = 162;
constexpr size_t count_offset = 146;
// The most a visit looks at: the length byte and up to 255 name bytes (a long name runs
// on into the next record, as the database has it).
constexpr size_t visit_span = 256;
constexpr size_t block_size = 1 << 20;

// Byte-addressed reads over the database, a large block at a time. Visits only move
// forward, so one window that is refilled from the visited position is enough.
class RecordReader {
 public:
  explicit RecordReader(InputFile& f) : file_(f), buf_(new char[block_size]) {}

  // Makes the bytes from `offset` on available, up to `need` of them, as far as the
  // file holds them; returns how many there are (0 at or past the end).
  size_t fetch(uint64_t offset, size_t need, const char*& data) {
    uint64_t window_end = base_ + len_;
    if (offset < base_ || (offset + need > window_end && !window_at_end_)) refill(offset);
    window_end = base_ + len_;
    if (offset >= window_end) return 0;
    data = buf_.get() + (offset - base_);
    return static_cast<size_t>(std::min<uint64_t>(need, window_end - offset));
  }

 private:
  void refill(uint64_t offset) {
    file_.seek(offset);
    base_ = offset;
    len_ = 0;
    while (len_ < block_size) {
      size_t got = file_.read(buf_.get() + len_, block_size - len_);
      if (got == 0) break;
      len_ += got;
    }
    window_at_end_ = len_ < block_size;
  }

  InputFile& file_;
  std::unique_ptr<char[]> buf_;
  uint64_t base_ = 0;
  size_t len_ = 0;
  bool window_at_end_ = false;
};

// One pass over the records. `on_file` gets every record that holds a file, with its
// position and the bytes of the record from its length byte on (`avail` of them).
//
// Record positions are held in 64 bits, so records beyond byte 33,554,432 (where a
// single-precision position stops being exact) are read at their true positions.
// A record that ends before the bytes the run needs of it: code 5, naming the record.
[[noreturn]] void fail_cut_record(const std::string& path, uint64_t p, uint64_t size) {
  fail_because(code::illegal_argument,
               "record " + std::to_string((p - first_record) / record_size + 1) + " is cut short (" +
                   std::to_string(size - p) + " of " + std::to_string(record_size) + " bytes)",
               path);
}

template <class OnFile>
void visit_records(InputFile& file, const std::string& path, OnFile on_file) {
  RecordReader reader(file);
  uint64_t size = file.size();
  for (uint64_t p = first_record; p < size; p += record_size) {
    const char* rec = nullptr;
    size_t avail = reader.fetch(p, visit_span, rec);
    if (avail == 0) break;  // the file ended before the size it gave
    auto length = static_cast<uint8_t>(rec[0]);
    if (length == 0) continue;
    if (avail < 2) fail_cut_record(path, p, size);  // a length byte with no name after it
    if (rec[1] == 0) continue;
    on_file(p, rec, avail);
  }
}

// The database, or nothing when there is none. It belongs to the BBS, so it is only
// ever opened for reading: a missing one is an empty database and is not created, and a
// read-only one is read like any other.
std::unique_ptr<InputFile> open_database(FileSystem& fs, const std::string& bbs_path) {
  try {
    return fs.open_read(board_files::in_folder(bbs_path, board_files::file_database_name));
  } catch (const Failure& f) {
    if (f.code != code::file_not_found) throw;
    return nullptr;
  }
}

// Counts come from one byte, so the number text is the sign blank and 1 to 3 digits.
// HF.DAT is bulletin text in the bulletin's own layout, copied into it as it stands and
// shown by whatever reads it: its names are shown as the bulletin shows names, with '?'
// for a control byte. Nothing is lost by that, since a name cut to 18 characters and
// padded with dashes is no way to find a file anyway.
std::string rank_line(const std::string& name, int16_t count) {
  std::string field = (shown_text(name) + " " + std::string(17, '-')).substr(0, 18);
  std::string number = "    " + std::to_string(static_cast<int>(count));
  return std::string(19, ' ') + field + " downloaded " + number.substr(number.size() - 3) +
         " times";
}

}  // namespace

void write_popular_files(FileSystem& fs, const std::string& file_rule, const PopularFiles& ranks) {
  // Written whole under a temporary name and put in place of the old list when complete.
  auto out = fs.replace(board_files::popular_files);
  write_line(*out, std::string(23, ' ') + "Most Popular Files of All Time    ");
  write_line(*out, std::string(19, ' ') + std::string(39, '-'));
  // With fewer than ten files the ranks without a file get no line at all: a rank line
  // for a file that does not exist would show a name-less entry on the bulletin.
  for (const PopularFile& f : ranks.top) write_line(*out, rank_line(f.name, f.downloads));
  write_line(*out, file_rule);
  write_line(*out, " ");
  write_line(*out, std::string(19, ' ') + "Files downloaded during reporting period");
  out->commit();
}

void rank_files(Table<std::string>& names, Table<int16_t>& counts, long long n) {
  gap_sort_descending(names, counts, n);
}

PopularFiles rank_file_database(FileSystem& fs, const std::string& bbs_path) {
  // The file count is not a 16-bit number: a database of more than 16,382 files (the
  // limit of the old platform's tables) is ranked whole, and up to that size the result
  // is the same.
  long long n = 0;
  const std::string database_path = board_files::in_folder(bbs_path, board_files::file_database_name);
  if (auto file = open_database(fs, bbs_path)) {
    visit_records(*file, database_path, [&](uint64_t, const char*, size_t) { ++n; });
  }

  // The ranking moves each file's name with its count, and only the first ten names are
  // ever used: each file is ranked by its record's position instead of its name, so that
  // the tables hold ten bytes per file whatever the names, and the ten names are read
  // from their records after the ranking.
  Table<uint64_t> records;
  Table<int16_t> counts;
  records.create(n);
  counts.create(n);

  // The second pass decides what is ranked: a database that grew since the count has
  // its extra files ranked too (the tables grow), one that shrank ranks what is left.
  long long i = 0;
  std::unique_ptr<InputFile> file = open_database(fs, bbs_path);
  if (file) {
    visit_records(*file, database_path, [&](uint64_t p, const char* rec, size_t avail) {
      if (avail <= count_offset) fail_cut_record(database_path, p, file->size());  // no count byte
      ++i;
      if (i > records.upper()) {
        records.grow_to(i);
        counts.grow_to(i);
      }
      records[i] = p;
      counts[i] = static_cast<uint8_t>(rec[count_offset]);
    });
  }
  n = i;

  gap_sort_descending(records, counts, n);
  // The names of the ranks that are written, from the file the second pass read, which
  // is still open: the same records, read again at once. A name that runs past the end
  // of the file is cut there, as the pass would have cut it.
  PopularFiles ranks;
  const long long ranked = std::min<long long>(n, 10);
  ranks.top.resize(static_cast<size_t>(ranked));
  for (long long r = 1; r <= ranked; ++r) {
    PopularFile& f = ranks.top[static_cast<size_t>(r - 1)];
    f.downloads = counts[r];
    char rec[visit_span];
    file->seek(records[r]);
    size_t avail = 0;
    while (size_t got = file->read(rec + avail, visit_span - avail)) avail += got;
    if (avail == 0) continue;  // the file was cut since: no name is left to show
    auto length = static_cast<uint8_t>(rec[0]);
    f.name.assign(rec + 1, std::min<size_t>(length, avail - 1));
  }
  return ranks;
}

}  // namespace vortalux
