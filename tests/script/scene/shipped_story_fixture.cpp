// Set-up shared by the tests that run a story on the built game data (see the header).
#include "script/scene/shipped_story_fixture.h"

#include <cstring>
#include <filesystem>

#include "app/process/process.h"
#include "core/sprite/sprite.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/plane.h"
#include "device/input/input_state.h"
#include "gui/framed/framed_menu.h"
#include "platform/windows/window_internal.h"
#include "script/message/message_log.h"
#include "script/protocol/script_process.h"
#include "script/scene/objects/object_list.h"
#include "script/scene/frame/scene_frame.h"
#include "script/story_start.h"

namespace scene_test {

using namespace tovrane::script;

void ShippedStoryTest::CopyBuilt(const std::initializer_list<const char*> files) const {
  const std::filesystem::path built = std::filesystem::path(ZERIN_TEST_OUTPUT).parent_path();
  for (const char* file : files) {
    std::filesystem::create_directories((program() / file).parent_path());
    std::filesystem::copy_file(built / file, program() / file, std::filesystem::copy_options::overwrite_existing);
  }
}

void ShippedStoryTest::StartStory(const bool lockable) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(lockable));
  test::ResetSceneFrame();
  test::ResetSceneObjects();
  test::ResetMessageSystem();
  StartStoryEngine();
}

void ShippedStoryTest::EndStory() {
  ShutdownStoryEngine();
  test::ResetSceneObjects();
  test::ResetSceneFrame();
  test::ResetMessageSystem();
  CloseDevice();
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
  // A script that ends pops its frame and with it the process that ran it; as the game's frame
  // does, the process on top after the advance is the one drawn.
  if (tovrane::CProcess* const top = tovrane::GetTopProcess(); top && top->draw_flag) top->draw();
  tovrane::DrawUndrawnSprites();
  if (menus) CMenu::DrawAll();
  device->EndScene();
}

void ShippedStoryTest::InputFrame() {
  StoryFrame(true);
  tovrane::DIApplication& in = *tovrane::DIApplication::Instance();
  std::memcpy(in.previous_keys, in.keys, sizeof in.keys);
}

void ShippedStoryTest::SetKey(const UINT vk, const bool down) {
  tovrane::DIApplication::Instance()->keys[vk] = down ? 0x80 : 0;
  platform::win::apply_key_change(platform::win::key_change(vk, down));
}

}  // namespace scene_test
