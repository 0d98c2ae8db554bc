#include "platform/text_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define VORTALUX_AVX2_SKIP 1
#endif

namespace vortalux {

namespace {

constexpr char ctrl_z = 0x1A;

#ifdef VORTALUX_AVX2_SKIP
// One bit per byte of a 64-byte block: the line ends (CR, and Ctrl-Z, which ends the
// data) and the probe bytes (and Ctrl-Z).
struct BlockBits {
  uint64_t stops;
  uint64_t probes;
};

// The block's bits with 32 bytes per compare, where the processor has them: the search
// for the probe passes through most of a long file.
__attribute__((target("avx2"))) BlockBits block_bits_avx2(const char* p, char probe) {
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i z = _mm256_set1_epi8(ctrl_z);
  const __m256i pr = _mm256_set1_epi8(probe);
  BlockBits bits{0, 0};
  for (int i = 0; i < 2; ++i) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * i));
    __m256i is_z = _mm256_cmpeq_epi8(v, z);
    __m256i s = _mm256_or_si256(_mm256_cmpeq_epi8(v, cr), is_z);
    __m256i q = _mm256_or_si256(_mm256_cmpeq_epi8(v, pr), is_z);
    bits.stops |= static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(s))) << (32 * i);
    bits.probes |= static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(q))) << (32 * i);
  }
  return bits;
}

// The first 64-byte block from base on (below limit) that holds a or b, or limit.
__attribute__((target("avx2"))) size_t skip_blocks_avx2(const char* buf, size_t base,
                                                         size_t limit, char a, char b) {
  const __m256i va = _mm256_set1_epi8(a);
  const __m256i vb = _mm256_set1_epi8(b);
  for (; base < limit; base += 64) {
    __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(buf + base));
    __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(buf + base + 32));
    __m256i hit = _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(v0, va), _mm256_cmpeq_epi8(v0, vb)),
                                  _mm256_or_si256(_mm256_cmpeq_epi8(v1, va), _mm256_cmpeq_epi8(v1, vb)));
    if (!_mm256_testz_si256(hit, hit)) return base;
  }
  return limit;
}

const bool have_avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                       __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
#endif

// The offset of the lowest set bit of m; any offset when m is 0, without a test of it
// that would cost a branch.
inline unsigned low_bit(uint64_t m) {
  return static_cast<unsigned>(__builtin_ctzll(m | uint64_t{1} << 63));
}

// Writes the offsets of the set bits of m, plus off, at out and moves out past them.
// The first writes are made whatever the count, so that the usual one or two bits cost
// no branch; out has room for 64 entries past its end of use.
__attribute__((always_inline)) inline void flatten(uint16_t*& out, uint64_t m, unsigned off) {
  const int n = std::popcount(m);
  uint16_t* o = out;
  o[0] = static_cast<uint16_t>(off + low_bit(m));
  m &= m - 1;
  o[1] = static_cast<uint16_t>(off + low_bit(m));
  m &= m - 1;
  o[2] = static_cast<uint16_t>(off + low_bit(m));
  m &= m - 1;
  o[3] = static_cast<uint16_t>(off + low_bit(m));
  if (n > 4) {
    m &= m - 1;
    for (int i = 4; i < n; ++i) {
      o[i] = static_cast<uint16_t>(off + low_bit(m));
      m &= m - 1;
    }
  }
  out += n;
}

// The CRs of a 64-byte block, one bit per byte; z gathers the Ctrl-Z bytes, whose
// places only matter in the rare stretch that holds one.
struct SseBlock {
#ifdef __SSE2__
  __m128i z = _mm_setzero_si128();
  uint64_t operator()(const char* p) {
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i cz = _mm_set1_epi8(ctrl_z);
    uint64_t m = 0;
    for (int i = 0; i < 4; ++i) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
      z = _mm_or_si128(z, _mm_cmpeq_epi8(v, cz));
      m |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cr))))
           << (16 * i);
    }
    return m;
  }
  bool saw_ctrl_z() const { return _mm_movemask_epi8(z) != 0; }
#else
  bool any = false;
  uint64_t operator()(const char* p) {
    uint64_t m = 0;
    for (int i = 0; i < 64; ++i) {
      m |= static_cast<uint64_t>(p[i] == '\r') << i;
      any |= p[i] == ctrl_z;
    }
    return m;
  }
  bool saw_ctrl_z() const { return any; }
#endif
};

#ifdef VORTALUX_AVX2_SKIP
struct AvxBlock {
  __m256i z;
  __attribute__((target("avx2"))) AvxBlock() : z(_mm256_setzero_si256()) {}
  __attribute__((target("avx2"))) uint64_t operator()(const char* p) {
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i cz = _mm256_set1_epi8(ctrl_z);
    __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    z = _mm256_or_si256(z, _mm256_or_si256(_mm256_cmpeq_epi8(v0, cz), _mm256_cmpeq_epi8(v1, cz)));
    uint64_t lo = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v0, cr)));
    uint64_t hi = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v1, cr)));
    return lo | hi << 32;
  }
  __attribute__((target("avx2"))) bool saw_ctrl_z() const { return !_mm256_testz_si256(z, z); }
};
#endif

struct Batch {
  size_t base;     // the block that holds `from`
  uint32_t lines;  // the CRs found
};

// The CRs in [from, limit) before any Ctrl-Z, as offsets from the block that holds from.
template <class Block>
__attribute__((always_inline)) inline Batch find_crs(const char* buf, size_t from, size_t limit,
                                                     uint16_t* stops, Block& block) {
  const size_t first = from & ~size_t{63};
  uint16_t* sp = stops;
  uint64_t valid = ~uint64_t{0} << (from - first);
  for (size_t base = first; base < limit; base += 64) {
    flatten(sp, block(buf + base) & valid, static_cast<unsigned>(base - first));
    valid = ~uint64_t{0};
  }
  // The last block may reach past limit, and a Ctrl-Z ends the data.
  if (block.saw_ctrl_z()) {
    const void* z = std::memchr(buf + from, ctrl_z, limit - from);
    if (z != nullptr) limit = static_cast<size_t>(static_cast<const char*>(z) - buf);
  }
  while (sp != stops && first + sp[-1] >= limit) --sp;
  return {first, static_cast<uint32_t>(sp - stops)};
}

Batch find_crs_sse2(const char* buf, size_t from, size_t limit, uint16_t* stops) {
  SseBlock block;
  return find_crs(buf, from, limit, stops, block);
}

#ifdef VORTALUX_AVX2_SKIP
// The bit counts and searches get their own instructions too, which every processor
// with AVX2 has.
__attribute__((target("avx2,bmi,bmi2,popcnt"))) Batch find_crs_avx2(const char* buf,
                                                                      size_t from, size_t limit,
                                                                      uint16_t* stops) {
  AvxBlock block;
  return find_crs(buf, from, limit, stops, block);
}
#endif

}  // namespace

TextReader::TextReader(InputFile& file, size_t buffer_size, Search search)
    : file_(file),
      chunk_(std::max<size_t>(buffer_size, 1)),
      // Zeroed, so that the slack a block read passes over never holds undefined bytes,
      // and buf_[end_] is never an LF.
      storage_(new char[front + chunk_ + 2 * block]()),
      buf_(storage_.get() + (block - reinterpret_cast<uintptr_t>(storage_.get()) % block)),
      stops_(new uint16_t[stretch + 2 * block]) {
  pos_ = end_ = front;
  consumed_ = 0 - static_cast<uint64_t>(front);
#ifdef VORTALUX_AVX2_SKIP
  wide_ = search == Search::widest && have_avx2;
#else
  (void)search;
#endif
}

bool TextReader::refill(size_t keep_from) {
  // The kept bytes (part of a line, fewer than 255) go just before `front`, so that every
  // read lands on a block boundary: the system copies into aligned memory faster.
  size_t keep = end_ - keep_from;
  size_t to = front - keep;
  if (keep != 0 && keep_from != to) std::memmove(buf_ + to, buf_ + keep_from, keep);
  consumed_ += keep_from - to;  // modulo 2^64: buf_[i] is the byte at consumed_ + i
  pos_ = to;
  end_ = front;
  buf_[end_] = 0;
  mask_base_ = probe_base_ = no_block;
  probe_hint_ = no_block;
  idx_ = count_ = filled_ = 0;
  if (eof_) return false;
  size_t n = file_.read(buf_ + front, chunk_);
  if (n == 0) {
    eof_ = true;
    return false;
  }
  end_ = front + n;
  buf_[end_] = 0;
  return true;
}

bool TextReader::next_line_slow(std::string_view& line) {
  if (idx_ < filled_ && (idx_ < count_ || cut_line_)) {
    // A line of the batch that the fast path leaves, or the rest of one cut at 255: it
    // ends at the CR at e, with no Ctrl-Z before it.
    const size_t e = batch_base_ + stops_[idx_];
    size_t s = pos_;
    if (cut_line_) {
      cut_line_ = false;
      if (s == e) {
        // The CR right after a cut ends the cut line.
        pos_ = e + 1;
        skip_lf_ = true;
        ++idx_;
        count_ = filled_;
        return next_line(line);
      }
    } else {
      while (buf_[s] == '\n') ++s;  // a run of LFs, which stops at e at the latest
    }
    if (e - s < max_line) {
      line = std::string_view(buf_ + s, e - s);
      pos_ = e + 1;
      skip_lf_ = true;
      ++idx_;
      count_ = filled_;
      return true;
    }
    line = std::string_view(buf_ + s, max_line);
    pos_ = s + max_line;
    skip_lf_ = false;
    cut_line_ = true;
    count_ = 0;  // until the rest of the line is read
    return true;
  }
  // A batch begins after a line end (the first line of the file, whose LFs are its own,
  // is read directly).
  if (idx_ >= filled_ && skip_lf_ && !cut_line_ && pos_ < end_) {
    fill_batch();
    if (idx_ < count_) return next_line(line);
  }
  bool got = read_direct(line);
  if (filled_ != 0) resync();
  return got;
}

void TextReader::fill_batch() {
  const size_t limit = std::min(end_, (pos_ & ~(block - 1)) + stretch);
  Batch b;
#ifdef VORTALUX_AVX2_SKIP
  if (wide_) {
    b = find_crs_avx2(buf_, pos_, limit, stops_.get());
  } else
#endif
    b = find_crs_sse2(buf_, pos_, limit, stops_.get());
  batch_base_ = b.base;
  idx_ = 0;
  count_ = filled_ = b.lines;
}

void TextReader::resync() {
  if (cut_line_) {
    count_ = 0;  // the rest of the line ends at the stop of the line at idx_
    return;
  }
  if (skip_lf_ && pos_ > batch_base_) {
    // pos_ follows the CR at c: the batch goes on from the line after it, if c is one of
    // its stops.
    const size_t c = pos_ - 1 - batch_base_;
    uint32_t j = idx_;
    if (j > 0 && stops_[j - 1] == c) {
      count_ = filled_;
      return;
    }
    while (j < filled_ && stops_[j] < c) ++j;
    if (j < filled_ && stops_[j] == c) {
      idx_ = j + 1;
      count_ = filled_;
      return;
    }
  }
  idx_ = count_ = filled_ = 0;
}

bool TextReader::read_general(std::string_view& line) {
  // A line that ends at a CR in a later block of the buffer.
  if (!cut_line_ && !skip_lf_ && pos_ + max_line <= end_) {
    size_t stop = find_stop(pos_, pos_ + max_line);
    if (stop < pos_ + max_line && buf_[stop] == '\r') {
      line = std::string_view(buf_ + pos_, stop - pos_);
      pos_ = stop + 1;
      skip_lf_ = true;
      return true;
    }
  }
  // Pass over what ended the previous line.
  for (;;) {
    if (pos_ == end_ && !refill(pos_)) return false;
    char c = buf_[pos_];
    if (cut_line_) {
      cut_line_ = false;
      if (c == '\r') {
        ++pos_;
        skip_lf_ = true;
        continue;
      }
    }
    if (skip_lf_ && c == '\n') {
      ++pos_;
      continue;
    }
    skip_lf_ = false;
    break;
  }

  size_t start = pos_;
  size_t scanned = pos_;  // the bytes before this hold no CR and no Ctrl-Z
  for (;;) {
    size_t limit = std::min(end_, start + max_line);
    size_t stop = find_stop(scanned, limit);
    if (stop < limit) {
      if (buf_[stop] == '\r') {
        line = std::string_view(buf_ + start, stop - start);
        pos_ = stop + 1;
        skip_lf_ = true;
        return true;
      }
      // Ctrl-Z: the data ends here (and buf_[end_] is no LF).
      end_ = limit = stop;
      eof_ = true;
    }
    if (limit - start == max_line) {
      line = std::string_view(buf_ + start, max_line);
      pos_ = limit;
      cut_line_ = true;
      return true;
    }
    // The line goes on past the buffer: keep it (fewer than 255 bytes) and read more.
    size_t have = end_ - start;
    bool more = refill(start);
    start = pos_;  // where the kept part now begins
    if (!more) {
      line = std::string_view(buf_ + start, have);  // the last line, without a CR
      pos_ = end_;
      return have != 0;
    }
    scanned = start + have;
  }
}

uint64_t TextReader::load_block(size_t base, char probe) {
#ifdef VORTALUX_AVX2_SKIP
  if (wide_) {
    BlockBits bits = block_bits_avx2(buf_ + base, probe);
    mask_ = bits.stops;
    probe_mask_ = bits.probes;
  } else
#endif
  {
    mask_ = stop_mask(base);
    probe_mask_ = block_mask(base, probe, ctrl_z);
  }
  mask_base_ = probe_base_ = base;
  probe_ = probe;
  return probe_mask_;
}

size_t TextReader::find_probe(size_t from, size_t limit, char probe) {
  if (from >= limit) return limit;
  size_t base = from & ~(block - 1);
  uint64_t m = base == probe_base_ && probe == probe_ ? probe_mask_ : load_block(base, probe);
  m &= ~uint64_t{0} << (from - base);
  while (m == 0) {
    // Most blocks hold neither byte: one test for the whole block.
#ifdef VORTALUX_AVX2_SKIP
    if (wide_) {
      base = skip_blocks_avx2(buf_, base + block, limit, probe, ctrl_z);
      if (base >= limit) return limit;
    } else
#endif
    do {
      base += block;
      if (base >= limit) return limit;
    } while (!block_holds(base, probe, ctrl_z));
    m = load_block(base, probe);
  }
  size_t at = base + static_cast<size_t>(std::countr_zero(m));
  return at < limit ? at : limit;
}

size_t TextReader::last_cr(size_t from, size_t to) {
  if (from >= to) return no_block;
  // The stop masks serve: there is no Ctrl-Z before `to`. The last block read is the one
  // that the search for the end of the line starts in.
  size_t base = (to - 1) & ~(block - 1);
  if (base != mask_base_) {
    mask_base_ = base;
    mask_ = stop_mask(base);
  }
  uint64_t m = mask_;
  size_t top = to - base;  // 1..64 bits of this block lie below `to`
  if (top < block) m &= (uint64_t{1} << top) - 1;
  for (;;) {
    if (base < from) m &= ~uint64_t{0} << (from - base);
    if (m != 0) return base + 63 - static_cast<size_t>(std::countl_zero(m));
    if (base <= from) return no_block;
    base -= block;
    m = stop_mask(base);
  }
}

bool TextReader::next_line_holding(std::string_view& line, char probe) {
  if (cut_line_ || pos_ >= end_ || (probe_hint_ != no_block && pos_ < probe_hint_)) {
    return next_one(line);
  }
  idx_ = count_ = filled_ = 0;  // the search moves pos_ past lines the batch holds
  // The first probe (or Ctrl-Z) from here; every line that ends before it is passed over.
  const size_t q = find_probe(pos_, end_, probe);
  // The CR before q, most often in q's own block, whose stops the search has at hand.
  size_t cr = no_block;
  const size_t qbase = q & ~(block - 1);
  if (q < end_ && qbase == mask_base_ && qbase > pos_) {
    uint64_t below = mask_ & ((uint64_t{1} << (q - qbase)) - 1);
    if (below != 0) cr = qbase + 63 - static_cast<size_t>(std::countl_zero(below));
  }
  if (cr == no_block) cr = last_cr(pos_, q);
  if (cr == no_block) {
    probe_hint_ = q;  // q lies in the line at pos_, or past it with no line end between
    return next_one(line);
  }
  pos_ = cr + 1;
  skip_lf_ = true;
  if (q < end_ && buf_[q] == probe) {
    // The line that holds q begins after the CR and its LFs, or at a multiple of 255
    // characters from there when the text up to the next CR is longer.
    size_t s = pos_;
    while (buf_[s] == '\n') ++s;  // stops at the CR at the latest
    size_t piece = q - s < max_line ? s : s + (q - s) / max_line * max_line;
    size_t limit = std::min(end_, piece + max_line);
    size_t e = find_stop(q, limit);
    if (e < limit && buf_[e] == '\r') {
      line = std::string_view(buf_ + piece, e - piece);
      pos_ = e + 1;
      return true;
    }
    if (e == piece + max_line) {
      // 255 characters without a CR: the line is cut there, as next_line cuts it.
      line = std::string_view(buf_ + piece, max_line);
      pos_ = e;
      skip_lf_ = false;
      cut_line_ = true;
      return true;
    }
    // A Ctrl-Z, or a line that goes on past the buffer: read as usual from its start.
  }
  return next_one(line);
}

}  // namespace vortalux
