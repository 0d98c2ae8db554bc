// GNU C library functions that the program's code uses and that Windows' C runtime lacks.
// The Windows build includes this header ahead of every source file.
#pragma once

#ifdef __cplusplus
#include <cstddef>

// The last byte c in the n bytes at s, or null.
inline void* memrchr(const void* s, int c, std::size_t n) {
  const unsigned char* p = static_cast<const unsigned char*>(s) + n;
  while (n-- > 0) {
    if (*--p == static_cast<unsigned char>(c)) return const_cast<unsigned char*>(p);
  }
  return nullptr;
}
#endif
