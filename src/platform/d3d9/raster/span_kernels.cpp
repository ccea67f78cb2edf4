// The choice of span kernels: the widest instruction set the processor runs, or the one a
// test asks for.
#include "platform/d3d9/raster/span_kernels.h"

#include <atomic>

#include "platform/d3d9/raster/packed_texels.h"

namespace platform::d3d9::raster::kernels {
namespace {

std::atomic<int> wanted_width{0};

}  // namespace

bool CpuHasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
#else
  return false;
#endif
}

namespace {

std::uint32_t MultiplyPacked(std::uint32_t x, std::uint32_t y) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8)
    out |= packed::Mul8(packed::Channel(x, shift), packed::Channel(y, shift)) << shift;
  return out;
}

// The channels `bits` of one operation (sources: 0 vertex colour, 1 texel, 2 constant); false
// when it multiplies the texel by itself.
bool AddFactors(CombineOp op, const int args[2], std::uint32_t vertexColor, std::uint32_t constant,
                std::uint32_t bits, UniformTexels& out) {
  const auto value = [&](int source) { return source == 0 ? vertexColor : constant; };
  int a = args[0], b = args[1];
  if (op == kTakeArg2) a = b;
  if (op != kMultiply) b = -1;  // one source
  if (a != 1 && b != 1) {
    out.k |= (b < 0 ? value(a) : MultiplyPacked(value(a), value(b))) & bits;
    return true;
  }
  if (a == 1 && b == 1) return false;
  out.fromTexel |= bits;
  out.m |= (b < 0 ? 0xFFFFFFFFu : value(a == 1 ? b : a)) & bits;
  return true;
}

}  // namespace

bool ReduceCombine(const Combine& combine, std::uint32_t vertexColor, std::uint32_t constant, UniformTexels& out) {
  out.m = out.k = out.fromTexel = 0;
  out.towardFactor = combine.towardFactor;
  out.factor = combine.factor;
  if (!AddFactors(combine.colorOp, combine.colorArg, vertexColor, constant, 0x00FFFFFFu, out) ||
      !AddFactors(combine.alphaOp, combine.alphaArg, vertexColor, constant, 0xFF000000u, out))
    return false;
  out.multiply = (out.m | ~out.fromTexel) != 0xFFFFFFFFu;
  return true;
}

const SpanKernels& ChosenSpanKernels() {
  const int width = wanted_width.load(std::memory_order_relaxed);
  if (width != 128 && CpuHasAvx2()) return Avx2SpanKernels();
  return Sse2SpanKernels();
}

}  // namespace platform::d3d9::raster::kernels

namespace platform::test {

void SetSpanKernelWidth(int bits) { d3d9::raster::kernels::wanted_width.store(bits, std::memory_order_relaxed); }

}  // namespace platform::test
