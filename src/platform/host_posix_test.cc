/*
 * Checks the helpers shared by the POSIX backends against the real system: descriptor ownership,
 * the error map, pipes and the start of a child. The spawn tests run small system programs whose
 * streams are pipes from make_pipe, then judge them by what arrives there and by the wait status.
 * Such a test closes its own copies of the child's ends before reading, since a pipe ends only
 * when its last writer is gone.
 */
#include "platform/host_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <sstream>
#include <string>

#include "platform/failure.h"

namespace vortalux {
namespace {

using host::Descriptor;
using host::HostCall;

// F_GETFD changes nothing and fails for a number that is not open, so it can be asked about a
// descriptor that has just been closed.
bool is_open(int fd) { return fcntl(fd, F_GETFD) != -1; }

// The caller owns the plain number returned; nothing closes it until a Descriptor takes it over.
int open_null() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }

TEST(Descriptor, ClosesTheSystemsDescriptor) {
  int fd = open_null(), kept = open_null();
  ASSERT_GE(fd, 0);
  ASSERT_GE(kept, 0);
  {
    Descriptor closing(fd);
    Descriptor released(kept);
    // release gives the number up without closing it, so `kept` must outlive the block while `fd`
    // is closed with its owner.
    EXPECT_EQ(released.release(), kept);
  }
  EXPECT_FALSE(is_open(fd));
  EXPECT_TRUE(is_open(kept));
  Descriptor again(kept);
  EXPECT_EQ(again.close(), 0);
  EXPECT_FALSE(is_open(kept));
}

TEST(FailureCode, OneErrorByWhatTheCallWasDoing) {
  struct Case {
    int err;
    HostCall call;
    int code;
  } cases[] = {
      // A missing file on the drive is 2; a missing folder or named file is a path (3).
      {ENOENT, HostCall::drive_file, code::file_not_found},
      {ENOENT, HostCall::folder, code::path_not_found},
      {ENOENT, HostCall::named_file, code::path_not_found},
      {ENOENT, HostCall::program, code::file_not_found},
      {ENOTDIR, HostCall::program, code::path_not_found},
      // A start of a program without the memory for it is 8, a file's open without it the
      // device's.
      {ENOMEM, HostCall::program, code::table_too_large},
      {E2BIG, HostCall::program, code::table_too_large},
      {ENOMEM, HostCall::drive_file, code::device_io_error},
      {ENOEXEC, HostCall::program, code::path_file_access_error},
      {EACCES, HostCall::drive_file, code::path_file_access_error},
      {EROFS, HostCall::drive_file, code::path_file_access_error},
      {EEXIST, HostCall::drive_file, code::path_file_access_error},
      {EINVAL, HostCall::program, code::device_io_error},
      // A full disk wherever a file is written.
      {ENOSPC, HostCall::drive_file, code::disk_full},
      {EDQUOT, HostCall::write, code::disk_full},
      {EFBIG, HostCall::write, code::disk_full},
      {EACCES, HostCall::write, code::device_io_error},
      // A file system without a flush to the disk is no failure; any other failed flush is
      // refused access.
      {EINVAL, HostCall::flush, 0},
      {ENOSYS, HostCall::flush, 0},
      {EOPNOTSUPP, HostCall::flush, 0},
      {ENOSPC, HostCall::flush, code::disk_full},
      {EIO, HostCall::flush, code::path_file_access_error},
      {EIO, HostCall::drive_file, code::device_io_error},
      {EIO, HostCall::program, code::device_io_error},
  };
  // EIO has no row in the table behind failure_code, so its three cases check the fallback row,
  // where a flush differs from the other calls.
  for (const Case& c : cases) {
    EXPECT_EQ(posix::failure_code(c.err, c.call), c.code)
        << "errno " << c.err << " in call " << static_cast<int>(c.call);
  }
}

// Runs with standard input and error closed, as a program may be started; both are put
// back before it returns.
template <typename F>
void without_standard_input_and_error(F f) {
  // The copies are taken while 0, 1 and 2 are in use, so they land above them. With 0 and 2 then
  // closed, the system hands out just those two numbers first, and a new pipe would get both.
  int in = dup(0), err = dup(2);
  ::close(0);
  ::close(2);
  f();
  dup2(in, 0);
  dup2(err, 2);
  ::close(in);
  ::close(err);
}

TEST(MakePipe, EndsAboveTheStandardDescriptors) {
  posix::Pipe p;
  without_standard_input_and_error([&] { p = posix::make_pipe(); });
  ASSERT_EQ(p.error, 0);
  EXPECT_GT(p.read.get(), 2);
  EXPECT_GT(p.write.get(), 2);
  EXPECT_TRUE(is_open(0) && is_open(2)) << "a standard descriptor was left to the pipe";
  // Ends that were moved are duplicates, and a plain duplicate loses close-on-exec; this holds
  // only because make_pipe moves them with F_DUPFD_CLOEXEC.
  EXPECT_EQ(fcntl(p.read.get(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
  EXPECT_EQ(fcntl(p.write.get(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
}

// Reads until the end of the stream, retrying a read broken off by a signal; another error ends it
// with the text so far. On a pipe it blocks while a write end is open anywhere, this process
// included.
std::string read_to_end(int fd) {
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR)) {
    if (n > 0) text.append(buf, static_cast<size_t>(n));
  }
  return text;
}

// Reaps the child, waiting again when a signal interrupts the wait. The result is the raw status,
// to be taken apart with WIFEXITED and WEXITSTATUS.
int wait_status(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

TEST(SpawnProgram, GivesTheChildTheStreamsOrDevNull) {
  posix::Pipe in = posix::make_pipe(), out = posix::make_pipe(), err = posix::make_pipe();
  ASSERT_EQ(in.error | out.error | err.error, 0);
  posix::Started child =
      posix::spawn_program({"sh", "-c", "read line; echo \"got $line\"; echo said >&2"},
                           {.input = in.read.get(), .output = out.write.get(), .error = err.write.get()});
  ASSERT_EQ(child.error, 0);
  in.read.reset();
  // Left open here, this copy of the write end would keep read_to_end waiting after the child has
  // ended.
  out.write.reset();
  err.write.reset();
  ASSERT_EQ(::write(in.write.get(), "hello\n", 6), 6);
  in.write.reset();
  // The streams can be read one after the other because the child writes only a few bytes to each;
  // output larger than a pipe holds would block it on the second while this side waits on the
  // first.
  EXPECT_EQ(read_to_end(out.read.get()), "got hello\n");
  EXPECT_EQ(read_to_end(err.read.get()), "said\n");
  int status = wait_status(child.pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  // Streams not given are /dev/null.
  posix::Started quiet = posix::spawn_program(
      {"sh", "-c", "for fd in 0 1 2; do [ \"$(readlink /proc/$$/fd/$fd)\" = /dev/null ] || exit 1; done"}, {});
  // The script asks for /proc/$$, the shell itself: within $(...) readlink has a pipe as its own
  // output, so /proc/self would show the wrong stream.
  ASSERT_EQ(quiet.error, 0);
  status = wait_status(quiet.pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a stream not given is not /dev/null";
}

TEST(SpawnProgram, TheChildStartsWithPlainSignals) {
  // This process ignores SIGPIPE and holds SIGTERM back; the child does neither.
  struct sigaction ignore {}, old_pipe {};
  // An ignored signal and a blocked mask both survive an exec, so without the spawn attributes the
  // child would inherit the two settings made here.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &old_pipe);
  sigset_t term, old_mask;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &term, &old_mask);
  posix::Pipe out = posix::make_pipe();
  ASSERT_EQ(out.error, 0);
  // grep is started directly, with no shell between, so /proc/self is the spawned child's own
  // state.
  posix::Started child =
      posix::spawn_program({"grep", "-E", "^Sig(Blk|Ign)", "/proc/self/status"}, {.output = out.write.get()});
  // The child took its settings at the start, so they can be put back now, ahead of the next
  // ASSERT, which returns from the test when it fails.
  sigaction(SIGPIPE, &old_pipe, nullptr);
  pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  ASSERT_EQ(child.error, 0);
  out.write.reset();
  std::istringstream signals(read_to_end(out.read.get()));
  int status = wait_status(child.pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::map<std::string, unsigned long long> masks;
  // A line such as "SigBlk: 0000000000004000" splits at the white space into a name that keeps its
  // colon and a hexadecimal mask.
  for (std::string name, mask; signals >> name >> mask;) masks[name] = std::stoull(mask, nullptr, 16);
  // Needed before the lookups below: indexing a map with an absent name yields 0, which would pass
  // as a clear mask.
  ASSERT_TRUE(masks.contains("SigBlk:") && masks.contains("SigIgn:")) << signals.str();
  // Signal n is bit n - 1: SIGTERM, 15, is 0x4000 and SIGPIPE, 13, is 0x1000.
  EXPECT_EQ(masks["SigBlk:"] & (1ull << (SIGTERM - 1)), 0u) << "SIGTERM held back in the child";
  EXPECT_EQ(masks["SigIgn:"] & (1ull << (SIGPIPE - 1)), 0u) << "SIGPIPE ignored in the child";
}

// The three cases are a path that leads nowhere, a bare name that the PATH search does not find,
// and a file that exists but cannot be executed.
TEST(SpawnProgram, ARefusedStartGivesItsError) {
  struct Case {
    const char* program;
    int err;
  } cases[] = {
      {"/nonexistent/folder/program", ENOENT},
      {"vortalux-no-such-program-on-path", ENOENT},
      {"/dev/null", EACCES},
  };
  for (const Case& c : cases) {
    posix::Started s = posix::spawn_program({c.program}, {});
    EXPECT_EQ(s.error, c.err) << c.program;
    EXPECT_EQ(s.pid, -1) << c.program;
  }
}

}  // namespace
}  // namespace vortalux
