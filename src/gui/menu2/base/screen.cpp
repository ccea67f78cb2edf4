// The screen's scale and size for the toolkit.
#include "gui/menu2/base/screen.h"

#include "device/d3d/d3d_application.h"

namespace menu2 {

// Answers from the Direct3D application object on each call and keeps nothing, so a changed scale
// or back buffer size shows at once; fixed values stand in when it cannot answer.
double ScreenScale() {
  const tovrane::D3DApplication* const app = tovrane::GetD3DApplication();
  return app && app->Draw2DScale > 0 ? app->Draw2DScale : 1.0;
}

// Each axis other than 0 gives the height.
LONG ScreenSize(const int axis) {
  const tovrane::D3DApplication* const app = tovrane::GetD3DApplication();
  if (!app || !app->device) return axis == 0 ? tovrane::LogicalScreenWidth : tovrane::LogicalScreenHeight;
  return static_cast<LONG>(axis == 0 ? app->present_parameters.BackBufferWidth
                                     : app->present_parameters.BackBufferHeight);
}

}  // namespace menu2
