// The story scene of the shipped data as the game draws it, for the benchmarks that compare a
// screen with it: the harbour background layer, the message window with pages of 300 typed
// glyphs under a name, each frame run as the game's message loop runs it (the work buffers of
// earlier frames let go, then RunFrame: the process step, the scene's draw, the save snapshot
// when the scene asks for it, planes, sprites, menus, the present) on a shown window, the
// device opened as the game opens it (with its depth buffer), a clock that moves 1/60 s a frame.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/settings/settings_values.h"
#include "app/shell_state.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "device/fonts/d3d_font.h"
#include "device/fonts/gdiplus_shared.h"
#include "platform/d3d9/raster/state.h"
#include "platform/windows/windows.h"
#include "script/protocol/script_stack.h"
#include "script/scene/objects/object_list.h"
#include "script/scene/frame/scene_frame.h"
#include "script/state/scene_state.h"
#include "script/story_start.h"
#include "shell/frame/frame_environment.h"
#include "shell/frame/run_frame.h"
#include "shell/start_up/game_start.h"
#include "support/picture_files.h"
#include "tlib/files/file_context.h"
#include "tlib/files/file_names.h"
#include "scratch_folder.h"
#include "story_scene.h"

namespace story_bench {

// How the pages go on: the reader waits on the first page; auto mode turns them after their
// wait (typing, waiting, turning); skipping draws each page whole in one frame and turns it.
enum class Reading { kWaiting, kAuto, kSkipping };

// What a frame of the game was: the first frame of a page, a frame that typed, or one in which
// the page stood still.
enum class FrameKind { kPageTurn, kTyping, kSteady };

// The story scene of the shipped data in a program folder of its own, with a script that makes
// page after page of 300 glyphs over ten lines under a name.
class GameStory {
 public:
  explicit GameStory(const Reading reading = Reading::kWaiting) : reading_(reading) {
    folder_ = bench_scratch::ScratchFolder("zerin-game-story-bench");
    const std::filesystem::path built(ZERIN_BENCH_BUILD);
    for (const char* file : {"script/_global.scb", "sprite/message.spr", "sprite/message.png", "sprite/MsgBack.png",
                             "bmp/visual/harbour.png", "data/mainName.dat"}) {
      std::filesystem::create_directories((folder_ / file).parent_path());
      std::filesystem::copy_file(built / file, folder_ / file, std::filesystem::copy_options::overwrite_existing);
    }
    std::string lines;
    for (int i = 0; i < 10; ++i) lines += "  _text('Thirty glyphs on each line, " + std::to_string(i) + ".')\n";
    const std::string script =
        "local made = false\n"
        "function _bench_exist_(label) return label == 'top' end\n"
        "function _bench_jump_(label) end\n"
        "function _bench_loop_(label)\n"
        "  if not made then\n"
        "    _layer('harbour', 'BG', 255, 255, 255, 255, 0, 1, 1)\n"
        "    made = true\n"
        "  end\n"
        "  _name('Mirelle')\n" + lines + "  _page(1, 0, false)\n  return nil\nend\n";
    test_support::WriteBytes(folder_ / "script/bench.scb", std::vector<std::uint8_t>(script.begin(), script.end()));
    files::test::SetProgramFolder(test_support::U16Path(folder_) + u"/");
    InitFileSystem(u"HalvicorWorks\\zerin_1", u"");
    ShellGlobals().EnableImageCache = 0;
    window_ = ShownWindow();
    ShellGlobals().MainWindow = window_;
    ShellState() = ShellStateRecord{};
    shell::FrameEnvironment& environment = shell::GetFrameEnvironment();
    environment.now = [] { return Now(); };
    environment.sleep = [](DWORD) {};
    ok_ = window_ && OpenDevice() && GdiplusStartupShared();
    GetD3DApplication()->view_rect = {0, 0, static_cast<LONG>(kWidth), static_cast<LONG>(kHeight)};
    SetClientSize(kWidth, kHeight);
    script::StartStoryEngine();
    ok_ = ok_ && script::ExecScript(script::ScriptPath(u"bench"), "top");
  }

  ~GameStory() {
    script::ShutdownStoryEngine();
    D3DFont::ReleaseAll();
    GdiplusShutdownShared();
    D3DApplication::Destroy();
    shell::GetFrameEnvironment() = shell::DefaultFrameEnvironment();
    ShellState() = ShellStateRecord{};
    ShellGlobals().MainWindow = nullptr;
    if (window_) DestroyWindow(window_);
    files::test::SetProgramFolder(u"");
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  bool ok() const { return ok_; }
  // The program folder the story runs from.
  const std::filesystem::path& folder() const { return folder_; }

  // One frame of the game's frame loop, 1/60 s after the last; answers what it was.
  FrameKind Frame() {
    script::StorySceneState& scene = script::scene_state();
    if (reading_ == Reading::kAuto) {
      Settings().MsgAutoInterval = 0;
      scene.flags.MsgAutoMode = 1;
    } else if (reading_ == Reading::kSkipping) {
      scene.flags.MsgSkipMode = 1;
    }
    const std::int32_t pages = scene.page_count;
    Now() += kStep;
    shell::RunLoopFrame();
    if (script::scene_state().page_count != pages) return FrameKind::kPageTurn;
    return script::message_typing() ? FrameKind::kTyping : FrameKind::kSteady;
  }
  // Frames until the first page is typed whole.
  void TypeThePage() {
    Frame();
    for (int i = 0; i < 3000 && script::message_typing(); ++i) Frame();
  }

  double FillSeconds() { return FullScreenClearSeconds(GetD3DDevice()); }

 private:
  static constexpr double kStep = 1.0 / 60.0;
  static double& Now() {
    static double now = 1.0;
    return now;
  }
  static HWND ShownWindow() {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.lpszClassName = u"StoryBench";
    RegisterClassExW(&window_class);  // fails harmlessly when the class exists
    const HWND window = CreateWindowExW(0, u"StoryBench", u"", WS_OVERLAPPEDWINDOW, 0, 0, static_cast<int>(kWidth),
                                        static_cast<int>(kHeight), nullptr, nullptr, nullptr, nullptr);
    if (window) ShowWindow(window, SW_SHOW);
    return window;
  }

  Reading reading_;
  std::filesystem::path folder_;
  bool ok_ = false;
  HWND window_ = nullptr;
};

// Times the story frame of the shipped data as the game draws it, its first page typed whole and
// waiting for the reader; argument 0 the rasteriser's thread count (0: every processor).
inline void TimeShippedStoryFrame(benchmark::State& state) {
  platform::d3d9::raster::SetThreadCount(static_cast<int>(state.range(0)));
  GameStory story;
  if (!story.ok()) {
    state.SkipWithError("the scene could not be set up");
    return;
  }
  story.TypeThePage();
  if (!script::find_layer(u"BG")) {
    state.SkipWithError("the script made no background layer");
    return;
  }
  const double fill = story.FillSeconds();
  const double frame = SecondsPerFrame(state, [&] { story.Frame(); });
  state.counters["fill_us"] = fill * 1e6;
  state.counters["frame/fill"] = frame / fill;
}

// The first scene as the game draws it (the game's frame loop, its depth buffer, its save
// snapshot, the message window through the story engine's own text target and planes), frame
// for frame beside the plain story frame on the same device: each
// iteration draws one plain frame and one frame of the game, and the game's frames are told
// apart as steady (the page stands), typing and page turns (the first frame of a page). The
// arguments: the thread count (0: every processor) and how the pages go on (auto mode: typing,
// waiting and turning at the game's text speed; skipping: every page drawn whole in its first
// frame and turned).
inline void TimeGameBesidePlainFrame(benchmark::State& state) {
  platform::d3d9::raster::SetThreadCount(static_cast<int>(state.range(0)));
  GameStory game(static_cast<Reading>(state.range(1)));
  Story plain(StoryDevice::kOpen);
  if (!game.ok() || !plain.ok()) {
    state.SkipWithError("the scene could not be set up");
    return;
  }
  // The first page starts (typed whole when the reader waits), the pictures and glyphs load.
  if (static_cast<Reading>(state.range(1)) == Reading::kWaiting) {
    game.TypeThePage();
  } else {
    game.Frame();
  }
  plain.Frame();
  double plain_seconds = 0.0;
  double seconds[3] = {};
  int frames[3] = {};
  for (auto _ : state) {
    const auto start = Clock::now();
    plain.Frame();
    const auto middle = Clock::now();
    const auto kind = static_cast<int>(game.Frame());
    plain_seconds += std::chrono::duration<double>(middle - start).count();
    seconds[kind] += std::chrono::duration<double>(Clock::now() - middle).count();
    ++frames[kind];
  }
  const double plain_frame = plain_seconds / static_cast<double>(state.iterations());
  state.counters["plain_ms"] = plain_frame * 1e3;
  const char* const names[3] = {"page_turn", "typing", "steady"};
  for (int kind = 0; kind < 3; ++kind) {
    if (frames[kind] == 0) continue;
    const double frame = seconds[kind] / frames[kind];
    state.counters[std::string(names[kind]) + "_ms"] = frame * 1e3;
    state.counters[std::string(names[kind]) + "/plain"] = frame / plain_frame;
  }
}
}  // namespace story_bench
