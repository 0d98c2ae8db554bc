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

const bool have_avx2 = __builtin_cpu_supports("avx2");
#endif

}  // namespace

TextReader::TextReader(InputFile& file, size_t buffer_size, Search search)
    : file_(file),
      chunk_(std::max<size_t>(buffer_size, 1)),
      // Zeroed, so that the slack a block read passes over never holds undefined bytes,
      // and buf_[end_] is never an LF.
      storage_(new char[front + chunk_ + 2 * block]()),
      buf_(storage_.get() + (block - reinterpret_cast<uintptr_t>(storage_.get()) % block)) {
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
    return next_line(line);
  }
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
    return next_line(line);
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
  return next_line(line);
}

}  // namespace vortalux
