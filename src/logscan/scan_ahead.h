// Scanning ahead: a long period is scanned in stretches of whole lines, several at a time
// on other threads, and the stretches are taken back in log order.
//
// Every stretch but the first begins at a caller's log-on line with a new name, where the
// caller's state starts afresh; what else carries over from the lines before (the day
// being counted, the last protocol code, filter character and message length) is not
// known when such a stretch is scanned. Its days are kept to be judged in order, and a
// stretch that read one of the three carried values before setting it is scanned again
// once the stretch before it is done. The stretches' counts, days and event lines are
// then taken in log order, so the outcome is the one scan of the whole would give.
#pragma once

#include <optional>

#include "logscan/calendar.h"
#include "logscan/line_scanner.h"
#include "logscan/log_dates.h"
#include "logscan/scan_context.h"
#include "logscan/scan_state.h"
#include "platform/text_reader.h"

namespace vortalux {

// The rest of the log in stretches, from where the reader stands, taken into scan.
// Returns how the scan ended, or nothing when no thread is to be used (the options say
// none, or the machine has no other core to scan on).
std::optional<ScanEnd> scan_ahead(const ScanContext& ctx, ScanState& scan, TextReader& reader,
                                  const PeriodBounds& bounds, Progress* progress);

}  // namespace vortalux
