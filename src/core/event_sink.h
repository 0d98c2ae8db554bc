// Where the bytes of the condensed event list go besides the file, as the scan writes
// them: the collation gathers its counts from them on a thread of its own.
#pragma once

#include <string_view>

namespace vortalux {

class EventSink {
 public:
  virtual ~EventSink() = default;
  // The next bytes written to the list, in order.
  virtual void take(std::string_view bytes) = 0;
};

}  // namespace vortalux
