// 16-bit colour targets (R5G6B5, X1R5G5B5, A1R5G5B5, A4R4G4B4) drawn as 32-bit ones: the pixels a
// draw touches are expanded into a 32-bit working copy (a run of columns per row), a draw's
// pixels are rounded to the target's own bits before a later draw blends with them (so it
// blends with what the target holds; pixels no later draw reaches are only packed, which gives
// the same bits), and the open pixels go back into the target when the band ends. Pictures
// equal those of converting the whole target to 32 bits and back around every draw call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/d3d9/raster/state.h"

namespace platform::d3d9::raster {

// n copies of one value from row on: a block of them copied along (a plain store loop is not
// vectorised and runs several times slower).
template <class Word>
void FillRun(Word* row, std::size_t n, Word value) {
  constexpr std::size_t kBlock = 256 / sizeof(Word);
  Word block[kBlock];
  for (Word& w : block) w = value;
  std::size_t x = 0;
  for (; x + kBlock <= n; x += kBlock) std::memcpy(row + x, block, sizeof block);
  std::memcpy(row + x, block, (n - x) * sizeof(Word));
}

// One 16-bit pixel as 0xAARRGGBB (each field widened to 8 bits, rounded), and back (rounded to
// the field's bits); alpha is 0xFF in layouts without it.
std::uint32_t ExpandPacked(TargetFormat format, std::uint16_t pixel);
std::uint16_t PackArgb(TargetFormat format, std::uint32_t argb);
// Rows of n pixels (eight at a time in vectors).
void ExpandRow(TargetFormat format, const std::uint16_t* in, int n, std::uint32_t* out);
void PackRow(TargetFormat format, const std::uint32_t* in, int n, std::uint16_t* out);
// A row of n 32-bit pixels rounded to the layout's bits in place (ExpandPacked(PackArgb(p))).
void RoundRow(TargetFormat format, std::uint32_t* row, int n);

// The working copy of one 16-bit target while queued draws run. Rows belong to the band that
// draws them: Open, Touch, EndDraw and Close are called for a band's rows by the thread
// drawing that band (the pixels touched are kept per thread).
class TargetWork {
 public:
  // Points target (a 16-bit one) at the working copy; End points it back.
  void Begin(ColorTarget& target);
  void End(ColorTarget& target);
  // Rows [y0, y1] may be drawn by the current draw. X1R5G5B5 rows open whole here (packing
  // clears their unused bit, as converting the whole target does); the other layouts open
  // only the columns Touch reaches.
  void Open(int y0, int y1);
  // Pixels [x0, x1] of rows [y0, y1] are about to be drawn by the current draw: from here on
  // they hold the target's pixels in 32 bits, rounded where earlier draws drew (each row opens
  // the columns its draws reach, as one run; the vector loops may read and write back pixels past a span's end unchanged, and
  // those are never packed back unless opened).
  void Touch(int y0, int y1, int x0, int x1);
  // Pixels [x0, x1] of rows [y0, y1] take a 16-bit texel of the target's layout (a clear): the
  // open ones in the working copy, the others in the target itself (nothing opens).
  void Fill(int y0, int y1, int x0, int x1, std::uint16_t texel);
  // The calling thread's draw has ended: its pixels are rounded to the target's bits when a
  // later draw touches them.
  void EndDraw();
  // The open pixels of rows [y0, y1] go back into the target.
  void Close(int y0, int y1);

 private:
  void OpenColumns(int y, int x0, int x1);
  void Expand(int y, int x0, int x1);

  TargetFormat format_ = TargetFormat::k32;
  std::uint8_t* packed_ = nullptr;
  int packedPitch_ = 0, width_ = 0, height_ = 0;
  std::vector<std::uint32_t> work_;
  std::vector<int> openFrom_, openTo_;  // per row, the open columns (none when from > to)
  std::vector<int> dirtyFrom_, dirtyTo_;  // per row, the run ended draws left unrounded
};

}  // namespace platform::d3d9::raster
