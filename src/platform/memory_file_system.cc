/*
 * Keeps a drive as a tree of nodes in memory, each directory mapping upper-case names to its
 * children, so that lookups ignore case while the stored name keeps its own. The public operations
 * wrap their work in naming_path, so that a failure carries the path, and ask check() for an
 * injected fault before they touch the tree. Open files share the byte string of their node and
 * not the node itself. That sharing decides what a reader sees when the file is cut, replaced or
 * removed under it.
 */
#include "platform/memory_file_system.h"

#include <algorithm>
#include <cstring>

#include "platform/dos_path.h"
#include "platform/failure.h"

namespace vortalux {

// Holds the string the node held when the file was opened. A truncate() changes that string and is
// seen here; a create() gives the node another string and a remove() drops the node, and both
// leave this reader its old bytes. The file system is held by reference and must outlive the file.
class MemoryInputFile : public InputFile {
 public:
  MemoryInputFile(const MemoryFileSystem& fs, std::string path, std::shared_ptr<std::string> data)
      : fs_(fs), path_(std::move(path)), data_(std::move(data)) {}
  size_t read(char* buf, size_t n) override {
    fs_.check(FsOp::read, path_);
    // After 10 bytes were read and the file was cut to 4, the next read fails as shrunk with 4 and
    // 10. At exactly the end it gives 0, the ordinary end of file.
    if (pos_ >= data_->size()) {
      // As on a real drive: a file that now ends before what was read of it shrank.
      // A seek past the end is no shrinking: only a position that reads reached counts.
      if (pos_ > data_->size() && read_since_seek_) fail_shrunk(data_->size(), pos_);
      return 0;
    }
    read_since_seek_ = true;
    // The test above leaves pos_ below the size, so the subtraction cannot wrap. With 100 bytes
    // asked, 30 left and a read_piece of 8, the read gives 8.
    size_t k = std::min(n, data_->size() - static_cast<size_t>(pos_));
    if (fs_.read_piece != 0) k = std::min(k, fs_.read_piece);
    std::memcpy(buf, data_->data() + pos_, k);
    pos_ += k;
    return k;
  }
  void seek(uint64_t offset) override {
    pos_ = offset;
    read_since_seek_ = false;
  }
  uint64_t size() override { return data_->size(); }

 private:
  const MemoryFileSystem& fs_;
  std::string path_;
  std::shared_ptr<std::string> data_;
  uint64_t pos_ = 0;
  bool read_since_seek_ = false;
};

// Appends straight to the node's string, so written bytes can be seen through the drive before
// close().
class MemoryOutputFile : public OutputFile {
 public:
  MemoryOutputFile(MemoryFileSystem& fs, std::string path, std::shared_ptr<std::string> data)
      : fs_(fs), path_(std::move(path)), data_(std::move(data)) {}
  void write(std::string_view bytes) override {
    if (closed_) fail(code::bad_file_mode);
    fs_.check(FsOp::write, path_);
    if (fs_.free_bytes >= 0) {
      // A write that does not fit still stores what does, like a disk that fills up: with 3 bytes
      // free, a write of 5 appends 3, leaves 0 free and then fails.
      if (static_cast<long long>(bytes.size()) > fs_.free_bytes) {
        data_->append(bytes.substr(0, static_cast<size_t>(fs_.free_bytes)));
        fs_.free_bytes = 0;
        fail(code::disk_full);
      }
      fs_.free_bytes -= static_cast<long long>(bytes.size());
    }
    data_->append(bytes);
  }
  void close() override {
    if (closed_) return;
    // Set before the check, so that a fault injected into the close still leaves the file closed,
    // and a second close() does nothing.
    closed_ = true;
    fs_.check(FsOp::close, path_);
  }

 private:
  MemoryFileSystem& fs_;
  std::string path_;
  std::shared_ptr<std::string> data_;
  bool closed_ = false;
};

MemoryFileSystem::MemoryFileSystem() { root_.dir = true; }

void MemoryFileSystem::check(FsOp op, std::string_view path) const {
  if (fault) {
    if (int c = fault(op, path)) fail(c);
  }
}

// No parts give the root. A file in the middle of the path gives null, as a missing name does. The
// pointer stays good while other entries come and go, since a std::map does not move its nodes.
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
  return const_cast<MemoryFileSystem*>(this)->find(parts);
}

// For the root, which has no last component, this gives the root itself. The operations therefore
// refuse empty parts before they use parts.back().
MemoryFileSystem::Node& MemoryFileSystem::parent_of(const std::vector<std::string>& parts) {
  std::vector<std::string> dir(parts.begin(), parts.end() - (parts.empty() ? 0 : 1));
  Node* n = find(dir);
  if (!n || !n->dir) fail(code::path_not_found);
  return *n;
}

std::unique_ptr<InputFile> MemoryFileSystem::open_read(std::string_view dos_path) {
  return naming_path(dos_path, [&] { return open_read_unnamed(dos_path); });
}

// The order of the tests decides the code: the fault first, then the root, a missing folder, a
// missing file, and last a directory at the name.
std::unique_ptr<InputFile> MemoryFileSystem::open_read_unnamed(std::string_view dos_path) {
  check(FsOp::open_read, dos_path);
  auto parts = split_dos_path(dos_path);
  if (parts.empty()) fail(code::path_file_access_error);
  Node& dir = parent_of(parts);
  auto it = dir.children.find(dos_upper(parts.back()));
  if (it == dir.children.end()) fail(code::file_not_found);
  if (it->second.dir) fail(code::path_file_access_error);
  return naming_path(std::make_unique<MemoryInputFile>(*this, std::string(dos_path), it->second.data),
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
    // A new file is stored under its upper-case name; one that is replaced keeps the name and case
    // it had.
    n.name = key;
    n.data = std::make_shared<std::string>();
    it = dir.children.emplace(key, std::move(n)).first;
  } else {
    if (it->second.dir || it->second.read_only) fail(code::path_file_access_error);
    // A new string instead of clearing the old one, which readers already open still hold.
    it->second.data = std::make_shared<std::string>();
  }
  return naming_path(std::make_unique<MemoryOutputFile>(*this, std::string(dos_path), it->second.data),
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
  dir.children.erase(it);
}

// Both lookups and every refusal come before the first change, so a failed rename leaves the tree
// as it was. A read-only source may be moved; a read-only target may not be replaced.
void MemoryFileSystem::rename(std::string_view from, std::string_view to) {
  // A failure names the file to be moved while that is what fails, and the target after.
  Node* fdir_found = nullptr;
  auto fit = naming_path(from, [&] {
    check(FsOp::rename, from);
    auto fp = split_dos_path(from);
    if (fp.empty() || split_dos_path(to).empty()) fail(code::path_file_access_error);
    fdir_found = &parent_of(fp);
    auto fit = fdir_found->children.find(dos_upper(fp.back()));
    if (fit == fdir_found->children.end()) fail(code::file_not_found);
    if (fit->second.dir) fail(code::path_file_access_error);
    return fit;
  });
  Node& fdir = *fdir_found;
  auto tp = split_dos_path(to);
  std::string tkey = dos_upper(tp.back());
  Node* tdir_found = nullptr;
  bool same = false;
  std::string name = naming_path(to, [&] {
    tdir_found = &parent_of(tp);
    auto tit = tdir_found->children.find(tkey);
    if (tit == tdir_found->children.end()) return tkey;
    // Both paths lead to one node, as with "a.txt" and "A.TXT". This comes before the read-only
    // test, so that a read-only file can be renamed to itself, and its stored name stays
    // unchanged.
    if (&tit->second == &fit->second) {
      same = true;
      return tkey;
    }
    if (tit->second.dir || tit->second.read_only) fail(code::path_file_access_error);
    return tit->second.name;
  });
  if (same) return;
  Node& tdir = *tdir_found;
  // The node is moved out before its entry is erased, as the erase destroys what fit refers to. A
  // replaced target keeps its stored name, while its data and read-only flag become those of the
  // moved file.
  Node moved = std::move(fit->second);
  fdir.children.erase(fit);
  moved.name = name;
  tdir.children[tkey] = std::move(moved);
}

// Does not go through check(), so no fault can be injected here.
PathKind MemoryFileSystem::kind(std::string_view dos_path) {
  const Node* n = find(split_dos_path(dos_path));
  if (!n) return PathKind::missing;
  if (n->dir) return PathKind::directory;
  return n->read_only ? PathKind::read_only_file : PathKind::file;
}

void MemoryFileSystem::add_dir(std::string_view dos_path) {
  Node* n = &root_;
  for (const auto& p : split_dos_path(dos_path)) {
    auto& c = n->children[dos_upper(p)];
    // An empty name marks an entry that operator[] has just made. A directory already there keeps
    // its name and case.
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
  // Resets whatever stood at the name, so that no flag or data of an earlier file remains.
  f = Node();
  f.name = parts.back();
  f.read_only = read_only;
  f.data = std::make_shared<std::string>(std::move(contents));
}

void MemoryFileSystem::truncate(std::string_view dos_path, size_t size) {
  Node* n = find(split_dos_path(dos_path));
  if (!n || n->dir) fail(code::file_not_found);
  // Resized in place, because open readers share this very string. A size at or above the present
  // one changes nothing.
  if (size < n->data->size()) n->data->resize(size);
}

std::optional<std::string> MemoryFileSystem::contents(std::string_view dos_path) const {
  const Node* n = find(split_dos_path(dos_path));
  if (!n || n->dir) return std::nullopt;
  return *n->data;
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
  // The walk follows the upper-case keys, but the paths have their stored case, so their order can
  // differ until sorted. Directories without files do not appear.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace vortalux
