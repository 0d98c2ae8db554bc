// What the POSIX backends share: the failure codes of the system's errors, pipes, and the
// start of a child program. Included by the *_posix.cc files only.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/host_io.h"
#include "platform/owned.h"

namespace vortalux::posix {

// The failure code of a call that failed with errno `err`, by what the call was doing
// (the one map of this host's errors: see HostCall). 0 for a flush that the file system
// does not have.
int failure_code(int err, host::HostCall call);

// Both ends of a pipe, above the standard descriptors (so that a child's redirections
// cannot clash with them when this process runs with a standard descriptor closed) and
// closed in any program started.
struct Pipe {
  host::Descriptor read;
  host::Descriptor write;
  int error = 0;  // the errno of a pipe that could not be made; both ends are then empty
};
Pipe make_pipe();

// The arguments as the exec family takes them: pointers into `args`, ended by a null one.
// Valid while `args` lives unchanged.
std::vector<char*> exec_arguments(std::vector<std::string>& args);

// The descriptors a started program gets as its standard input, output and error; -1
// gives it /dev/null instead.
struct ChildStreams {
  int input = -1;
  int output = -1;
  int error = -1;
};

struct Started {
  pid_t pid = -1;
  int error = 0;  // the errno of a refused start (no child then)
};
// Starts the program args[0] as a child, found on PATH as posix_spawnp finds it, with
// `args` as its arguments (args[0] first) and the streams given. It starts with nothing
// blocked and SIGPIPE at its default, whatever this process holds back or ignores.
Started spawn_program(std::vector<std::string> args, const ChildStreams& streams);

}  // namespace vortalux::posix
