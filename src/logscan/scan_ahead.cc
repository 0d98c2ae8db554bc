#include "logscan/scan_ahead.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/int16.h"
#include "platform/bytes_input.h"
#include "platform/cpus.h"
#include "platform/work_queue.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vortalux {

namespace {

constexpr size_t npos = std::string_view::npos;

// Appends to a text in memory.
class TextOutput : public OutputFile {
 public:
  explicit TextOutput(std::string& to) : to_(to) {}
  void write(std::string_view bytes) override { to_.append(bytes); }
  void close() override {}

 private:
  std::string& to_;
};

struct Stretch {
  std::string bytes;
  bool afresh = false;  // begins at a line that starts_afresh, its state before unknown
  // Set by the worker that scanned it, the fields below filled.
  std::promise<void> scanned;
  std::future<void> scanned_future = scanned.get_future();
  // Filled by scan_stretch.
  std::exception_ptr failure;
  ScanEnd how = ScanEnd::log_ran_out;
  bool data_ended = false;  // a Ctrl-Z in it ends the log
  // Its first line did not start afresh after all (a Ctrl-Z in the line it was cut at).
  bool first_line_goes_on = false;
  ScanState scan;
  std::vector<ClosedDay> days;
  std::string events;
  KeptProgress progress;

  // Whether it must be scanned again knowing the lines before it.
  bool needs_lines_before() const { return afresh && (first_line_goes_on || scan.at.used_unknown()); }
};

// Scans the stretch's lines with counts of its own; `before` is the state the lines
// before it left, or null when that is not known yet. Reads only the context's settings
// and store, which nothing writes while stretches are scanned.
void scan_stretch(const ScanContext& ctx, const PeriodBounds& bounds, const LineState* before, Stretch& w) {
  ScanState& sc = w.scan;
  // Cleared at the stretch's first processed line: whether the period began in it.
  sc.seeking_start = true;
  sc.at = before ? *before : LineState::unknown_start();
  sc.closed_days = &w.days;
  sc.events.open(std::make_unique<TextOutput>(w.events));
  BytesInput input(w.bytes);
  TextReader reader(input, std::min<size_t>(w.bytes.size() + 1, 1 << 16));
  LineScanner scanner(ctx, sc, bounds, nullptr, ctx.settings.show_details != 0 ? &w.progress : nullptr,
                      Row3::kept);
  std::string_view line;
  if (!before && reader.next_line(line)) {
    if (!starts_afresh(line)) w.first_line_goes_on = true;
    if (!scanner.line(line)) w.how = ScanEnd::end_test;
  }
  while (w.how != ScanEnd::end_test && reader.next_line(line)) {
    if (!scanner.line(line)) {
      w.how = ScanEnd::end_test;
      break;
    }
  }
  sc.events.close();
  w.data_ended = std::memchr(w.bytes.data(), 0x1A, w.bytes.size()) != nullptr;
}

// A stretch that began afresh closed, at its first line, the day before it, unknown
// then, and began its own. Now that the lines before are taken: either the same day goes
// on (it did not close there, and its counts go on), or the day before closed there
// with its own counts.
void settle_first_day(const LineState& before, Stretch& w) {
  std::vector<ClosedDay>& days = w.days;
  if (days.empty() || days.front().day != unknown_day) return;
  LineState& end = w.scan.at;
  // The day that the second close closes, or the one still open at the stretch's end.
  const std::string& first_day = days.size() > 1 ? days[1].day : end.current_day;
  if (before.current_day == first_day) {
    days.erase(days.begin());
    add16(w.scan.counts.day_count, -1);
    Count& calls = days.empty() ? end.day_calls : days.front().calls;
    Count& minutes = days.empty() ? end.day_minutes : days.front().minutes;
    add16(calls, before.day_calls);
    add16(minutes, before.day_minutes);
  } else {
    days.front().day = before.current_day;
    days.front().calls = before.day_calls;
    days.front().minutes = before.day_minutes;
  }
}

// Takes a scanned stretch into the scan: its days judged in order, its counts, its event
// lines, what it shows on row 3 (the working header where the period began in it, then
// its progress display) and the state it leaves. Row 3 ends as a scan on one thread
// leaves it, whichever thread scanned the stretch.
void take_stretch(const ScanContext& ctx, ScanState& scan, Stretch& w, Progress* progress) {
  if (w.afresh) settle_first_day(scan.at, w);
  for (const ClosedDay& d : w.days) scan.days.judge(d);
  scan.counts.merge(w.scan.counts);
  scan.events.append(w.events);
  if (scan.seeking_start && !w.scan.seeking_start) {
    scan.seeking_start = false;
    show_working_header(ctx);
  }
  if (progress) w.progress.show_on(*progress);
  scan.at.go_on_from(w.scan.at, w.afresh);
}

// Cuts the bytes of the log not yet read into stretches: at callers' log-on lines once
// a stretch has stretch_bytes, else at a line start once it has longest_stretch.
class StretchCutter {
 public:
  StretchCutter(const TextReader::Rest& rest, InputFile& log, const ScanAheadOptions& options)
      : log_(log),
        stretch_bytes_(std::max<size_t>(options.stretch_bytes, 1)),
        read_bytes_(std::max<size_t>(stretch_bytes_, 1 << 16)),
        longest_(std::max(options.longest_stretch, stretch_bytes_)),
        pending_(rest.bytes),
        skip_lf_(rest.after_cr),
        after_cut_(rest.after_cut),
        log_done_(rest.ended) {
    settle_head();
    restart_search(0);
  }

  // The next stretch, or null when the log is done. The first goes on from the lines
  // before it; the others begin afresh unless the cut found no log-on line.
  std::unique_ptr<Stretch> next();
  // A read of the log that failed: the stretches before it hold the lines before it.
  void rethrow_read_failure() const {
    if (read_failure_) std::rethrow_exception(read_failure_);
  }

 private:
  void settle_head();
  bool read_more();
  size_t find_boundary();
  // A new search for the next stretch's end, from `from` in the pending bytes.
  void restart_search(size_t from) { search_ = BoundarySearch{BoundarySearch::first_cr, from, 0}; }
  size_t last_line_start() const;

  InputFile& log_;
  const size_t stretch_bytes_;
  const size_t read_bytes_;
  const size_t longest_;
  // The bytes not yet in a stretch: whole lines from a line start, and the start of the
  // next line.
  std::string pending_;
  bool skip_lf_;
  bool after_cut_;
  bool log_done_;
  std::exception_ptr read_failure_;
  bool cut_done_ = false;
  // Whether the pending bytes begin at a line that starts afresh.
  bool pending_afresh_ = false;
  // Where the search for the next stretch's end stands: looking for the first CR from
  // `at`, for the start of a line from `at`, or for the end of the line at `line` from `at`.
  struct BoundarySearch {
    enum Seek { first_cr, line_start, line_end } seek;
    size_t at;
    size_t line;
  };
  BoundarySearch search_;
};

// Passes over what ends the last line where the pending bytes begin.
void StretchCutter::settle_head() {
  size_t s = 0;
  if (after_cut_ && !pending_.empty()) {
    after_cut_ = false;
    if (pending_[0] == '\r') {
      s = 1;
      skip_lf_ = true;
    }
  }
  if (skip_lf_) {
    while (s < pending_.size() && pending_[s] == '\n') ++s;
    if (s < pending_.size()) skip_lf_ = false;
  }
  if (s != 0) pending_.erase(0, s);
}

// Appends the next bytes of the log; false when there were none.
bool StretchCutter::read_more() {
  if (log_done_) return false;
  const size_t have = pending_.size();
  pending_.resize(have + read_bytes_);
  size_t n = 0;
  try {
    n = log_.read(pending_.data() + have, read_bytes_);
  } catch (...) {
    // The lines before it are scanned, not the part of one after the last CR.
    read_failure_ = std::current_exception();
    pending_.resize(have);
    const size_t cr = std::string_view(pending_.data(), have).rfind('\r');
    pending_.resize(cr == npos ? 0 : cr + 1);
    log_done_ = true;
    return false;
  }
  pending_.resize(have + n);
  if (n == 0) log_done_ = true;
  if (have == 0) settle_head();
  return n != 0;
}

// The first byte from `at` on that is neither CR nor LF, or size. Runs of empty lines are
// passed over 16 bytes at a time.
size_t skip_line_ends(const char* p, size_t at, size_t size) {
  auto line_end = [](char c) { return c == '\r' || c == '\n'; };
  // Most lines that follow a line end hold text at once, or after one LF.
  for (int k = 0; k < 2; ++k, ++at) {
    if (at == size || !line_end(p[at])) return at;
  }
#ifdef __SSE2__
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  for (; at + 16 <= size; at += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
    const unsigned ends = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
    if (ends != 0xFFFF) return at + static_cast<size_t>(std::countr_one(ends));
  }
#endif
  while (at < size && line_end(p[at])) ++at;
  return at;
}

// The start of the first line after the first CR at or after the search's start that
// starts afresh, or npos when the pending bytes end first. The search goes on where it
// stopped the last time, so that no byte is searched twice while a stretch grows.
//
// A line begins after a CR and the LFs right after it and ends at the next CR. So every
// line that begins in a run of CRs and LFs after a CR is empty, and the first other byte
// after such a run begins a line: the runs are passed over whole.
size_t StretchCutter::find_boundary() {
  const char* p = pending_.data();
  const size_t size = pending_.size();
  BoundarySearch& b = search_;
  if (b.at > size) return npos;
  for (;;) {
    switch (b.seek) {
      case BoundarySearch::first_cr: {
        const void* cr = std::memchr(p + b.at, '\r', size - b.at);
        if (!cr) {
          b.at = size;
          return npos;
        }
        b.at = static_cast<size_t>(static_cast<const char*>(cr) - p) + 1;
        b.seek = BoundarySearch::line_start;
        break;
      }
      case BoundarySearch::line_start:
        b.at = skip_line_ends(p, b.at, size);
        if (b.at == size) return npos;
        b.line = b.at;
        b.seek = BoundarySearch::line_end;
        break;
      case BoundarySearch::line_end: {
        const void* end = std::memchr(p + b.at, '\r', size - b.at);
        if (!end) {
          b.at = size;
          return npos;
        }
        const size_t e = static_cast<size_t>(static_cast<const char*>(end) - p);
        if (starts_afresh(std::string_view(p + b.line, e - b.line))) return b.line;
        b.at = e + 1;
        b.seek = BoundarySearch::line_start;
        break;
      }
    }
  }
}

// The start of the last line that begins in the pending bytes after a CR, or npos.
size_t StretchCutter::last_line_start() const {
  for (size_t to = pending_.size(); to > 0;) {
    const size_t c = std::string_view(pending_.data(), to).rfind('\r');
    if (c == npos) return npos;
    size_t s = c + 1;
    while (s < pending_.size() && pending_[s] == '\n') ++s;
    if (s < pending_.size()) return s;
    to = c;
  }
  return npos;
}

std::unique_ptr<Stretch> StretchCutter::next() {
  if (cut_done_) return nullptr;
  auto w = std::make_unique<Stretch>();
  w->afresh = pending_afresh_;
  size_t at = npos;
  bool cut_line = false;
  bool at_afresh = false;
  for (;;) {
    if (pending_.size() >= stretch_bytes_) at = find_boundary();
    if (at != npos) {
      at_afresh = true;
      break;
    }
    if (pending_.size() >= longest_) {
      // No caller's log-on line for long: the stretch ends at a line start (or, in a
      // text without CRs, where the reader cuts its 255-character lines) and is
      // scanned once the one before it is done.
      at = last_line_start();
      if (at == npos && pending_.size() >= TextReader::max_line) {
        at = pending_.size() / TextReader::max_line * TextReader::max_line;
        cut_line = true;
      }
      if (at != npos) break;
    }
    if (!read_more()) break;
  }
  if (at == npos) {
    w->bytes.swap(pending_);
    cut_done_ = true;
    if (w->bytes.empty()) return nullptr;
  } else {
    w->bytes.assign(pending_, 0, at);
    pending_.erase(0, at);
    if (cut_line) {
      after_cut_ = true;
      settle_head();
    }
  }
  pending_afresh_ = at_afresh;
  // The next stretch holds at least stretch_bytes_ bytes.
  restart_search(stretch_bytes_);
  return w;
}

// Threads that scan the stretches handed to them, each without the lines before it. At
// most `capacity` stretches wait for a worker.
class WorkerPool {
 public:
  WorkerPool(unsigned workers, size_t capacity, std::function<void(Stretch&)> scan)
      : scan_(std::move(scan)), queue_(capacity) {
    for (unsigned k = 0; k < workers; ++k) threads_.emplace_back([this] { work(); });
  }
  // Stops the threads once they finish the stretch they are scanning.
  ~WorkerPool() {
    queue_.stop();
    for (std::thread& t : threads_) t.join();
  }
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void hand_out(Stretch& w) { queue_.push(&w); }
  // Waits until a worker has scanned the stretch (or failed on it).
  static void wait_done(Stretch& w) { w.scanned_future.wait(); }

 private:
  void work() {
    while (std::optional<Stretch*> next = queue_.pop()) {
      Stretch& w = **next;
      try {
        scan_(w);
      } catch (...) {
        w.failure = std::current_exception();
      }
      w.scanned.set_value();
    }
  }

  std::function<void(Stretch&)> scan_;
  WorkQueue<Stretch*> queue_;
  std::vector<std::thread> threads_;
};

// The stretches cut and not yet taken, in log order: those that begin afresh are
// scanned by the workers as soon as they are cut, the others here when their turn comes.
class StretchQueue {
 public:
  StretchQueue(const ScanContext& ctx, const PeriodBounds& bounds, StretchCutter& cutter, unsigned workers)
      : ctx_(ctx), bounds_(bounds), cutter_(cutter),
        // With their event lines the stretches hold about 1.4 times their bytes.
        in_flight_(workers + 1),
        pool_(workers, in_flight_, [this](Stretch& w) { scan_stretch(ctx_, bounds_, nullptr, w); }) {}

  // Cuts stretches until as many as may be are in flight.
  void fill() {
    while (stretches_.size() < in_flight_) {
      std::unique_ptr<Stretch> w = cutter_.next();
      if (!w) return;
      Stretch& cut = *w;
      stretches_.push_back(std::move(w));
      if (cut.afresh) pool_.hand_out(cut);
    }
  }
  // The next stretch in log order, scanned, or null when none is left. `before`: the
  // state the lines before it left.
  std::unique_ptr<Stretch> next(const LineState& before) {
    if (stretches_.empty()) return nullptr;
    std::unique_ptr<Stretch> w = std::move(stretches_.front());
    stretches_.pop_front();
    fill();
    if (w->afresh) {
      pool_.wait_done(*w);
    } else {
      scan_stretch(ctx_, bounds_, &before, *w);
    }
    return w;
  }

 private:
  const ScanContext& ctx_;
  const PeriodBounds& bounds_;
  StretchCutter& cutter_;
  const size_t in_flight_;
  // Declared before the pool, so that the workers stop before the stretches go.
  std::deque<std::unique_ptr<Stretch>> stretches_;
  WorkerPool pool_;
};

unsigned worker_count(const ScanAheadOptions& options) {
  if (options.workers >= 0) return static_cast<unsigned>(options.workers);
  // The processors this process may use, not those of the machine: under `taskset -c 0`
  // the scan has no other processor to run on.
  const unsigned cores = usable_cpu_count();
  return cores < 2 ? 0 : std::min(cores - 1, 4u);
}

}  // namespace

std::optional<ScanEnd> scan_ahead(const ScanContext& ctx, ScanState& scan, TextReader& reader,
                                  const PeriodBounds& bounds, Progress* progress) {
  const unsigned workers = worker_count(ctx.scan_ahead);
  if (workers == 0) return std::nullopt;
  StretchCutter cutter(reader.rest(), *scan.log, ctx.scan_ahead);
  StretchQueue queue(ctx, bounds, cutter, workers);
  // The first stretch goes on from the lines before it, whose state is known: it is
  // scanned here, as the stretches after it are cut and handed out.
  std::unique_ptr<Stretch> w = cutter.next();
  if (!w) {
    cutter.rethrow_read_failure();
    return ScanEnd::log_ran_out;
  }
  queue.fill();
  scan_stretch(ctx, bounds, &scan.at, *w);
  for (; w; w = queue.next(scan.at)) {
    if (w->failure) std::rethrow_exception(w->failure);
    if (w->needs_lines_before()) {
      // It read what the lines before it left: scanned again, knowing it now.
      auto again = std::make_unique<Stretch>();
      again->bytes.swap(w->bytes);
      scan_stretch(ctx, bounds, &scan.at, *again);
      w = std::move(again);
    }
    take_stretch(ctx, scan, *w, progress);
    if (w->how == ScanEnd::end_test) return ScanEnd::end_test;
    if (w->data_ended) return ScanEnd::log_ran_out;
  }
  cutter.rethrow_read_failure();
  return ScanEnd::log_ran_out;
}

}  // namespace vortalux
