// Splitting a DOS path into the components below the drive root.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vortalux {

// "C:\PLUMO\..\PLUMO\QZ.PRM" -> {"PLUMO", "QZ.PRM"}. A drive letter names the one drive;
// "." is dropped and ".." removes the component before it but never climbs above the root;
// forward slashes count as separators too. Relative paths start at the root, which is the
// current directory of the drive for this program.
std::vector<std::string> split_dos_path(std::string_view dos_path);

// Upper case of the ASCII letters; other bytes are kept.
std::string dos_upper(std::string_view name);
bool dos_name_equal(std::string_view a, std::string_view b);

// The name of the temporary file that replaces the file called `target` in the same
// folder: the target's name in upper case, the writer's own token (the process id on the
// host) and, from the second attempt on, the attempt's number, then ".$$$":
// "BULLET1.BBS.4711.$$$", "BULLET1.BBS.4711-2.$$$". No target's name ends in ".$$$", so a
// temporary file that is left behind is never taken for a target.
std::string temporary_name(std::string_view target, std::string_view token, int attempt);
inline constexpr std::string_view temporary_suffix = ".$$$";
// The writer's token of a temporary file's name made by temporary_name, or empty when
// the name is no such name.
std::string temporary_token_of(std::string_view name);

}  // namespace vortalux
