// The story scene of the shipped data as the game draws it, for the benchmarks that compare a
// screen with it: the harbour background layer, the message window with a page of 300 typed
// glyphs under a name, the script process's advance and draw each frame.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/process/process.h"
#include "app/shell_state.h"
#include "core/sprite/sprite.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/plane.h"
#include "device/d3d/shell_globals.h"
#include "device/fonts/d3d_font.h"
#include "device/fonts/gdiplus_shared.h"
#include "platform/d3d9/raster/state.h"
#include "script/protocol/script_process.h"
#include "script/protocol/script_stack.h"
#include "script/scene/objects/object_list.h"
#include "script/scene/frame/scene_frame.h"
#include "script/story_start.h"
#include "support/picture_files.h"
#include "tlib/files/file_context.h"
#include "tlib/files/file_names.h"
#include "scratch_folder.h"
#include "story_scene.h"

namespace story_bench {

// The story scene of the shipped data in a program folder of its own, with a script whose page
// types 300 glyphs over ten lines under a name.
class GameStory {
 public:
  GameStory() {
    folder_ = bench_scratch::ScratchFolder("zerin-game-story-bench");
    const std::filesystem::path built(ZERIN_BENCH_BUILD);
    for (const char* file : {"script/_global.scb", "sprite/message.spr", "sprite/message.png", "sprite/MsgBack.png",
                             "bmp/visual/harbour.png", "data/mainName.dat"}) {
      std::filesystem::create_directories((folder_ / file).parent_path());
      std::filesystem::copy_file(built / file, folder_ / file, std::filesystem::copy_options::overwrite_existing);
    }
    std::string lines;
    for (int i = 0; i < 10; ++i) lines += "_text('Thirty glyphs on each line, " + std::to_string(i) + ".')\n";
    const std::string script =
        "local done = false\n"
        "function _bench_exist_(label) return label == 'top' end\n"
        "function _bench_jump_(label) end\n"
        "function _bench_loop_(label)\n"
        "  if done then return nil end\n"
        "  done = true\n"
        "  _layer('harbour', 'BG', 255, 255, 255, 255, 0, 1, 1)\n"
        "  _name('Mirelle')\n" + lines + "  _page(1, 0, false)\n  return nil\nend\n";
    test_support::WriteBytes(folder_ / "script/bench.scb", std::vector<std::uint8_t>(script.begin(), script.end()));
    files::test::SetProgramFolder(test_support::U16Path(folder_) + u"/");
    InitFileSystem(u"HalvicorWorks\\zerin_1", u"");
    ShellGlobals().EnableImageCache = 0;
    ok_ = OpenDevice() && GdiplusStartupShared();
    device_ = GetD3DDevice();
    GetD3DApplication()->view_rect = {0, 0, static_cast<LONG>(kWidth), static_cast<LONG>(kHeight)};
    SetClientSize(kWidth, kHeight);
    script::StartStoryEngine();
    ok_ = ok_ && script::ExecScript(script::ScriptPath(u"bench"), "top");
    script_ = static_cast<script::CScriptProcess*>(FindProcess(script::CScriptProcess::kName));
    ok_ = ok_ && script_ != nullptr;
  }

  ~GameStory() {
    script::ShutdownStoryEngine();
    D3DFont::ReleaseAll();
    GdiplusShutdownShared();
    D3DApplication::Destroy();
    files::test::SetProgramFolder(u"");
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  bool ok() const { return ok_; }

  // One frame in the frame loop's order (the protocol may replace the script process).
  void Frame() {
    script_ = static_cast<script::CScriptProcess*>(FindProcess(script::CScriptProcess::kName));
    if (!script_) return;
    UpdateAllSprites(kStep);
    AdvancePlanes(kStep);
    device_->BeginScene();
    script_->advance(kStep);
    script_->draw();
    DrawUndrawnSprites();
    device_->EndScene();
    device_->PresentEx(nullptr, nullptr, nullptr, nullptr, 0);
  }
  // Frames until the page is typed whole.
  void TypeThePage() {
    Frame();
    for (int i = 0; i < 3000 && script::message_typing(); ++i) Frame();
  }

  double FillSeconds() { return FullScreenClearSeconds(device_); }

 private:
  static constexpr double kStep = 1.0 / 60.0;
  std::filesystem::path folder_;
  bool ok_ = false;
  IDirect3DDevice9Ex* device_ = nullptr;
  script::CScriptProcess* script_ = nullptr;
};

// Times the story frame of the shipped data, its page typed whole; argument 0 the rasteriser's
// thread count (0: every processor).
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

}  // namespace story_bench
