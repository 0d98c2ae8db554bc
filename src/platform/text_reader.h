// Buffered line reading of a text file by the DOS rules: a line ends at CR, line feeds
// right after it are passed over, a line holds at most 255 characters, Ctrl-Z ends the file.
#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vortalux {

class TextReader {
 public:
  static constexpr size_t max_line = 255;

  // How the reader searches its buffer: with the widest vectors the processor has, or
  // with the ones every x86-64 processor has (so that tests cover both on any machine).
  enum class Search { widest, baseline };

  // buffer_size: how many bytes each read of the file asks for.
  explicit TextReader(InputFile& file, size_t buffer_size = 1 << 17,
                      Search search = Search::widest);

  // The next line, without its end. Returns false at the end of the data. The view stays
  // valid until the next call. A line longer than 255 characters ends after its 255th
  // character and the rest is read as the next line.
  bool next_line(std::string_view& line) {
    // The common line: the next one of the batch, shorter than 255 characters.
    const uint32_t k = idx_;
    if (k < count_) {
      // pos_ follows a CR: one LF after it is passed over here, a run of them apart. The
      // LFs stop at the CR that ends this line at the latest.
      const char* b = buf_;
      size_t s = pos_;
      s += b[s] == '\n';
      const size_t e = batch_base_ + stops_[k];
      // 255 characters make a cut line, whose CR is read apart.
      if (b[s] != '\n' && e - s < max_line) {
        idx_ = k + 1;
        pos_ = e + 1;
        line = std::string_view(b + s, e - s);
        return true;
      }
    }
    return next_line_slow(line);
  }

  // The next line that holds the byte probe, passing over lines without it; lines
  // without it may be returned as well (near the end of a buffer, and a line of which
  // the reader has not yet seen the start), so the caller still tests what it gets.
  // Lines are whole as next_line gives them, and the two calls can be mixed. probe is
  // none of CR, LF and Ctrl-Z.
  bool next_line_holding(std::string_view& line, char probe);

  // Bytes consumed so far (line ends included).
  uint64_t position() const { return consumed_ + pos_; }

  // What the reader holds and has not handed out as lines, for a caller that reads on
  // by itself: the bytes, whether the last line ended at a CR (LFs at their start are
  // then passed over) or was cut at 255 characters (a CR first then ends it), and
  // whether the data has ended (no more is to be read from the file).
  struct Rest {
    std::string_view bytes;
    bool after_cr;
    bool after_cut;
    bool ended;
  };
  Rest rest() const {
    return Rest{std::string_view(buf_ + pos_, end_ - pos_), !cut_line_ && position() != 0, cut_line_, eof_};
  }

 private:
  static constexpr size_t block = 64;
  static constexpr size_t no_block = ~size_t{0};
  static constexpr char ctrl_z = 0x1A;

  // Moves the bytes from keep_from on to the front of the buffer and reads more after
  // them; false when the file gave nothing more.
  bool refill(size_t keep_from);
  bool next_line_slow(std::string_view& line);
  // Finds the CRs in the stretch from pos_ on, up to a Ctrl-Z.
  void fill_batch();
  // After a line read past the batch: goes on with the batch if pos_ follows one of its
  // line ends, waits while a cut line is read, drops it otherwise.
  void resync();
  // A line from the batch when it may be used, else by read_direct; builds no batch.
  bool next_one(std::string_view& line) {
    if (idx_ < count_ || (cut_line_ && idx_ < filled_)) return next_line(line);
    bool got = read_direct(line);
    if (filled_ != 0) resync();
    return got;
  }
  // One line read without the batch, by the rules in full.
  bool read_direct(std::string_view& line) {
    // Most often the previous one ended at a CR, and this one ends at a CR in the block
    // it begins in or the next one. Anything else takes the general path.
    size_t p = pos_;
    if (skip_lf_) {
      while (buf_[p] == '\n') ++p;  // buf_[end_] is never an LF
      skip_lf_ = p == end_;          // more may follow in the next read
    }
    if (!cut_line_) {
      size_t base = p & ~(block - 1);
      if (base != mask_base_) {
        mask_base_ = base;
        mask_ = stop_mask(base);
      }
      uint64_t m = mask_ & (~uint64_t{0} << (p - base));
      if (m == 0 && base + block < end_) {
        base += block;
        mask_base_ = base;
        mask_ = m = stop_mask(base);
      }
      if (m != 0) {
        // Within two blocks of its start, the line is shorter than 255.
        size_t stop = base + static_cast<size_t>(std::countr_zero(m));
        if (stop < end_ && buf_[stop] == '\r') {
          line = std::string_view(buf_ + p, stop - p);
          pos_ = stop + 1;
          skip_lf_ = true;
          return true;
        }
      }
    }
    pos_ = p;
    return read_general(line);
  }
  bool read_general(std::string_view& line);
  // The last CR in [from, to), which holds no Ctrl-Z, or no_block when there is none.
  size_t last_cr(size_t from, size_t to);
  // The first probe or Ctrl-Z in [from, limit), or limit when there is none.
  size_t find_probe(size_t from, size_t limit, char probe);
  // Reads the block at base once for both masks, keeping both.
  uint64_t load_block(size_t base, char probe);
  // The first CR or Ctrl-Z in [from, limit), or limit when there is none.
  size_t find_stop(size_t from, size_t limit) {
    if (from >= limit) return limit;
    size_t base = from & ~(block - 1);
    if (base != mask_base_) {
      mask_base_ = base;
      mask_ = stop_mask(base);
    }
    uint64_t m = mask_ & (~uint64_t{0} << (from - base));
    while (m == 0) {
      base += block;
      if (base >= limit) return limit;
      mask_base_ = base;
      mask_ = m = stop_mask(base);
    }
    // Bits at or past end_ come from bytes left over in the slack; limit <= end_ drops them.
    size_t at = base + static_cast<size_t>(std::countr_zero(m));
    return at < limit ? at : limit;
  }
  uint64_t stop_mask(size_t base) const { return block_mask(base, '\r', ctrl_z); }
  // Whether the block at base holds a or b.
  bool block_holds(size_t base, char a, char b) const {
    const char* p = buf_ + base;
#ifdef __SSE2__
    const __m128i va = _mm_set1_epi8(a);
    const __m128i vb = _mm_set1_epi8(b);
    auto hits = [&](int i) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
      return _mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb));
    };
    __m128i hit = _mm_or_si128(_mm_or_si128(hits(0), hits(1)), _mm_or_si128(hits(2), hits(3)));
    return _mm_movemask_epi8(hit) != 0;
#else
    return block_mask(base, a, b) != 0;
#endif
  }
  // One bit per byte of the block at base that is a or b.
  uint64_t block_mask(size_t base, char a, char b) const {
    const char* p = buf_ + base;
#ifdef __SSE2__
    const __m128i va = _mm_set1_epi8(a);
    const __m128i vb = _mm_set1_epi8(b);
    auto bits = [&](int i) -> uint64_t {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
      __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb));
      return static_cast<uint16_t>(_mm_movemask_epi8(hit));
    };
    return bits(0) | bits(1) << 16 | bits(2) << 32 | bits(3) << 48;
#else
    uint64_t m = 0;
    for (size_t i = 0; i < block; ++i) m |= static_cast<uint64_t>(p[i] == a || p[i] == b) << i;
    return m;
#endif
  }

  InputFile& file_;
  size_t chunk_;
  // Where each read goes; before it, room for the part of a line kept over a read.
  static constexpr size_t front = 256;
  // buf_ is storage_ aligned to a block: room before `front`, one chunk, and a block of
  // slack so that a block read that starts before end_ stays inside the allocation.
  std::unique_ptr<char[]> storage_;
  char* buf_;
  size_t pos_;
  size_t end_;
  uint64_t consumed_;  // buf_[i] is the byte at file offset consumed_ + i (modulo 2^64)
  // One bit per byte of the block at mask_base_ that is a CR or Ctrl-Z, so that each line
  // costs a bit search instead of a scan of its bytes.
  size_t mask_base_ = no_block;
  uint64_t mask_ = 0;
  bool eof_ = false;        // no more data after the buffer (end of file or Ctrl-Z seen)
  bool skip_lf_ = false;    // the previous line ended at a CR: pass over the LFs after it
  bool cut_line_ = false;   // the previous line was cut at 255: a CR right after it ends it
  bool wide_ = false;       // the wide search functions may be used
  // next_line_holding found no line end between pos_ and this probe (or stop): until pos_
  // passes it, the lines are read one by one. no_block when not set.
  size_t probe_hint_ = no_block;
  // The same for the probe (or Ctrl-Z) bytes of the block at probe_base_.
  size_t probe_base_ = no_block;
  uint64_t probe_mask_ = 0;
  char probe_ = 0;
  // The batch: the CRs of a stretch of the buffer, found at once so that a line costs no
  // search of its own. The CR at batch_base_ + stops_[k] ends line k; filled_ were found,
  // idx_ is the next one. The fast path takes lines while idx_ < count_, which holds
  // after a CR; count_ is 0 while a cut line is read (its rest ends at stops_[idx_]) and
  // filled_ is 0 when the batch no longer fits pos_.
  static constexpr size_t stretch = 2048;
  std::unique_ptr<uint16_t[]> stops_;
  size_t batch_base_ = 0;
  uint32_t idx_ = 0;
  uint32_t count_ = 0;
  uint32_t filled_ = 0;
};

// Writes bytes followed by CR LF.
inline void write_line(OutputFile& f, std::string_view text) {
  f.write(text);
  f.write("\r\n");
}

}  // namespace vortalux
