#include "core/start_texts.h"

namespace vortalux::start_texts {

const std::string& title_line() {
  // Version 1.0 with its letter after the blank that a number's sign takes, and the
  // serial number of six digits.
  static const std::string line = [] {
    const std::string version = std::string(" 1.0") + static_cast<char>(109);
    const std::string serial = "000000";
    return "[VORTALUX!" + version + " Portable Edition '26]" + " #" + serial + " (system analyzer for WILDCAT!)";
  }();
  return line;
}

const std::string& file_rule() {
  static const std::string rule(76, '-');
  return rule;
}

const std::string& screen_rule() {
  static const std::string rule(76, static_cast<char>(196));
  return rule;
}

}  // namespace vortalux::start_texts
