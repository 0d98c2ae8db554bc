/*
 * Keeps a drive in two layers: the tree under root_, which readers and writers see, and disk_,
 * which holds the names that have reached the disk, with pending_ for name changes that have not.
 * A changing operation asks check() first, then alters the tree, queues a name change and logs to
 * sync_calls. flush_file() makes a file's visible data its disk data, and flush_folder() moves a
 * folder's changes from pending_ to disk_. power_cut() forms choices over what is unflushed, and
 * surviving() builds the drive each one leaves. Open files share an Inode with the tree and refer
 * to the file system, which must outlive them.
 */
#include "testing/memory_file_system.h"

#include <algorithm>
#include <cstring>

#include "platform/dos_path.h"
#include "platform/failure.h"
#include "platform/stop.h"

namespace vortalux {

namespace {

// Gives the key form used by disk_ and by the paths of a NameChange: {"d", "t.dat"} with count 2
// becomes "D\T.DAT", with no leading backslash. These keys are compared as plain strings, so they
// all have to be built this way. count must not exceed parts.size().
std::string key_of(const std::vector<std::string>& parts, size_t count) {
  std::string k;
  for (size_t i = 0; i < count; ++i) {
    if (i) k += '\\';
    k += dos_upper(parts[i]);
  }
  return k;
}

std::string key_of(const std::vector<std::string>& parts) { return key_of(parts, parts.size()); }

// For an entry directly in the root this is the empty string, which is therefore a real folder key
// and not a sign of a missing one.
std::string folder_key(const std::vector<std::string>& parts) {
  return key_of(parts, parts.empty() ? 0 : parts.size() - 1);
}

}  // namespace

bool SurvivingDrive::operator==(const SurvivingDrive& o) const {
  if (dirs != o.dirs || files.size() != o.files.size()) return false;
  // The sizes are equal by now, so b cannot run past its end, and both maps are sorted by key, so
  // equal drives pair up entry by entry.
  for (auto a = files.begin(), b = o.files.begin(); a != files.end(); ++a, ++b) {
    if (a->first != b->first || a->second.path != b->second.path ||
        a->second.read_only != b->second.read_only) {
      return false;
    }
    // Outcomes of one power cut often share the same string object, so equal pointers save
    // comparing the contents.
    if (a->second.data != b->second.data && *a->second.data != *b->second.data) return false;
  }
  return true;
}

// Reads through the shared inode and looks up its data anew on each call, so a cut, an append or
// an emptying in place shows at the next read. After a removal or a rename the reader still holds
// the inode it opened.
class MemoryInputFile : public InputFile {
 public:
  MemoryInputFile(const MemoryFileSystem& fs, std::string path,
                  std::shared_ptr<MemoryFileSystem::Inode> inode)
      : fs_(fs), path_(std::move(path)), inode_(std::move(inode)) {}
  size_t read(char* buf, size_t n) override {
    // Asked before the end of the file is tested, so the final read that gives 0 bytes can fail
    // too, and a change the hook makes to the file is seen by this very read.
    fs_.check(FsOp::read, path_);
    if (pos_ >= inode_->data->size()) {
      // As on a real drive: a file that now ends before what was read of it shrank.
      // A seek past the end is no shrinking: only a position that reads reached counts.
      if (pos_ > inode_->data->size() && read_since_seek_) fail_shrunk(inode_->data->size(), pos_);
      return 0;
    }
    read_since_seek_ = true;
    // pos_ is below the size here, so the subtraction cannot wrap: at position 8 of 10 bytes, a
    // request for 4 gives 2. read_piece may shorten this further, so a short read does not mean
    // the end; only 0 does.
    size_t k = std::min(n, inode_->data->size() - static_cast<size_t>(pos_));
    if (fs_.read_piece != 0) k = std::min(k, fs_.read_piece);
    std::memcpy(buf, inode_->data->data() + pos_, k);
    pos_ += k;
    return k;
  }
  void seek(uint64_t offset) override {
    pos_ = offset;
    read_since_seek_ = false;
  }
  uint64_t size() override { return inode_->data->size(); }
  // Growth is accepted; a size below that at opening is not. The second test compares inodes, not
  // contents, so a replacement renamed over the path counts as a change even if its bytes are the
  // same.
  void check_unchanged() override {
    uint64_t bytes = inode_->data->size();
    if (bytes < size_at_open_) fail_changed(size_at_open_, bytes, false);
    const MemoryFileSystem::Node* n = fs_.find(split_dos_path(path_));
    if (!n || n->file != inode_) fail_changed(size_at_open_, bytes, true);
  }

 private:
  const MemoryFileSystem& fs_;
  std::string path_;
  std::shared_ptr<MemoryFileSystem::Inode> inode_;
  // Reads inode_, so inode_ must stay declared above it: members are initialized in the order of
  // their declaration.
  uint64_t size_at_open_ = inode_->data->size();
  uint64_t pos_ = 0;
  bool read_since_seek_ = false;
};

// What is written is visible to readers at once, but neither write() nor close() flushes it, so a
// power cut may still lose it.
class MemoryOutputFile : public OutputFile {
 public:
  MemoryOutputFile(MemoryFileSystem& fs, std::string path,
                   std::shared_ptr<MemoryFileSystem::Inode> inode)
      : fs_(fs), path_(std::move(path)), inode_(std::move(inode)) {}
  void write(std::string_view bytes) override {
    if (closed_) fail(code::bad_file_mode);
    fs_.write_data(*inode_, path_, bytes);
  }
  void close() override {
    if (closed_) return;
    // Set before the check, so a close that fails still counts as done: a second close() returns
    // quietly and later writes fail.
    closed_ = true;
    fs_.check(FsOp::close, path_);
  }

 private:
  MemoryFileSystem& fs_;
  std::string path_;
  std::shared_ptr<MemoryFileSystem::Inode> inode_;
  bool closed_ = false;
};

// The same steps as the host's replacement file: flush the data, close, rename over the
// target, flush the folder. Destroyed before the rename, it deletes its temporary file.
class MemoryReplacementFile : public ReplacementFile {
 public:
  // temp_path_ is built from the member temp_, since the parameter has been moved from by then.
  // This needs temp_ to be declared before temp_path_.
  MemoryReplacementFile(MemoryFileSystem& fs, std::vector<std::string> temp,
                        std::vector<std::string> target, std::shared_ptr<MemoryFileSystem::Inode> inode)
      : fs_(fs),
        temp_(std::move(temp)),
        target_(std::move(target)),
        temp_path_("\\" + key_of(temp_)),
        inode_(std::move(inode)) {}
  ~MemoryReplacementFile() override {
    // Also runs after finish() when no rename followed. The deletion skips check(), which can
    // throw, and an exception leaving a destructor ends the program.
    if (!renamed_) fs_.unlink_quietly(temp_);
  }
  void write(std::string_view bytes) override {
    if (closed_) fail(code::bad_file_mode);
    fs_.write_data(*inode_, temp_path_, bytes);
  }
  // closed_ is set last, so after a failed flush or close the next finish() goes through both
  // steps again instead of taking the file as finished.
  void finish() override {
    if (closed_) return;
    fs_.flush_file(*inode_, temp_path_);
    fs_.check(FsOp::close, temp_path_);
    closed_ = true;
  }
  // Finishing first means no write can follow the read-back. The reader is tied to the temporary
  // name, so its check_unchanged() holds only until put_in_place() renames the file.
  std::unique_ptr<InputFile> read_back() override {
    finish();
    fs_.check(FsOp::open_read, temp_path_);
    return std::make_unique<MemoryInputFile>(fs_, temp_path_, inode_);
  }
  // The data is on the disk once finished.
  void settle() override { finish(); }
  // False means only that the folder's flush failed: readers already see the new file, while its
  // name may still be lost in a power cut. A repeated call returns the stored result without a
  // second rename or flush.
  bool put_in_place() override {
    if (renamed_) return folder_flushed_;
    // The data must be flushed before the rename. Otherwise a power cut could keep the new name
    // and lose the data, leaving neither the old contents nor the new.
    finish();
    fs_.check(FsOp::rename, temp_path_);
    // Checks the target once more, so one that became read-only since replace() fails here and
    // keeps its old file. renamed_ is then still false, and the destructor removes the temporary
    // file.
    fs_.move(temp_, target_);
    renamed_ = true;
    fs_.sync_calls.push_back("rename " + temp_path_ + " \\" + key_of(target_));
    folder_flushed_ = fs_.flush_folder(target_);
    return folder_flushed_;
  }
  void commit() override { put_in_place(); }

 private:
  MemoryFileSystem& fs_;
  std::vector<std::string> temp_;
  std::vector<std::string> target_;
  std::string temp_path_;
  std::shared_ptr<MemoryFileSystem::Inode> inode_;
  bool closed_ = false;
  bool renamed_ = false;
  bool folder_flushed_ = true;
};

MemoryFileSystem::MemoryFileSystem() { root_.dir = true; }

// add_dir() and add_file() bypass the fault hook and queue nothing, so the new drive starts with
// no pending changes. The folders are added on their own so that empty ones are kept too. The hook
// and the limits start at their defaults.
MemoryFileSystem::MemoryFileSystem(const SurvivingDrive& drive) : MemoryFileSystem() {
  for (const auto& d : drive.dirs) add_dir(d);
  for (const auto& [key, f] : drive.files) add_file(f.path, *f.data, f.read_only);
}

// Operations call this before they touch the tree or the disk state, so an injected failure leaves
// that step undone.
void MemoryFileSystem::check(FsOp op, std::string_view path) const {
  if (fault) {
    if (int c = fault(op, path)) fail(c);
  }
  // After the fault hook, so that a test can raise a signal there and see it taken up at
  // this very operation.
  check_stop();
}

// No parts give the root. The result is null when a component is missing and also when a file
// stands where a folder is needed. A pointer into the tree stays valid while other entries come
// and go, as std::map does not move its elements, but not once its own entry is erased.
MemoryFileSystem::Node* MemoryFileSystem::find(const std::vector<std::string>& parts) {
  Node* n = &root_;
  for (const auto& p : parts) {
    if (!n->dir) return nullptr;
    auto it = n->children.find(dos_upper(p));
    if (it == n->children.end()) return nullptr;
    n = &it->second;
  }
  return n;
}

const MemoryFileSystem::Node* MemoryFileSystem::find(const std::vector<std::string>& parts) const {
  // Sound only as long as the walk changes nothing: operator[] there in place of find() would add
  // nodes to a const drive.
  return const_cast<MemoryFileSystem*>(this)->find(parts);
}

MemoryFileSystem::Node& MemoryFileSystem::parent_of(const std::vector<std::string>& parts) {
  // The condition keeps the end iterator from stepping before the beginning when there are no
  // parts; the result is then the root.
  std::vector<std::string> dir(parts.begin(), parts.end() - (parts.empty() ? 0 : 1));
  Node* n = find(dir);
  if (!n || !n->dir) fail(code::path_not_found);
  return *n;
}

// Takes the folders' names from the tree, not from the caller: "bbs" in parts gives "Bbs" if the
// folder was stored so. at() throws for a missing folder, so callers have parent_of() succeed
// first.
std::string MemoryFileSystem::stored_path(const std::vector<std::string>& parts,
                                          const std::string& name) const {
  std::string p;
  const Node* n = &root_;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    n = &n->children.at(dos_upper(parts[i]));
    p += n->name + "\\";
  }
  return p + name;
}

void MemoryFileSystem::write_data(Inode& inode, std::string_view path, std::string_view bytes) {
  check(FsOp::write, path);
  // The first change after a flush writes into a copy, so that what is on the disk (and
  // what a power-cut outcome holds) stays as it was.
  if (!inode.dirty) {
    inode.data = std::make_shared<std::string>(*inode.data);
    // A file emptied by create() is already dirty and has a string of its own, so it is not copied
    // here.
    inode.dirty = true;
  }
  // With 5 bytes free, writing "abc" leaves 2; writing "defg" then appends "de", sets the count to
  // 0 and fails. An empty write still passes at 0. Removing or emptying a file gives no bytes
  // back.
  if (free_bytes >= 0) {
    if (static_cast<long long>(bytes.size()) > free_bytes) {
      inode.data->append(bytes.substr(0, static_cast<size_t>(free_bytes)));
      free_bytes = 0;
      fail(code::disk_full);
    }
    free_bytes -= static_cast<long long>(bytes.size());
  }
  inode.data->append(bytes);
}

// The order of pending_ matters, since flush_folder() and surviving() replay it: a file created
// and then renamed must lose its first name after gaining it.
void MemoryFileSystem::note_change(NameChange c) { pending_.push_back(std::move(c)); }

// Afterwards both pointers share one string, and the cleared dirty flag makes the next write copy
// it. Names are not touched: a new file whose data is flushed can still vanish while its creation
// is pending.
void MemoryFileSystem::flush_file(Inode& inode, std::string_view path) {
  check(FsOp::flush, path);
  sync_calls.push_back("flush " + std::string(path));
  inode.on_disk = inode.data;
  inode.dirty = false;
  inode.emptied = false;
}

// The parts are those of an entry in the folder, not of the folder itself: {"D", "T.DAT"} flushes
// "D".
bool MemoryFileSystem::flush_folder(const std::vector<std::string>& parts) {
  std::string folder = folder_key(parts);
  // As on the host, a failed flush of a folder is no failure of the operation that asked
  // for it; nothing of the folder reaches the disk.
  if (fault && fault(FsOp::flush_folder, "\\" + folder)) return false;
  sync_calls.push_back("flush folder \\" + folder);
  // Moves this folder's changes to the back. The partition must be stable, as they are applied in
  // the order they were made: a temporary file's creation first, then its rename, which takes that
  // name off the disk again.
  auto on_disk = std::stable_partition(pending_.begin(), pending_.end(),
                                       [&](const NameChange& c) { return c.folder != folder; });
  for (auto it = on_disk; it != pending_.end(); ++it) {
    if (!it->from.empty()) disk_.erase(it->from);
    // The entry shares the inode, not its contents, so a later flush_file() reaches it without a
    // change here. Until then the name stands with whatever on_disk holds, which for a new file is
    // empty.
    if (!it->to.empty()) disk_[it->to] = DiskEntry{it->to_stored, it->inode, it->read_only};
  }
  pending_.erase(on_disk, pending_.end());
  return true;
}

// The opening is wrapped here and the returned file inside open_read_unnamed(), so that failures
// of later reads also carry the path.
std::unique_ptr<InputFile> MemoryFileSystem::open_read(std::string_view dos_path) {
  return naming_path(dos_path, [&] { return open_read_unnamed(dos_path); });
}

std::unique_ptr<InputFile> MemoryFileSystem::open_read_unnamed(std::string_view dos_path) {
  check(FsOp::open_read, dos_path);
  auto parts = split_dos_path(dos_path);
  // Nothing left after splitting means the root itself, and parts.back() below needs at least one
  // part.
  if (parts.empty()) fail(code::path_file_access_error);
  Node& dir = parent_of(parts);
  auto it = dir.children.find(dos_upper(parts.back()));
  if (it == dir.children.end()) fail(code::file_not_found);
  if (it->second.dir) fail(code::path_file_access_error);
  return naming_path(std::make_unique<MemoryInputFile>(*this, std::string(dos_path), it->second.file),
                     std::string(dos_path));
}

std::unique_ptr<OutputFile> MemoryFileSystem::create(std::string_view dos_path) {
  return naming_path(dos_path, [&] { return create_unnamed(dos_path); });
}

std::unique_ptr<OutputFile> MemoryFileSystem::create_unnamed(std::string_view dos_path) {
  check(FsOp::create, dos_path);
  auto parts = split_dos_path(dos_path);
  if (parts.empty()) fail(code::path_file_access_error);
  Node& dir = parent_of(parts);
  std::string key = dos_upper(parts.back());
  auto it = dir.children.find(key);
  if (it == dir.children.end()) {
    Node n;
    n.name = key;
    n.file = std::make_shared<Inode>();
    n.file->data = std::make_shared<std::string>();
    // A new file is clean with an empty string on both sides, so if only its name survives a power
    // cut, it is found empty.
    n.file->on_disk = n.file->data;
    // Must come before the node is moved into the tree, because it copies n.file.
    note_change({folder_key(parts), "", key_of(parts), stored_path(parts, key), n.file, false});
    it = dir.children.emplace(key, std::move(n)).first;
  } else {
    if (it->second.dir || it->second.read_only) fail(code::path_file_access_error);
    // The inode is kept, so open readers and the disk_ entry follow the change. The data gets a
    // fresh string instead of being cleared, since on_disk may be the same string. No name
    // changes, so nothing is queued; emptied lets power_cut() add the empty state.
    Inode& inode = *it->second.file;
    inode.data = std::make_shared<std::string>();
    inode.dirty = true;
    inode.emptied = true;
  }
  sync_calls.push_back("create " + std::string(dos_path));
  return naming_path(std::make_unique<MemoryOutputFile>(*this, std::string(dos_path), it->second.file),
                     std::string(dos_path));
}

void MemoryFileSystem::remove(std::string_view dos_path) {
  naming_path(dos_path, [&] { remove_unnamed(dos_path); });
}

void MemoryFileSystem::remove_unnamed(std::string_view dos_path) {
  check(FsOp::remove, dos_path);
  auto parts = split_dos_path(dos_path);
  if (parts.empty()) fail(code::path_file_access_error);
  Node& dir = parent_of(parts);
  auto it = dir.children.find(dos_upper(parts.back()));
  if (it == dir.children.end()) fail(code::file_not_found);
  if (it->second.dir || it->second.read_only) fail(code::path_file_access_error);
  // Drops only the tree's hold on the inode: open files go on using it, and disk_ keeps the name
  // until the folder is flushed.
  dir.children.erase(it);
  note_change({folder_key(parts), key_of(parts), "", "", nullptr, false});
  sync_calls.push_back("remove " + std::string(dos_path));
}

// Needs at least one part. It asks neither the hook nor the read-only flag, and an absent file is
// no failure. The deletion is still queued, so a power cut that keeps the creation and loses the
// deletion leaves the temporary file behind.
void MemoryFileSystem::unlink_quietly(const std::vector<std::string>& parts) {
  Node* dir = find(std::vector<std::string>(parts.begin(), parts.end() - 1));
  if (!dir || !dir->children.erase(dos_upper(parts.back()))) return;
  note_change({folder_key(parts), key_of(parts), "", "", nullptr, false});
  sync_calls.push_back("remove \\" + key_of(parts));
}

void MemoryFileSystem::rename(std::string_view from, std::string_view to) {
  // A failure names the file to be moved while that is what fails, and the target after.
  auto fp = split_dos_path(from);
  auto tp = split_dos_path(to);
  naming_path(from, [&] {
    check(FsOp::rename, from);
    if (fp.empty() || tp.empty()) fail(code::path_file_access_error);
    // move() makes these same tests again for its other caller. Making them here first gives a bad
    // source the name `from`, so what then fails in move() concerns the target.
    Node& fdir = parent_of(fp);
    auto fit = fdir.children.find(dos_upper(fp.back()));
    if (fit == fdir.children.end()) fail(code::file_not_found);
    if (fit->second.dir) fail(code::path_file_access_error);
  });
  naming_path(to, [&] { move(fp, tp); });
  sync_calls.push_back("rename " + std::string(from) + " " + std::string(to));
}

void MemoryFileSystem::move(const std::vector<std::string>& fp, const std::vector<std::string>& tp) {
  if (fp.empty() || tp.empty()) fail(code::path_file_access_error);
  Node& fdir = parent_of(fp);
  auto fit = fdir.children.find(dos_upper(fp.back()));
  if (fit == fdir.children.end()) fail(code::file_not_found);
  if (fit->second.dir) fail(code::path_file_access_error);
  Node& tdir = parent_of(tp);
  std::string tkey = dos_upper(tp.back());
  auto tit = tdir.children.find(tkey);
  std::string name = tkey;
  if (tit != tdir.children.end()) {
    // A rename onto itself, even in another case, does nothing: the stored name stays, no change
    // is queued, and a read-only file does not fail.
    if (&tit->second == &fit->second) return;
    if (tit->second.dir || tit->second.read_only) fail(code::path_file_access_error);
    name = tit->second.name;
  }
  // Taken out before the erase, which ends fit. Source and target may lie in the same map; erasing
  // one entry leaves the iterators and references to others valid.
  Node moved = std::move(fit->second);
  fdir.children.erase(fit);
  moved.name = name;
  // A rename across folders reaches the disk with its target's folder.
  note_change({folder_key(tp), key_of(fp), key_of(tp), stored_path(tp, name), moved.file, moved.read_only});
  // Overwrites an existing target's node. Its old inode lives on in disk_ until the target's
  // folder is flushed, which is how a power cut can bring the old file back.
  tdir.children[tkey] = std::move(moved);
}

// Does not go through check(), so the hook cannot fail it. A missing folder on the way also gives
// missing, not a failure.
PathKind MemoryFileSystem::kind(std::string_view dos_path) {
  const Node* n = find(split_dos_path(dos_path));
  if (!n) return PathKind::missing;
  if (n->dir) return PathKind::directory;
  return n->read_only ? PathKind::read_only_file : PathKind::file;
}

void MemoryFileSystem::check_replaceable(std::string_view dos_path) {
  naming_path(dos_path, [&] {
    check(FsOp::check, dos_path);
    check_target(dos_path);
  });
}

// A target that does not exist yet passes, but its folder must exist. The hook is not asked here;
// check_replaceable() does that itself, and replace() offers its create instead.
void MemoryFileSystem::check_target(std::string_view dos_path) {
  auto parts = split_dos_path(dos_path);
  if (parts.empty()) fail(code::path_file_access_error);
  Node& dir = parent_of(parts);
  auto it = dir.children.find(dos_upper(parts.back()));
  if (it != dir.children.end() && (it->second.dir || it->second.read_only)) {
    fail(code::path_file_access_error);
  }
}

std::unique_ptr<ReplacementFile> MemoryFileSystem::replace(std::string_view dos_path) {
  auto file = naming_path(dos_path, [&] { return replace_unnamed(dos_path); });
  // Ties the file to the target's path, although the hook is given the temporary path for its
  // operations.
  return naming_path(std::move(file), std::string(dos_path));
}

std::unique_ptr<ReplacementFile> MemoryFileSystem::replace_unnamed(std::string_view dos_path) {
  // The target is checked as part of the creation, which is the one operation offered.
  check_target(dos_path);
  auto target = split_dos_path(dos_path);
  Node* dir = find(std::vector<std::string>(target.begin(), target.end() - 1));
  // The temporary name is built on the target's name as stored, or in upper case for a new target.
  std::string name = dos_upper(target.back());
  if (dir && dir->dir) {
    auto it = dir->children.find(name);
    if (it != dir->children.end()) name = it->second.name;
  }
  // The first free name of this drive's token.
  std::string temp_name;
  // For "T.DAT" and token "1" the first attempt gives "T.DAT.1.$$$". The loop ends at the first
  // name not taken, so it relies on temporary_name() giving different names for different
  // attempts.
  for (int attempt = 1;; ++attempt) {
    temp_name = temporary_name(name, temporary_token, attempt);
    if (!dir || !dir->dir || !dir->children.count(dos_upper(temp_name))) break;
  }
  std::vector<std::string> temp = target;
  temp.back() = temp_name;
  std::string temp_path = "\\" + key_of(temp);
  check(FsOp::create, temp_path);
  // The hook has run since dir was found and may have changed the drive, so the folder is looked
  // up anew.
  Node& d = parent_of(target);
  Node n;
  n.name = temp_name;
  n.file = std::make_shared<Inode>();
  n.file->data = std::make_shared<std::string>();
  n.file->on_disk = n.file->data;
  note_change({folder_key(temp), "", key_of(temp), stored_path(temp, temp_name), n.file, false});
  auto inode = n.file;
  d.children.emplace(dos_upper(temp_name), std::move(n));
  sync_calls.push_back("create " + temp_path);
  return std::make_unique<MemoryReplacementFile>(*this, std::move(temp), std::move(target), std::move(inode));
}

std::vector<std::string> MemoryFileSystem::stale_temporaries(std::string_view dos_path) {
  std::vector<std::string> stale;
  const Node* dir = find(split_dos_path(dos_path));
  if (!dir || !dir->dir) return stale;
  for (const auto& [key, node] : dir->children) {
    std::string token = temporary_token_of(node.name);
    // Passes over folders, names without a token, this drive's own files and those of writers
    // still running.
    if (node.dir || token.empty() || token == temporary_token || live_tokens.count(token)) continue;
    std::string folder(dos_path);
    // Avoids a doubled backslash: "\" gives "\NAME", while "\D" gives "\D\NAME".
    stale.push_back(folder + (folder.ends_with("\\") ? "" : "\\") + node.name);
  }
  return stale;
}

void MemoryFileSystem::add_dir(std::string_view dos_path) {
  Node* n = &root_;
  for (const auto& p : split_dos_path(dos_path)) {
    auto& c = n->children[dos_upper(p)];
    // operator[] makes a missing node, and an empty name marks one just made. A folder already
    // there keeps the case it was first stored with.
    if (c.name.empty()) {
      c.name = p;
      c.dir = true;
    }
    n = &c;
  }
}

void MemoryFileSystem::add_file(std::string_view dos_path, std::string contents, bool read_only) {
  auto parts = split_dos_path(dos_path);
  std::string dir;
  for (size_t i = 0; i + 1 < parts.size(); ++i) dir += "\\" + parts[i];
  add_dir(dir);
  Node& d = parent_of(parts);
  Node& f = d.children[dos_upper(parts.back())];
  // Starts over with a new inode, so a reader that had the former file open keeps the old
  // contents.
  f = Node();
  f.name = parts.back();
  f.read_only = read_only;
  f.file = std::make_shared<Inode>();
  f.file->data = std::make_shared<std::string>(std::move(contents));
  f.file->on_disk = f.file->data;
  // Written straight to disk_ and not through pending_, so that no power cut can lose what a test
  // set up.
  disk_[key_of(parts)] = DiskEntry{stored_path(parts, f.name), f.file, read_only};
}

// Resizes the string in place: while the file is clean, data and on_disk are one string, so both
// shrink. A size at or above the present one changes nothing. Neither the hook nor free_bytes is
// involved.
void MemoryFileSystem::truncate(std::string_view dos_path, size_t size) {
  Node* n = find(split_dos_path(dos_path));
  if (!n || n->dir) fail(code::file_not_found);
  // Another process's change, on the disk at once.
  if (size < n->file->data->size()) n->file->data->resize(size);
}

void MemoryFileSystem::append(std::string_view dos_path, std::string_view bytes) {
  Node* n = find(split_dos_path(dos_path));
  if (!n || n->dir) fail(code::file_not_found);
  // Another process's change, on the disk at once.
  n->file->data->append(bytes);
}

// Gives what readers see now, flushed or not. An empty file gives an empty string, a folder or a
// missing path no value.
std::optional<std::string> MemoryFileSystem::contents(std::string_view dos_path) const {
  const Node* n = find(split_dos_path(dos_path));
  if (!n || n->dir) return std::nullopt;
  return *n->file->data;
}

bool MemoryFileSystem::exists(std::string_view dos_path) const {
  return find(split_dos_path(dos_path)) != nullptr;
}

std::vector<std::string> MemoryFileSystem::files() const {
  std::vector<std::string> out;
  std::function<void(const Node&, const std::string&)> walk = [&](const Node& n,
                                                                   const std::string& prefix) {
    for (const auto& [key, c] : n.children) {
      std::string p = prefix.empty() ? c.name : prefix + "\\" + c.name;
      if (c.dir) {
        walk(c, p);
      } else {
        out.push_back(p);
      }
    }
  };
  walk(root_, "");
  // The tree is ordered by upper-case keys, the result by stored names: "Bbs\bullet1.bbs" comes
  // after "Bbs\MOVED.LOG" because lower case sorts after upper case.
  std::sort(out.begin(), out.end());
  return out;
}

// choice holds one digit for each pending change, in order, followed by one for each dirty file,
// so its size must be the sum of the two.
SurvivingDrive MemoryFileSystem::surviving(const std::vector<int>& choice, const std::vector<Dirty>& dirty) const {
  std::map<std::string, DiskEntry> names = disk_;
  for (size_t i = 0; i < pending_.size(); ++i) {
    if (!choice[i]) continue;
    const NameChange& c = pending_[i];
    // Each change carries its inode, so a rename can be kept though the creation before it was
    // lost: erasing the absent old name does nothing, and the new name still gets the file.
    if (!c.from.empty()) names.erase(c.from);
    if (!c.to.empty()) names[c.to] = DiskEntry{c.to_stored, c.inode, c.read_only};
  }
  SurvivingDrive d;
  std::function<void(const Node&, const std::string&)> walk = [&](const Node& n, const std::string& prefix) {
    for (const auto& [key, c] : n.children) {
      if (!c.dir) continue;
      std::string p = prefix.empty() ? c.name : prefix + "\\" + c.name;
      // Folders are not part of the choice: those in the tree are all taken over, a parent before
      // its children.
      d.dirs.push_back(p);
      walk(c, p);
    }
  };
  walk(root_, "");
  for (const auto& [key, e] : names) {
    std::shared_ptr<const std::string> data = e.inode->on_disk;
    for (size_t k = 0; k < dirty.size(); ++k) {
      if (dirty[k].inode == e.inode.get()) data = dirty[k].states[static_cast<size_t>(choice[pending_.size() + k])];
    }
    d.files[key] = SurvivingDrive::File{e.stored, std::move(data), e.read_only};
  }
  return d;
}

// max_all must be below 64, the width of the number shifted below.
MemoryFileSystem::PowerCut MemoryFileSystem::power_cut(size_t max_all) const {
  // The files whose data is not all on the disk and that some outcome can name, each with
  // what it can hold after the cut: what is on the disk, what was written since, and, for
  // a file emptied since its last flush, nothing at all.
  std::vector<Dirty> dirty;
  // Lists each inode once, though disk_ and several pending changes may share it; a second digit
  // for the same file would only multiply the combinations. A deletion has no inode and is
  // skipped.
  auto note = [&](const std::shared_ptr<Inode>& i) {
    if (!i || !i->dirty) return;
    for (const auto& d : dirty) {
      if (d.inode == i.get()) return;
    }
    // The current data is copied, since later writes append to the live string. State 0 is what is
    // on the disk, state 1 what was written since.
    Dirty d{i.get(), {i->on_disk, std::make_shared<const std::string>(*i->data)}};
    // The empty state is added only where neither of the other two is already empty.
    if (i->emptied && !i->data->empty() && !i->on_disk->empty()) {
      d.states.push_back(std::make_shared<const std::string>());
    }
    dirty.push_back(std::move(d));
  };
  for (const auto& [key, e] : disk_) note(e.inode);
  for (const auto& c : pending_) note(c.inode);

  // One digit per change: 0 lost, 1 kept; one per dirty file: the index of its state.
  std::vector<int> radix(pending_.size(), 2);
  for (const auto& d : dirty) radix.push_back(static_cast<int>(d.states.size()));
  PowerCut cut;
  cut.changes = radix.size();
  // combinations counts every choice tried, outcomes only the different drives. A new file written
  // but not flushed has two digits and so 4 combinations, yet 3 outcomes: with its creation lost,
  // its data makes no difference.
  auto add = [&](const std::vector<int>& choice) {
    ++cut.combinations;
    SurvivingDrive d = surviving(choice, dirty);
    if (std::find(cut.outcomes.begin(), cut.outcomes.end(), d) == cut.outcomes.end()) {
      cut.outcomes.push_back(std::move(d));
    }
  };
  // A double, because the product of many digits could overflow an integer. With nothing pending
  // or dirty it stays 1, and the loop below adds the single empty choice.
  double all = 1;
  for (int r : radix) all *= r;
  if (all <= static_cast<double>(uint64_t{1} << max_all)) {
    std::vector<int> choice(radix.size(), 0);
    for (;;) {
      add(choice);
      // Counts up with the first digit fastest: for two digits of radix 2 the choices are 00, 10,
      // 01, 11. When all digits wrap to 0, i reaches the end and the loop stops.
      size_t i = 0;
      while (i < choice.size() && ++choice[i] == radix[i]) choice[i++] = 0;
      if (i == choice.size()) break;
    }
    return cut;
  }
  // Too many to form them all: none kept, all kept, and each change alone kept and
  // alone lost (a dirty file in each of its states).
  std::vector<int> none(radix.size(), 0), every(radix.size(), 1);
  add(none);
  add(every);
  for (size_t i = 0; i < radix.size(); ++i) {
    // Starts at 1, as 0 is the choice already added as none. Thirteen changes of two states each
    // would make 8192 combinations, above the default limit of 4096; this way forms 28.
    for (int v = 1; v < radix[i]; ++v) {
      std::vector<int> one = none;
      one[i] = v;
      add(one);
    }
    std::vector<int> but = every;
    but[i] = 0;
    add(but);
  }
  return cut;
}

}  // namespace vortalux
