// The program driven from its frame loop (see the header).
#include "shell/story_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "app/main_window_messages.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "frontend/frame_services.h"
#include "gui/framed/framed_menu.h"
#include "gui/menu2/test_controls.h"
#include "gui/menu2/widgets/widgets.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/registry.h"
#include "platform/kernel/strings.h"
#include "platform/windows/cursor.h"
#include "platform/windows/windows.h"
#include "script/message/name_plates.h"
#include "script/scene/entry/entry_points.h"
#include "script/scene/frame/scene_frame.h"
#include "script/state/scene_state.h"
#include "shell/frame/frame_environment.h"
#include "shell/win_main.h"
#include "shell/window/main_window.h"
#include "tlib/files/file_context.h"
#include "tlib/language/localize.h"
#include "tlib/sys/registry_settings.h"
#include "script/state/message_typing.h"
#include "script/state/scene_waits.h"

namespace story_test {

namespace {

std::int64_t RealNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The furthest the program's clock went in an earlier run of this process. The program's clock
// never goes back (a frame clock may run ahead of the system's), so a run goes on from there.
std::int64_t g_clock_reached = 0;

// The program's clock, going on from where the process clock or an earlier run left it: as the
// system's, or (with the frame clock) frozen at its first frame, then moved by the frames.
struct FrameClock {
  std::int64_t start = 0;       // the program's clock when the run began, nanoseconds
  std::int64_t real_start = 0;  // the system's then
  std::int64_t frozen_at = -1;  // -1: running as the system's
  std::int64_t added = 0;
  std::int64_t Running() const { return start + RealNanoseconds() - real_start; }
  std::int64_t Now() const { return frozen_at < 0 ? Running() : frozen_at + added; }
};

struct Player {
  std::vector<PlayStep> steps;
  PlayOptions options;
  PlayResult result;
  FrameClock clock;
  bool quit_posted = false;
};
Player* g_player = nullptr;

void PlayerFrame(const double seconds) {
  tovrane::frontend::UpdateAllSprites(seconds);
  Player& p = *g_player;
  if (p.options.frame_clock) {
    if (p.clock.frozen_at < 0) p.clock.frozen_at = p.clock.Running();
    p.clock.added += 16'666'667;
  }
  ++p.result.frames;
  if (p.result.frames == 1 && !p.options.enter.empty()) {
    EXPECT_TRUE(tovrane::script::exec_script_label(p.options.script.c_str(), p.options.enter)) << p.options.enter;
  }
  if (p.result.frames > p.options.frame_limit || p.result.steps_taken >= p.steps.size()) {
    // The program's own end without the quit question (a close would ask it and wait).
    if (!p.quit_posted) PostMessageW(tovrane::ShellGlobals().MainWindow, tovrane::kQuitMessage, 0, 0);
    p.quit_posted = true;
    return;
  }
  PlayStep& step = p.steps[p.result.steps_taken];
  if (!step.ready()) return;
  step.act();
  ++p.result.steps_taken;
}

}  // namespace

bool SetClockReading(const std::int64_t nanoseconds) {
  if (g_player == nullptr || !g_player->options.frame_clock || g_player->clock.frozen_at < 0) return false;
  if (nanoseconds < g_player->clock.Now()) return false;
  g_player->clock.frozen_at = nanoseconds;
  g_player->clock.added = 0;
  return true;
}

PlayResult PlayStory(std::vector<PlayStep> steps, const PlayOptions options) {
  const std::int32_t no = 0;
  RegWriteValue(u"main", u"ConnectNetwork", REG_DWORD, &no, sizeof no);
  const std::filesystem::path built = std::filesystem::path(ZERIN_TEST_OUTPUT).parent_path();
  const std::u16string folder = platform::Utf8ToUtf16(built.string()) + u"/";
  tovrane::files::test::SetProgramFolder(folder);
  // The game's own language document beside the built program: its texts and fonts.
  INTERNATIONAL::LocalizeInfoEx language;
  INTERNATIONAL::BuildLocalizeInfo(language, folder);
  INTERNATIONAL::test::OverrideLocalizeInfo(&language);
  // What the program reads once per process from its folder is read again from this one (a test
  // before may have read it elsewhere): the name plates and the menus' frame metrics.
  tovrane::script::test::ResetNamePlates();
  menu2::test::ResetStandardMetrics();
  Player player{std::move(steps), options, {}, {}};
  player.clock.start = std::max(platform::ClockNanoseconds(), g_clock_reached);
  player.clock.real_start = RealNanoseconds();
  g_player = &player;
  platform::test::SetClockSource([] { return g_player->clock.Now(); });
  tovrane::shell::FrameEnvironment& frames = tovrane::shell::GetFrameEnvironment();
  frames.update_all_sprites = PlayerFrame;
  if (options.frame_clock) frames.sleep = [](DWORD) {};
  // The pointer starts where a fresh process has it, not where an earlier run left it (a
  // keyboard choice glides it onto what it chose), and no hand has taken it yet.
  SetCursorPos(0, 0);
  menu2::CWidgets::instance().pointer_in_hand = 0;
  char command_line[] = "";
  player.result.exit_code = WinMain(reinterpret_cast<HINSTANCE>(1), nullptr, command_line, 1);
  frames = tovrane::shell::DefaultFrameEnvironment();
  // The window's menu bar went with the window: the next run makes its own.
  tovrane::shell::MainWindow().main_menu = nullptr;
  g_clock_reached = player.clock.Now();
  platform::test::SetClockSource({});
  INTERNATIONAL::test::OverrideLocalizeInfo(nullptr);
  tovrane::files::test::SetProgramFolder(u"");
  tovrane::script::test::ResetNamePlates();
  menu2::test::ResetStandardMetrics();
  g_player = nullptr;
  return player.result;
}

test_support::Picture ShownFrame() {
  IDirect3DDevice9Ex* const device = tovrane::GetD3DDevice();
  IDirect3DSurface9* back = nullptr;
  device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  D3DSURFACE_DESC desc{};
  back->GetDesc(&desc);
  IDirect3DSurface9* copy = nullptr;
  device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr);
  device->GetRenderTargetData(back, copy);
  D3DLOCKED_RECT locked{};
  copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
  test_support::Picture picture{static_cast<int>(desc.Width), static_cast<int>(desc.Height), {}};
  picture.pixels.resize(static_cast<std::size_t>(desc.Width) * desc.Height);
  for (UINT y = 0; y < desc.Height && locked.pBits; ++y) {
    const auto* row = static_cast<const std::uint32_t*>(
        static_cast<const void*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch));
    for (UINT x = 0; x < desc.Width; ++x) picture.pixels[y * desc.Width + x] = row[x] | 0xFF000000u;
  }
  copy->UnlockRect();
  copy->Release();
  back->Release();
  return picture;
}

std::function<bool()> After(const int frames) {
  auto left = std::make_shared<int>(frames);
  return [left] { return --*left <= 0; };
}

bool PageShown(const int number) {
  const tovrane::script::StorySceneState& s = tovrane::script::scene_state();
  return s.page_count == number && tovrane::script::scene_waits().page_wait == 1 && !tovrane::script::message_typing();
}

bool ChoiceOpen() { return !CMenu::OpenMenus().empty(); }

}  // namespace story_test
