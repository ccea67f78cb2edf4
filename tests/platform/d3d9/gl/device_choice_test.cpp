// The choice of device: ZERIN_DEVICE forces one, else a hardware driver's context makes the GL
// device and anything else (no context, a software renderer) the software device, with the
// reason in the one log line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/d3d9/gl/device_choice.h"
#include "platform/d3d9/gl/gl_context.h"
#include "support/d3d9_device.h"

namespace {

using platform::d3d9::gl::Choose;
using platform::d3d9::gl::Wish;
using platform::d3d9::gl::WishOf;

// These tests feed made-up inputs to the decision functions, then run the decision once for real.
// WishOf turns the text of the variable into a Wish, and Choose combines that with what is known
// of the context into a flag and a reason, which a table checks row by row. The last fixture
// creates a device with the variable set and reads the outcome back from the device and from the
// log line.
TEST(DeviceChoice, TheEnvironmentForcesOneDeviceAndAnythingElseLeavesItToTheDriver) {
  EXPECT_EQ(WishOf(nullptr), Wish::kAutomatic);
  EXPECT_EQ(WishOf("gl"), Wish::kGl);
  EXPECT_EQ(WishOf("software"), Wish::kSoftware);
  EXPECT_EQ(WishOf(""), Wish::kAutomatic);
  // Matching is exact: upper case and a trailing space are enough to turn a forced device back
  // into the automatic choice.
  EXPECT_EQ(WishOf("GL "), Wish::kAutomatic);
  EXPECT_EQ(WishOf("vulkan"), Wish::kAutomatic);
}

// One row of the table: the first four fields go into Choose, the last two are what must come out.
// Rows without a context leave the renderer name empty.
struct ChoiceCase {
  Wish wish;
  bool context_made;
  const char* renderer;
  bool software_renderer;
  bool gl;
  const char* reason;
};

class DeviceChoiceTable : public testing::TestWithParam<ChoiceCase> {};

TEST_P(DeviceChoiceTable, GivesTheDeviceAndItsReason) {
  const ChoiceCase& c = GetParam();
  // The context error is passed in every row, so the rows with a context also prove that it stays
  // out of their reason.
  const auto choice = Choose(c.wish, c.context_made, "no EGL display", c.renderer, c.software_renderer);
  EXPECT_EQ(choice.gl, c.gl);
  EXPECT_EQ(choice.reason, c.reason);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceChoiceTable,
    testing::Values(
        ChoiceCase{Wish::kAutomatic, true, "AMD Radeon RX 6600", false, true, "the hardware driver AMD Radeon RX 6600"},
        ChoiceCase{Wish::kAutomatic, true, "llvmpipe (LLVM 15.0.6, 256 bits)", true, false,
                   "llvmpipe (LLVM 15.0.6, 256 bits) is no hardware driver"},
        ChoiceCase{Wish::kAutomatic, false, "", false, false, "no OpenGL 3.3 core context: no EGL display"},
        ChoiceCase{Wish::kGl, true, "llvmpipe", true, true, "ZERIN_DEVICE=gl, on llvmpipe"},
        ChoiceCase{Wish::kGl, false, "", false, false, "no OpenGL 3.3 core context: no EGL display"},
        ChoiceCase{Wish::kSoftware, true, "AMD Radeon RX 6600", false, false, "ZERIN_DEVICE=software"}));

TEST(DeviceChoice, MesasSoftwareRenderersAreNoHardwareDrivers) {
  using platform::d3d9::gl::Context;
  EXPECT_TRUE(Context::IsSoftwareRenderer("llvmpipe (LLVM 15.0.6, 256 bits)"));
  EXPECT_TRUE(Context::IsSoftwareRenderer("softpipe"));
  EXPECT_TRUE(Context::IsSoftwareRenderer("Mesa DRI swrast"));
  EXPECT_FALSE(Context::IsSoftwareRenderer("Mesa Intel(R) UHD Graphics 620 (KBL GT2)"));
  EXPECT_FALSE(Context::IsSoftwareRenderer("NVIDIA GeForce GTX 1060/PCIe/SSE2"));
}

class ForcedSoftwareDevice : public D3DDeviceTest {
 protected:
  void SetUp() override {
    // The variable has to be set before the base SetUp, where the device is made, and is removed
    // after it so that later tests in this process choose without it.
    setenv("ZERIN_DEVICE", "software", 1);
    D3DDeviceTest::SetUp();
    unsetenv("ZERIN_DEVICE");
  }
};

TEST_F(ForcedSoftwareDevice, IsTheSoftwareDeviceAndTheLogSaysWhy) {
  EXPECT_FALSE(platform::test::DeviceIsGl(device_));
  EXPECT_EQ(platform::test::GlProgramsCompiled(device_), 0u);
  EXPECT_EQ(platform::test::LastDeviceChoiceLine(), "Direct3D: the software device (ZERIN_DEVICE=software)");
}

}  // namespace
