/*
 * Parses a holder's process id from a lock file's text, and prepares a lock attempt by checking
 * the folder and settling the host path.
 */
#include "platform/real_run_lock.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos_path.h"
#include "platform/stop.h"

namespace vortalux {

// Reads 31 characters at most: "4120\n" gives 4120, while "", "abc" and "-5" give 0.
long lock_holder_in(std::string_view text) {
  std::string digits(text.substr(0, 31));
  char* end = nullptr;
  long pid = std::strtol(digits.c_str(), &end, 10);
  return end != digits.c_str() && pid > 0 ? pid : 0;
}

// On false, out.kind already holds the reason.
bool RealRunLock::place(std::string_view dos_path, LockOutcome& out) {
  check_stop();
  out.drive = fs_.root().empty() ? "/" : fs_.root();
  std::vector<std::string> parts = split_dos_path(dos_path);
  if (parts.empty()) {
    out.kind = LockOutcome::Kind::failed;
    return false;
  }
  std::string folder = "\\";
  for (size_t i = 0; i + 1 < parts.size(); ++i) folder += parts[i] + "\\";
  if (fs_.kind(folder) != PathKind::directory) {
    out.kind = LockOutcome::Kind::no_folder;
    return false;
  }
  out.host_path = fs_.host_name(dos_path);
  return true;
}

}  // namespace vortalux
