// The load menu as the player meets it, 1280 x 720 on the software device: the first page of
// ten used slots, each with its thumbnail, over the "SystemMenu" process's backdrop of the frozen
// screen; beside the shipped story frame (game_story.h) in the same run. The argument is the
// rasteriser's thread count (0: every processor the process may use).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/shell_state.h"
#include "device/input/input_state.h"
#include "frontend/menus/save_load_menu.h"
#include "frontend/menus/toplevel_process.h"
#include "gui/widget_registry_frame.h"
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

// The program's menu pictures and the harbour in a program folder of its own, ten saves whose
// thumbnails the thumbnail writer made from the harbour, and the open load menu.
class LoadMenuScene {
 public:
  LoadMenuScene() {
    folder_ = bench_scratch::ScratchFolder("zerin-slot-menu-bench");
    const std::filesystem::path built(ZERIN_BENCH_BUILD);
    std::vector<std::string> files = {"data/mainFrame.dat", "bmp/visual/harbour.png"};
    for (int i = 0; i < 6; ++i) files.push_back("bmp/frame" + std::to_string(i) + ".png");
    for (const char* name : {"load", "quick", "new", "bin", "thumbnail_empty"}) files.push_back(std::string("bmp/") + name + ".png");
    for (const std::string& file : files) {
      std::filesystem::create_directories((folder_ / file).parent_path());
      std::filesystem::copy_file(built / file, folder_ / file, std::filesystem::copy_options::overwrite_existing);
    }
    files::test::SetProgramFolder(test_support::U16Path(folder_) + u"/");
    InitFileSystem(u"HalvicorWorks\\zerin_1", u"");
    ShellGlobals().EnableImageCache = 0;
    ok_ = OpenDevice() && GdiplusStartupShared() && DIApplication::Initialize() == S_OK;
    device_ = GetD3DDevice();
    if (!ok_) return;
    GetD3DApplication()->view_rect = {0, 0, static_cast<LONG>(kWidth), static_cast<LONG>(kHeight)};
    SetClientSize(kWidth, kHeight);
    ok_ = WriteSaves();
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF406080, 1.0f, 0);
    menu_ = std::make_shared<bench_load_menu_t>();
    menu_->build(nullptr);
    frontend::open_toplevel_menu(menu_);
    ok_ = ok_ && menu_->current_page == 0 && frontend::get_toplevel()->backdrop;
  }

  ~LoadMenuScene() {
    menu_.reset();
    frontend::close_all_toplevel_menus();
    D3DFont::ReleaseAll();
    GdiplusShutdownShared();
    DIApplication::Release();
    D3DApplication::Destroy();
    script::file_number_base = 1;
    script::slot_table_valid() = false;
    files::test::SetProgramFolder(u"");
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  bool ok() const { return ok_; }

  void Frame() {
    gui::AdvanceWidgetRegistry(1.0 / 60.0);
    device_->BeginScene();
    if (frontend::toplevel_t* const process = frontend::get_toplevel().get()) process->draw();
    gui::DrawWidgetRegistry();
    device_->EndScene();
    device_->PresentEx(nullptr, nullptr, nullptr, nullptr, 0);
  }

  double FillSeconds() { return FullScreenClearSeconds(device_); }

 private:
  // Ten saves of the first page, each with a thumbnail of the harbour.
  bool WriteSaves() {
    D3DTexture* harbour = nullptr;
    const std::u16string picture = test_support::U16Path(folder_ / "bmp/visual/harbour.png");
    if (FAILED(D3D_LoadTexture(picture.c_str(), &harbour, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED))) return false;
    bool written = true;
    for (int slot = 0; slot < 10 && written; ++slot) {
      script::save_image_t image;
      image.header.type = script::kGameSaveType;
      const std::u16string title = u"Chapter 2 - The quay, part " + std::u16string(1, static_cast<char16_t>(u'0' + slot));
      std::copy(title.begin(), title.end(), image.header.title.begin());
      image.data = {1, 2, 3, static_cast<std::uint8_t>(slot)};
      written = script::write_save_file(script::slot_save_path(slot).c_str(), image) &&
                script::save_slot_thumbnail(slot, harbour, u"A light moved on the dark water.", false) == 0;
    }
    harbour->Release();
    script::slot_table_valid() = false;
    return written;
  }

  std::filesystem::path folder_;
  bool ok_ = false;
  IDirect3DDevice9Ex* device_ = nullptr;
  std::shared_ptr<bench_load_menu_t> menu_;
};

void LoadMenuPageOfTenSaves(benchmark::State& state) {
  platform::d3d9::raster::SetThreadCount(static_cast<int>(state.range(0)));
  LoadMenuScene scene;
  if (!scene.ok()) {
    state.SkipWithError("the load menu could not be set up");
    return;
  }
  scene.Frame();  // the layout settles and the glyphs are made
  const double fill = scene.FillSeconds();
  const double frame = SecondsPerFrame(state, [&] { scene.Frame(); });
  state.counters["fill_us"] = fill * 1e6;
  state.counters["frame/fill"] = frame / fill;
}
BENCHMARK(LoadMenuPageOfTenSaves)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void ShippedStoryFrame(benchmark::State& state) { TimeShippedStoryFrame(state); }
BENCHMARK(ShippedStoryFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
