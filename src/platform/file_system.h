// The DOS drive as the program sees it: paths with backslashes and case-blind names,
// files opened for reading (text or byte-addressed), or written whole under a temporary
// name and put in place of the file they replace.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vortalux {

// A file open for reading. Reads are sequential from the current position; seek moves it.
class InputFile {
 public:
  virtual ~InputFile() = default;
  // Reads up to n bytes; returns how many were read (0 at the end). Failures throw.
  virtual size_t read(char* buf, size_t n) = 0;
  virtual void seek(uint64_t offset) = 0;
  virtual uint64_t size() = 0;
  // Fails with 62 when the file is no longer the one that was opened: smaller now than it
  // was at the open (cut short while it was read), or its name now given to another file
  // (rotated). A file that grew is unchanged: the board may append while it is read.
  virtual void check_unchanged() {}
};

// A file created (or emptied) for writing. Writes may be buffered; close() flushes and
// reports a failure (61 for a full disk) by throwing. The destructor closes silently.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  virtual void write(std::string_view bytes) = 0;
  virtual void close() = 0;
};

// A file written under a temporary name of its own beside the file it is to replace (its
// target) and put in the target's place only when it is complete, so that the target is
// at every moment either the old file whole or the new one whole, also after a power cut.
//
// finish() ends the writing: what is buffered is written out and the file's flush to the
// disk is begun, on a thread of its own where the host has one, so that the run goes on
// while the disk catches up. The file stays under its temporary name and can be read back.
// settle() waits for that flush; put_in_place() settles, renames the file over the target, then flushes the
// folder so that the rename itself is on the disk. commit() (and close(), which is the
// same) is the two in one. A failure before the rename (61 for a full disk, 57 or 75 for
// others) leaves the target as it was; a failed flush of the folder after it is no failure
// (the new file is in place) and makes put_in_place() return false. An object destroyed
// before it was put in place (a failed or interrupted run, or a failed commit) deletes its
// temporary file and leaves the target untouched.
class ReplacementFile : public OutputFile {
 public:
  virtual void finish() = 0;
  // The finished file from its start, under its temporary name. Finishes it first.
  virtual std::unique_ptr<InputFile> read_back() = 0;
  // Waits for the flush begun by finish() (finishing first when needed); its failure
  // (61 for a full disk) throws here, before anything is renamed.
  virtual void settle() = 0;
  // Settles the file first when it is not settled yet. True when the folder was flushed.
  virtual bool put_in_place() = 0;
  virtual void commit() {
    finish();
    put_in_place();
  }
  void close() final { commit(); }
};

// What a path names, for checks that must not change anything.
enum class PathKind { missing, file, read_only_file, directory };

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens an existing file for reading: 53 when it does not exist, 76 when a directory
  // of the path does not exist, 75 when it cannot be opened (a directory, no access).
  virtual std::unique_ptr<InputFile> open_read(std::string_view dos_path) = 0;
  // Deletes a file: 53 when it does not exist, 75 when it cannot be deleted.
  virtual void remove(std::string_view dos_path) = 0;
  virtual PathKind kind(std::string_view dos_path) = 0;
  // Begins the replacement of the file at dos_path: creates the temporary file in the
  // target's folder, exclusively and under a name no other file has, so that a name left
  // by an earlier run never stands in the way. What stands at the target's name is
  // checked first, by check_replaceable. The target need not exist; a new one gets its
  // name in upper case, an existing one keeps its name.
  virtual std::unique_ptr<ReplacementFile> replace(std::string_view dos_path) = 0;
  // What replace() would refuse for the target itself, checked without changing
  // anything: 76 when its folder does not exist, 75 when a directory or a read-only file
  // stands at the name (what deleting the old file would refuse). A symbolic link at the
  // name is no obstacle: the replacement takes the place of the link, never of what it
  // leads to.
  virtual void check_replaceable(std::string_view dos_path) = 0;
  // The host path that dos_path stands for, for messages: the components that exist by
  // their names on the host, the rest as a new name would be made; empty where the drive
  // is not on the host.
  // The temporary files in the folder at dos_path left by a run that is gone: names
  // "NAME.<id>.$$$" or "NAME.<id>-<n>.$$$" (see temporary_name) whose writer, the process
  // <id>, no longer runs. As DOS paths, for remove(); none where the drive cannot tell.
  virtual std::vector<std::string> stale_temporaries(std::string_view dos_path) {
    (void)dos_path;
    return {};
  }
  // Whether files can be made in the folder at dos_path (false when it is no folder).
  virtual bool folder_writable(std::string_view dos_path) { return kind(dos_path) == PathKind::directory; }
  virtual std::string host_name(std::string_view dos_path) {
    (void)dos_path;
    return {};
  }
};

// The file wrapped so that a failure of its reads, writes or close names dos_path.
std::unique_ptr<InputFile> naming_path(std::unique_ptr<InputFile> file, std::string dos_path);
std::unique_ptr<OutputFile> naming_path(std::unique_ptr<OutputFile> file, std::string dos_path);
// A replacement's failures name its target.
std::unique_ptr<ReplacementFile> naming_path(std::unique_ptr<ReplacementFile> file, std::string dos_path);

}  // namespace vortalux
