// The vector loops of the 2D span path. A span is drawn in passes over short runs of pixels:
// texels are fetched, the vertex colour is stepped, the stage combine and the alpha test run,
// and the result is blended into the row, each pass eight pixels at a time. The loops are
// compiled once for the build's baseline (SSE2) and once for AVX2, chosen at run time.
//
// Their arithmetic is the general pipeline's: the bilinear filter is the sampler's integer
// filter, and the packed combine and blends round as the general path's byte conversions do.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::d3d9::raster::kernels {

// Pixels a pass works on at most (a multiple of every vector width); the caller cuts longer spans.
constexpr int kRun = 128;

// Every fetch reads every format, widening its texels to 0xAARRGGBB as the sampler does.
enum class TexelFormat : int { kArgb32, kXrgb32, kAlpha8, kR5G6B5, kX1R5G5B5, kA1R5G5B5, kA4R4G4B4, kLuminance8 };

// The level a span reads.
struct TexelSource {
  const std::uint8_t* bits;
  int width, height, pitch;
  TexelFormat format;
};

// The texture coordinates of a span: pixel i reads at (u + i * du, v + i * dv), stepped
// exactly (in double precision, in texels of the level) so that long spans do not drift.
struct TexelWalk {
  float u, du, v, dv;
};

// The stage combine on packed colours: each argument names a source (0 vertex colour,
// 1 texel, 2 constant); each operation selects argument 1 or 2 or multiplies them. With
// towardFactor a second stage follows that blends the colour toward a constant by the inverse
// of its alpha (BLENDCURRENTALPHA of CURRENT and TFACTOR, alpha kept, as the multiply preset
// sets it): (c * a + factor * (255 - a)) / 255 per channel, rounded.
enum CombineOp : int { kTakeArg1, kTakeArg2, kMultiply };
struct Combine {
  int colorArg[2], alphaArg[2];
  CombineOp colorOp, alphaOp;
  bool towardFactor = false;
  std::uint32_t factor = 0;
};

// A multiplication by a source that is white where it counts changes nothing: take the other
// argument. white[s] says whether source s (0 vertex colour, 1 texel, 2 constant) is white.
inline CombineOp SkipWhite(CombineOp op, const int args[2], const bool white[3]) {
  if (op != kMultiply) return op;
  if (white[args[1]]) return kTakeArg1;
  if (white[args[0]]) return kTakeArg2;
  return op;
}

// Opaque, "source over" (SRCALPHA / INVSRCALPHA), additive (SRCALPHA / ONE), ZERO / INVSRCCOLOR,
// ONE / ONE, ZERO / SRCCOLOR (kSrcColorSeparate: its alpha by INVSRCALPHA / ONE, the multiply
// preset), ZERO / INVDESTCOLOR, and the subtractive SRCALPHA / ONE under REVSUBTRACT
// (kSubtractSeparate: its alpha by ZERO / DESTALPHA under REVSUBTRACT), ONE / INVSRCALPHA (a
// premultiplied picture over, kPremultiplied) and "source over" with its alpha by ONE /
// INVSRCALPHA (pictures gathered into a transparent one, kOverAlphaOne), each rounded as
// packed_texels.h has it.
enum class BlendKind : int {
  kOpaque, kOver, kAdd, kInvSrcColor, kOneOne, kSrcColor, kInvDestColor, kSubtract, kSubtractSeparate,
  kSrcColorSeparate, kPremultiplied, kOverAlphaOne
};

// What the passes of an affine span after its texels keep from the draw and the span: the
// combine, the alpha test, the depth at the span's first pixel and its step per pixel, the
// 24-bit depth test and the blend.
struct AffineShade {
  Combine combine{};
  std::uint32_t constant = 0;
  std::uint32_t alphaFunc = 0, alphaRef = 0;  // alphaFunc 0: no test
  float z = 0, dz = 0;
  std::uint32_t depthFunc = 0;
  bool depthWrite = false;
  BlendKind blend = BlendKind::kOpaque;
  bool keepAlpha = false;
};

// The planes of a perspective span: depth, 1/w and the attributes times 1/w at its first pixel
// and their steps across; the texture coordinates' steps down too, for the level of detail.
struct PerspectiveWalk {
  float z, dz, oow, doowdx, doowdy;
  float diffuse[4], diffuseStep[4];  // R, G, B, A
  float fog, fogStep;
  float u, dudx, dudy, v, dvdx, dvdy;
  float baseWidth, baseHeight;  // of the sampled base level
  bool texture, lod, vertexFog, depth;
};

// One row of a perspective span: its planes from its first pixel, and n pixels into row (and
// depthRow where the walk tests depth), both with room >= n pixels from the span's start.
struct PerspectiveRow {
  PerspectiveWalk walk;
  int n, room;
  std::uint32_t* row;
  std::uint32_t* depthRow;
};

// A mip-mapped texture as the perspective fetch and fetchMissing read it.
constexpr int kMostLevels = 16;
enum class Addressing : int { kWrap, kClamp, kOther };
struct MipSource {
  TexelSource levels[kMostLevels];  // all of one format
  int levelCount, baseLevel;
  Addressing addressU, addressV;
  bool magLinear, minLinear;
  int mipFilter;  // 0 none, 1 point, 2 linear
  bool lod;       // the level of detail matters (else the base level, magnified)
  float lodBias;
};

// What stays the same over the perspective spans of a draw: the combine, alpha test, 24-bit
// depth test, vertex fog and blend.
struct PerspectiveRun {
  // The sampler's texel at (u, v) with level of detail lod, for pixels the vector fetch does
  // not read (other formats, edges under other addressing modes); sampler is its first argument.
  std::uint32_t (*sample)(const void* sampler, float u, float v, float lod) = nullptr;
  Combine combine{};
  std::uint32_t constant = 0;
  std::uint32_t alphaFunc = 0, alphaRef = 0;  // alphaFunc 0: no test (then depth is tested first)
  std::uint32_t depthFunc = 0;
  bool depthWrite = false;
  std::uint32_t fogColor = 0;  // RGB, for the vertex fog of the walk
  BlendKind blend = BlendKind::kOpaque;
  bool keepAlpha = false;
};

// A run of one vertex colour over texels read one for one: its combine reduced to one factor
// per channel (see ReduceCombine), the alpha test and the blend into the target.
struct UniformTexels {
  // Per channel, the texel times m / 255 (rounded; 255 keeps it) where fromTexel is set, else k.
  std::uint32_t m = 0, k = 0, fromTexel = 0;
  bool multiply = false;  // some factor is not 255
  bool towardFactor = false;  // then moved toward factor, as Combine has it
  std::uint32_t factor = 0;
  std::uint32_t alphaFunc = 0, alphaRef = 0;  // alphaFunc 0: no test
  BlendKind blend = BlendKind::kOpaque;
  bool keepAlpha = false;
};

// The combine of texels with one vertex colour and constant as factors for UniformTexels;
// false when it multiplies the texel by itself.
bool ReduceCombine(const Combine& combine, std::uint32_t vertexColor, std::uint32_t constant, UniformTexels& out);

// The texture coordinates of the rows of an affine rectangle: row y walks from
// u = (uAt + uDx * fx + uDy * (y - refY)) * w in steps of uDx * w, and v likewise, in single
// precision as the row walk of the rasteriser computes them.
struct RectWalk {
  float uAt, uDx, uDy, vAt, vDx, vDy;
  float fx, refY, w;
};

// A blur of stacked taps (tap_stack.h) is a sum of texel rows filtered across, weighted.
// The filter across one texel row: pixel i blends the texels of columns left[i] and right[i]
// (inside the level) by weight[i] (0..256) into four 16-bit words (B, G, R, A) of the texels'
// bytes times 256. steady: every pixel i reads columns left[0] + i and left[0] + i + 1 with
// weight[0].
// blocks, when given: for each four pixels from the first, the texels they read picked out of
// the eight from column base on (picked; else read one by one): pick[k] the left texels of the
// four, pick[4 + k] the right ones, and each pixel's weights repeated over its four channels.
struct alignas(32) TapBlock {
  std::int32_t pick[8];
  std::uint16_t left[16], right[16];
  std::int32_t base;
  bool picked;
};
struct TapColumns {
  const std::int32_t* left;
  const std::int32_t* right;
  const std::uint16_t* weight;
  bool steady;
  const TapBlock* blocks = nullptr;
};
// One filtered row of a sum and its weights, one per channel (B, G, R, A) in 1/65536.
struct TapTerm {
  const std::uint16_t* row;
  std::uint16_t coef[4];
};
// What the sum adds besides: the target's own pixel times dest (1/65536 per channel) and a
// constant (in 1/256 of a byte per channel); without keepAlpha the target's alpha stays opaque.
struct TapFinish {
  std::uint16_t dest[4];
  std::uint16_t constant[4];
  bool keepAlpha;
};

// The arrays a kernel reads or writes hold kRun entries: kernels read and write them in whole
// vectors, past n up to the next multiple of the vector width (the caller's values there are
// padding). Only the target row is touched in [0, n) exactly.
struct SpanKernels {
  // The texels of pixels first .. first + n - 1 of a walk by the point or the bilinear filter,
  // as packed 0xAARRGGBB. A pixel whose filter would read past the level's edges is left to
  // the caller's addressing modes: missing[i] is 1 for it, else 0. Returns how many are missing.
  int (*fetchPoint)(const TexelSource& source, const TexelWalk& walk, int first, int n, std::uint32_t* texels,
                    std::uint8_t* missing);
  int (*fetchLinear)(const TexelSource& source, const TexelWalk& walk, int first, int n, std::uint32_t* texels,
                     std::uint8_t* missing);
  // The texels of those pixels the fetches above left missing, through the addressing modes of
  // source (the stage's texture as the sampler reads it at level of detail 0); missing[i]
  // stays 1 only for pixels under other addressing modes. Returns how many are still missing.
  int (*fetchMissing)(const MipSource& source, const TexelWalk& walk, int first, int n, std::uint32_t* texels,
                      std::uint8_t* missing);
  // All the texels of pixels first .. first + n - 1 when the walk steps one texel a pixel along
  // a row of a level wrapped on both axes (a frame piece tiled over a menu), read a stretch of
  // the level's row at a time as the sampler wraps them; false, with nothing read, otherwise.
  bool (*fetchWrappedRow)(const MipSource& source, const TexelWalk& walk, int first, int n, std::uint32_t* texels);
  // The vertex colour of n pixels from 16.16 fixed-point channels (R, G, B, A) and their step,
  // each clamped to a byte.
  void (*stepColor)(const std::int32_t start[4], const std::int32_t step[4], int n, std::uint32_t* colors);
  // The combine of the sources; a null array stands for its value repeated.
  void (*combine)(const Combine& combine, const std::uint32_t* vertexColors, std::uint32_t vertexColor,
                  const std::uint32_t* texels, std::uint32_t constant, int n, std::uint32_t* out);
  // Pixels first .. first + n - 1 of an affine span (n at most kRun, row and depthRow at pixel
  // first) in one pass, a vector of pixels at a time: the combine of the sources (a null array
  // stands for its value repeated), the alpha test, the 24-bit depth test against depthRow
  // (null: none; words of depth << 8 | stencil, a pixel's depth tested and written only if the
  // alpha test keeps it) and the blend into row. Without keepAlpha the target's alpha reads and
  // stays opaque.
  void (*shadeSpan)(const AffineShade& shade, const std::uint32_t* vertexColors, std::uint32_t vertexColor,
                    const std::uint32_t* texels, int first, int n, std::uint32_t* row, std::uint32_t* depthRow);
  // The perspective spans (vertex fog, mip maps) of count rows of a draw's primitives, every
  // pass in one, each pixel divided by its own 1/w as the general path divides it; the vectors
  // of pixels of short rows are shaded side by side with those of the next rows. Texels come
  // from mip where the loops read them (null: none), else from run.sample with sampler. Each
  // vector's depths and colours are read and written in the order of the rows (two rows may be
  // the same row of the target); the rows belong to the calling thread: pixels past a span
  // (within its room) may be read and written back unchanged.
  void (*perspectiveSpans)(const PerspectiveRow* rows, int count, const PerspectiveRun& run, const MipSource* mip,
                           const void* sampler);
  // Every pass in one for a span of one vertex colour that reads one texel per pixel along a
  // row of the level (text, windows drawn 1:1), n pixels of any length into row: false, with
  // nothing drawn, unless the walk steps one texel a pixel (for the bilinear filter: with
  // weights that round to zero) and every texel lies inside the level.
  bool (*blendTexelRow)(const TexelSource& source, const TexelWalk& walk, bool linear, const UniformTexels& run,
                        int n, std::uint32_t* row);
  // The same for rows [y0, y1] of a rectangle, n pixels from column x0 of the target (first row
  // at target + y0 * pitch); returns how many rows from y0 on it drew.
  int (*blendTexelRows)(const TexelSource& source, const RectWalk& walk, bool linear, const UniformTexels& run,
                        int x0, int n, int y0, int y1, std::uint8_t* target, std::ptrdiff_t pitch);
  // Every pass in one for a run of one vertex colour that reads a row of a 32-bit level through
  // the bilinear filter (dv 0, as in every axis-aligned quad): pixels first .. first + n - 1 of
  // the walk (n at most kRun) into row, as fetchLinear, the combine and the blend give them.
  // False, with nothing drawn, when a pixel's filter reads past the level's edges.
  bool (*blendFilteredRun)(const TexelSource& source, const TexelWalk& walk, int first, int n,
                           const UniformTexels& run, std::uint32_t* row);
  // The same for a run whose walk goes in any direction through the bilinear filter (a turned
  // picture): false, with nothing drawn, when a pixel's footprint leaves the level.
  bool (*blendAffineRun)(const TexelSource& source, const TexelWalk& walk, int first, int n, const UniformTexels& run,
                         std::uint32_t* row);
  // The filter across row y of a 32-bit level for n pixels (see TapColumns) into out (4 * n
  // words, and room for a vector more).
  void (*filterTapRow)(const TexelSource& source, int y, const TapColumns& columns, int n, std::uint16_t* out);
  // n pixels of row: each channel the sum of the terms' rows times their weights (rounded
  // down each), plus the pixel's own times finish.dest and finish.constant, rounded to a byte.
  void (*sumTapRows)(const TapTerm* terms, int count, const TapFinish& finish, int n, std::uint32_t* row);
};

const SpanKernels& Sse2SpanKernels();
const SpanKernels& Avx2SpanKernels();
// The widest set this processor runs (see platform::test::SetSpanKernelWidth).
const SpanKernels& ChosenSpanKernels();
bool CpuHasAvx2();

}  // namespace platform::d3d9::raster::kernels

namespace platform::test {
// Which loops the 2D spans use: 0 the widest the processor has, 128 the baseline (SSE2),
// 256 AVX2 (where the processor has it; else the baseline).
void SetSpanKernelWidth(int bits);
}  // namespace platform::test
