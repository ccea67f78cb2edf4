// The span kernels built for the baseline instruction set (SSE2).
#include "platform/d3d9/raster/span_kernels_body.h"

namespace platform::d3d9::raster::kernels {

const SpanKernels& Sse2SpanKernels() { return kKernels; }

}  // namespace platform::d3d9::raster::kernels
