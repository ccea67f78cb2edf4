// The load menu as the player meets it, 1280 x 720 on the software device: the shipped story
// frame (game_story.h) runs, and the "SystemMenu" process opens the load menu over it, its first
// page of ten used slots, each with the thumbnail the game saves (the story frame shrunk to the
// save snapshot's size), over the backdrop of the frozen screen. Every frame is one of the game's
// frame loop. Each iteration draws a block of story frames and a block of frames of the open
// menu (the menu opened before its block and closed after it; the first frame of each block is
// not timed), so that both are measured in the same run; "page/story" is the menu frame over
// the story frame. The argument is the rasteriser's thread count (0: every processor the process
// may use).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "device/d3d/texture.h"
#include "frontend/menus/save_load_menu.h"
#include "frontend/menus/toplevel_menu.h"
#include "frontend/menus/toplevel_process.h"
#include "platform/d3d9/raster/state.h"
#include "script/save/save_image.h"
#include "script/save/slot_files.h"
#include "script/save/slot_table.h"
#include "script/save/slot_thumbnail.h"
#include "game_story.h"

namespace {

using namespace tovrane;
using namespace story_bench;

// A load menu over the slot table.
class bench_load_menu_t : public frontend::save_load_menu_t {
 public:
  bench_load_menu_t() : save_load_menu_t(true, 0, false, kLoad, false, -1, 0) {}
  void execute(int) override {}
  bool get_slot_info(const int slot, frontend::save_slot_info_t& info) override {
    script::refresh_slot_table(false);
    info = slot >= 0 && slot < script::kSlotCount ? script::save_slots()[static_cast<std::size_t>(slot)]
                                                   : frontend::save_slot_info_t{};
    return info.used;
  }
  bool is_selectable(const int slot, const frontend::save_slot_info_t& info) override {
    return info.used && slot <= script::kInterruptSlot;
  }
};

// The shipped story with the program's menu pictures beside it and ten saves of its frame.
class MenuOverStory {
 public:
  MenuOverStory() {
    if (!game_.ok()) return;
    const std::filesystem::path built(ZERIN_BENCH_BUILD);
    std::vector<std::string> files = {"data/mainFrame.dat"};
    for (int i = 0; i < 6; ++i) files.push_back("bmp/frame" + std::to_string(i) + ".png");
    for (const char* name : {"load", "quick", "new", "bin", "thumbnail_empty"}) files.push_back(std::string("bmp/") + name + ".png");
    for (const std::string& file : files) {
      std::filesystem::create_directories((game_.folder() / file).parent_path());
      std::filesystem::copy_file(built / file, game_.folder() / file, std::filesystem::copy_options::overwrite_existing);
    }
    game_.TypeThePage();
    ok_ = WriteSaves();
  }

  ~MenuOverStory() {
    CloseMenu();
    script::file_number_base = 1;
    script::slot_table_valid() = false;
  }

  bool ok() const { return ok_; }

  void OpenMenu() {
    menu_ = std::make_shared<bench_load_menu_t>();
    menu_->build(nullptr);
    frontend::open_toplevel_menu(menu_);
  }
  bool MenuShowsTheFirstPage() const { return menu_ && menu_->current_page == 0 && frontend::get_toplevel()->backdrop; }
  void CloseMenu() {
    frontend::close_all_toplevel_menus();
    menu_.reset();
  }
  void Frame() { game_.Frame(); }

 private:
  // Ten saves of the first page, each with the story frame shrunk to the snapshot's size as the
  // game saves it.
  bool WriteSaves() {
    IDirect3DDevice9Ex* const device = GetD3DDevice();
    D3DTexture* thumbnail = nullptr;
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* level = nullptr;
    bool written = SUCCEEDED(D3D_CreateTexture(&thumbnail, 256, 144, D3DUSAGE_RENDERTARGET, D3DFMT_X1R5G5B5, D3DPOOL_DEFAULT)) &&
                   thumbnail && SUCCEEDED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) &&
                   SUCCEEDED(thumbnail->Plain()->GetSurfaceLevel(0, &level)) &&
                   SUCCEEDED(device->StretchRect(back, nullptr, level, nullptr, D3DTEXF_LINEAR));
    if (level) level->Release();
    if (back) back->Release();
    for (int slot = 0; slot < 10 && written; ++slot) {
      script::save_image_t image;
      image.header.type = script::kGameSaveType;
      const std::u16string title = u"Chapter 2 - The quay, part " + std::u16string(1, static_cast<char16_t>(u'0' + slot));
      std::copy(title.begin(), title.end(), image.header.title.begin());
      image.data = {1, 2, 3, static_cast<std::uint8_t>(slot)};
      written = script::write_save_file(script::slot_save_path(slot).c_str(), image) &&
                script::save_slot_thumbnail(slot, thumbnail, u"A light moved on the dark water.", false) == 0;
    }
    if (thumbnail) thumbnail->Release();
    script::slot_table_valid() = false;
    return written;
  }

  GameStory game_;
  bool ok_ = false;
  std::shared_ptr<bench_load_menu_t> menu_;
};

constexpr int kBlock = 8;  // timed frames of each kind an iteration

void LoadMenuPageBesideTheStoryFrame(benchmark::State& state) {
  platform::d3d9::raster::SetThreadCount(static_cast<int>(state.range(0)));
  MenuOverStory scene;
  if (!scene.ok()) {
    state.SkipWithError("the story or the saves could not be set up");
    return;
  }
  scene.OpenMenu();
  scene.Frame();  // the layout settles and the glyphs are made
  if (!scene.MenuShowsTheFirstPage()) {
    state.SkipWithError("the load menu did not open on its first page");
    return;
  }
  scene.CloseMenu();
  double story = 0.0, page = 0.0;
  const auto block = [&](double& seconds) {
    scene.Frame();  // not timed: the first frame after the menu opened or closed
    const auto start = Clock::now();
    for (int i = 0; i < kBlock; ++i) scene.Frame();
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
  };
  for (auto _ : state) {
    block(story);
    scene.OpenMenu();
    block(page);
    scene.CloseMenu();
  }
  const double frames = static_cast<double>(state.iterations()) * kBlock;
  state.counters["story_ms"] = story / frames * 1e3;
  state.counters["page_ms"] = page / frames * 1e3;
  state.counters["page/story"] = page / story;
}
BENCHMARK(LoadMenuPageBesideTheStoryFrame)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
