#include "platform/real_file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/failure.h"
#include "testing/file_system_cases.h"
#include "platform/host_io.h"
#include "testing/real_drive_fixture.h"

namespace vortalux {
namespace {

TEST_F(RealFileSystemTest, GivesTheCodesOfEveryBackend) {
  int n = 0;
  for (const auto& c : fs_cases::code_cases) {
    std::string root = tmp_ + "/case" + std::to_string(n++);
    build_shared_drive(root);
    RealFileSystem fs(root);
    EXPECT_EQ(fs_cases::run_case(fs, c), c.code) << c.path;
  }
}

TEST_F(RealFileSystemTest, FailuresNameTheirPath) {
  int n = 0;
  for (const auto& c : fs_cases::code_cases) {
    if (c.code == 0) continue;
    std::string root = tmp_ + "/named" + std::to_string(n++);
    build_shared_drive(root);
    RealFileSystem fs(root);
    EXPECT_EQ(fs_cases::failure_path(fs, c), c.path) << c.path;
  }
}

TEST_F(RealFileSystemTest, ReportsWhatAPathNames) {
  build_shared_drive(root_);
  RealFileSystem fs(root_);
  for (const auto& c : fs_cases::kind_cases) {
    EXPECT_EQ(fs.kind(c.path), c.kind) << c.path;
  }
}

TEST_F(RealFileSystemTest, FindsNamesWhateverTheirCase) {
  put("PLUMO/QZ.PRM", "prm");
  put("PLUMO/LOG3.lst", "list");
  put("Bbs/activity.log", "log");
  RealFileSystem fs(root_);
  struct Case {
    std::string dos_path;
    std::string contents;
  } cases[] = {
      {"\\PLUMO\\QZ.PRM", "prm"},
      {"\\plumo\\qz.prm", "prm"},
      {"PLUMO\\QZ.PRM", "prm"},
      {"C:\\PLUMO\\QZ.PRM", "prm"},
      {"c:plumo/qz.prm", "prm"},
      {"\\PLUMO\\LOG3.LST", "list"},
      {"\\PLUMO\\log3.lst", "list"},
      {"\\BBS\\ACTIVITY.LOG", "log"},
      {"\\bbs\\Activity.Log", "log"},
      {"\\PLUMO\\..\\PLUMO\\.\\QZ.PRM", "prm"},
      {"\\..\\..\\PLUMO\\QZ.PRM", "prm"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_all(fs, c.dos_path), c.contents) << c.dos_path;
  }
}


TEST_F(RealFileSystemTest, NeverLeavesTheRoot) {
  put("PLUMO/QZ.PRM", "prm");
  RealFileSystem fs(root_);
  for (std::string p : {"\\..\\outside.txt", "..\\outside.txt", "\\PLUMO\\..\\..\\outside.txt",
                        "C:..\\OUTSIDE.TXT", "../outside.txt"}) {
    EXPECT_EQ(fs_cases::code_of([&] { fs.open_read(p); }), code::file_not_found) << p;
    EXPECT_EQ(fs.kind(p), PathKind::missing) << p;
    EXPECT_FALSE(fs.host_path(p)) << p;
  }
  auto f = fs.replace("\\..\\outside.txt");
  f->write("inside");
  f->commit();
  EXPECT_EQ(host_read(tmp_ + "/outside.txt"), "outside");
  EXPECT_EQ(host_read(root_ + "/OUTSIDE.TXT"), "inside");
}

TEST_F(RealFileSystemTest, NamesNewFilesInUpperCase) {
  put("Plumo/keep.txt", "");
  RealFileSystem fs(root_);
  auto f = fs.replace("\\plumo\\log3.lst");
  f->write("event list");
  f->commit();
  EXPECT_EQ(entries("Plumo"), (std::vector<std::string>{"LOG3.LST", "keep.txt"}));
  EXPECT_EQ(host_read(root_ + "/Plumo/LOG3.LST"), "event list");
}

TEST_F(RealFileSystemTest, AReplacedFileKeepsItsName) {
  put("Bbs/bullet1.bbs", "an old bulletin, longer than the new one");
  RealFileSystem fs(root_);
  auto f = fs.replace("\\BBS\\BULLET1.BBS");
  f->write("new");
  f->commit();
  EXPECT_EQ(entries("Bbs"), std::vector<std::string>{"bullet1.bbs"});
  EXPECT_EQ(host_read(root_ + "/Bbs/bullet1.bbs"), "new");
}

TEST_F(RealFileSystemTest, ReadOnlyFilesAreKeptWhoeverRunsTheProgram) {
  put("BBS/BULLET1.BBS", "kept");
  put("BBS/OTHER.BBS", "other");
  make_read_only(root_ + "/BBS/BULLET1.BBS");
  RealFileSystem fs(root_);
  EXPECT_EQ(fs.kind("\\bbs\\bullet1.bbs"), PathKind::read_only_file);
  EXPECT_EQ(fs.kind("\\bbs\\other.bbs"), PathKind::file);
  EXPECT_EQ(fs_cases::code_of([&] { fs.replace("\\BBS\\BULLET1.BBS"); }),
            code::path_file_access_error);
  EXPECT_EQ(fs_cases::code_of([&] { fs.remove("\\BBS\\BULLET1.BBS"); }),
            code::path_file_access_error);
  EXPECT_EQ(host_read(root_ + "/BBS/BULLET1.BBS"), "kept");
  EXPECT_EQ(read_all(fs, "\\BBS\\BULLET1.BBS"), "kept");
}



TEST_F(RealFileSystemTest, ReadsAcrossBufferBoundaries) {
  std::string data;
  for (int i = 0; i < 1000; ++i) data.push_back(static_cast<char>(i * 7 + 3));
  put("DATA.BIN", data);
  RealFileSystem fs(root_, 7);

  for (size_t chunk : {1, 6, 7, 8, 13, 999, 1000, 4096}) {
    auto f = fs.open_read("\\DATA.BIN");
    std::string got;
    std::vector<char> buf(chunk);
    while (size_t n = f->read(buf.data(), chunk)) {
      got.append(buf.data(), n);
      if (got.size() < data.size()) {
        EXPECT_EQ(n, chunk) << "a short read before the end";
      }
    }
    EXPECT_EQ(got, data) << "chunk " << chunk;
    EXPECT_EQ(f->read(buf.data(), chunk), 0u);
  }

  // Seeks forwards and backwards, inside and outside the bytes held in the buffer, each
  // followed by two reads smaller than the buffer.
  auto f = fs.open_read("\\DATA.BIN");
  EXPECT_EQ(f->size(), 1000u);
  char buf[8];
  for (uint64_t to : {0, 5, 3, 9, 4, 8, 13, 12, 500, 497, 503, 990, 998, 999, 1000, 1500, 0}) {
    f->seek(to);
    uint64_t at = to;
    for (size_t want : {2, 1}) {
      size_t got = f->read(buf, want);
      size_t expect = at >= 1000 ? 0 : std::min<size_t>(want, 1000 - at);
      ASSERT_EQ(got, expect) << "seek to " << to;
      EXPECT_EQ(std::string(buf, got), data.substr(std::min<uint64_t>(at, 1000), got))
          << "seek to " << to;
      at += got;
    }
  }
}

TEST_F(RealFileSystemTest, WritesAcrossBufferBoundaries) {
  std::string expected;
  RealFileSystem fs(root_, 7);
  {
    auto f = fs.replace("\\OUT.TXT");
    for (int len = 0; len <= 25; ++len) {
      std::string piece(static_cast<size_t>(len), static_cast<char>('a' + len));
      f->write(piece);
      expected += piece;
    }
    f->commit();
    EXPECT_EQ(fs_cases::code_of([&] { f->write("late"); }), code::bad_file_mode);
  }
  EXPECT_EQ(host_read(root_ + "/OUT.TXT"), expected);

  // A replacement dropped without commit() leaves nothing, whatever was written to it.
  {
    auto f = fs.replace("\\CUT.TXT");
    f->write("abc");
    f->write("de");
  }
  EXPECT_EQ(entries(""), std::vector<std::string>{"OUT.TXT"});
}

// The terminal draws what is pending from this hook while a phase only reads or writes.
TEST_F(RealFileSystemTest, ReportsActivityOnEveryBufferOfAFile) {
  put("DATA.BIN", std::string(1000, 'd'));
  RealFileSystem fs(root_, 100);
  int calls = 0;
  fs.set_activity_hook([&] { ++calls; });
  auto in = fs.open_read("\\DATA.BIN");
  EXPECT_GE(calls, 1);
  calls = 0;
  char buf[10];
  while (in->read(buf, sizeof buf)) {
  }
  EXPECT_GE(calls, 10);
  auto out = fs.replace("\\OUT.BIN");
  calls = 0;
  for (int i = 0; i < 100; ++i) out->write(std::string_view(buf, sizeof buf));
  out->commit();
  EXPECT_GE(calls, 10);
}


TEST_F(RealFileSystemTest, HostPathsOfExistingThings) {
  put("Plumo/Menu.Exe", "");
  RealFileSystem fs(root_ + "/");
  EXPECT_EQ(fs.host_path("\\PLUMO\\MENU.EXE"), host("Plumo/Menu.Exe"));
  EXPECT_EQ(fs.host_path("\\plumo"), host("Plumo"));
  EXPECT_EQ(fs.host_path("\\"), root_);
  EXPECT_FALSE(fs.host_path("\\PLUMO\\PLUMAX2.CHN"));
  EXPECT_FALSE(fs.host_path("\\NODIR\\MENU.EXE"));
  // For messages, missing components too: as a new name would be made.
  EXPECT_EQ(fs.host_name("\\plumo\\menu.exe"), host("Plumo/Menu.Exe"));
  EXPECT_EQ(fs.host_name("\\plumo\\nodir\\new.lst"), host("Plumo/NODIR/NEW.LST"));
  EXPECT_EQ(fs.host_name("\\"), root_);
}


// Read-ahead with sizes small enough that files of a few thousand bytes pass every
// threshold, through a read that notes each call and can fail from a given offset on.
class ReadAheadTest : public RealFileSystemTest {
 protected:
  static constexpr size_t file_buffer = 16;
  static constexpr ReadAheadSizes small{100, 64, 3};
  static constexpr size_t never = SIZE_MAX;

  // In place of ::read. From fail_at on every read fails, and a read before it stops
  // there, as on a disk with a bad place. A read may be held at the gate until it opens.
  struct ReadLog {
    std::mutex m;
    std::condition_variable changed;
    std::thread::id reader = std::this_thread::get_id();
    std::vector<uint64_t> starts;
    size_t off_thread = 0;
    uint64_t fail_at = UINT64_MAX;
    size_t hold_off_thread_call = 0;  // 1 for the first read off the reading thread, ...
    bool held = false;
    bool open = false;

    void wait_for_off_thread_calls(size_t n) {
      std::unique_lock<std::mutex> lock(m);
      changed.wait(lock, [&] { return off_thread >= n; });
    }
    void wait_for_read_from(uint64_t offset) {
      std::unique_lock<std::mutex> lock(m);
      changed.wait(lock, [&] { return std::count(starts.begin(), starts.end(), offset) > 0; });
    }
    void wait_until_held() {
      std::unique_lock<std::mutex> lock(m);
      changed.wait(lock, [&] { return held; });
    }
    void open_gate() {
      std::lock_guard<std::mutex> lock(m);
      open = true;
      changed.notify_all();
    }
    size_t reads_from(uint64_t offset) {
      std::lock_guard<std::mutex> lock(m);
      return static_cast<size_t>(std::count(starts.begin(), starts.end(), offset));
    }
  };

  RealFileSystem& fs_with(size_t start_after, ReadAheadSizes sizes = small) {
    sizes.start_after = start_after;
    fs_ = std::make_unique<RealFileSystem>(root_, file_buffer);
    std::shared_ptr<ReadLog> log = log_;
    fs_->set_read_setup({sizes, [log](int fd, char* to, size_t n) -> ssize_t {
                           int64_t at = host::position(fd);
                           std::unique_lock<std::mutex> lock(log->m);
                           log->starts.push_back(static_cast<uint64_t>(at));
                           log->changed.notify_all();
                           if (std::this_thread::get_id() != log->reader) {
                             ++log->off_thread;
                             log->changed.notify_all();
                             if (log->off_thread == log->hold_off_thread_call) {
                               log->held = true;
                               log->changed.notify_all();
                               log->changed.wait(lock, [&] { return log->open; });
                             }
                           }
                           if (static_cast<uint64_t>(at) >= log->fail_at) {
                             errno = EIO;
                             return -1;
                           }
                           n = static_cast<size_t>(std::min<uint64_t>(n, log->fail_at - at));
                           return host::read(fd, to, n);
                         }});
    return *fs_;
  }

  static std::string pattern(size_t n, int seed = 0) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + i / 251 + seed) & 0xFF);
    return s;
  }

  // Reads on in pieces of `chunk` until a read gives nothing; every read before that must
  // give a full piece.
  static std::string read_rest(InputFile& f, size_t chunk, const std::string& label) {
    std::string got;
    std::vector<char> buf(chunk);
    while (size_t n = f.read(buf.data(), chunk)) {
      got.append(buf.data(), n);
      if (n != chunk) {
        EXPECT_EQ(f.read(buf.data(), chunk), 0u) << label << ": a short read before the end";
        break;
      }
    }
    return got;
  }

  std::shared_ptr<ReadLog> log_ = std::make_shared<ReadLog>();
  std::unique_ptr<RealFileSystem> fs_;
};

TEST_F(ReadAheadTest, GivesTheBytesAndTheEndOfPlainReads) {
  for (size_t size : {0, 1, 63, 64, 99, 100, 101, 115, 116, 164, 228, 292, 293, 1000, 4099}) {
    std::string data = pattern(size, static_cast<int>(size));
    put("DATA.BIN", data);
    for (size_t chunk : {1, 15, 16, 17, 64, 100, 333, 5000}) {
      for (size_t buffers : {size_t{1}, small.buffers}) {
        log_ = std::make_shared<ReadLog>();
        ReadAheadSizes sizes{small.start_after, small.buffer_size, buffers};
        RealFileSystem& fs = fs_with(small.start_after, sizes);
        bool hook_off_thread = false;
        size_t hook_calls = 0;
        std::thread::id reader = std::this_thread::get_id();
        fs.set_activity_hook([&] {
          hook_off_thread |= std::this_thread::get_id() != reader;
          ++hook_calls;
        });
        std::string label = "size " + std::to_string(size) + " chunk " + std::to_string(chunk) +
                            " buffers " + std::to_string(buffers);
        auto f = fs.open_read("\\DATA.BIN");
        EXPECT_EQ(read_rest(*f, chunk, label), data) << label;
        char c;
        EXPECT_EQ(f->read(&c, 1), 0u) << label;
        EXPECT_EQ(f->size(), size) << label;
        // The screen is drawn from the hook: on the reading thread, and all along.
        EXPECT_FALSE(hook_off_thread) << label;
        if (chunk <= small.buffer_size) {
          EXPECT_GE(hook_calls, size / small.buffer_size) << label;
        }
        // A file no longer than the threshold never starts a thread; one read in many
        // pieces does.
        if (size <= small.start_after) {
          EXPECT_EQ(log_->off_thread, 0u) << label;
        } else if (size >= 1000 && chunk <= 333) {
          EXPECT_GT(log_->off_thread, 0u) << label;
        }
      }
    }
  }
}

TEST_F(ReadAheadTest, TheRealSizesStartOnlyOnLongFiles) {
  constexpr size_t mib = 1 << 20;
  struct Case {
    size_t size;
    bool read_ahead;
  } cases[] = {
      {mib - 1, false}, {mib, false}, {mib + mib / 4, false}, {2 * mib, true}, {3 * mib + 7, true},
  };
  for (const auto& c : cases) {
    std::string data = pattern(c.size, 5);
    put("ACTIVITY.LOG", data);
    for (size_t chunk : {size_t{1} << 18, size_t{100000}}) {
      log_ = std::make_shared<ReadLog>();
      RealFileSystem& fs = fs_with(ReadAheadSizes{}.start_after, ReadAheadSizes{});
      std::string label = "size " + std::to_string(c.size) + " chunk " + std::to_string(chunk);
      auto f = fs.open_read("\\ACTIVITY.LOG");
      EXPECT_EQ(read_rest(*f, chunk, label), data) << label;
      EXPECT_EQ(log_->off_thread > 0, c.read_ahead) << label;
    }
  }
}

// A read failure is raised by the read that needs the first byte the disk cannot give,
// after every byte before it was given, and again by the next read; the bytes beyond are
// never asked for. The same with and without read-ahead.
TEST_F(ReadAheadTest, AReadFailureComesAtTheReadThatMeetsIt) {
  struct Case {
    size_t size;
    uint64_t fail_at;
    size_t chunk;
  } cases[] = {
      {1000, 500, 16},  {1000, 500, 100}, {1000, 512, 64}, {1000, 150, 7},  {1000, 64, 64},
      {1000, 0, 10},    {1000, 101, 1},   {1000, 999, 1000}, {5000, 4096, 256}, {5000, 4097, 333},
  };
  for (const auto& c : cases) {
    std::string data = pattern(c.size, 3);
    put("DATA.BIN", data);
    for (size_t start_after : {small.start_after, never}) {
      log_ = std::make_shared<ReadLog>();
      log_->fail_at = c.fail_at;
      std::string label = "fail at " + std::to_string(c.fail_at) + " chunk " +
                          std::to_string(c.chunk) + (start_after == never ? " plain" : "");
      auto f = fs_with(start_after).open_read("\\DATA.BIN");
      std::vector<char> buf(c.chunk);
      size_t good = static_cast<size_t>(c.fail_at / c.chunk);
      for (size_t i = 0; i < good; ++i) {
        ASSERT_EQ(f->read(buf.data(), c.chunk), c.chunk) << label << " read " << i;
        ASSERT_EQ(std::string(buf.data(), c.chunk), data.substr(i * c.chunk, c.chunk)) << label;
      }
      for (int again = 0; again < 2; ++again) {
        EXPECT_EQ(fs_cases::code_of([&] { f->read(buf.data(), c.chunk); }),
                  code::device_io_error)
            << label << " try " << again;
      }
      EXPECT_EQ(log_->reads_from(c.fail_at), 2u) << label;
      for (uint64_t at : log_->starts) EXPECT_LE(at, c.fail_at) << label;
      // Reading before the bad place still works.
      if (c.fail_at > 1) {
        f->seek(1);
        ASSERT_EQ(f->read(buf.data(), 1), 1u) << label;
        EXPECT_EQ(buf[0], data[1]) << label;
      }
    }
  }
}

TEST_F(ReadAheadTest, SeeksWhileReadingAhead) {
  std::string data = pattern(3000, 9);
  put("DATA.BIN", data);
  for (uint64_t to : {0, 150, 299, 300, 301, 400, 450, 2999, 3000, 4000}) {
    auto f = fs_with(small.start_after).open_read("\\DATA.BIN");
    char buf[50];
    for (int i = 0; i < 6; ++i) ASSERT_EQ(f->read(buf, sizeof buf), sizeof buf);
    EXPECT_EQ(f->size(), data.size());
    f->seek(to);
    std::string label = "seek to " + std::to_string(to);
    std::string expect = data.substr(std::min<uint64_t>(to, data.size()));
    EXPECT_EQ(read_rest(*f, 70, label), expect) << label;
  }
  EXPECT_GT(log_->off_thread, 0u);
}

// The reader goes away while the thread waits for a free buffer, is in a read, or has
// just started; each time the thread is stopped and joined before the file is closed.
TEST_F(ReadAheadTest, DroppingTheFileStopsTheThread) {
  put("DATA.BIN", pattern(2000));
  enum class When { ring_full, mid_read, just_started };
  for (When when : {When::ring_full, When::mid_read, When::just_started}) {
    log_ = std::make_shared<ReadLog>();
    // The read that fills the last free buffer: whenever the stop comes, no read follows.
    if (when == When::mid_read) log_->hold_off_thread_call = small.buffers;
    auto f = fs_with(small.start_after).open_read("\\DATA.BIN");
    char buf[100];
    ASSERT_EQ(f->read(buf, 100), 100u);
    ASSERT_EQ(f->read(buf, 10), 10u);  // from the first buffer read ahead
    if (when == When::ring_full) log_->wait_for_off_thread_calls(small.buffers);
    if (when == When::mid_read) {
      log_->wait_until_held();
      std::thread drop([&] { f.reset(); });
      log_->open_gate();
      drop.join();
    } else {
      f.reset();
    }
    // The first buffer was never given back, so the thread can have read no more than this.
    EXPECT_LE(log_->off_thread, small.buffers);
    if (when != When::just_started) {
      EXPECT_EQ(log_->off_thread, small.buffers);
    }
  }
}

TEST_F(ReadAheadTest, AFileThatGrowsWhileRead) {
  std::string data = pattern(1000, 1);
  std::string more = pattern(500, 2);
  struct Case {
    size_t read_before;
    bool thread_met_the_end;  // the bytes are added after the thread read the old end
  } cases[] = {{200, false}, {900, true}};
  for (const auto& c : cases) {
    put("DATA.BIN", data);
    log_ = std::make_shared<ReadLog>();
    // Room in the ring to read up to the end while the reader is some way before it.
    ReadAheadSizes roomy{small.start_after, small.buffer_size, 8};
    auto f = fs_with(small.start_after, roomy).open_read("\\DATA.BIN");
    char buf[50];
    for (size_t i = 0; i < c.read_before / sizeof buf; ++i) {
      ASSERT_EQ(f->read(buf, sizeof buf), sizeof buf);
    }
    if (c.thread_met_the_end) log_->wait_for_read_from(data.size());
    std::ofstream(host_fs_path(root_) / "DATA.BIN", std::ios::binary | std::ios::app) << more;
    std::string label = "added after " + std::to_string(c.read_before);
    // The bytes added are read on without an end in between.
    EXPECT_EQ(data.substr(0, c.read_before) + read_rest(*f, 50, label), data + more) << label;
    EXPECT_GT(log_->off_thread, 0u) << label;
    // Bytes added after an end are read by the next read.
    std::ofstream(host_fs_path(root_) / "DATA.BIN", std::ios::binary | std::ios::app) << "tail";
    EXPECT_EQ(f->read(buf, sizeof buf), 4u) << label;
    EXPECT_EQ(std::string(buf, 4), "tail") << label;
    EXPECT_EQ(f->read(buf, sizeof buf), 0u) << label;
  }
}

TEST_F(ReadAheadTest, AFileThatShrinksWhileRead) {
  // A file cut below what was read of it ends the reading with 62 and a message that
  // names it; one cut at or above that is read up to its new end. With the thread, what
  // it read before the cut counts as read, and how far it got depends on the timing.
  std::string data = pattern(1000, 4);
  constexpr size_t read_before = 200;
  enum Outcome { shrank, ends, either };
  struct Case {
    size_t cut_to;
    Outcome plain, ahead;
  } cases[] = {{0, shrank, shrank},     {150, shrank, shrank}, {199, shrank, shrank},
               {200, ends, either},     {250, ends, either},   {300, ends, either},
               {900, ends, ends}};
  for (const auto& c : cases) {
    for (size_t start_after : {small.start_after, never}) {
      std::string label = "cut to " + std::to_string(c.cut_to) + (start_after == never ? " plain" : "");
      put("DATA.BIN", data);
      auto f = fs_with(start_after).open_read("\\DATA.BIN");
      char buf[50];
      for (size_t i = 0; i < read_before / sizeof buf; ++i) ASSERT_EQ(f->read(buf, sizeof buf), 50u);
      stdfs::resize_file(host_fs_path(root_) / "DATA.BIN", c.cut_to);
      std::string got = data.substr(0, read_before);
      std::optional<Failure> failure;
      try {
        got += read_rest(*f, 50, label);
      } catch (const Failure& e) {
        failure = e;
      }
      Outcome expected = start_after == never ? c.plain : c.ahead;
      if (expected != either) {
        EXPECT_EQ(failure.has_value(), expected == shrank) << label;
      }
      if (failure) {
        EXPECT_EQ(failure->code, code::read_past_end) << label;
        EXPECT_EQ(failure->path, "\\DATA.BIN") << label;
        EXPECT_EQ(failure->detail.find("it shrank to " + std::to_string(c.cut_to) + " bytes while it was read, "), 0u)
            << label << ": " << failure->detail;
      } else {
        EXPECT_EQ(got, data.substr(0, c.cut_to)) << label;
        EXPECT_EQ(f->read(buf, sizeof buf), 0u) << label;
      }
    }
  }
}

}  // namespace
}  // namespace vortalux
