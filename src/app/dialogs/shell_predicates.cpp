// Questions about the system and the device.
#include "app/dialogs/shell_predicates.h"

#include "device/d3d/d3d_application.h"
#include "device/d3d/shader_permission.h"
#include "device/d3d/shell_globals.h"
#include "tlib/sys/environment_report.h"

namespace tovrane::shell {
namespace {
bool ShadersAllowed() { return ShellGlobals().ShaderEnable != 0 && ShaderPermission != 0; }
}  // namespace

bool CanToggleComposition() {
  const std::uint32_t flags = tovrane::GetEnvironmentReport().os_flags;
  // Flags of 3 pass; 5 fails because bit 2 is set.
  return (flags & 1) != 0 && (flags & 4) == 0;
}

bool VertexShader2Available() {
  const D3DApplication* application = GetD3DApplication();
  // Shader versions carry the major number in bits 8 to 15 and the minor in the low byte, so the
  // first version above 0xFFFE01FF is 2.0 (0xFFFE0200).
  return ShadersAllowed() && application && application->caps.VertexShaderVersion > 0xFFFE01FFu;
}

bool PixelShader2Available() {
  const D3DApplication* application = GetD3DApplication();
  // Pixel shader 1.4 reads 0xFFFF0104 and fails here; without an application the answer is false.
  return ShadersAllowed() && application && application->caps.PixelShaderVersion >= 0xFFFF0200u;
}

}  // namespace tovrane::shell
