// Host resources that one owner closes: descriptors here, Windows handles in host_win32.h.
// The platform's own: no other layer opens them.
#pragma once

#include <utility>

namespace vortalux::host {

// Closes what it holds once, when it goes or is reset: moved, never copied, so that no
// path of the code closes a resource twice or forgets one. Traits give the Value, the
// value that stands for none (`empty`), whether a value is none, and the close (0, or
// the error it gave).
template <typename Traits>
class Owned {
 public:
  using Value = typename Traits::Value;

  Owned() = default;
  explicit Owned(Value v) : v_(v) {}
  Owned(Owned&& other) noexcept : v_(other.release()) {}
  Owned& operator=(Owned&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  ~Owned() { reset(); }

  Value get() const { return v_; }
  explicit operator bool() const { return !Traits::none(v_); }
  // Gives it up without closing it; the caller owns it.
  Value release() { return std::exchange(v_, Traits::empty); }
  // Closes the one held (a failure of that close is not looked at) and holds v.
  void reset(Value v = Traits::empty) {
    Value old = std::exchange(v_, v);
    if (!Traits::none(old) && old != v) Traits::close(old);
  }
  // Closes it now: 0, or the error of the failed close. Holds none after it, whatever the
  // close gave; closing none gives 0.
  int close() { return Traits::none(v_) ? 0 : Traits::close(release()); }

 private:
  Value v_ = Traits::empty;
};

// 0, or the errno of a failed close (the last write-back of the data can fail there).
// Defined with the host's file system.
int close(int fd);

struct DescriptorTraits {
  using Value = int;
  static constexpr int empty = -1;
  static bool none(int fd) { return fd < 0; }
  static int close(int fd) { return host::close(fd); }
};
// An open descriptor: on POSIX hosts a descriptor of the system, on Windows one of the C
// runtime over a handle.
using Descriptor = Owned<DescriptorTraits>;

}  // namespace vortalux::host
