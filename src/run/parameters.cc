#include "run/parameters.h"

#include <memory>

#include "core/item_reader.h"

namespace vortalux {

void read_parameters(RunState& run) {
  // The file is read a piece at a time, only as far as its items go: what follows the
  // last item (however much) is not read. A Ctrl-Z byte ends it, as in every DOS text
  // file; a last text item without a line end is accepted like a last number item. The
  // file is closed when the reading ends, however it ends.
  std::unique_ptr<InputFile> file = run.platform.fs.open_read("\\PLUMO\\QZ.PRM");
  ItemReader in(*file);
  // Each setting is assigned as soon as its item is read, so that a failure leaves the
  // earlier ones in place.
  Settings& s = run.settings;
  s.period_start = in.read_text();
  s.period_end = in.read_text();
  s.bbs_path = in.read_text();
  s.bulletin_number = in.read_text();
  s.sysop_name = in.read_text();
  s.high_category_label = in.read_text();
  s.show_details = in.read_number();
  s.exit_to_dos = in.read_number();
  s.show_quotes = in.read_number();
  s.header_line_count = in.read_number();
  s.has_download_filter = in.read_number();
  s.run_second_module = in.read_number();
  if (s.header_line_count != 0) s.header_line_1 = in.read_text();
  if (s.header_line_count > 1) s.header_line_2 = in.read_text();
  s.excluded_user_count = in.read_number();
  s.high_category = in.read_number();
  s.show_high_caller = in.read_number();
  s.show_high_writer = in.read_number();
  s.show_high_uploader = in.read_number();
  s.show_high_downloader = in.read_number();
  s.show_high_dropper = in.read_number();
  s.show_dropper_list = in.read_number();
  s.dropper_threshold = in.read_number();
  s.show_system_stats = in.read_number();
  s.show_call_breakdown = in.read_number();
  s.show_popular_files = in.read_number();
  s.show_bulletin_stats = in.read_number();
  s.bulletin_group_count = in.read_number();
  s.limit_user_list = in.read_number();
  s.user_list_limit = in.read_number();
  s.show_cumulative_stats = in.read_number();
  s.print_copy = in.read_number();
  if (s.has_download_filter != 0) s.download_filter = in.read_text();
}

}  // namespace vortalux
