#include "platform/host_posix.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>

#include "platform/failure.h"

extern char** environ;

namespace vortalux::posix {

namespace {

// Each error once, with its code for each kind of call (in the order of HostCall). A
// start of a program reads the errors as DOS's start of a program does: no memory for it
// is 8; a file system's own refusals (a read-only or full disk, a busy file) never come
// from a start, and one that does is the device's. A file the command line names is
// missing by its path (3), and fails for reasons of its own only where the open of a
// drive's file would be refused.
struct ErrorCodes {
  int err;
  int by_call[6];
};
constexpr int missing = code::file_not_found, no_path = code::path_not_found,
              denied = code::path_file_access_error, full = code::disk_full, io = code::device_io_error,
              memory = code::table_too_large, none = 0;
constexpr ErrorCodes error_codes[] = {
    //             file     folder   named    program  write  flush
    {ENOENT,       {missing, no_path, no_path, missing, io,   denied}},
    {ENOTDIR,      {no_path, no_path, no_path, no_path, io,   denied}},
    {ENAMETOOLONG, {no_path, no_path, no_path, no_path, io,   denied}},
    {ELOOP,        {no_path, no_path, no_path, no_path, io,   denied}},
    {EACCES,       {denied,  denied,  denied,  denied,  io,   denied}},
    {EPERM,        {denied,  denied,  denied,  denied,  io,   denied}},
    {EISDIR,       {denied,  denied,  denied,  denied,  io,   denied}},
    {ETXTBSY,      {denied,  denied,  io,      denied,  io,   denied}},
    {EROFS,        {denied,  denied,  denied,  io,      io,   denied}},
    {EBUSY,        {denied,  denied,  denied,  io,      io,   denied}},
    {ENXIO,        {denied,  denied,  denied,  io,      io,   denied}},
    {EWOULDBLOCK,  {denied,  denied,  io,      io,      io,   denied}},
    {ENOTEMPTY,    {denied,  denied,  io,      io,      io,   denied}},
    {EEXIST,       {denied,  denied,  io,      io,      io,   denied}},
    {EXDEV,        {denied,  denied,  io,      io,      io,   denied}},
    {EINVAL,       {denied,  denied,  io,      io,      io,   none}},
    {ENOSPC,       {full,    full,    full,    io,      full, full}},
    {EDQUOT,       {full,    full,    io,      io,      full, full}},
    {EFBIG,        {io,      io,      io,      io,      full, denied}},
    {ENOMEM,       {io,      io,      io,      memory,  io,   denied}},
    {E2BIG,        {io,      io,      io,      memory,  io,   denied}},
    {ENOEXEC,      {io,      io,      io,      denied,  io,   denied}},
    {ENOSYS,       {io,      io,      io,      io,      io,   none}},
    {ENOTSUP,      {io,      io,      io,      io,      io,   none}},
#if EOPNOTSUPP != ENOTSUP
    {EOPNOTSUPP,   {io,      io,      io,      io,      io,   none}},
#endif
};
// Any other error: the device's, and a flush that fails is refused access.
constexpr int other_codes[6] = {io, io, io, io, io, denied};

}  // namespace

int failure_code(int err, host::HostCall call) {
  auto column = static_cast<size_t>(call);
  for (const ErrorCodes& e : error_codes) {
    if (e.err == err) return e.by_call[column];
  }
  return other_codes[column];
}

Pipe make_pipe() {
  int p[2];
  if (pipe2(p, O_CLOEXEC) != 0) return Pipe{{}, {}, errno};
  Pipe made{host::Descriptor(p[0]), host::Descriptor(p[1])};
  for (host::Descriptor* end : {&made.read, &made.write}) {
    if (end->get() > 2) continue;
    int moved = fcntl(end->get(), F_DUPFD_CLOEXEC, 3);
    if (moved < 0) return Pipe{{}, {}, errno};  // the ends made are closed on the way out
    end->reset(moved);
  }
  return made;
}

std::vector<char*> exec_arguments(std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return argv;
}

Started spawn_program(std::vector<std::string> args, const ChildStreams& streams) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const int given[3] = {streams.input, streams.output, streams.error};
  for (int target = 0; target < 3; ++target) {
    if (given[target] >= 0) {
      posix_spawn_file_actions_adddup2(&actions, given[target], target);
    } else {
      posix_spawn_file_actions_addopen(&actions, target, "/dev/null", target == 0 ? O_RDONLY : O_WRONLY, 0);
    }
  }
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attr, &signals);
  sigaddset(&signals, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &signals);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::vector<char*> argv = exec_arguments(args);
  Started started;
  started.error = posix_spawnp(&started.pid, args[0].c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (started.error != 0) started.pid = -1;
  return started;
}

}  // namespace vortalux::posix
