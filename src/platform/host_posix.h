// What the POSIX backends share: the failure codes of the system's errors. Included by the
// *_posix.cc files only.
#pragma once

#include "platform/host_io.h"

namespace vortalux::posix {

// The failure code of a call that failed with errno `err`, by what the call was doing
// (the one map of this host's errors: see HostCall). 0 for a flush that the file system
// does not have.
int failure_code(int err, host::HostCall call);

}  // namespace vortalux::posix
