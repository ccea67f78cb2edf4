// The script process: the story scene's frame, and a cleared screen.
#include "script/protocol/script_process.h"

#include "device/d3d/d3d_application.h"
#include "script/scene/scene_frame.h"

namespace tovrane::script {

CScriptProcess::CScriptProcess() : CProcess(kName) {}

CScriptProcess::~CScriptProcess() = default;

int CScriptProcess::advance(const double seconds) { return scene_frame_advance(*this, seconds); }

int CScriptProcess::draw() {
  const D3DApplication* application = GetD3DApplication();
  if (application && application->device) application->device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
  return 0;
}

}  // namespace tovrane::script
