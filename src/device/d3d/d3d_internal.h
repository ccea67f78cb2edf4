// Helpers shared by the files of the Direct3D application; not for other code.
#pragma once

#include "device/d3d/d3d_application.h"

namespace tovrane {

// The display-mode descriptor for full-screen parameters (filled into mode), or null.
D3DDISPLAYMODEEX* FullscreenMode(const D3DPRESENT_PARAMETERS& parameters, D3DDISPLAYMODEEX& mode);
// Draw2DScale, the view rectangle and the window aspect from the back-buffer size.
void UpdateScreenScale(D3DApplication& app);
// The program's stage baseline on a new or reset device: stage 0 alpha is texture times diffuse, so the
// vertex alpha (every opacity of the 2D toolkit and of model fades) reaches the blender.
void SetStageBaseline(IDirect3DDevice9Ex* device);
// One line of the mode report about the back buffer or the depth buffer; silent on failure.
void ReportSurface(IDirect3DDevice9Ex* device, bool depth, const char* pattern);

}  // namespace tovrane
