/*
 * Finds names by linear probing in a table whose size is a power of two, so masking the hash gives
 * the starting slot. find tries the slot it last hit, then probes until a match or a free slot;
 * add probes to the first free slot and appends the name's bytes to names_. add does not look for
 * duplicates, so a find that returned 0 has to come first.
 */
#include "stats/name_index.h"

#include <cstring>

namespace vortalux {

namespace {

uint64_t load64(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

uint32_t load32(const char* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

uint64_t mix(uint64_t h) {
  h ^= h >> 32;
  h *= 0xd6e8feb86659fd93ull;
  h ^= h >> 32;
  h *= 0xd6e8feb86659fd93ull;
  return h ^ (h >> 32);
}

// Names are a few words long: the first and last eight bytes (overlapping when shorter)
// and every word between go into the hash, never a loop per byte.
uint64_t name_hash(std::string_view s) {
  const char* p = s.data();
  const size_t n = s.size();
  uint64_t h = 0x9e3779b97f4a7c15ull * (n + 1);
  if (n >= 8) {
    // For 20 bytes the loop mixes the words at 0 and 8, and the last word covers bytes 12 to 19.
    for (size_t i = 0; i + 8 < n; i += 8) h = mix(h ^ load64(p + i));
    h ^= load64(p + n - 8);
  } else if (n >= 4) {
    h ^= load32(p) | static_cast<uint64_t>(load32(p + n - 4)) << 32;
  } else if (n > 0) {
    // First, middle and last byte cover every byte of a name of one to three.
    h ^= static_cast<uint8_t>(p[0]) | static_cast<uint64_t>(static_cast<uint8_t>(p[n / 2])) << 8 |
         static_cast<uint64_t>(static_cast<uint8_t>(p[n - 1])) << 16;
  }
  return mix(h);
}

// Names are short: compared a word at a time in place of a library call.
bool same_bytes(const char* a, const char* b, size_t n) {
  if (n >= 8) {
    for (size_t i = 0; i + 8 < n; i += 8) {
      if (load64(a + i) != load64(b + i)) return false;
    }
    return load64(a + n - 8) == load64(b + n - 8);
  }
  if (n >= 4) return load32(a) == load32(b) && load32(a + n - 4) == load32(b + n - 4);
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace

bool NameIndex::holds(const Slot& s, uint64_t hash, std::string_view name) const {
  return s.hash == hash && s.length == name.size() &&
         same_bytes(names_.data() + s.offset, name.data(), name.size());
}

long long NameIndex::find(std::string_view name) {
  const Slot& last = slots_[last_];
  if (last.index != 0 && last.length == name.size() &&
      same_bytes(names_.data() + last.offset, name.data(), name.size())) {
    return last.index;
  }
  const uint64_t hash = name_hash(name);
  const size_t mask = slots_.size() - 1;
  // Ends because add keeps at least half the slots free.
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (s.index == 0) return 0;
    if (holds(s, hash, name)) {
      last_ = i;
      return s.index;
    }
  }
}

void NameIndex::add(std::string_view name, long long index) {
  // With 64 slots, the 33rd name doubles the table before it is placed.
  if (2 * (count_ + 1) > slots_.size()) grow();
  const uint64_t hash = name_hash(name);
  const size_t mask = slots_.size() - 1;
  size_t i = hash & mask;
  while (slots_[i].index != 0) i = (i + 1) & mask;
  // The offset is taken before the append, and stays valid when names_ reallocates, as a pointer
  // would not.
  slots_[i] = Slot{hash, names_.size(), name.size(), index};
  names_.append(name);
  ++count_;
}

void NameIndex::grow() {
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  const size_t mask = slots_.size() - 1;
  // Stored hashes are enough to place the slots again; names_ is untouched.
  for (const Slot& s : old) {
    if (s.index == 0) continue;
    size_t i = s.hash & mask;
    while (slots_[i].index != 0) i = (i + 1) & mask;
    slots_[i] = s;
  }
  last_ = 0;
}

}  // namespace vortalux
