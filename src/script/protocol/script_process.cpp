// The script process: the frame's step of the script stack, and a cleared screen.
#include "script/protocol/script_process.h"

#include "device/d3d/d3d_application.h"
#include "script/protocol/script_stack.h"

namespace tovrane::script {

CScriptProcess::CScriptProcess() : CProcess(kName) {}

CScriptProcess::~CScriptProcess() = default;

int CScriptProcess::advance(double) {
  RunScript();
  return 0;
}

int CScriptProcess::draw() {
  const D3DApplication* application = GetD3DApplication();
  if (application && application->device) application->device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
  return 0;
}

}  // namespace tovrane::script
