// The host primitives under the real backends, inside platform/ only. Each is defined once
// for POSIX hosts (in the *_posix.cc files) and once for Windows (*_win32.cc); the code
// beside them (buffering, drawing, the checks of the drive's rules) is shared.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/owned.h"

namespace vortalux {

class TerminalScreen;
struct TerminalLayout;

namespace host {

// What a host call that failed was doing: one system error stands for different faults by
// it, and each host's map from its errors to the failure codes takes it (failure_code in
// host_posix.h and host_win32.h).
enum class HostCall {
  drive_file,  // opening, deleting or renaming a file on the drive, or its temporary file
  folder,      // opening a folder to make a file in: a missing one is a path not found
  named_file,  // a file the command line names, its links followed
  program,     // starting a program, and entering the folder it starts in
  write,       // a write to or close of an open file: only a full disk is told apart
  flush,       // a flush to the disk: a file system that has no such flush is no failure
};

// --- Descriptors of the files the real file system opens ---------------------------------
// POSIX descriptors; on Windows C runtime descriptors in binary mode over the handles that
// the file system opened. They fail like ::read and ::write: -1 with errno.
ssize_t read(int fd, char* to, size_t n);
ssize_t write(int fd, const char* from, size_t n);
bool seek(int fd, uint64_t offset);
// The position the next read starts at, or -1.
int64_t position(int fd);
bool size(int fd, uint64_t& bytes);
// Whether the host path still names the file open on fd (false when it names another file
// or nothing).
bool names_file(const std::string& host, int fd);
// The failure code of a failed write or close with that errno: 61 for a full disk.
int write_error_code(int err);
// Flushes what was written through fd to the disk: 0 when done or when the file system
// has no such flush, 61 for a full disk, 75 for any other failure.
int flush_to_disk(int fd);

// --- The drive below a host directory ------------------------------------------------------
enum class EntryType { regular, directory, other };

// Where the DOS path's components lead below the root.
struct Entry {
  bool is_root = false;
  bool parent_found = true;  // every directory above the last component exists
  bool entry_found = false;  // the last component names an entry of its directory
  bool exists = false;       // ... and that entry can be examined (not a dangling link)
  // The last component is a name the host can give a file (no NUL byte, nothing that
  // Windows refuses in a name).
  bool nameable = true;
  // The entry's host path; for an entry not found, the new name in upper case.
  std::string host;
  // The host path of the folder that holds it (when the parent was found).
  std::string dir;
  EntryType type = EntryType::other;
  // Marked read-only on the host (no write permission bits, the read-only attribute).
  bool write_protected = false;
};

// The root as the backend keeps it, from the host directory it was given.
std::string normalise_root(std::string root);
// parts: the components of the DOS path, as split_dos_path gives them.
Entry resolve(const std::string& root, const std::vector<std::string>& parts);
// Whether this process may not write the existing file (beyond its protection mark).
bool write_refused(const std::string& host);
// Whether files may not be made, deleted or renamed in the folder: a folder that cannot be
// examined is not, so that the operation itself says what is wrong.
bool folder_read_only(const std::string& host_dir);
// The names in the host folder (empty when it cannot be listed).
std::vector<std::string> folder_names(const std::string& host_dir);
// Whether no process with this id runs on the host.
bool process_gone(unsigned long pid);
// The host path that the DOS path's components stand for, for messages: the components
// that exist by their host names, the rest as new names would be made.
std::string name_below(const std::string& root, const std::vector<std::string>& parts);
// Opens an existing regular file for reading. Throws Failure with the code of the failure.
Descriptor open_file(const std::string& host);
void remove_file(const std::string& host);
// Puts `from` in place of `to` in one step, replacing `to` when it exists.
void replace_file(const std::string& from, const std::string& to);
// Whether two host paths name one file: the same file where both exist (links followed),
// or else the same name (case-blind, as on the drive) in the same folder.
bool same_host_file(const std::string& a, const std::string& b);

// --- Replacement files -----------------------------------------------------------------------
// What stands at a replacement's target: refused with 75 when it is a directory, a
// read-only file or anything else than a file, as deleting it would be. A symbolic link is
// no obstacle whatever it leads to: the rename takes the place of the link itself. True
// when something stands at the name.
bool check_target(const std::string& host);
// The host folder and the name of a host path ("" for the folder of "/NAME" on POSIX).
std::pair<std::string, std::string> split_host_path(const std::string& host);

// A temporary file beside its target, made exclusively under a name of this process's own
// (so that a file or a link left at it by another run is never opened, followed or
// emptied), with the old file's permissions where the host keeps them.
class Replacement {
 public:
  virtual ~Replacement() = default;  // deletes the temporary file unless it was put in place
  // The temporary file's descriptor, which the writer owns and closes before
  // put_in_place or the destruction.
  virtual int fd() const = 0;
  // A descriptor of its own that reads the temporary file from its start, which the
  // caller owns and closes before put_in_place or the destruction.
  virtual Descriptor open_for_reading() = 0;
  // Checks the target again (what stands there now), renames the temporary file over it
  // in one step and flushes the folder; a failed flush of the folder after the rename is
  // no failure (the new file is in place, and a power cut leaves the old or the new one)
  // and gives false.
  virtual bool put_in_place() = 0;
};
// In the host folder `dir`, after check_target and a refusal (75) when the folder is
// read-only.
std::unique_ptr<Replacement> begin_replacement(const std::string& dir, const std::string& name);

// --- Files the command line names (the web page and the JSON) ---------------------------
// What a path the user gave stands for. Unlike the drive's own files these follow symbolic
// links: a published page is often a link into the site's folder, and its target is what
// the user means.
struct OutputTarget {
  enum class Kind {
    file,        // a regular file, or nothing yet: `path` is replaced (a link's final target)
    descriptor,  // one of this process's open descriptors (standard output): `fd`
    special,     // a FIFO, a device: `path` is opened and written as it is, never replaced
  } kind = Kind::file;
  std::string path;
  int fd = -1;
};
// Throws Failure with a detail: 75 for a folder (or a link to one), 76 for a link that
// leads nowhere or round in a loop.
OutputTarget output_target(const std::string& host_path);
// Opens a special file for writing without creating or emptying it and writes the bytes.
// Throws Failure with the code of the failure.
void write_special(const std::string& host_path, std::string_view bytes);
// Writes the bytes to the descriptor as they are (on Windows in binary mode).
void write_descriptor(int fd, std::string_view bytes);

// --- The terminal ---------------------------------------------------------------------------
// Whether fd is a terminal (on Windows a console); rows and cols get the size of its
// window, or stay as they are when it cannot be told.
bool terminal_size(int fd, int& rows, int& cols);
// Writes all of the bytes unless the descriptor fails; false on a failure.
bool write_fully(int fd, const char* data, size_t n);
// Nanoseconds of a monotonic clock, cheap enough to read on every screen write.
uint64_t steady_ns();
// The screen drawn on standard output, which terminal_size took for a terminal, laid out
// as choose_screen said; nothing when the terminal cannot take the screen after all (a
// Windows console without virtual-terminal sequences), with one line on standard error.
std::unique_ptr<TerminalScreen> open_terminal(const TerminalLayout& layout);

inline constexpr int stdout_fd = 1;
inline constexpr int stderr_fd = 2;

}  // namespace host
}  // namespace vortalux
