#include "run/messages.h"

#include <vector>

#include "core/board_files.h"
#include "platform/code_page.h"
#include "platform/dos_path.h"
#include "run/parameters.h"

namespace vortalux {

namespace {

// The first folder of the path that does not exist, as the path wrote it; the path itself
// when every folder above it is there.
std::string first_missing_folder(FileSystem& fs, const std::string& path) {
  size_t at = 0;
  while (true) {
    size_t sep = path.find_first_of("\\/", at);
    if (sep == std::string::npos) return path;
    // A leading separator or one right after a drive colon is passed over, since only the root
    // lies before it. For C:\A\B.TXT the one folder tested is C:\A.
    if (sep > 0 && path[sep - 1] != ':') {
      std::string folder = path.substr(0, sep);
      // A plain file standing where a folder is needed counts as missing too.
      if (fs.kind(folder) != PathKind::directory) return folder;
    }
    at = sep + 1;
  }
}

}  // namespace

const char* code_meaning(int c) {
  switch (c) {
    case code::illegal_argument: return "illegal argument";
    case code::overflow: return "overflow";
    case code::table_too_large: return "table too large";
    case code::subscript_out_of_range: return "subscript out of range";
    case code::division_by_zero: return "division by zero";
    case code::device_timeout: return "device timeout";
    case code::device_fault: return "device fault";
    case code::out_of_paper: return "out of paper";
    case code::file_not_found: return "file not found";
    case code::bad_file_mode: return "bad file mode";
    case code::device_io_error: return "device I/O error";
    case code::disk_full: return "disk full";
    case code::read_past_end: return "reading past the end of a file";
    case code::device_unavailable: return "device unavailable";
    case code::path_file_access_error: return "path or file access error";
    case code::path_not_found: return "path not found";
    default: return "error";
  }
}

// The lines are UTF-8: the board's texts (DOS paths, values of the parameter file) are
// converted from code page 437 where they go in, the host's names go in as they are.
std::string dos_and_host(FileSystem& fs, const std::string& dos_path) {
  std::string host = fs.host_name(dos_path);
  std::string dos = cp437_message_text(dos_path);
  return host.empty() ? dos : dos + " (" + host + ")";
}

std::string failure_line(FileSystem& fs, const Failure& f, const std::string& kept_what) {
  const std::string kept = kept_what.empty() ? "" : "; " + kept_what;
  std::string line = "vortalux: error " + std::to_string(f.code) + " (" + code_meaning(f.code) + ")";
  if (f.path.empty()) return line + (f.cause.empty() ? "" : ": " + cp437_message_text(f.cause)) + kept;
  std::string path = f.code == code::path_not_found ? first_missing_folder(fs, f.path) : f.path;
  // DOS shows its names in upper case; the program's own paths may be written otherwise.
  line += ": " + dos_and_host(fs, dos_upper(path));
  // A detail and a cause are the program's words around values of the board's files.
  if (!f.detail.empty()) line += " (" + cp437_message_text(f.detail) + ")";
  if (!f.cause.empty()) line += " " + cp437_message_text(f.cause);
  bool no_parameters = f.path == board_files::parameter_file && (f.code == code::file_not_found || f.code == code::path_not_found);
  if (no_parameters) {
    std::string root = fs.host_name("\\");
    // Nothing has been touched yet: the board's folder is most likely elsewhere.
    if (!root.empty()) return line + "; " + root + " is taken as the drive root: name the board's folder with --drive DIR";
    return line + "; name the board's folder with --drive DIR";
  }
  return line + kept;
}

std::string export_failure_line(int code, const std::string& host_path, const std::string& detail,
                                const std::string& kept) {
  const bool standard_output = host_path == "-";
  std::string line = "vortalux: error " + std::to_string(code) + " (" + code_meaning(code) + "): cannot write " +
                     (standard_output ? std::string("standard output") : host_path);
  if (!detail.empty()) line += " (" + detail + ")";
  return kept.empty() ? line : line + "; " + kept;
}

std::string kept_files(bool old_bulletin, bool page, bool json) {
  std::vector<std::string> names;
  if (old_bulletin) names.push_back("the old bulletin");
  if (page && json) {
    names.push_back(old_bulletin ? "web page and JSON" : "the page and JSON");
  } else if (page) {
    names.push_back(old_bulletin ? "web page" : "the web page");
  } else if (json) {
    names.push_back(old_bulletin ? "JSON" : "the JSON");
  }
  if (names.empty()) return {};
  std::string s = names[0];
  if (names.size() == 2) s += (names[1].find(" and ") != std::string::npos ? ", " : " and ") + names[1];
  bool plural = names.size() > 1 || (page && json);
  return s + (plural ? " are kept" : " is kept");
}

std::string no_calls_line(FileSystem& fs, const std::string& start, const std::string& end,
                          const std::string& log_path, const std::string& why, const std::string& kept) {
  std::string host = fs.host_name(log_path);
  std::string line = "vortalux: no calls from " + cp437_message_text(start) + " to " + cp437_message_text(end) +
                     " in " + cp437_message_text(log_path);
  if (!host.empty()) line += " (" + host + ")";
  // The reason quotes the period's dates as the parameter file has them.
  if (!why.empty()) line += ": " + cp437_message_text(why);
  return kept.empty() ? line : line + "; " + kept;
}

}  // namespace vortalux
