// The system menu's and the message boxes' test environment.
#include "frontend/menus/system_menu_fixture.h"

#include "frontend/menus/effect_sounds.h"

#include <algorithm>

#include "app/settings/volume_levels.h"
#include "device/input/input_state.h"
#include "device/sound/direct_sound.h"
#include "platform/sound/dsound.h"
#include "script/state/scene_state.h"
#include "support/sound_fixtures.h"

namespace toplevel_test {
namespace {

// The effects by their lengths in tenths of a second.
const char* const kEffects[] = {"se001", "se002", "se003", "se004"};

}  // namespace

void SystemMenuTest::SetUp() {
  ToplevelTest::SetUp();
  // Effect i lasts i + 1 tenths of a second at 22,050 Hz: "se003" has 2205 * 3 = 6,615 frames, or
  // 0.3 s. The lengths must stay distinct, because they are what identifies a started effect. The
  // constant sample 3000 is nonzero, so a playing effect shows up in Sounding().
  for (int i = 0; i < 4; ++i) {
    std::vector<std::uint8_t> data;
    for (int f = 0; f < 2205 * (i + 1); ++f) test_support::PutLe16(data, 3000);
    const auto file = test_support::MakeWave(1, 22050, 16, data);
    WriteLoose(std::string("sound/") + kEffects[i] + ".wav", std::string(file.begin(), file.end()));
  }
  tovrane::ComputeChannelLevels();
  platform::test::SetSoundMixingManual(true);  // the sounds stay live: nothing plays them to their end
  // A failed assertion leaves SetUp here with `sound_` still false, so TearDown does not shut down
  // a device that never started.
  ASSERT_EQ(tovrane::DirectSound::Initialize(), DS_OK);
  sound_ = true;
  tovrane::script::scene_state().flags = {};
}

void SystemMenuTest::TearDown() {
  tovrane::frontend::close_all_toplevel_menus();
  if (sound_) tovrane::DirectSound::Shutdown();
  platform::test::SetSoundMixingManual(false);
  tovrane::script::scene_state().flags = {};
  // TakePosted() reads `window_`, so the leftover messages are dropped before the base class is
  // torn down.
  TakePosted();
  ToplevelTest::TearDown();
}

std::vector<std::string> SystemMenuTest::TakeSounds() { return effect_sounds::StartedSince(last_sound_id_); }

// One nonzero sample in the captured output is enough. A sound that is active but mixes to silence
// counts as not sounding.
bool SystemMenuTest::Sounding() {
  std::vector<std::int16_t> capture;
  platform::test::MixSound(256, &capture);
  return std::any_of(capture.begin(), capture.end(), [](const std::int16_t s) { return s != 0; });
}

void SystemMenuTest::SetKey(const int vk, const bool down) {
  tovrane::DIApplication::Instance()->keys[vk] = down ? 0x80 : 0;
}

void SystemMenuTest::SetButton(const bool down) {
  tovrane::DIApplication::Instance()->mouse_state.buttons[0] = down ? 0x80 : 0;
}

void SystemMenuTest::Frame() {
  if (tovrane::frontend::toplevel_t* const process = Process()) process->advance(1.0 / 60.0);
}

int SystemMenuTest::DeliverPosted(const UINT message) {
  int count = 0;
  MSG msg{};
  // The same number as lower and upper bound leaves other messages in the queue; 0 would lift the
  // filter and take them all. The process is looked up again for each message, so one that arrives
  // without a process is still removed and counted.
  while (PeekMessageW(&msg, window_, message, message, PM_REMOVE)) {
    if (tovrane::frontend::toplevel_t* const process = Process())
      process->dispatch_message(msg.hwnd, msg.message, msg.wParam, msg.lParam);
    ++count;
  }
  return count;
}

std::vector<std::pair<UINT, WPARAM>> SystemMenuTest::TakePosted() {
  std::vector<std::pair<UINT, WPARAM>> posted;
  MSG msg{};
  // Paint and timer messages come only once nothing is posted: the end of the posted ones.
  while (window_ && PeekMessageW(&msg, window_, 0, 0, PM_REMOVE)) {
    // PM_REMOVE does not take WM_PAINT out of the queue while the window has an invalid region, so
    // going on would return it again and again.
    if (msg.message == WM_PAINT || msg.message == WM_TIMER) break;
    posted.emplace_back(msg.message, msg.wParam);
  }
  return posted;
}

}  // namespace toplevel_test
