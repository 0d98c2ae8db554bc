// The condensed event list (board_files::event_list): one short line per event of the reporting
// period, its kind told by the marker character at its end. The scanner writes it and
// the three collation passes read it; both sides take the markers from here.
#pragma once

#include <string_view>

namespace vortalux::event_list {

// Line kinds (CR LF not shown):
//   call             caller name, blank, baud character
//   carrier drop     caller name + " *"
//   normal log-off   "@"
//   sysop page       "/"
//   on-line program  "!"
//   bulletin         "B" + bulletin number + " <"
//   message          caller name + " ^"
//   upload           caller name + " +", then the upload code line
//   download         caller name + " -", then the downloaded file line, then the code line
//   downloaded file  file name + " >"
inline constexpr char drop_marker = '*';
inline constexpr char message_marker = '^';
inline constexpr char upload_marker = '+';
inline constexpr char download_marker = '-';
inline constexpr char file_marker = '>';
inline constexpr char bulletin_marker = '<';
inline constexpr char bulletin_letter = 'B';
inline constexpr std::string_view normal_logoff_line = "@";
inline constexpr std::string_view sysop_page_line = "/";
inline constexpr std::string_view online_program_line = "!";

// A one-character line found at position k (from 1) of this list counts in
// function_counts entry 7 + k. Lower-case protocol codes are uploads, upper-case downloads.
inline constexpr std::string_view function_codes = "xcyaXCYA@/igIGeE";
// The second pass counts by the position of a line's last character in this list:
// calls at 300, 1200, 2400, 9600 baud, carrier drop, message, download, upload.
inline constexpr std::string_view collation_codes = "3246*^-+";

// Protocol codes (upload; the download code is the upper-case letter).
inline constexpr char xmodem = 'x';
inline constexpr char xmodem_crc = 'c';
inline constexpr char ymodem = 'y';
inline constexpr char ascii = 'a';
inline constexpr char imodem = 'i';
inline constexpr char ymodem_g = 'g';
inline constexpr char external = 'e';
// The download code line of a download whose protocol is unknown while no transfer of
// the run has named one yet: a line that no reader counts for any protocol.
inline constexpr std::string_view unknown_protocol_line = "?";

}  // namespace vortalux::event_list
