#include "logscan/event_lines.h"

#include "core/event_list.h"
#include "core/line_text.h"
#include "core/int16.h"

namespace vortalux {

namespace {

constexpr size_t npos = std::string_view::npos;

void count(ScanState& scan, int function) { add16(scan.counts.functions[static_cast<size_t>(function)]); }

void upload(ScanState& scan, std::string_view line, size_t u, std::string_view caller_name) {
  scan.events.named(caller_name, event_list::upload_marker);
  count(scan, fn::uploads);
  // What follows "UPLOADED" and one character, up to the first " in".
  std::string_view name = mid(line, u + 1 + 9);
  name = name.substr(0, find_text(name, " in"));
  decode_protocol(scan.at, name);
  // An unknown name leaves the code of the last transfer, or no code at all.
  scan.events.line(scan.at.protocol_code.get());
}

// The code line of a download. A lower-case code becomes its upper-case letter. Chosen
// here: an unknown name right after a download finds the code in upper case
// already and keeps it, so the transfer counts as the previous one did, the same rule
// that an unknown upload follows; with no code decoded yet in the run the line holds
// unknown_protocol_line, which counts in no protocol (an empty line would count as an
// Xmodem upload).
void write_download_code(ScanState& scan) {
  std::string& code = scan.at.protocol_code.modify();
  if (code.empty()) {
    scan.events.line(event_list::unknown_protocol_line);
    return;
  }
  if (code[0] >= 'a' && code[0] <= 'z') code[0] = static_cast<char>(code[0] - 32);
  scan.events.line(code);
}

void download(const Settings& settings, ScanState& scan, std::string_view line,
              std::string_view caller_name) {
  if (check_download_filter(settings, scan.at, line)) return;
  scan.events.named(caller_name, event_list::download_marker);
  std::string_view file = mid(line, 15, 12);
  // The line before the name may be read too: the search takes 16 bytes at once.
  const char* bracket = find_byte(line.data(), file.data(), file.data() + file.size(), ']');
  const size_t name_len = static_cast<size_t>(bracket - file.data());
  scan.events.named(file.substr(0, name_len), event_list::file_marker);
  count(scan, fn::downloads);
  write_download_code(scan);
}

}  // namespace

namespace {

template <size_t N>
bool is_text(std::string_view s, const char (&t)[N]) {
  return s.size() == N - 1 && same_bytes<N - 1>(s.data(), t);
}

// Sets a text of at most one character to c, in place once it holds one.
void set_char(std::string& text, char c) {
  if (text.size() == 1) {
    text[0] = c;
  } else {
    text.assign(1, c);
  }
}

}  // namespace

void decode_protocol(LineState& at, std::string_view name) {
  // The known names grouped by length: a text equals one of them at most, so the groups
  // give what the list in its order gives. The beginnings "Ex" and "via" come last.
  char code = 0;
  switch (name.size()) {
    case 5:
      if (is_text(name, "ASCII")) code = event_list::ascii;
      break;
    case 6:
      if (is_text(name, "Xmodem")) code = event_list::xmodem;
      else if (is_text(name, "Ymodem")) code = event_list::ymodem;
      else if (is_text(name, "Imodem")) code = event_list::imodem;
      break;
    case 8:
      if (is_text(name, "Ymodem-G")) code = event_list::ymodem_g;
      break;
    case 9:
      if (is_text(name, "XmodemCRC")) code = event_list::xmodem_crc;
      else if (is_text(name, "1K-Xmodem")) code = event_list::ymodem;
      break;
    case 10:
      if (is_text(name, "Xmodem/CRC") || is_text(name, "Xmodem\\CRC")) {
        code = event_list::xmodem_crc;
      }
      break;
    case 11:
      if (is_text(name, "Xmodem/CRC ")) code = event_list::xmodem_crc;
      else if (is_text(name, "using ASCII")) code = event_list::ascii;
      break;
  }
  if (code == 0 && (name.starts_with("Ex") || name.starts_with("via"))) code = event_list::external;
  if (code != 0) set_char(at.protocol_code.set(), code);
}

bool check_download_filter(const Settings& settings, LineState& at, std::string_view line) {
  size_t g = find_text(line, "using");
  if (g != npos) {
    // g counts from 0 here: the character three positions before "using".
    if (g >= 3) {
      set_char(at.filter_char.set(), line[g - 3]);
    } else {
      at.filter_char.set().clear();
    }
    decode_protocol(at, mid(line, g + 1 + 6));
  }
  const std::string& filter = settings.download_filter;
  if (filter.empty()) return false;
  const std::string& filter_char = at.filter_char.get();
  // An empty filter_char is found in every filter: such a download is left out.
  if (filter_char.empty()) return true;
  const char* end = filter.data() + filter.size();
  return find_byte(filter.data(), end, filter_char[0]) != end;
}

void read_message_length(LineState& at, std::string_view line) {
  size_t q = find_text(line, "line");
  // Chosen here: without "line", or with it before position 5 where no count
  // can stand in front of it, the last length read stays, and the message adds that to
  // the total, as it would with the same count written out.
  if (q == npos || q < 4) return;
  char digits[3] = {line[q - 4], line[q - 3], line[q - 2]};
  if (digits[0] == ' ' && digits[1] == '0') {
    digits[0] = '1';
    digits[1] = '0';
  }
  at.message_length.set() = rounded_number(std::string_view(digits, 3));
}

void handle_event_line(const Settings& settings, ScanState& scan, std::string_view line,
                       std::string_view caller_name) {
  // Every test below needs at least 8 characters ("ILLEG" at 4).
  if (line.size() < 8) return;
  ScanCounts& c = scan.counts;
  EventWriter& out = scan.events;
  if (text_at(line, 14, "DROP")) {
    out.named(caller_name, event_list::drop_marker);
    count(scan, fn::carrier_drops);
  } else if (text_at(line, 18, "NORM")) {
    out.line(event_list::normal_logoff_line);
  } else if (text_at(line, 9, "Sysop pag")) {
    out.line(event_list::sysop_page_line);
  } else if (text_at(line, 9, "LIVE")) {
    out.line(event_list::online_program_line);
    count(scan, fn::online_programs);
  } else if (text_at(line, 9, "Bull") && is_digit_char(char_at(line, 19))) {
    out.bulletin(mid(line, 19, 2));
    count(scan, fn::bulletins_read);
  } else if ((text_at(line, 17, "mess") || text_at(line, 18, "mess")) &&
             !ends_with_text(line, "ysop")) {
    out.named(caller_name, event_list::message_marker);
    count(scan, fn::messages);
    read_message_length(scan.at, line);
    add16(c.message_length_count);
    add16(c.message_length_total, scan.at.message_length.get());
  } else if (text_at(line, 9, "File")) {
    size_t u = find_text(line, "UPLOADED");
    if (u != npos) {
      upload(scan, line, u, caller_name);
    } else {
      download(settings, scan, line, caller_name);
    }
  } else if (text_at(line, 9, "New user a")) {
    add16(c.new_user_count);
  } else if (text_at(line, 7, "FORCE")) {
    add16(c.forced_off_count);
  } else if (text_at(line, 7, "EXCEE")) {
    add16(c.time_limit_count);
  } else if (text_at(line, 23, "NO AC")) {
    add16(c.inactivity_count);
  } else if (text_at(line, 4, "ILLEG")) {
    std::string_view sysop = settings.sysop_name;
    bool sysop_attempt = line.ends_with(".") && line.substr(0, line.size() - 1).ends_with(sysop);
    add16(sysop_attempt ? c.sysop_attempt_count : c.illegal_logon_count);
  }
}

}  // namespace vortalux
