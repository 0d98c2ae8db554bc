#include "core/start_texts.h"

namespace vortalux {

std::string make_title_line() {
  // Version 1.0 with its letter after the blank that a number's sign takes, and the
  // serial number of six digits.
  const std::string version = std::string(" 1.0") + static_cast<char>(109);
  const std::string serial = "000000";
  return "[VORTALUX!" + version + " Portable Edition '26]" + " #" + serial +
         " (system analyzer for WILDCAT!)";
}

}  // namespace vortalux
