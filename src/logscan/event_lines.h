// Event line recognition: a processed log line that is no call is recognised by fixed
// text at fixed positions, written into the event list in its condensed form and counted.
#pragma once

#include <string_view>

#include "core/settings.h"
#include "logscan/scan_state.h"

namespace vortalux {

// Runs the event tests in their order; the first that matches acts.
void handle_event_line(const Settings& settings, ScanState& scan, std::string_view line,
                       std::string_view caller_name);
// Sets protocol_code when the whole name text is a known protocol name.
void decode_protocol(LineState& at, std::string_view name);
// Reads the protocol and the filter character of a download line; true when the
// download is filtered out.
bool check_download_filter(const Settings& settings, LineState& at, std::string_view line);
// Sets message_length from the number before the first "line".
void read_message_length(LineState& at, std::string_view line);

}  // namespace vortalux
