// The 2D filter, decided from the device layer's screen scale.
#include "core/graphic/filter_2d.h"

#include "device/d3d/d3d_application.h"

namespace tovrane::graphic {
namespace {

std::int32_t g_filter = 0;  // 0 until decided

}  // namespace

std::int32_t filter_2d() {
  if (g_filter == 0) {
    const D3DApplication* const app = GetD3DApplication();
    const double scale = app && app->device ? app->Draw2DScale : 1.0;
    g_filter = scale == 1.0 ? D3DTEXF_POINT : D3DTEXF_LINEAR;
  }
  return g_filter;
}

}  // namespace tovrane::graphic

namespace tovrane::core::test {

void Reset2DFilter() { graphic::g_filter = 0; }

}  // namespace tovrane::core::test
