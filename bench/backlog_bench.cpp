// The backlog at 1280 x 720 on the software device: one draw of an open backlog of four
// three-line entries whose page is already drawn (the rows are drawn only when the page
// changes), beside one draw of a full-screen plane; and a draw whose page is drawn again (as
// after every move), for scale.
#include <benchmark/benchmark.h>

#include <string_view>

#include "app/message_font.h"
#include "app/shell_state.h"
#include "device/d3d/plane.h"
#include "device/fonts/gdiplus_shared.h"
#include "screen_bench.h"
#include "script/message/backlog.h"
#include "script/message/message_log.h"
#include "script/message/message_window.h"
#include "script/message/window_fonts.h"

namespace {

using namespace tovrane;

// Four entries recorded as a script records them, with the window's font, then the backlog
// opened at its newest page.
void OpenBacklog() {
  GdiplusStartupShared();
  FontDescription& font = MessageFontRecord();
  font = {};
  font.logfont.lfWeight = 400;
  font.logfont.lfCharSet = 1;
  font.logfont.lfQuality = 4;
  font.flags = kFontProportional;
  std::u16string_view(u"DejaVu Sans").copy(font.logfont.lfFaceName, LF_FACESIZE - 1);
  script::test::ResetMessageSystem();
  script::window_font_refresh();
  for (int i = 0; i < 4; ++i)
    script::log_record_message(u"The first line of the entry\nand the second line of it,\nand then a third.",
                               u"Speaker", u"", u"");
  script::backlog_open(false);
}

// Everything the set-up made goes before the device does.
void CloseBacklog() {
  script::test::ResetMessageSystem();
  script::message_window_reset(0);
  script::message_window_reset(1);
  script::font_cache_clear();
  GdiplusShutdownShared();
}

// Draws the open backlog each iteration: with its page kept, or drawn again each time.
void DrawBacklog(benchmark::State& state, bool new_page) {
  IDirect3DDevice9Ex* const device = screen_bench::StartDevice();
  if (!device) return state.SkipWithError("no device");
  SetClientSize(1280, 720);
  OpenBacklog();
  if (!script::backlog_is_open()) {
    CloseBacklog();
    return state.SkipWithError("the backlog did not open");
  }
  script::BacklogWindow& w = *script::message_system_instance().backlog;
  w.fade_time = 0.0;
  device->BeginScene();
  script::backlog_draw();  // the page is drawn once
  device->EndScene();
  for (auto _ : state) {
    if (new_page) w.page_plane_valid = false;
    device->BeginScene();
    script::backlog_draw();
    device->EndScene();
  }
  CloseBacklog();
}

void BM_BacklogDraw(benchmark::State& state) { DrawBacklog(state, false); }
BENCHMARK(BM_BacklogDraw)->Unit(benchmark::kMicrosecond);

void BM_BacklogDrawNewPage(benchmark::State& state) { DrawBacklog(state, true); }
BENCHMARK(BM_BacklogDrawNewPage)->Unit(benchmark::kMicrosecond);

void BM_FullScreenPlane(benchmark::State& state) {
  IDirect3DDevice9Ex* const device = screen_bench::StartDevice();
  if (!device) return state.SkipWithError("no device");
  auto* plane = new D3DPlane();
  if (FAILED(plane->CreateTexture(1280, 720, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, true))) {
    plane->Release();
    return state.SkipWithError("no plane");
  }
  for (auto _ : state) {
    device->BeginScene();
    plane->Draw(true);
    device->EndScene();
  }
  plane->Release();
}
BENCHMARK(BM_FullScreenPlane)->Unit(benchmark::kMicrosecond);

}  // namespace
