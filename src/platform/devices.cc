/*
 * Test fakes that record each request in public fields and answer from fields the test sets
 * beforehand. Each call but plan passes check_stop before it records anything. replace takes its
 * answer from plan, so the two agree.
 */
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
  // The job is read before the refusal applies, so a refused copy still counts in jobs and titles.
  if (refusal) return PrintOutcome{false, *refusal};
  printed += text;
  paged += pages;
  return PrintOutcome{};
}

HandOffPlan FakeProgramReplacer::plan(std::string_view dos_path) {
  for (const auto& [name, p] : plans) {
    if (dos_name_equal(name, dos_path)) return p;
  }
  HandOffPlan p;
  p.host_path = std::string(dos_path);
  p.command = {p.host_path};
  p.command_text = p.host_path;
  // Reached only without an entry in plans; the last matching entry of failing wins.
  for (const auto& [name, c] : failing) {
    if (dos_name_equal(name, dos_path)) {
      p.code = c;
      p.problem = c == code::file_not_found ? "no such file" : "it cannot be started";
    }
  }
  return p;
}

StartRefusal FakeProgramReplacer::replace(std::string_view dos_path) {
  check_stop();
  attempted.emplace_back(dos_path);
  HandOffPlan p = plan(dos_path);
  if (p.code != 0) return StartRefusal{p.code, p.problem, p.dos};
  started = std::string(dos_path);
  return {};
}

void FakeClock::wait_ticks(int n) {
  check_stop();
  waited.push_back(n);
}

}  // namespace vortalux
