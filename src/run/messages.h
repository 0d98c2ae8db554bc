// The one line on standard error of a run that does not complete: the error code and its
// meaning, the DOS path and the host path involved, and what was kept.
#pragma once

#include <string>

#include "platform/failure.h"
#include "platform/file_system.h"

namespace vortalux {

// The meaning of a failure code in a few words ("path not found").
const char* code_meaning(int code);

// vortalux: error 76 (path not found): \BBSX (/srv/bbs/BBSX); the old bulletin is kept
// A folder that is missing is named in place of the file below it. A missing parameter
// file names the drive root and points to --drive.
// kept: what the failure leaves as it was ("the old bulletin is kept"), or empty.
std::string failure_line(FileSystem& fs, const Failure& f, const std::string& kept = {});

// vortalux: no calls from 11/01/26 to 11/30/26 in \BBS\ACTIVITY.LOG (/srv/bbs/BBS/ACTIVITY.LOG)...
// why: a few words on why there could be none, or empty.
std::string no_calls_line(FileSystem& fs, const std::string& start, const std::string& end,
                          const std::string& log_path, const std::string& why, const std::string& kept = {});

// vortalux: error 76 (path not found): cannot write /var/www/stats.html; the old bulletin,
// web page and JSON are kept. host_path: the --html or --json file that could not be
// written ("-" is standard output); detail: what stands at the path, when that is the
// cause ("it is a folder"), shown in brackets after it; kept: what the failed run leaves
// in place (kept_files), said at the end when there is any.
std::string export_failure_line(int code, const std::string& host_path, const std::string& detail = {},
                                const std::string& kept = {});

// What a failed run leaves in place, for the end of its line: "the old bulletin is kept",
// "the old bulletin, web page and JSON are kept", "the page and JSON are kept"; empty
// when there is nothing: no old bulletin and neither --html nor --json.
std::string kept_files(bool old_bulletin, bool page, bool json);

// "\X (/host/X)", or "\X" alone where the drive has no host path.
std::string dos_and_host(FileSystem& fs, const std::string& dos_path);

}  // namespace vortalux
