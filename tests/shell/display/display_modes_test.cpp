// The presentation parameters from the display settings, the order of display modes and the
// monitor rectangle.
#include "shell/display/display_modes.h"

#include <gtest/gtest.h>

#include "app/settings/settings_values.h"
#include "device/d3d/d3d_application.h"
#include "platform/windows/window.h"
#include "shell/display/display_settings.h"
#include "shell/shell_fixture.h"
#include "support/test_names.h"

namespace shell_test {
namespace {

using tovrane::shell::DisplayMode;

// Refers to the parameters the application itself holds, not to a copy, so it shows what the last
// RefreshDisplayPage left there.
const D3DPRESENT_PARAMETERS& Presentation() { return tovrane::GetD3DApplication()->present_parameters; }

TEST_F(ShellTest, TheDisplaySettingsGiveAWindowedBackBufferOfTheClientSize) {
  // The test stores no setting, so these are the defaults. Direct3D 9 requires a refresh rate of 0
  // for a windowed device, whatever rate the desktop runs at.
  tovrane::shell::RefreshDisplayPage(nullptr);
  const D3DPRESENT_PARAMETERS& p = Presentation();
  EXPECT_TRUE(p.Windowed);
  EXPECT_EQ(p.BackBufferWidth, 1280u);
  EXPECT_EQ(p.BackBufferHeight, 720u);
  EXPECT_EQ(p.BackBufferFormat, D3DFMT_X8R8G8B8);  // the desktop's
  EXPECT_EQ(p.AutoDepthStencilFormat, D3DFMT_D24S8);
  EXPECT_EQ(p.SwapEffect, D3DSWAPEFFECT_DISCARD);
  EXPECT_EQ(p.FullScreen_RefreshRateInHz, 0u);
  EXPECT_EQ(p.PresentationInterval, D3DPRESENT_INTERVAL_DEFAULT);
  EXPECT_EQ(tovrane::ShellGlobals().AdapterOrdinal, 0u);
}

TEST_F(ShellTest, FullScreenTakesTheStoredSizeRefreshRateAndVsync) {
  // The stored size and rate match the second mode, so simply taking the first of the list would
  // fail. The modes have to be in place before the refresh.
  const platform::test::DisplayModeSpec modes[] = {{1920, 1080, 60}, {1600, 900, 75}};
  platform::test::SetHeadlessDisplayModes(modes, 2);
  StoreDword(u"Fullscreen", 1);
  StoreDword(u"ScreenWidth", 1600);
  StoreDword(u"ScreenHeight", 900);
  StoreDword(u"RefreshRate", 75);
  StoreDword(u"Vsync", 0);
  StoreDword(u"Fullcolor", 0);  // not read since Windows Vista
  tovrane::shell::RefreshDisplayPage(nullptr);
  const D3DPRESENT_PARAMETERS& p = Presentation();
  EXPECT_FALSE(p.Windowed);
  EXPECT_EQ(p.BackBufferWidth, 1600u);
  EXPECT_EQ(p.BackBufferHeight, 900u);
  EXPECT_EQ(p.FullScreen_RefreshRateInHz, 75u);
  // Vsync stored as 0 becomes presenting at once; the windowed test, which stores nothing, gets
  // the default interval.
  EXPECT_EQ(p.PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
  EXPECT_EQ(p.BackBufferFormat, D3DFMT_X8R8G8B8);
}

TEST_F(ShellTest, AnAdapterThatIsGoneIsTheFirstAtTheDesktopRate) {
  StoreDword(u"Fullscreen", 1);
  StoreDword(u"DisplayAdapter", 3);
  StoreDword(u"RefreshRate", 75);
  tovrane::shell::RefreshDisplayPage(nullptr);
  EXPECT_EQ(tovrane::ShellGlobals().AdapterOrdinal, 0u);
  // The stored 75 Hz is not carried over to the adapter used in place of the missing one.
  EXPECT_EQ(Presentation().FullScreen_RefreshRateInHz, 60u);
}

TEST_F(ShellTest, WithoutFullScreenTrueColourTheBackBufferHasSixteenBits) {
  // With the 32-bit format refused, the choice falls to R5G6B5, 5 + 6 + 5 = 16 bits a pixel.
  platform::test::SetFormatUnsupported(D3DFMT_X8R8G8B8, true);
  StoreDword(u"Fullscreen", 1);
  tovrane::shell::RefreshDisplayPage(nullptr);
  EXPECT_EQ(Presentation().BackBufferFormat, D3DFMT_R5G6B5);
}

// One row: the format in the settings, the formats the adapter refuses and the one that must come
// out.
struct DepthCase {
  const char* name;
  std::int32_t stored;
  std::vector<D3DFORMAT> refused;
  D3DFORMAT expected;
};

class DepthFormat : public ShellTest, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(DepthFormat, FallsBackThroughTheAcceptedFormats) {
  const DepthCase& c = GetParam();
  // A 0 in the row means that nothing is stored, so the automatic choice is tested with the
  // setting absent, not with a stored 0.
  if (c.stored != 0) StoreDword(u"DepthFormat", c.stored);
  for (const D3DFORMAT f : c.refused) platform::test::SetFormatUnsupported(f, true);
  tovrane::shell::RefreshDisplayPage(nullptr);
  EXPECT_EQ(Presentation().AutoDepthStencilFormat, c.expected);
}

// Together the rows follow one chain: the stored format, then D24S8, D24X4S4 and D15S1. A stored
// D32 that is refused gives D24S8; with D24S8 and D24X4S4 both refused, D15S1 is left.
INSTANTIATE_TEST_SUITE_P(
    Cases, DepthFormat,
    testing::Values(DepthCase{"automatic", 0, {}, D3DFMT_D24S8},
                    DepthCase{"stored and accepted", D3DFMT_D16, {}, D3DFMT_D16},
                    DepthCase{"stored but refused", D3DFMT_D32, {D3DFMT_D32}, D3DFMT_D24S8},
                    DepthCase{"without D24S8", 0, {D3DFMT_D24S8}, D3DFMT_D24X4S4},
                    DepthCase{"last resort unchecked", 0, {D3DFMT_D24S8, D3DFMT_D24X4S4}, D3DFMT_D15S1}),
    test_support::ByName());

TEST_F(ShellTest, ARefusedMultisampleTypeFallsBackToNone) {
  // The sample type goes straight into the shared parameters and not through a stored setting, so
  // it must be there before the refresh, which then replaces it.
  tovrane::GetD3DApplication()->present_parameters.MultiSampleType = D3DMULTISAMPLE_4_SAMPLES;
  tovrane::shell::RefreshDisplayPage(nullptr);
  EXPECT_EQ(Presentation().MultiSampleType, D3DMULTISAMPLE_NONE);
}

struct OrderCase {
  const char* name;
  DisplayMode first, second;
};

class DisplayModeOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(DisplayModeOrder, PutsTheFirstBeforeTheSecond) {
  // Asked both ways because sorting needs a strict order: a comparison that is true in both
  // directions would pass the first check alone.
  EXPECT_TRUE(tovrane::shell::DisplayModeLess(GetParam().first, GetParam().second));
  EXPECT_FALSE(tovrane::shell::DisplayModeLess(GetParam().second, GetParam().first));
}

// Rows that set two fields against each other show which one weighs more. 2560 x 1440 in 16 bits
// comes before 800 x 600 in 32, so the format outweighs the size; 60 Hz on ordinal 1 comes before
// 75 Hz on ordinal 0, so the rate outweighs the ordinal.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayModeOrder,
    testing::Values(
        OrderCase{"smaller fit first", {1600, 900, 60, D3DFMT_X8R8G8B8, 0}, {1920, 1080, 60, D3DFMT_X8R8G8B8, 0}},
        OrderCase{"same fit then height", {1280, 720, 60, D3DFMT_X8R8G8B8, 0}, {1280, 1024, 60, D3DFMT_X8R8G8B8, 0}},
        OrderCase{"sixteen bits before any 32", {2560, 1440, 60, D3DFMT_R5G6B5, 0}, {800, 600, 60, D3DFMT_X8R8G8B8, 0}},
        OrderCase{"refresh rate", {1920, 1080, 60, D3DFMT_X8R8G8B8, 1}, {1920, 1080, 75, D3DFMT_X8R8G8B8, 0}},
        OrderCase{"ordinal last", {1920, 1080, 60, D3DFMT_X8R8G8B8, 0}, {1920, 1080, 60, D3DFMT_X8R8G8B8, 1}}),
    test_support::ByName());

// std::sort requires a comparison that is false for equal elements; one that meant "less or equal"
// would fail here.
TEST(DisplayModeOrderEqual, EqualModesAreNotOrdered) {
  const DisplayMode m{1920, 1080, 60, D3DFMT_X8R8G8B8, 0};
  EXPECT_FALSE(tovrane::shell::DisplayModeLess(m, m));
}

TEST_F(ShellTest, WithoutAMonitorThePrimaryScreenIsTheRectangle) {
  // The right and bottom edges of a RECT lie one past the last pixel, so with the left edge at 0
  // the 1920 is also the width.
  const RECT r = tovrane::shell::GetMonitorRect(nullptr);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, 1920);
  EXPECT_EQ(r.bottom, 1080);
}

}  // namespace
}  // namespace shell_test
