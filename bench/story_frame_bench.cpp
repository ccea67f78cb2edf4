// The story frame (story_scene.h) through the device.
// Beside it, the story scene as the game draws it (game_story.h): the script's background layer
// (the shipped harbour), the shipped window with pages of 300 glyphs, each frame run by the
// game's own frame loop with its depth buffer and save snapshot. Each run starts the device and
// the story engine again; the story engine's shutdown empties the object list, so no layer of an
// old device is stepped. The save snapshot case times that frame without the snapshot, with it,
// and with the shrink as it was first made, in one run.
// The argument is the thread count (0: every processor the process may use). Each run also
// times a full-screen fill on the same device and reports the frame as a multiple of it.
// The scene case puts the same background, the three pictures and 20 sprites into the story
// scene's object list and draws them through scene_capture, beside the same layers and sprites
// drawn bare (a clear, each layer's and each sprite's own draw) in the same run.
// The first scene as the game draws it, frame for frame beside the plain frame (below).
// The model case draws the project's character model over the story frame's pictures and times
// that frame beside the same frame without it (the model hidden), in one run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/process/process.h"
#include "app/shell_state.h"
#include "core/sprite/sprite.h"
#include "device/d3d/d3d_application.h"
#include "platform/d3d9/access.h"
#include "platform/d3d9/format.h"
#include "platform/d3d9/raster/state.h"
#include "script/model/lapp_model.h"
#include "script/model/lapp_model_manager.h"
#include "script/protocol/script_process.h"
#include "script/protocol/script_stack.h"
#include "script/scene/objects/layer_creators.h"
#include "script/scene/objects/object_list.h"
#include "script/scene/draw/save_snapshot.h"
#include "script/scene/draw/scene_draw.h"
#include "script/scene/frame/scene_frame.h"
#include "script/story_start.h"
#include "support/picture_files.h"
#include "tlib/files/file_context.h"
#include "tlib/files/file_names.h"
#include "game_story.h"
#include "story_scene.h"

namespace {

using namespace tovrane;
using namespace story_bench;

// A 64 x 64 spark whose alpha falls off from its centre.
std::vector<std::uint8_t> Spark() {
  test_support::PngLayout layout;
  layout.width = layout.height = 64;
  layout.color_type = 6;
  std::vector<std::uint16_t> samples;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const int d = std::abs(x - 32) + std::abs(y - 32);
      samples.insert(samples.end(), {255, 240, 160, static_cast<std::uint16_t>(std::max(0, 255 - d * 8))});
    }
  return test_support::MakePng(layout, samples);
}

void StoryFrameThroughTheDevice(benchmark::State& state) {
  platform::d3d9::raster::SetThreadCount(static_cast<int>(state.range(0)));
  Story story;
  if (!story.ok()) {
    state.SkipWithError("the scene could not be set up");
    return;
  }
  story.Frame();  // the glyph cache and the planes' vertices warm up
  const double fill = story.FillSeconds();
  const double frame = SecondsPerFrame(state, [&] { story.Frame(); });
  state.counters["fill_us"] = fill * 1e6;
  state.counters["frame/fill"] = frame / fill;
}
BENCHMARK(StoryFrameThroughTheDevice)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The story scene's objects: the background and three portraits as picture layers, and 20
// sprites of one spark part.
class SceneObjects {
 public:
  SceneObjects() {
    folder_ = bench_scratch::ScratchFolder("zerin-scene-bench");
    std::filesystem::create_directories(folder_);
    ok_ = OpenDevice();
    device_ = GetD3DDevice();
    if (!ok_) return;
    GetD3DApplication()->view_rect = {0, 0, static_cast<LONG>(kWidth), static_cast<LONG>(kHeight)};
    GetD3DApplication()->Draw2DScale = 1.0;
    ok_ = Layer(u"BG", "background.bmp", test_support::MakeBmp(1024, 512, Landscape), 0, {640, 360},
                {1280.0f / 1024, 720.0f / 512});
    for (int i = 0; ok_ && i < 3; ++i)
      ok_ = Layer(u"P" + std::u16string(1, static_cast<char16_t>(u'0' + i)), "portrait.png", Portrait(512, 1024),
                  10 + i, {230.0f + i * 400, 360}, {380.0f / 512, 680.0f / 1024});
    ok_ = ok_ && Sprites();
  }

  ~SceneObjects() {
    script::clear_objects(nullptr);
    if (data_) data_->release();
    D3DApplication::Destroy();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  bool ok() const { return ok_; }

  void SceneFrame() {
    device_->BeginScene();
    script::scene_capture(1.0);
    device_->EndScene();  // the recorded draws are carried out here
  }

  // The same objects without the scene draw: a clear, the states it sets, each one's own draw.
  void BareFrame() {
    device_->BeginScene();
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    device_->SetRenderState(D3DRS_ZENABLE, FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    for (script::CLayer* const layer : layers_) layer->Draw(true);
    for (script::CSprite* const sprite : sprites_) sprite->draw(true);
    device_->EndScene();
  }

 private:
  bool Layer(const std::u16string& name, const char* file, const std::vector<std::uint8_t>& bytes,
             const std::int32_t priority, const D3DXVECTOR2 centre, const D3DXVECTOR2 scale) {
    const std::filesystem::path path = folder_ / file;
    test_support::WriteBytes(path, bytes);
    if (FAILED(script::create_picture_layer(test_support::U16Path(path), priority, 1.0f, 1.0f, false, 0, name)))
      return false;
    script::CLayer* const layer = script::find_layer(name)->layer;
    layer->position[0] = centre.x;
    layer->position[1] = centre.y;
    layer->scale[0] = scale.x;
    layer->scale[1] = scale.y;
    layer->texture_filter = D3DTEXF_LINEAR;
    layer->flags |= PlanePositionsChanged | PlaneDrawnEachFrame;
    layers_.push_back(layer);
    return true;
  }

  bool Sprites() {
    const std::filesystem::path path = folder_ / "spark.png";
    test_support::WriteBytes(path, Spark());
    data_ = new SpriteData();
    if (D3D_LoadTexture(test_support::U16Path(path).c_str(), &data_->textures[0], 0, 0, D3DFMT_A8R8G8B8,
                        D3DPOOL_MANAGED) != S_OK)
      return false;
    data_->texture_count = 1;
    data_->part_count = 1;
    data_->parts = std::make_unique<SpritePart[]>(1);
    data_->parts[0].cell = 1;
    data_->parts[0].offset_x = data_->parts[0].offset_y = -32;
    data_->parts[0].source = {0, 0, 64, 64};
    for (int i = 0; i < 20; ++i) {
      script::SceneObject entry;
      entry.kind = script::OBJECT_KIND_SPRITE;
      entry.priority = 100 + i;
      auto* const sprite = new script::CSprite();
      sprite->data = data_;
      ++data_->ref_count;
      sprite->cell = 1;
      sprite->flags = 1;
      sprite->scale = {1.0f, 1.0f};
      sprite->colour = 0xFFFFFFFF;
      sprite->position = {80.0f + (i % 10) * 120, 300.0f + (i / 10) * 200};
      entry.sprite = sprite;
      script::scene_object_list().push_back(entry);
      sprites_.push_back(sprite);
    }
    return true;
  }

  std::filesystem::path folder_;
  bool ok_ = false;
  IDirect3DDevice9Ex* device_ = nullptr;
  SpriteData* data_ = nullptr;
  std::vector<script::CLayer*> layers_;
  std::vector<script::CSprite*> sprites_;
};

void SceneObjectsThroughTheSceneDraw(benchmark::State& state) {
  platform::d3d9::raster::SetThreadCount(static_cast<int>(state.range(0)));
  SceneObjects scene;
  if (!scene.ok()) {
    state.SkipWithError("the scene could not be set up");
    return;
  }
  scene.SceneFrame();  // the layers' vertices warm up
  scene.BareFrame();
  double bare = 0.0, drawn = 0.0;
  for (auto _ : state) {
    const auto start = Clock::now();
    scene.BareFrame();
    const auto middle = Clock::now();
    scene.SceneFrame();
    bare += std::chrono::duration<double>(middle - start).count();
    drawn += std::chrono::duration<double>(Clock::now() - middle).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["bare_ms"] = bare / n * 1e3;
  state.counters["scene_ms"] = drawn / n * 1e3;
  state.counters["scene/bare"] = drawn / bare;
}
BENCHMARK(SceneObjectsThroughTheSceneDraw)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The story frame with the project's model standing over the pictures, beside the same frame
// without it (the model hidden by its opacity factor), frame for frame in one run; the argument
// is the thread count (0: every processor the process may use).
void StoryFrameWithTheProjectModel(benchmark::State& state) {
  platform::d3d9::raster::SetThreadCount(static_cast<int>(state.range(0)));
  Story story;
  if (!story.ok()) {
    state.SkipWithError("the story frame could not be set up");
    return;
  }
  script::StartModelRuntime(static_cast<float>(kWidth), static_cast<float>(kHeight));
  auto* model = new script::LAppModel();
  const std::filesystem::path settings = std::filesystem::path(ZERIN_PROJECT_DATA) / "model/lorvane/lorvane.model3.json";
  if (!model->LoadModelFile(test_support::U16Path(settings), 3)) {
    delete model;
    script::ShutdownModelRuntime();
    state.SkipWithError("the project's model could not be loaded");
    return;
  }
  model->placement.x = 800.0f;
  model->placement.y = 380.0f;
  model->placement.scale_x = model->placement.scale_y = 0.6f;
  model->PlayMotionGroup("Idle", script::kMotionChained);
  story.over_pictures = [&] { model->DrawFrame(); };
  const auto frame = [&](const float opacity) {
    model->opacity_factor = opacity;
    script::LAppModelManager::GetInstance()->UpdateAllModels(1.0 / 60.0);
    story.Frame();
  };
  frame(1.0f);  // the glyph cache, the planes' vertices and the offscreen picture warm up
  frame(0.0f);
  double without = 0.0, with = 0.0;
  for (auto _ : state) {
    const auto start = Clock::now();
    frame(0.0f);
    const auto middle = Clock::now();
    frame(1.0f);
    without += std::chrono::duration<double>(middle - start).count();
    with += std::chrono::duration<double>(Clock::now() - middle).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["without_ms"] = without / n * 1e3;
  state.counters["with_model_ms"] = with / n * 1e3;
  state.counters["with/without"] = with / without;
  script::ShutdownModelRuntime();
}
BENCHMARK(StoryFrameWithTheProjectModel)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The shrink of the frame into the save snapshot as it was first made: the frame's draws carried
// out first (a view of the back buffer), then every sampled texel through the float conversions.
void ShrinkAsFirstMade() {
  script::scene_state().snapshot_wanted = 0;
  script::SaveSnapshot& snapshot = script::save_snapshot();
  if (!snapshot.target && !script::capture_snapshot()) return;  // the cached target is made
  IDirect3DSurface9* back = nullptr;
  if (FAILED(GetD3DDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) return;
  const platform::d3d9::SurfaceView from = platform::d3d9::ViewOf(back);
  const platform::d3d9::SurfaceView to = platform::d3d9::ViewOf(snapshot.target->Plain(), 0);
  back->Release();
  const float sx = static_cast<float>(from.width) / static_cast<float>(to.width);
  const float sy = static_cast<float>(from.height) / static_cast<float>(to.height);
  const UINT source_bytes = platform::d3d9::BytesPerPixel(from.format), bytes = platform::d3d9::BytesPerPixel(to.format);
  for (UINT y = 0; y < to.height; ++y) {
    const auto fy = std::min(static_cast<UINT>((static_cast<float>(y) + 0.5f) * sy), from.height - 1);
    for (UINT x = 0; x < to.width; ++x) {
      const auto fx = std::min(static_cast<UINT>((static_cast<float>(x) + 0.5f) * sx), from.width - 1);
      platform::d3d9::WriteTexel(to.format, to.Row(y) + x * bytes,
                                 platform::d3d9::ReadTexel(from.format, from.Row(fy) + fx * source_bytes));
    }
  }
}

// The save snapshot's cost per frame: the game's frame with its page standing (every such frame
// takes a snapshot) without the snapshot, with it as the game takes it, and with the shrink as
// it was first made, interleaved frame by frame in one run. Argument: the thread count.
void SaveSnapshotPerFrame(benchmark::State& state) {
  platform::d3d9::raster::SetThreadCount(static_cast<int>(state.range(0)));
  GameStory game;
  if (!game.ok()) {
    state.SkipWithError("the scene could not be set up");
    return;
  }
  game.TypeThePage();
  shell::FrameEnvironment& environment = shell::GetFrameEnvironment();
  const shell::FrameEnvironment kept = environment;
  double seconds[3] = {};
  for (auto _ : state) {
    for (int way = 0; way < 3; ++way) {
      environment.save_thumbnail_requested = way == 0 ? [] { return false; } : kept.save_thumbnail_requested;
      environment.capture_save_thumbnail = way == 2 ? ShrinkAsFirstMade : kept.capture_save_thumbnail;
      const auto start = Clock::now();
      game.Frame();
      seconds[way] += std::chrono::duration<double>(Clock::now() - start).count();
    }
  }
  environment.save_thumbnail_requested = kept.save_thumbnail_requested;
  environment.capture_save_thumbnail = kept.capture_save_thumbnail;
  const double n = static_cast<double>(state.iterations());
  state.counters["without_ms"] = seconds[0] / n * 1e3;
  state.counters["snapshot_ms"] = (seconds[1] - seconds[0]) / n * 1e3;
  state.counters["first_made_ms"] = (seconds[2] - seconds[0]) / n * 1e3;
}
BENCHMARK(SaveSnapshotPerFrame)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first scene as the game draws it beside the plain story frame (game_story.h). The
// arguments: the thread count (0: every processor) and how the pages go on.
void StoryFrameAsTheGameDrawsIt(benchmark::State& state) { TimeGameBesidePlainFrame(state); }
BENCHMARK(StoryFrameAsTheGameDrawsIt)
    ->ArgNames({"threads", "reading"})
    ->ArgsProduct({{1, 2, 0}, {static_cast<int>(Reading::kWaiting), static_cast<int>(Reading::kAuto), static_cast<int>(Reading::kSkipping)}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The story frame of the shipped data, its first page typed whole and waiting for the reader.
void ShippedStoryFrameWaiting(benchmark::State& state) { TimeShippedStoryFrame(state); }
BENCHMARK(ShippedStoryFrameWaiting)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
