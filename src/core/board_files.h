// Every file and folder of the drive that a run reads or writes, named once. Names are
// DOS paths from the root of the drive; the file systems match them case-blind, so two
// spellings of one name (the scanner's "activity.log", the check's "ACTIVITY.LOG") name one
// file. Each spelling is kept as the program has always named the file, because the
// failure lines show the path as it was asked for.
#pragma once

#include <string>
#include <string_view>

namespace vortalux::board_files {

// The suite's own folder at the root of the drive.
inline constexpr const char* plumo_dir = "\\PLUMO";

inline constexpr const char* parameter_file = "\\PLUMO\\QZ.PRM";
inline constexpr const char* exclusion_list = "\\PLUMO\\DELOG3.LST";
inline constexpr const char* cumulative_totals = "\\PLUMO\\ZAVIVO.DAT";
// The ranked file database: written after the file database is read, read by the
// popular files section.
inline constexpr const char* popular_files = "\\PLUMO\\HF.DAT";
// The condensed event list. The scanner deletes the old list under the first name and
// creates the new one under the second; the readers use the first.
inline constexpr const char* event_list = "\\PLUMO\\LOG3.LST";
inline constexpr const char* event_list_created = "\\PLUMO\\LOG3.lst";
// Held for the whole run, so that two runs never share the drive's files.
inline constexpr const char* lock_file = "\\PLUMO\\VORTALUX.LCK";
// The programs a run hands over to.
inline constexpr const char* menu_program = "\\PLUMO\\MENU.EXE";
inline constexpr const char* second_module = "\\PLUMO\\PLUMAX2.CHN";

// Files in the board's folder (bbs_path).
inline constexpr const char* activity_log_name = "ACTIVITY.LOG";
inline constexpr const char* activity_log_scanned_name = "activity.log";
inline constexpr const char* file_database_name = "FILEINFO.DAT";

inline std::string in_folder(std::string_view folder, std::string_view name) {
  std::string p(folder);
  p += '\\';
  p += name;
  return p;
}

// The last name of a path: "LOG3.LST" of "\\PLUMO\\LOG3.LST".
inline std::string_view file_name(std::string_view path) { return path.substr(path.rfind('\\') + 1); }

// BULLETn.BBS, and the spool of its printed copy beside it.
inline std::string bulletin_name(std::string_view number) { return "BULLET" + std::string(number) + ".BBS"; }
inline std::string bulletin(std::string_view bbs_path, std::string_view number) {
  return in_folder(bbs_path, bulletin_name(number));
}
inline std::string print_spool(std::string_view bbs_path, std::string_view number) {
  return in_folder(bbs_path, "BULLET" + std::string(number) + ".$PR");
}

}  // namespace vortalux::board_files
