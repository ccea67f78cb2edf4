// Set-up shared by the tests that run a story on the built game data (see the header).
#include "script/scene/shipped_story_fixture.h"

#include <filesystem>

#include "app/process/process.h"
#include "core/sprite/sprite.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/plane.h"
#include "device/fonts/d3d_font.h"
#include "device/fonts/gdiplus_shared.h"
#include "gui/framed/framed_menu.h"
#include "script/message/window_fonts.h"
#include "script/protocol/script_process.h"

namespace scene_test {

using namespace tovrane::script;

void ShippedStoryTest::CopyBuilt(const std::initializer_list<const char*> files) const {
  const std::filesystem::path built = std::filesystem::path(ZERIN_TEST_OUTPUT).parent_path();
  for (const char* file : files) {
    std::filesystem::create_directories((program() / file).parent_path());
    std::filesystem::copy_file(built / file, program() / file, std::filesystem::copy_options::overwrite_existing);
  }
}

void ShippedStoryTest::OpenDevice(const bool lockable) {
  D3DPRESENT_PARAMETERS p{};
  p.BackBufferWidth = kWidth;
  p.BackBufferHeight = kHeight;
  p.BackBufferFormat = D3DFMT_X8R8G8B8;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.Windowed = TRUE;
  if (lockable) p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
  ASSERT_TRUE(GdiplusStartupShared());
  ASSERT_EQ(tovrane::D3DApp::SetDevice(&p, D3DDEVTYPE_HAL), D3D_OK);
  tovrane::GetD3DApplication()->view_rect = {0, 0, kWidth, kHeight};
  tovrane::SetClientSize(kWidth, kHeight);
}

void ShippedStoryTest::CloseDevice() {
  message_windows()[0].font.reset();
  message_windows()[1].font.reset();
  font_cache_clear();
  D3DFont::ReleaseAll();
  GdiplusShutdownShared();
}

test_support::Picture ShippedStoryTest::BackBuffer(const int left, const int top, const int width, const int height) {
  IDirect3DSurface9* back = nullptr;
  tovrane::GetD3DDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  D3DLOCKED_RECT locked{};
  EXPECT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  test_support::Picture picture{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width * height))};
  for (int y = 0; y < height && locked.pBits; ++y) {
    const auto* row = static_cast<const std::uint32_t*>(
        static_cast<const void*>(static_cast<const BYTE*>(locked.pBits) + (top + y) * locked.Pitch));
    for (int x = 0; x < width; ++x) picture.pixels[static_cast<std::size_t>(y * width + x)] = row[left + x] | 0xFF000000u;
  }
  back->UnlockRect();
  back->Release();
  return picture;
}

void ShippedStoryTest::StoryFrame(const bool menus) {
  constexpr double kStep = 1.0 / 60.0;
  auto* const script = static_cast<CScriptProcess*>(tovrane::FindProcess(CScriptProcess::kName));
  ASSERT_NE(script, nullptr);
  tovrane::UpdateAllSprites(kStep);
  tovrane::AdvancePlanes(kStep);
  if (menus) CMenu::AdvanceCurrent(kStep);
  IDirect3DDevice9Ex* const device = tovrane::GetD3DDevice();
  device->BeginScene();
  script->advance(kStep);
  script->draw();
  tovrane::DrawUndrawnSprites();
  if (menus) CMenu::DrawAll();
  device->EndScene();
}

}  // namespace scene_test
