// What a phase may show on the screen besides the bulletin: the header on rows 1 and 2,
// and a message on the status row with two beeps. The run implements it; the phases that
// show these texts are given it instead of the whole run.
#pragma once

#include <string>

namespace vortalux {

class StatusDisplay {
 public:
  virtual ~StatusDisplay() = default;
  // Clears the screen and shows the title and the rule on rows 1 and 2.
  virtual void show_header() = 0;
  // Two beeps and the message on row 3, column 1.
  virtual void show_status_message(const std::string& message) = 0;
};

}  // namespace vortalux
