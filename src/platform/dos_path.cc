/*
 * Pure string work on DOS paths and names, with no file access. Case folding touches only a to z,
 * so code page bytes above 127 must match exactly. temporary_name and temporary_token_of are a
 * pair: the second takes apart what the first builds, and a change to the format has to be made in
 * both.
 */
#include "platform/dos_path.h"

namespace vortalux {

std::vector<std::string> split_dos_path(std::string_view p) {
  if (p.size() >= 2 && p[1] == ':' &&
      ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'))) {
    p.remove_prefix(2);
  }
  std::vector<std::string> parts;
  std::string cur;
  // Ends one component; an empty one, from a leading or doubled separator, is dropped.
  auto flush = [&] {
    if (cur.empty() || cur == ".") {
    } else if (cur == "..") {
      if (!parts.empty()) parts.pop_back();
    } else {
      parts.push_back(cur);
    }
    cur.clear();
  };
  for (char c : p) {
    if (c == '\\' || c == '/') {
      flush();
    } else {
      cur.push_back(c);
    }
  }
  // The last component has no separator after it, so it is still in cur here.
  flush();
  return parts;
}

std::string dos_upper(std::string_view name) {
  std::string s(name);
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return s;
}

bool dos_name_equal(std::string_view a, std::string_view b) {
  // Equal lengths also keep b[i] in range below.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

std::string temporary_name(std::string_view target, std::string_view token, int attempt) {
  std::string name = dos_upper(target) + "." + std::string(token);
  if (attempt > 1) name += "-" + std::to_string(attempt);
  return name + std::string(temporary_suffix);
}

std::string temporary_token_of(std::string_view name) {
  if (name.size() <= temporary_suffix.size() || !name.ends_with(temporary_suffix)) return {};
  std::string_view stem = name.substr(0, name.size() - temporary_suffix.size());
  // The target's name may hold dots itself, so the last one counts: "BULLET1.BBS.4711-2" gives
  // "4711-2", then "4711". The token must therefore hold neither a dot nor a dash.
  size_t dot = stem.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  std::string_view token = stem.substr(dot + 1);
  // "<token>" or "<token>-<attempt>", the attempt from 2 on.
  if (size_t dash = token.find('-'); dash != std::string_view::npos) {
    std::string_view attempt = token.substr(dash + 1);
    if (attempt.empty() || attempt.find_first_not_of("0123456789") != std::string_view::npos) return {};
    token = token.substr(0, dash);
  }
  if (token.empty()) return {};
  return std::string(token);
}

}  // namespace vortalux
