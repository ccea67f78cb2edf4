// The shader checks as a table over the device's shader versions, "ShaderEnable" and the
// device layer's run-time switch.
#include "app/dialogs/shell_predicates.h"

#include <gtest/gtest.h>

#include "device/d3d/d3d_application.h"
#include "device/d3d/shader_permission.h"
#include "device/d3d/shell_globals.h"
#include "support/test_names.h"
#include "tlib/sys/environment_report.h"

namespace {
// Runs the two shader checks over a table in which each row gives the device's shader versions,
// the setting, the run-time switch and the expected answers. The fixture creates the Direct3D
// application, the test overwrites its caps and both switches with the row's values, and TearDown
// destroys the application and sets both switches back to 1. A separate test covers the
// composition check, which depends on the environment's flags alone.
struct ShaderCase {
  const char* name;
  DWORD vertex_version;
  DWORD pixel_version;
  std::int32_t shader_enable;
  std::uint8_t permission;
  bool vertex;
  bool pixel;
};

class ShaderChecks : public testing::TestWithParam<ShaderCase> {
 protected:
  void SetUp() override { ASSERT_TRUE(tovrane::D3DApplication::CreateDirect3D(false)); }
  void TearDown() override {
    tovrane::D3DApplication::Destroy();
    tovrane::ShellGlobals().ShaderEnable = 1;
    tovrane::ShaderPermission = 1;
  }
};
}  // namespace

TEST_P(ShaderChecks, NeedTheSettingTheSwitchAndShaderModelTwo) {
  const ShaderCase& c = GetParam();
  tovrane::D3DApplication* application = tovrane::GetD3DApplication();
  ASSERT_NE(application, nullptr);
  // The caps are overwritten after creation, so a row can describe a device unlike the one
  // present. The application must exist by then.
  application->caps.VertexShaderVersion = c.vertex_version;
  application->caps.PixelShaderVersion = c.pixel_version;
  tovrane::ShellGlobals().ShaderEnable = c.shader_enable;
  tovrane::ShaderPermission = c.permission;
  EXPECT_EQ(tovrane::shell::VertexShader2Available(), c.vertex);
  EXPECT_EQ(tovrane::shell::PixelShader2Available(), c.pixel);
}

// In a version word the upper half marks the kind, FFFE for vertex and FFFF for pixel, and the
// lower half holds major and minor version: 0x0200 is 2.0. The row with 0x01FF sits one below that
// and pins the exact limit. The last two rows keep model 3 and clear one switch each, so either
// switch alone turns both checks off.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShaderChecks,
    testing::Values(ShaderCase{"model 2 everywhere", 0xFFFE0200, 0xFFFF0200, 1, 1, true, true},
                    ShaderCase{"model 3", 0xFFFE0300, 0xFFFF0300, 1, 1, true, true},
                    ShaderCase{"model 1.1", 0xFFFE0101, 0xFFFF0104, 1, 1, false, false},
                    ShaderCase{"just below model 2", 0xFFFE01FF, 0xFFFF01FF, 1, 1, false, false},
                    ShaderCase{"no shaders, as here", 0, 0, 1, 1, false, false},
                    ShaderCase{"setting off", 0xFFFE0300, 0xFFFF0300, 0, 1, false, false},
                    ShaderCase{"switch cleared", 0xFFFE0300, 0xFFFF0300, 1, 0, false, false}),
    test_support::ByName());

TEST(ShellPredicates, CompositionCanBeToggledWhenBitZeroIsSetAndBitTwoClear) {
  // The environment here reports Windows 11 flags, on which composition stays on.
  const std::uint32_t flags = tovrane::GetEnvironmentReport().os_flags;
  // Flags of 1 give true; flags of 5 give false, because bit 2 is set as well.
  EXPECT_EQ(tovrane::shell::CanToggleComposition(), (flags & 1) != 0 && (flags & 4) == 0);
}
