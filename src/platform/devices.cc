#include "platform/devices.h"

#include "platform/dos_path.h"
#include "platform/failure.h"
#include "platform/stop.h"

namespace vortalux {

void FakePrinter::begin_job() {
  check_stop();
  ++jobs_begun;
  if (fail_code && fail_at_byte == 0) fail(fail_code);
}

void FakePrinter::write(std::string_view bytes) {
  check_stop();
  if (fail_code && fail_at_byte >= 0) {
    long long room = fail_at_byte - static_cast<long long>(printed.size());
    if (room < static_cast<long long>(bytes.size())) {
      if (room > 0) printed.append(bytes.substr(0, static_cast<size_t>(room)));
      fail(fail_code);
    }
  }
  printed.append(bytes);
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
