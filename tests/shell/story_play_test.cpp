// The shipped story as a player meets it: the whole program runs in this process on the software
// device at 1280 x 720, its clock moved 1/60 s a frame by hand, keys pressed through the input
// layer's keyboard events; the screens along the way are compared with their golden pictures.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/process/process.h"
#include "app/shell_state.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "frontend/frame_services.h"
#include "platform/input/keyboard.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/registry.h"
#include "platform/kernel/strings.h"
#include "platform/windows/windows.h"
#include "gui/framed/framed_menu.h"
#include "script/message/message_hooks.h"
#include "script/message/message_log.h"
#include "script/message/message_window.h"
#include "script/scene/scene_frame.h"
#include "script/scene/scene_state.h"
#include "shell/frame/frame_environment.h"
#include "shell/shell_fixture.h"
#include "shell/win_main.h"
#include "support/golden_picture.h"
#include "tlib/files/file_context.h"
#include "tlib/language/localize.h"
#include "tlib/sys/registry_settings.h"

namespace shell_test {
namespace {

using tovrane::script::scene_state;

// The clock runs as the system's until the game's first frame; from then on it moves only by
// the 1/60 s the player's frames add.
struct FrameClock {
  std::int64_t frozen_at = -1;  // nanoseconds; -1: still running
  std::int64_t added = 0;
  static std::int64_t Real() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  std::int64_t Now() const { return frozen_at < 0 ? Real() : frozen_at + added; }
};
FrameClock g_clock;

// One step of the player's run: wait until `ready`, then act (press keys, look at the screen).
struct PlayStep {
  std::function<bool()> ready;
  std::function<void()> act;
};

// The whole run, driven from the frame loop's sprite step (once a frame, before anything is
// drawn: the back buffer still holds the last frame shown).
struct Player {
  std::vector<PlayStep> steps;
  std::size_t next = 0;
  int frames = 0;
};
Player* g_player = nullptr;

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

void PlayerFrame(const double seconds) {
  tovrane::frontend::UpdateAllSprites(seconds);
  Player& p = *g_player;
  if (g_clock.frozen_at < 0) g_clock.frozen_at = FrameClock::Real();
  g_clock.added += 16'666'667;
  ++p.frames;
  const HWND window = tovrane::ShellGlobals().MainWindow;
  if (p.frames > 6000 || p.next >= p.steps.size()) {
    PostMessageW(window, WM_CLOSE, 0, 0);
    return;
  }
  PlayStep& step = p.steps[p.next];
  if (!step.ready()) return;
  step.act();
  ++p.next;
}

class StoryPlay : public ShellTest {
 protected:
  void Play(std::vector<PlayStep> steps) {
    const std::int32_t no = 0;
    RegWriteValue(u"main", u"ConnectNetwork", REG_DWORD, &no, sizeof no);
    const std::filesystem::path built = std::filesystem::path(ZERIN_TEST_OUTPUT).parent_path();
    const std::u16string folder = platform::Utf8ToUtf16(built.string()) + u"/";
    tovrane::files::test::SetProgramFolder(folder);
    // The game's own language document beside the built program: its texts and fonts.
    INTERNATIONAL::LocalizeInfoEx language;
    INTERNATIONAL::BuildLocalizeInfo(language, folder);
    INTERNATIONAL::test::OverrideLocalizeInfo(&language);
    g_clock = FrameClock{};
    platform::test::SetClockSource([] { return g_clock.Now(); });
    Player player{std::move(steps), 0, 0};
    g_player = &player;
    tovrane::shell::FrameEnvironment& frames = tovrane::shell::GetFrameEnvironment();
    frames.update_all_sprites = PlayerFrame;
    frames.sleep = [](DWORD) {};
    char command_line[] = "";
    WinMain(reinterpret_cast<HINSTANCE>(1), nullptr, command_line, 1);
    frames = tovrane::shell::DefaultFrameEnvironment();
    platform::test::SetClockSource({});
    INTERNATIONAL::test::OverrideLocalizeInfo(nullptr);
    tovrane::files::test::SetProgramFolder(u"");
    g_player = nullptr;
    EXPECT_EQ(player.next, player.steps.size())
        << "stopped at step " << player.next << " after " << player.frames << " frames\n"
        << platform::Utf16ToUtf8(log_.Text());
  }
};

bool PageShown() { return scene_state().page_wait == 1 && !tovrane::script::message_typing(); }
bool PageShown(const int number) { return scene_state().page_count == number && PageShown(); }
bool ChoiceOpen() { return !CMenu::OpenMenus().empty(); }

void Press(const int scancode) {
  const HWND window = tovrane::ShellGlobals().MainWindow;
  platform::test::PushKeyEvent(window, scancode, true);
  platform::test::PushKeyEvent(window, scancode, false);
}

// SDL scan codes (USB usage numbers).
constexpr int kEnter = 40, kEscape = 41, kDown = 81, kF5 = 62, kLeftAlt = 226;

// Waits `frames` frames after the previous step.
std::function<bool()> After(int frames) {
  auto left = std::make_shared<int>(frames);
  return [left] { return --*left <= 0; };
}

PlayStep Look(const char* golden, const int frames = 10) {
  return {After(frames), [golden] { EXPECT_TRUE(test_support::MatchesGolden(ShownFrame(), golden, 8, 0.002)) << golden; }};
}

// The lines of the newest log entry.
std::vector<std::u16string> NewestLogLines() {
  const auto& log = tovrane::script::message_system_instance().log;
  return log.empty() ? std::vector<std::u16string>{} : log.back().lines;
}

// Page 1, Return, page 2.
std::vector<PlayStep> ToPageTwo() {
  std::vector<PlayStep> steps;
  steps.push_back({[] { return PageShown(1); }, [] { Press(kEnter); }});
  steps.push_back({[] { return PageShown(2); }, [] {}});
  return steps;
}

// Page 1, Return, page 2, Return: the choice.
std::vector<PlayStep> ToTheChoice() {
  std::vector<PlayStep> steps = ToPageTwo();
  steps.push_back(Look("story_page2.png"));
  steps.push_back({After(1), [] {
                     EXPECT_EQ(tovrane::script::current_message_window().lines_drawn, 2);
                     Press(kEnter);
                   }});
  steps.push_back({ChoiceOpen, [] {}});
  steps.push_back(Look("story_choice.png"));
  return steps;
}

struct Answer {
  int index;
  std::vector<std::u16string> lines;
};
void PrintTo(const Answer& answer, std::ostream* out) { *out << "answer " << answer.index; }

class StoryAnswer : public StoryPlay, public testing::WithParamInterface<Answer> {};

TEST_P(StoryAnswer, EveryPageShowsItsOwnLines) {
  const Answer& answer = GetParam();
  std::vector<PlayStep> steps = ToTheChoice();
  for (int i = 0; i < answer.index; ++i) steps.push_back({After(2), [] { Press(kDown); }});
  steps.push_back({After(2), [] { Press(kEnter); }});
  steps.push_back({[] { return PageShown(3); }, [] {}});
  const std::string golden = "story_answer_" + std::to_string(answer.index) + ".png";
  steps.push_back(Look(golden.c_str()));
  steps.push_back({After(1), [&answer] {
                     EXPECT_EQ(tovrane::script::current_message_window().lines_drawn, 2);
                     // Page 1, page 2, the decision and the answer's page.
                     EXPECT_EQ(tovrane::script::message_system_instance().log.size(), 4u);
                     EXPECT_EQ(NewestLogLines(), answer.lines);
                   }});
  Play(std::move(steps));
}

INSTANTIATE_TEST_SUITE_P(
    StoryPlay, StoryAnswer,
    testing::Values(Answer{0, {u"The boards are still warm from the day.", u"Somewhere a rope knocks against a mast."}},
                    Answer{1, {u"The tide does not hurry for anyone.", u"Not tonight."}},
                    Answer{2, {u"Halfway up, the town bell strikes nine.", u"The harbour lights shrink behind you."}}),
    [](const testing::TestParamInfo<Answer>& info) { return "Answer" + std::to_string(info.param.index); });

// F5 on the second page opens the backlog with both lines of both pages.
TEST_F(StoryPlay, TheBacklogAfterTwoPagesHoldsEveryLine) {
  std::vector<PlayStep> steps = ToPageTwo();
  steps.push_back({After(5), [] { Press(kF5); }});
  steps.push_back({[] { return tovrane::script::backlog_is_open(); }, [] {
                     const auto& log = tovrane::script::message_system_instance().log;
                     ASSERT_EQ(log.size(), 2u);
                     EXPECT_EQ(log[0].lines.size(), 2u);
                     EXPECT_EQ(log[1].lines.size(), 2u);
                   }});
  steps.push_back(Look("backlog_two_pages.png", 30));  // its 0.2 s fade over
  steps.push_back({After(1), [] { Press(kEscape); }});
  steps.push_back({[] { return !tovrane::script::backlog_window_exists(); }, [] {}});
  Play(std::move(steps));
}

// Alt+Return at the choice switches the screen mode and nothing else: the choice stays open,
// undecided, and the page count stays.
TEST_F(StoryPlay, AltReturnAtTheChoiceSwitchesTheScreenModeAndDecidesNothing) {
  const auto key = [](const int scancode, const bool down) {
    platform::test::PushKeyEvent(tovrane::ShellGlobals().MainWindow, scancode, down);
  };
  std::vector<PlayStep> steps = ToTheChoice();
  // Alt down, Return pressed a frame later, Alt up a frame after that.
  steps.push_back({After(2), [key] { key(kLeftAlt, true); }});
  steps.push_back({After(1), [] { Press(kEnter); }});
  steps.push_back({After(1), [key] { key(kLeftAlt, false); }});
  steps.push_back({[] { return tovrane::ShellState().windowed == 0; }, [] {}});
  steps.push_back({After(10), [] {
                     EXPECT_TRUE(ChoiceOpen()) << "the chord decided nothing";
                     EXPECT_EQ(scene_state().page_count, 2);
                     EXPECT_TRUE(scene_state().link_choices.empty());
                   }});
  Play(std::move(steps));
}

}  // namespace
}  // namespace shell_test
