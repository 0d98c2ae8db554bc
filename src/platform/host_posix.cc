#include "platform/host_posix.h"

#include <cerrno>

#include "platform/failure.h"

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

}  // namespace vortalux::posix
