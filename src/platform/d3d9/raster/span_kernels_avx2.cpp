// The span kernels built for AVX2; this file alone is compiled with -mavx2 and is called only
// where the processor reports AVX2.
#include "platform/d3d9/raster/span_kernels_body.h"

namespace platform::d3d9::raster::kernels {

const SpanKernels& Avx2SpanKernels() { return kKernels; }

}  // namespace platform::d3d9::raster::kernels
