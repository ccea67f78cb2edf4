// The Direct3D application: device creation and its report, creation failures, the helpers'
// stored values, and the format names.
#include "d3d_app_fixture.h"

#include <cmath>

#include "device/d3d/d3d_surface.h"
#include "device/d3d/texture.h"
#include "support/test_names.h"
#include "tlib/sys/result_codes.h"

namespace {

using tovrane::D3DApplication;

// Creation is judged from two sides: the lines it writes to the captured log and the values it
// leaves in the application record. Each log check looks for a piece of text anywhere in the log,
// so the order of the lines is not tested.
TEST_F(D3DAppTest, SetDeviceReportsAdapterModeAndBuffers) {
  CreateDevice();
  ASSERT_NE(Device(), nullptr);
  EXPECT_TRUE(Logged(u"Display Driver Name: "));
  EXPECT_TRUE(Logged(u"Device Type: HAL"));
  // The software device has no shaders, so no hardware vertex processing.
  EXPECT_TRUE(Logged(u"Behavior: Software vp"));
  EXPECT_TRUE(Logged(u"Pixel Shader: 0.0"));
  EXPECT_TRUE(Logged(u"Backend: Direct3D 9"));
  EXPECT_TRUE(Logged(u"Desktop: 1920x1080x32(60Hz)"));
  EXPECT_TRUE(Logged(u"Changed windowed mode: 1280x720x32:60Hz"));
  EXPECT_TRUE(Logged(u"Back Buffer:  1280x720(X8R8G8B8)"));
  EXPECT_TRUE(Logged(u"Depth Buffer: 1280x720(D24S8)"));
  // The comparison is exact: these two format flags are set and no others, though the device
  // itself is windowed.
  EXPECT_EQ(App().format_flags, tovrane::D3DFormatFullscreenX8R8G8B8 | tovrane::D3DFormatWindowedDesktop);
  EXPECT_EQ(App().device_type, D3DDEVTYPE_HAL);
  EXPECT_EQ(App().viewport.Width, 1280u);
  EXPECT_EQ(App().viewport.Height, 720u);
  EXPECT_FLOAT_EQ(App().viewport.MaxZ, 1.0f);
}

TEST_F(D3DAppTest, ScreenScaleAndViewRectangleFollowTheBackBuffer) {
  CreateDevice(1920, 1200);
  // The scale is 1920 / 1280 = 1.5, making the picture 1080 rows high. The 120 rows left over are
  // split evenly, so it runs from 60 to 1140.
  EXPECT_DOUBLE_EQ(App().Draw2DScale, 1.5);
  EXPECT_EQ(App().view_rect.left, 0);
  EXPECT_EQ(App().view_rect.top, 60);
  EXPECT_EQ(App().view_rect.right, 1920);
  EXPECT_EQ(App().view_rect.bottom, 1140);
  EXPECT_DOUBLE_EQ(App().window_aspect, 1.6);
}

// 1400 x 1050: the scale is 1.09375, so the picture is 1400 x 787.5 pixels, truncated to 787.
TEST_F(D3DAppTest, TheViewRectangleTruncatesTheScaledSize) {
  CreateDevice(1400, 1050);
  EXPECT_EQ(App().view_rect.left, 0);
  EXPECT_EQ(App().view_rect.right, 1400);
  // Half of the 263 rows left over is 131.5, truncated to 131. The bottom edge is then 918,
  // leaving 132 rows beneath.
  EXPECT_EQ(App().view_rect.top, 131);
  EXPECT_EQ(App().view_rect.bottom, 131 + 787);
}

TEST_F(D3DAppTest, SetDeviceWithoutDirect3DFailsAndLogs) {
  // The fixture has already created Direct3D, so it must be destroyed to reach the state in which
  // SetDevice has nothing to work with.
  D3DApplication::Destroy();
  const D3DPRESENT_PARAMETERS p = Windowed();
  EXPECT_EQ(tovrane::D3DApp::SetDevice(&p, D3DDEVTYPE_HAL), E_FAIL);
  EXPECT_TRUE(Logged(u"D3DApp::SetDevice: "));
}

TEST_F(D3DAppTest, UnsupportedDesktopFormatFailsTheCheckAndTheCreation) {
  // This setting is shared by the process and outlives the device. The fixture's TearDown resets
  // it, so later tests see the format as supported again.
  platform::test::SetFormatUnsupported(D3DFMT_X8R8G8B8, true);
  const D3DPRESENT_PARAMETERS p = Windowed();
  const HRESULT result = tovrane::D3DApp::SetDevice(&p, D3DDEVTYPE_HAL);
  EXPECT_TRUE(FAILED(result));
  EXPECT_EQ(Device(), nullptr);
  EXPECT_EQ(App().format_flags & tovrane::D3DFormatWindowedDesktop, 0u);
  // The expected text is built from the code actually returned, so the test requires a failure and
  // its matching log line without fixing which failure it is.
  EXPECT_TRUE(Logged(u": " + Wide(GetHResultText(result))));
  EXPECT_TRUE(Logged(u"D3DApp::SetDevice: "));
}

TEST_F(D3DAppTest, DeviceCreationFailureLeavesNoDevice) {
  D3DPRESENT_PARAMETERS p = Windowed();
  p.BackBufferFormat = D3DFMT_A8;  // not a back-buffer format
  EXPECT_TRUE(FAILED(tovrane::D3DApp::SetDevice(&p, D3DDEVTYPE_HAL)));
  EXPECT_EQ(Device(), nullptr);
  EXPECT_TRUE(Logged(u"D3DApp::SetDevice: "));
  // The adapter report belongs to a successful creation, so a failed one must not leave it in the
  // log.
  EXPECT_FALSE(Logged(u"Display Driver Name"));
}

TEST_F(D3DAppTest, OperationsWithoutDeviceAnswerFail) {
  // SetUp creates Direct3D but no device. These helpers must notice that and answer E_FAIL before
  // they use their arguments, several of which are null.
  EXPECT_EQ(tovrane::D3D_SetRenderTarget(nullptr), E_FAIL);
  EXPECT_EQ(tovrane::D3D_SetPerspective(1.0f, 1.0f, 1.0f, 10.0f), E_FAIL);
  EXPECT_EQ(tovrane::D3D_ColorFill(nullptr, 0), E_FAIL);
  EXPECT_EQ(D3DApplication::Reset(nullptr), E_FAIL);
}

TEST_F(D3DAppTest, PerspectiveKeepsItsValuesAndNormalisesW) {
  CreateDevice();
  ASSERT_EQ(tovrane::D3D_SetPerspective(0.8f, 16.0f / 9.0f, 0.5f, 100.0f), D3D_OK);
  // The four arguments are kept in call order, so index 0 is the first and index 3 the last.
  EXPECT_FLOAT_EQ(App().perspective[0], 0.8f);
  EXPECT_FLOAT_EQ(App().perspective[3], 100.0f);
  EXPECT_FLOAT_EQ(App().projection._34, 1.0f);
  EXPECT_DOUBLE_EQ(App().projection_aspect, 16.0f / 9.0f);
  // Reading the matrix back from the device shows that the stored copy and the one used for
  // drawing agree.
  D3DMATRIX set{};
  Device()->GetTransform(D3DTS_PROJECTION, &set);
  EXPECT_FLOAT_EQ(set._34, 1.0f);
  EXPECT_FLOAT_EQ(set._11, App().projection._11);
}

TEST_F(D3DAppTest, TransformsAreStoredOnlyForWorldViewAndProjection) {
  CreateDevice();
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  m._41 = 7.0f;
  ASSERT_EQ(tovrane::D3D_SetTransform(D3DTS_WORLD, &m), D3D_OK);
  ASSERT_EQ(tovrane::D3D_SetTransform(D3DTS_VIEW, &m), D3D_OK);
  // The texture transform is accepted by the device but has no stored copy. The 7 in _41 would
  // show up in the projection if it were kept there by mistake.
  ASSERT_EQ(tovrane::D3D_SetTransform(D3DTS_TEXTURE0, &m), D3D_OK);
  EXPECT_FLOAT_EQ(App().world._41, 7.0f);
  EXPECT_FLOAT_EQ(App().view._41, 7.0f);
  EXPECT_FLOAT_EQ(App().projection._41, 0.0f);
}

TEST_F(D3DAppTest, RenderTargetSwitchReadsTheViewportBack) {
  CreateDevice();
  tovrane::D3DTexture* target = nullptr;
  ASSERT_EQ(tovrane::D3D_CreateTexture(&target, 256, 128, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT),
            D3D_OK);
  // Direct3D 9 sets the viewport to the full size of a new render target, so the stored viewport
  // must be refreshed at each switch. Null goes back to the 1280 x 720 back buffer.
  ASSERT_EQ(tovrane::D3D_SetRenderTarget(target), D3D_OK);
  EXPECT_EQ(App().viewport.Width, 256u);
  EXPECT_EQ(App().viewport.Height, 128u);
  ASSERT_EQ(tovrane::D3D_SetRenderTarget(nullptr), D3D_OK);
  EXPECT_EQ(App().viewport.Width, 1280u);
  target->Release();
}

TEST_F(D3DAppTest, ColorFillDrawsUntexturedScreenVertices) {
  CreateDevice();
  // Outside a scene the draw fails, and the failure carries the fill's label.
  EXPECT_TRUE(FAILED(tovrane::D3D_ColorFill(nullptr, 0xFF102030)));
  EXPECT_TRUE(Logged(u"D3D_ColorFill: D3DERR_INVALIDCALL"));
  ASSERT_EQ(Device()->BeginScene(), D3D_OK);
  const RECT rect{10, 20, 30, 40};
  EXPECT_EQ(tovrane::D3D_ColorFillRect(&rect, 0xFF102030), D3D_OK);
  EXPECT_EQ(Device()->EndScene(), D3D_OK);
  DWORD fvf = 0;
  Device()->GetFVF(&fvf);
  EXPECT_EQ(fvf, 0x44u);
  IDirect3DBaseTexture9* bound = nullptr;
  Device()->GetTexture(0, &bound);
  // The fill must leave no texture on stage 0, as one could tint the flat colour. GetTexture adds
  // a reference to what it returns, but null needs no Release.
  EXPECT_EQ(bound, nullptr);
}

TEST_F(D3DAppTest, DerivedCameraValues) {
  CreateDevice();
  // Eye and target are 20 units apart along z, so a result of 1 shows that the direction was
  // normalised.
  App().eye = D3DXVECTOR3(D3DVECTOR{0.0f, 0.0f, -10.0f});
  App().look_at = D3DXVECTOR3(D3DVECTOR{0.0f, 0.0f, 10.0f});
  // With identity view and projection, the combined matrix is the screen mapping alone, so the
  // numbers below depend on the viewport only.
  D3DXMatrixIdentity(&App().view);
  D3DXMatrixIdentity(&App().projection);
  tovrane::UpdateDerivedCamera();
  EXPECT_FLOAT_EQ(App().view_direction.z, 1.0f);
  // Half of 1280 x 720 gives scales of 640 and -360, negative because screen y runs downwards. The
  // offsets 640 and 360 then bring the corner (-1, 1) to (-640 + 640, -360 + 360) = (0, 0).
  EXPECT_FLOAT_EQ(App().screen_mapping._11, 640.0f);
  EXPECT_FLOAT_EQ(App().screen_mapping._22, -360.0f);
  EXPECT_FLOAT_EQ(App().screen_mapping._41, 640.0f);
  EXPECT_FLOAT_EQ(App().screen_mapping._42, 360.0f);
  EXPECT_FLOAT_EQ(App().pixel_scale, 360.0f);  // projection._22 1 x half the viewport's height
  EXPECT_EQ(App().ground_matrix, nullptr);
  // A clip-space corner lands on the screen's corner.
  D3DXVECTOR3 corner(D3DVECTOR{-1.0f, 1.0f, 0.0f});
  D3DXVECTOR3 screen;
  D3DXVec3TransformCoord(&screen, &corner, &App().view_projection_screen);
  EXPECT_FLOAT_EQ(screen.x, 0.0f);
  EXPECT_FLOAT_EQ(screen.y, 0.0f);
}

// One expected lookup result. A bit count of 0 is a real answer, given here for DXT5, YUY2 and
// unknown formats among others.
struct FormatCase {
  D3DFORMAT format;
  const char* name;
  int bits;
};
class FormatNameTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatNameTest, NameAndBits) {
  // Starting at -1 catches a lookup that never writes the count, which a start of 0 would hide for
  // the formats that expect 0.
  int bits = -1;
  EXPECT_STREQ(tovrane::D3D_GetFormatName(GetParam().format, &bits), GetParam().name);
  EXPECT_EQ(bits, GetParam().bits);
}

// The last case is a value with no named format. It must still return a printable name and write
// the count.
INSTANTIATE_TEST_SUITE_P(Formats, FormatNameTest,
                         ::testing::Values(FormatCase{D3DFMT_X8R8G8B8, "X8R8G8B8", 32},
                                           FormatCase{D3DFMT_R5G6B5, "R5G6B5", 16},
                                           FormatCase{D3DFMT_DXT5, "DXT5", 0}, FormatCase{D3DFMT_YUY2, "YUY2", 0},
                                           FormatCase{D3DFMT_R8G8_B8G8, "R8G8_B8G8", 32},
                                           FormatCase{D3DFMT_A32B32G32R32F, "A32B32G32R32F", 128},
                                           FormatCase{D3DFMT_MULTI2_ARGB8, "MULTI2_ARGB8", 0},
                                           FormatCase{static_cast<D3DFORMAT>(0x7FFFFFFF), "Unknown", 0}),
                         test_support::ByName());

// This runs without the fixture, so the report has to work with no device made by this test, and
// the test needs its own log capture.
TEST(D3DDispInfoTest, ReportsTextureMemoryAndTheMissingVideoMemoryReport) {
  platform::test::DebugOutputCapture log;
  tovrane::D3D_DispInfo();
  EXPECT_NE(log.Text().find(u"D3D_DispInfo: "), std::u16string::npos);
}

}  // namespace

#include "device/d3d/d3d_internal.h"

namespace {

// FullscreenMode fills the caller's structure and returns its address, or returns null for a
// windowed device. Direct3D 9Ex requires null for windowed mode, so the result can be handed
// straight to it.
TEST(FullscreenModeTest, WindowedHasNoDescriptorAndFullScreenCarriesTheBackBuffer) {
  D3DPRESENT_PARAMETERS p{};
  p.Windowed = TRUE;
  D3DDISPLAYMODEEX mode{};
  EXPECT_EQ(tovrane::FullscreenMode(p, mode), nullptr);
  p.Windowed = FALSE;
  p.BackBufferWidth = 1920;
  p.BackBufferHeight = 1080;
  p.BackBufferFormat = D3DFMT_X8R8G8B8;
  p.FullScreen_RefreshRateInHz = 60;
  ASSERT_EQ(tovrane::FullscreenMode(p, mode), &mode);
  // The size is that of D3DDISPLAYMODEEX itself: six fields of four bytes each. Direct3D relies on
  // it to recognise the structure.
  EXPECT_EQ(mode.Size, 24u);
  EXPECT_EQ(mode.Width, 1920u);
  EXPECT_EQ(mode.Height, 1080u);
  EXPECT_EQ(mode.RefreshRate, 60u);
  EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(static_cast<int>(mode.ScanLineOrdering), 0);
}

TEST_F(D3DAppTest, ModeChangeToFullScreenIsAResetWithNewParameters) {
  CreateDevice();
  D3DPRESENT_PARAMETERS p = Windowed(1920, 1080);
  p.Windowed = FALSE;
  // A refresh rate is valid only in full-screen mode, so it is set together with turning Windowed
  // off.
  p.FullScreen_RefreshRateInHz = 60;
  ASSERT_EQ(tovrane::D3DApplication::Reset(&p), D3D_OK);
  EXPECT_TRUE(Logged(u"Changed fullscreen mode: 1920x1080x32:60Hz"));
  EXPECT_DOUBLE_EQ(App().Draw2DScale, 1.5);
}

TEST_F(D3DAppTest, CheckDeviceOfAnUnknownAdapterFailsWithAnEmptyLabel) {
  // The check clears the format flags even when it fails, so no support found earlier for another
  // adapter remains. The log line has nothing before its colon.
  const HRESULT result = tovrane::D3DApplication::CheckDevice(7, D3DDEVTYPE_HAL);
  EXPECT_TRUE(FAILED(result));
  EXPECT_EQ(App().format_flags, 0u);
  EXPECT_TRUE(Logged(u": " + Wide(GetHResultText(result))));
}

}  // namespace

namespace {

// Reads one pixel without its top byte. The back buffer must be 32 bits per pixel and lockable, as
// the fixture's devices are, and Pitch is divided by 4 because it counts bytes while the pointer
// steps in DWORDs. The surface is released each time, since a reference left behind would keep the
// back buffer alive.
DWORD PixelAt(IDirect3DDevice9Ex* const device, const int x, const int y) {
  IDirect3DSurface9* back_buffer = nullptr;
  device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back_buffer);
  D3DLOCKED_RECT locked{};
  back_buffer->LockRect(&locked, nullptr, D3DLOCK_READONLY);
  const DWORD pixel = static_cast<const DWORD*>(locked.pBits)[y * (locked.Pitch / 4) + x] & 0xFFFFFF;
  back_buffer->UnlockRect();
  back_buffer->Release();
  return pixel;
}

TEST_F(D3DAppTest, ColorFillCoversTheBackBufferOrJustTheRectangle) {
  CreateDevice(64, 32);
  // With depth testing and lighting off, the pixels read below depend on the fills alone.
  Device()->SetRenderState(D3DRS_ZENABLE, FALSE);
  Device()->SetRenderState(D3DRS_LIGHTING, FALSE);
  ASSERT_EQ(Device()->BeginScene(), D3D_OK);
  ASSERT_EQ(tovrane::D3D_ColorFill(nullptr, 0xFF336699), D3D_OK);
  const RECT rect{10, 10, 20, 20};
  ASSERT_EQ(tovrane::D3D_ColorFillRect(&rect, 0xFFFF0000), D3D_OK);
  ASSERT_EQ(Device()->EndScene(), D3D_OK);
  EXPECT_EQ(PixelAt(Device(), 0, 0), 0x336699u);
  EXPECT_EQ(PixelAt(Device(), 63, 31), 0x336699u);
  // The point (15, 15) lies inside the 10 to 20 square. On the same row, x = 25 lies outside it
  // and must keep the first fill's colour.
  EXPECT_EQ(PixelAt(Device(), 15, 15), 0xFF0000u);
  EXPECT_EQ(PixelAt(Device(), 25, 15), 0x336699u);
}

}  // namespace

namespace {

TEST_F(D3DAppTest, CreatingAgainReplacesTheRecordAndItsObjects) {
  CreateDevice(320, 200);
  // No pointer is kept to this surface. Creating Direct3D again must clear it away with the old
  // record, so that the live set counts no surfaces.
  new tovrane::D3DSurface();
  ASSERT_TRUE(tovrane::D3DApplication::CreateDirect3D(true));  // 9-on-12 asked for, not offered
  EXPECT_NE(App().Direct3D, nullptr);
  // The new record has a Direct3D object but no device, so the old device must not carry over.
  EXPECT_EQ(Device(), nullptr);
  EXPECT_EQ(tovrane::LiveSetSize(tovrane::D3DLiveKind::Surface), 0u);
}

}  // namespace
