// The parameter file's items by number and name: the order they are read in, which of
// them the file holds only under a condition, their kind, and a few words of meaning for
// --check. --set takes the names.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/settings.h"

namespace vortalux {

struct SettingItem {
  int number;
  const char* name;
  std::string Settings::*text = nullptr;  // a text item
  int16_t Settings::*value = nullptr;     // or a number item
  const char* meaning;
  // Whether the file holds the item, given the settings read before it.
  bool (*present)(const Settings&) = nullptr;
};

std::span<const SettingItem> setting_items();
const SettingItem* find_setting_item(std::string_view name);
bool item_present(const SettingItem& item, const Settings& s);
// The item's value as --check shows it: a text in double quotes, a number as it is.
std::string item_value_text(const SettingItem& item, const Settings& s);

}  // namespace vortalux
