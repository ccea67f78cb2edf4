// The one way the game turns raw generator outputs into bounded integers, for every generator
// kind: outputs of `Bits` bits each are gathered, first most significant, into a word, and a
// bounded draw rejects values from the incomplete top block. How many outputs each draw takes
// is fixed by these rules, so a saved generator replays the same results.
#pragma once

#include <cassert>
#include <concepts>
#include <limits>

namespace tovrane::Xorshift {

// `r` moved up by one output and `output` put below it, in Word arithmetic: an output as wide as
// the word replaces it.
template <std::unsigned_integral Word, unsigned Bits>
constexpr Word shift_in_output(const Word r, const Word output) {
  if constexpr (Bits >= std::numeric_limits<Word>::digits) {
    return output;
  } else {
    return static_cast<Word>((r << Bits) | output);
  }
}

// The mask of one output: its `Bits` low bits set.
template <std::unsigned_integral Word, unsigned Bits>
constexpr Word output_mask_of() {
  if constexpr (Bits >= std::numeric_limits<Word>::digits) {
    return static_cast<Word>(~Word{0});
  } else {
    return static_cast<Word>((Word{1} << Bits) - 1);
  }
}

// Every bit of a Word random: outputs gathered until the word's width is covered (one 32-bit
// output for 32 bits; two 31-bit outputs give (o1 << 31) | o2 cut to 32 bits).
template <std::unsigned_integral Word, unsigned Bits, class Next>
Word gather_all_bits(Next&& next) {
  Word r = 0;
  for (unsigned gathered = 0; gathered < std::numeric_limits<Word>::digits; gathered += Bits)
    r = shift_in_output<Word, Bits>(r, static_cast<Word>(next()));
  return r;
}

// A uniform integer in [0, n), n >= 1. Each attempt gathers outputs until the mask covers n - 1
// (none for n = 1) and is accepted when r / n < mask / n or mask % n = n - 1.
template <std::unsigned_integral Word, unsigned Bits, class Next>
Word uniform_below(Next&& next, const Word n) {
  assert(n >= 1);
  if (n == 0) return 0;
  constexpr Word output_mask = output_mask_of<Word, Bits>();
  for (;;) {
    Word r = 0;
    Word mask = 0;
    while (mask < n - 1) {
      r = shift_in_output<Word, Bits>(r, static_cast<Word>(next()));
      mask = shift_in_output<Word, Bits>(mask, output_mask);
    }
    if (r / n < mask / n || mask % n == n - 1) return r % n;
  }
}

// lo + a uniform offset in [0, hi - lo] in wrapping arithmetic (lo <= hi): the whole width of
// the word takes `all_bits()`, any other span `below(span + 1)`; lo = hi takes nothing.
template <std::unsigned_integral Word, class AllBits, class Below>
Word offset_in_range(const Word lo, const Word hi, AllBits&& all_bits, Below&& below) {
  const Word span = static_cast<Word>(hi - lo);
  if (span == std::numeric_limits<Word>::max()) return static_cast<Word>(lo + all_bits());
  return static_cast<Word>(lo + below(static_cast<Word>(span + 1)));
}

}  // namespace tovrane::Xorshift
