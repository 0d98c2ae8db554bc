// ZAVIVO.DAT of any bytes: read record by record, then merged into a small user table
// and written as the cumulative table.
#include "fuzz_support.h"
#include "platform/failure.h"
#include "testing/fake_platform.h"
#include "report/bulletin_file.h"
#include "report/cumulative_file.h"
#include "report/report.h"
#include "run/control.h"

using namespace vortalux;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FakePlatform fp;
  fp.fs.add_file("\\PLUMO\\ZAVIVO.DAT", fuzz::bytes(data, size));
  fp.fs.add_dir("\\BBS");

  {
    // The reader and its file live only in this block, so both are gone before the report below
    // runs over the same drive.
    auto in = fp.fs.open_read("\\PLUMO\\ZAVIVO.DAT");
    CumulativeFile file(*in);
    CumulativeRecord record;
    try {
      while (file.next_record(record)) {
        fuzz::require(record.name.size() <= 255, "a cumulative name longer than an item");
      }
    } catch (const Failure& f) {
      // Arbitrary bytes may end inside a record or hold a number out of range, so these two codes
      // are accepted; a failure with another code is a finding.
      fuzz::require(f.code == code::read_past_end || f.code == code::overflow,
                    "the cumulative file failed with a code of its own");
    }
  }

  RunState run(fp.platform());
  run.settings = fuzz::board_settings();
  ReportContext report = report_context(run);
  StatsStore& st = run.store;
  // MARY JONES stands at entries 1 and 4, so the merge also meets a table that holds one name
  // twice.
  const char* names[] = {"MARY JONES", "ANN LEE", "JOHN SMITH", "MARY JONES"};
  st.user_count = 4;
  st.user_names.create(st.user_count);
  for (Table<Count>* t : {&st.user_calls, &st.user_messages, &st.user_uploads, &st.user_downloads, &st.user_drops}) {
    t->create(st.user_count);
  }
  // The tables count from 1 and the array from 0. Calls become 1, 2, 3, 4 and drops 3, 2, 1, 0, so
  // the last entry has calls but no drops.
  for (long long i = 1; i <= st.user_count; ++i) {
    st.user_names[i] = names[i - 1];
    st.user_calls[i] = static_cast<Count>(i);
    st.user_drops[i] = static_cast<Count>(4 - i);
  }
  try {
    open_bulletin(report);
    write_user_statistics(report);
  } catch (const Failure& f) {
    error_exit(run, f.code);
  }
  // Checked on both paths, whether the report was written or a failure went through error_exit.
  fuzz::require(!fp.fs.exists("\\BBS\\BULLET1.$$$"), "the temporary bulletin was left behind");
  return 0;
}
