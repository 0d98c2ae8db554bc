// The whole run over a drive whose files come from the input, split at part_separator
// into QZ.PRM, ACTIVITY.LOG, FILEINFO.DAT, DELOG3.LST and ZAVIVO.DAT (a missing part is
// a missing file). An optional sixth part of up to eight bytes injects a printer probe
// that fails or a print queue that refuses the copy, one failing file operation and a
// disk that fills up.
#include <map>

#include "fuzz_support.h"
#include "platform/dos_path.h"
#include "platform/failure.h"
#include "testing/fake_platform.h"
#include "run/run.h"

using namespace vortalux;

namespace {

const char* const old_bulletin = "old bulletin\r\n";
const int fault_codes[] = {0, 24, 25, 27, 54, 57, 68, 53, 75, 76, 61, 62, 5};

int pick_code(uint8_t b) { return fault_codes[b % (sizeof fault_codes / sizeof fault_codes[0])]; }

unsigned word(const std::string& s, size_t at) {
  unsigned lo = at < s.size() ? static_cast<uint8_t>(s[at]) : 0;
  unsigned hi = at + 1 < s.size() ? static_cast<uint8_t>(s[at + 1]) : 0;
  return lo | hi << 8;
}

bool ends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && dos_name_equal(s.substr(s.size() - tail.size()), tail);
}

// A file the run may write: the event list, the popular-files list and bulletins.
bool run_output(std::string_view path) {
  return dos_name_equal(path, "PLUMO\\LOG3.LST") || dos_name_equal(path, "PLUMO\\HF.DAT") ||
         ends_with(path, ".BBS");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto parts = fuzz::split_parts(std::string_view(reinterpret_cast<const char*>(data), size));
  const char* const paths[] = {"\\PLUMO\\QZ.PRM", "\\BBS\\ACTIVITY.LOG", "\\BBS\\FILEINFO.DAT",
                               "\\PLUMO\\DELOG3.LST", "\\PLUMO\\ZAVIVO.DAT"};
  FakePlatform fp;
  fp.fs.add_dir("\\PLUMO");
  fp.fs.add_file("\\BBS\\BULLET1.BBS", old_bulletin);
  for (size_t k = 0; k < 5 && k < parts.size(); ++k) fp.fs.add_file(paths[k], parts[k]);

  bool temp_delete_failed = false;
  if (parts.size() > 5) {
    const std::string& f = parts[5];
    if (f.size() > 8) return 0;
    // The probe fails with the code, or the print queue refuses the copy.
    const int printer_code = f.empty() ? 0 : pick_code(static_cast<uint8_t>(f[0]));
    if (word(f, 1) % 2 == 0) {
      fp.printer.probe_failure = printer_code;
    } else if (printer_code != 0) {
      fp.printer.refusal = "refused";
    }
    const int fs_code = f.size() > 3 ? pick_code(static_cast<uint8_t>(f[3])) : 0;
    const unsigned fs_op = word(f, 4);
    if (f.size() > 6) fp.fs.free_bytes = static_cast<long long>(word(f, 6)) * 16;
    if (fs_code != 0) {
      fp.fs.fault = [&temp_delete_failed, fs_code, fs_op, n = 0u](FsOp op, std::string_view path) mutable {
        if (n++ != fs_op) return 0;
        if (op == FsOp::remove && ends_with(path, ".$$$")) temp_delete_failed = true;
        return fs_code;
      };
    }
  }

  std::map<std::string, std::string> before;
  for (const auto& f : fp.fs.files()) before[f] = *fp.fs.contents(f);

  RunResult result = run(fp.platform());

  const bool handed_to_second = !fp.programs.attempted.empty() && fp.programs.attempted[0] == "\\PLUMO\\PLUMAX2.CHN";
  const bool ended_itself = fp.programs.attempted.empty();
  const bool completed = handed_to_second || (ended_itself && result.status == 0);
  const bool failed = ended_itself && result.status != 0;
  // The fake hand-off cannot fail: a line comes only from a run that ended itself without
  // completing, and such a run always says why.
  fuzz::require(!completed || result.message.empty(), "a completed run left a message");
  fuzz::require(!failed || result.message.rfind("vortalux: ", 0) == 0, "a failed run does not say why");

  bool bulletin_changed = false;
  for (const auto& f : fp.fs.files()) {
    auto was = before.find(f);
    std::string now = *fp.fs.contents(f);
    if (was != before.end() && was->second == now) continue;
    fuzz::require(run_output(f) || (ends_with(f, ".$$$") && temp_delete_failed),
                  "the run wrote a file that is not one of its outputs");
    if (ends_with(f, ".BBS")) {
      bulletin_changed = true;
      fuzz::require(fuzz::is_complete_bulletin(now), "a bulletin was changed into an incomplete one");
    }
    if (ends_with(f, ".$$$")) fuzz::require(temp_delete_failed, "a temporary bulletin was left behind");
  }
  for (const auto& [f, text] : before) {
    fuzz::require(fp.fs.exists(f) || run_output(f), "the run deleted a file it does not own");
  }
  fuzz::require(fp.fs.exists("\\BBS\\BULLET1.BBS"), "the old bulletin is gone");
  if (failed) fuzz::require(!bulletin_changed, "a failed run changed a bulletin");
  if (completed) fuzz::require(bulletin_changed, "a completed run wrote no bulletin");
  return 0;
}
