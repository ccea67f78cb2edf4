// The settings dialog on a real screen: F8 at the main window shows it in a window of its own,
// and dragging the music thumb with the mouse changes the music heard at once. Run under a
// virtual X server by the test command; the sound is mixed by hand and measured.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <utility>
#include <vector>
#include <thread>

#include "app/settings/settings_values.h"
#include "app/settings/volume_levels.h"
#include "device/sound/direct_sound.h"
#include "device/sound/music_player.h"
#include "device/sound/sound_volume.h"
#include "platform/dialogs/controls.h"
#include "platform/input/keyboard.h"
#include "platform/kernel/strings.h"
#include "platform/sound/dsound.h"
#include "platform/windows/menus.h"
#include "shell/dialogs/settings/settings_dialog.h"
#include "shell/dialogs/shell_dialogs.h"
#include "shell/resources/main_menu.h"
#include "shell_display/main_window_screen.h"
#include "support/sound_fixtures.h"

namespace settings_dialog_display_test {

using namespace platform::test;

namespace {

constexpr int kF8 = 65;  // SDL's scancode
constexpr std::int16_t kMusicAmplitude = 10000;

class SettingsOnScreen : public shell_display::MainWindowOnScreen {
 protected:
  void SetUp() override {
    MainWindowOnScreen::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    tovrane::shell::RegisterShellDialogs();
    ClearDialogs();
    SetSoundMixingManual(true);
    ASSERT_EQ(tovrane::DirectSound::Initialize(), DS_OK);
    tovrane::test::SetMusicPollMilliseconds(1);
    ASSERT_NE(tovrane::CreateMusicWindow(), nullptr);
    tovrane::ComputeChannelLevels();
    // Two seconds of a steady level, looping, at the music level the settings give (35 %).
    std::vector<std::uint8_t> data;
    for (int i = 0; i < 2 * 44100 * 2; ++i) test_support::PutLe16(data, static_cast<std::uint16_t>(kMusicAmplitude));
    const auto file = test_support::MakeWave(2, 44100, 16, data);
    std::ofstream(music_path_, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    path_ = platform::Utf8ToUtf16(music_path_.string());
    SendMessageW(tovrane::MusicWindow(), tovrane::kMusicPlay, 1, reinterpret_cast<LPARAM>(path_.c_str()));
    SendMessageW(tovrane::MusicWindow(), tovrane::kMusicVolume, static_cast<WPARAM>(tovrane::VolumeLevels().music), 0);
  }
  void TearDown() override {
    ClearDialogs();
    tovrane::DestroyMusicWindow();
    tovrane::test::SetMusicPollMilliseconds(100);
    tovrane::DirectSound::Shutdown();
    SetSoundMixingManual(false);
    tovrane::Settings() = {};
    tovrane::VolumeLevels() = {};
    MainWindowOnScreen::TearDown();
  }

  // The loudest sample of the next 4096 frames heard, after the stream has refilled.
  static int Heard() {
    tovrane::test::WaitForMusicPolls(tovrane::test::MusicPollCount() + 2, 10.0);
    std::vector<std::int16_t> out;
    MixSound(4096, &out);
    int loudest = 0;
    for (const std::int16_t sample : out) loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
    return loudest;
  }

  // A mouse drag of the music thumb to an end of its channel and beyond, as SDL events of the
  // dialog's screen: the press, the moves, the release, each taken before the next comes (as a
  // hand does: the thumb holds the mouse from its press on).
  static std::vector<DialogStep> DragMusicThumb(bool to_the_right) {
    auto points = std::make_shared<std::pair<POINT, POINT>>();
    return {Call([to_the_right, points](HWND dialog) {
              const HWND page = FindWindowExW(dialog, nullptr, WC_DIALOG, nullptr);
              const HWND bar = GetDlgItem(page, 1236);
              RECT thumb{}, channel{};
              SendMessageW(bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
              SendMessageW(bar, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
              auto& [from, to] = *points;
              from = POINT{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
              to = POINT{to_the_right ? channel.right + 20 : channel.left - 20, from.y + 30};
              for (POINT* p : {&from, &to}) {
                ClientToScreen(bar, p);
                ScreenToClient(dialog, p);
              }
              PushMouseMotion(dialog, from.x, from.y, 0, 0);
              PushMouseButton(dialog, 1, true, from.x, from.y);
            }),
            Call([points](HWND dialog) {
              const auto& [from, to] = *points;
              PushMouseMotion(dialog, (from.x + to.x) / 2, from.y, 0, 0);
              PushMouseMotion(dialog, to.x, to.y, 0, 0);
            }),
            Call([points](HWND dialog) { PushMouseButton(dialog, 1, false, points->second.x, points->second.y); })};
  }

  std::filesystem::path music_path_ = home_.path() / "steady.wav";
  std::u16string path_;
};

TEST_F(SettingsOnScreen, F8ShowsTheDialogInItsOwnWindowAndTheMusicFollowsItsThumb) {
  bool own_screen = false;
  int at_35 = 0, at_100 = 0, at_0 = 0, volume_at_100 = 0;
  std::vector<DialogStep> steps{
      DialogStep{[](HWND dialog) { return XWindowViewable(dialog) && PresentedFrameCount(dialog) > 0; }},
      Call([&](HWND dialog) {
        own_screen = platform::WindowHasScreen(dialog) && dialog != window_;
        at_35 = Heard();
      })};
  for (DialogStep& step : DragMusicThumb(true)) steps.push_back(std::move(step));
  steps.push_back(Call([&](HWND) {
    at_100 = Heard();
    volume_at_100 = tovrane::Settings().MusicVolume;
  }));
  for (DialogStep& step : DragMusicThumb(false)) steps.push_back(std::move(step));
  steps.push_back(Call([&](HWND) { at_0 = Heard(); }));
  ScriptDialog(tovrane::shell::kSettingsDialogId, std::move(steps));
  // The game's message loop: the accelerators first. The dialog runs inside F8's command.
  const HACCEL accelerators = tovrane::shell::LoadMainAccelerators();
  PushKeyEvent(window_, kF8, true);
  PushKeyEvent(window_, kF8, false);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (DialogCalls().empty() && std::chrono::steady_clock::now() < give_up) {
    MSG msg;
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      std::this_thread::yield();
      continue;
    }
    if (!TranslateAcceleratorW(window_, accelerators, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  DestroyAcceleratorTable(accelerators);
  ASSERT_EQ(DialogCalls().size(), 1u) << "F8 opened no dialog";
  EXPECT_TRUE(own_screen);
  EXPECT_EQ(volume_at_100, 100);
  ASSERT_GT(at_35, 0) << "the music is heard";
  // The music window plays a level as hundredths of a decibel: 35 % is heard at -15.13 dB.
  const double heard_at_35 = at_100 * std::pow(10.0, tovrane::GainToVolume(0.35) / 2000.0);
  EXPECT_NEAR(at_35, heard_at_35, heard_at_35 * 0.03) << "heard at 35 %, then at 100 %";
  EXPECT_EQ(at_0, 0);
  EXPECT_EQ(tovrane::Settings().MusicVolume, 0);
}

}  // namespace

}  // namespace settings_dialog_display_test
