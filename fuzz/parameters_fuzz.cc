// The parameter file reader over any bytes.
#include "fuzz_support.h"
#include "platform/failure.h"
#include "testing/fake_platform.h"
#include "run/parameters.h"

using namespace vortalux;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FakePlatform fp;
  fp.fs.add_file("\\PLUMO\\QZ.PRM", fuzz::bytes(data, size));
  RunState run(fp.platform());
  try {
    read_parameters(run);
  } catch (const Failure&) {
  }
  // An item holds at most 255 characters, so no text setting can be longer.
  for (const std::string* t : {&run.settings.period_start, &run.settings.period_end, &run.settings.bbs_path,
                               &run.settings.bulletin_number, &run.settings.sysop_name,
                               &run.settings.high_category_label, &run.settings.header_line_1,
                               &run.settings.header_line_2, &run.settings.download_filter}) {
    fuzz::require(t->size() <= 255, "a parameter text longer than an item");
  }
  fuzz::require(fp.fs.files() == std::vector<std::string>{"PLUMO\\QZ.PRM"}, "reading the parameters wrote a file");
  return 0;
}
