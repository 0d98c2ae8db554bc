#include "report/bulletin_file.h"

#include "platform/failure.h"

namespace vortalux {

std::string bulletin_file_name(const Settings& s) {
  return s.bbs_path + "\\BULLET" + s.bulletin_number + ".BBS";
}

void open_bulletin(RunState& run) {
  auto& fs = run.platform.fs;
  run.bulletin_path = bulletin_file_name(run.settings);
  // The old bulletin is replaced only when the new one is complete. What the deletion
  // of the old one would have refused is refused here, before anything is written.
  switch (fs.kind(run.bulletin_path)) {
    case PathKind::missing:
    case PathKind::file:
      break;
    case PathKind::read_only_file:
    case PathKind::directory:
      fail(code::path_file_access_error);
  }
  // The temporary name is kept only once the file exists, so that a failed creation
  // never has the discard delete a file of that name that this run did not make.
  std::string temp = run.settings.bbs_path + "\\BULLET" + run.settings.bulletin_number + ".$$$";
  run.bulletin = fs.create(temp);
  run.bulletin_temp_path = temp;
}

void commit_bulletin(RunState& run) {
  if (!run.bulletin) return;
  run.bulletin->close();
  run.bulletin.reset();
  run.platform.fs.rename(run.bulletin_temp_path, run.bulletin_path);
  run.bulletin_temp_path.clear();
}

void discard_bulletin(RunState& run) noexcept {
  run.bulletin.reset();
  if (run.bulletin_temp_path.empty()) return;
  try {
    run.platform.fs.remove(run.bulletin_temp_path);
  } catch (...) {
  }
  run.bulletin_temp_path.clear();
}

}  // namespace vortalux
