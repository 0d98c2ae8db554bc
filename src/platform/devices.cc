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
  titles.push_back(job.title());
  std::string text = job.contents();
  std::string pages = job.pages().empty() ? std::string() : job.paged_contents();
  if (refusal) return PrintOutcome{false, *refusal};
  printed += text;
  paged += pages;
  return PrintOutcome{};
}

int FakeProgramReplacer::replace(std::string_view dos_path) {
  check_stop();
  attempted.emplace_back(dos_path);
  for (const auto& [name, c] : failing) {
    if (dos_name_equal(name, dos_path)) return c;
  }
  started = std::string(dos_path);
  return 0;
}

void FakeClock::wait_ticks(int n) {
  check_stop();
  waited.push_back(n);
}

}  // namespace vortalux
