// The choice of span kernels: the widest instruction set the processor runs, or the one a
// test asks for.
#include "platform/d3d9/raster/span_kernels.h"

#include <atomic>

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

const SpanKernels& ChosenSpanKernels() {
  const int width = wanted_width.load(std::memory_order_relaxed);
  if (width != 128 && CpuHasAvx2()) return Avx2SpanKernels();
  return Sse2SpanKernels();
}

}  // namespace platform::d3d9::raster::kernels

namespace platform::test {

void SetSpanKernelWidth(int bits) { d3d9::raster::kernels::wanted_width.store(bits, std::memory_order_relaxed); }

}  // namespace platform::test
