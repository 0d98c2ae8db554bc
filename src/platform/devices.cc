#include "platform/devices.h"

#include "platform/dos_path.h"
#include "platform/failure.h"
#include "platform/stop.h"

namespace vortalux {

void FakePrinter::probe() {
  check_stop();
  ++probes;
  if (probe_failure) fail(probe_failure);
}

PrintOutcome FakePrinter::submit(PrintJob& job) {
  check_stop();
  ++jobs;
  std::string text = job.contents();
  if (refusal) return PrintOutcome{false, *refusal};
  printed += text;
  return PrintOutcome{};
}

StartRefusal FakeProgramReplacer::check_start(std::string_view dos_path) {
  for (const auto& [name, c] : failing) {
    if (dos_name_equal(name, dos_path)) return {c, c == 53 ? "no such file" : "it cannot be started"};
  }
  return {};
}

int FakeProgramReplacer::replace(std::string_view dos_path) {
  check_stop();
  attempted.emplace_back(dos_path);
  refusal = check_start(dos_path);
  if (refusal.code != 0) return refusal.code;
  started = std::string(dos_path);
  return 0;
}

void FakeClock::wait_ticks(int n) {
  check_stop();
  waited.push_back(n);
}

}  // namespace vortalux
