// The collation passes: the condensed event list read back into the per-user and
// function statistics, and the period's download ranking.
#pragma once

#include <memory>
#include <string_view>

#include "core/status_display.h"
#include "core/store.h"
#include "platform/file_system.h"
#include "platform/screen.h"
#include "stats/gathered_tally.h"

namespace vortalux {

// What the passes read and write.
struct CollationContext {
  StatsStore& store;
  FileSystem& fs;
  // The progress rows, and the header shown again as the first pass begins.
  Screen& screen;
  StatusDisplay& status;
  // The counts gathered while the scan wrote the list.
  GatheredTally& tally;
  // The rule drawn under the progress rows.
  std::string_view screen_rule;
  // The settings the passes read.
  bool show_details = false;
  int high_category = 0;
};

// The header shown again and the first pass: roster, calls and the one-character codes
// (function_counts fn::calls to fn::count); then the per-user, bulletin and download
// tables are created.
void read_user_data(CollationContext& c);
// The second pass (per-user counts, baud totals, bulletins read) and the third
// (downloads per file, ranked, the top 11), then total_calls, find_transfer_counts and
// find_category_maximum.
void collate_user_data(CollationContext& c);
// transfer_counts from function_counts: each protocol's uploads and downloads, in the
// transfer chart's column order (Imodem, Xmodem, Xmodem/CRC, 1K-Xmodem, Ymodem-G, ASCII,
// external), uploads at the odd entries.
void find_transfer_counts(StatsStore& st);
// Raises the store's category_maximum to the largest ranking key among its users for
// high_category; never lowers it.
void find_category_maximum(StatsStore& st, int high_category);

}  // namespace vortalux
