// Micro-benchmarks of the parts that the long-log runs spend their time in: reading lines,
// searching for the lines that hold a byte, the name index, and the collation passes over
// an event list held in memory. Run build/.../bench/micro_bench; they are not tests.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "testing/fake_platform.h"
#include "testing/memory_file_system.h"
#include "platform/text_reader.h"
#include "report/bulletin_file.h"
#include "run/control.h"
#include "run/run.h"
#include "run/run_state.h"
#include "stats/collation.h"
#include "stats/name_index.h"

namespace vortalux {
namespace {

const char* const names[] = {"RUTH TATE", "WADE SALT", "LOIS TATE", "JAN KERR", "PIA UPTON",
                             "SETH LANE", "NELL MARSH", "TOBY LANE", "JUNE YATES", "GAIL ORR"};

// A day of calls in the activity log's forms, repeated to about `bytes`.
std::string activity_log(size_t bytes) {
  std::string log = "-- This callers log was created on 01/03/17\r\n";
  for (int k = 0; log.size() < bytes; ++k) {
    std::string name = names[k % 10];
    log += "----------------------------------------\r\n";
    log += ">> Incoming Call at 00:02\r\n";
    log += "00:03  " + name + " at 2400 baud on Tue, 01/03/17\r\n";
    log += "      * Bulletin #5 read.\r\n";
    log += "      *  6 line message left in \"General\"\r\n";
    log += "      * File [POKER.ZIP] downloaded from area [D] using Xmodem/CRC\r\n";
    log += "00:06 Signed off NORMALLY.  Time Logged:  3 with 57 minutes remaining.\r\n";
  }
  return log;
}

// The event list that such a log condenses to.
std::string event_list(size_t bytes) {
  std::string list;
  for (int k = 0; list.size() < bytes; ++k) {
    std::string name = names[k % 10];
    list += name + " 4\r\nB5  <\r\n" + name + " ^\r\n" + name + " -\r\nPOKER.ZIP >\r\nC\r\n@\r\n";
  }
  return list;
}

// Reads every line of text with next_line, once per iteration.
void read_lines(benchmark::State& state, const std::string& text) {
  MemoryFileSystem fs;
  fs.add_file("\\TEXT.TXT", text);
  for (auto _ : state) {
    auto file = fs.open_read("\\TEXT.TXT");
    TextReader reader(*file);
    std::string_view line;
    size_t n = 0;
    while (reader.next_line(line)) n += line.size();
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_NextLine(benchmark::State& state) { read_lines(state, activity_log(8 << 20)); }
BENCHMARK(BM_NextLine);

// Lines the common path does not take: over 255 characters (cut), runs of LFs.
void BM_NextLineUneven(benchmark::State& state) {
  std::string text;
  while (text.size() < (8 << 20)) {
    text += std::string(300, 'x') + "\r\n";
    text += "short\r\n\n\n";
    text += std::string(255, 'y') + "\r\n";
  }
  read_lines(state, text);
}
BENCHMARK(BM_NextLineUneven);

// The search before the period: only the date lines, which hold "/".
void BM_NextLineHolding(benchmark::State& state) {
  MemoryFileSystem fs;
  fs.add_file("\\ACTIVITY.LOG", activity_log(8 << 20));
  for (auto _ : state) {
    auto file = fs.open_read("\\ACTIVITY.LOG");
    TextReader reader(*file);
    std::string_view line;
    size_t n = 0;
    while (reader.next_line_holding(line, '/')) n += line.size();
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (8 << 20));
}
BENCHMARK(BM_NextLineHolding);

void BM_NameIndexFind(benchmark::State& state) {
  NameIndex index;
  std::vector<std::string> all;
  for (int k = 0; k < 2000; ++k) {
    all.push_back("CALLER NUMBER " + std::to_string(k));
    index.add(all.back(), k + 1);
  }
  size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(index.find(all[k]));
    k = (k * 7 + 1) % all.size();
  }
}
BENCHMARK(BM_NameIndexFind);

// The three collation passes over a list of about 8 MB.
void BM_CollationPasses(benchmark::State& state) {
  const std::string list = event_list(8 << 20);
  for (auto _ : state) {
    state.PauseTiming();
    FakePlatform fp;
    RunState run{fp.platform()};
    ReportContext report = report_context(run);
    run.settings.bbs_path = "C:\\BBS";
    run.settings.bulletin_number = "5";
    run.settings.high_category = 1;
    run.store.function_counts.create(23);
    fp.fs.add_dir("\\BBS");
    fp.fs.add_file("\\PLUMO\\LOG3.LST", list);
    state.ResumeTiming();
    RunStatusDisplay status(run);
    CollationContext collation = collation_context(run, status);
    read_user_data(collation);
    run.handling = Handling::common_exit;
    open_bulletin_files(report);
    collate_user_data(collation);
    benchmark::DoNotOptimize(run.store.user_count);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * list.size() * 3));
}
BENCHMARK(BM_CollationPasses)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vortalux

BENCHMARK_MAIN();
