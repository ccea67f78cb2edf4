// The backlog at 1280 x 720 on the software device: one draw of an open backlog of four
// three-line entries whose page is already drawn (the rows are drawn only when the page
// changes), beside one draw of a full-screen plane.
#include <benchmark/benchmark.h>

#include "app/shell_state.h"
#include "device/d3d/plane.h"
#include "screen_bench.h"
#include "script/message/backlog.h"
#include "script/message/message_log.h"

namespace {

using namespace tovrane;

void OpenBacklog() {
  script::test::ResetMessageSystem();
  for (int i = 0; i < 4; ++i) {
    script::LogEntry e;
    e.name = u"Speaker";
    e.lines = {u"The first line of the entry", u"and the second line of it,", u"and then a third."};
    script::message_system_instance().log.push_back(e);
  }
  script::backlog_open(false);
}

void BM_BacklogDraw(benchmark::State& state) {
  IDirect3DDevice9Ex* const device = screen_bench::StartDevice();
  if (!device) return state.SkipWithError("no device");
  SetClientSize(1280, 720);
  OpenBacklog();
  device->BeginScene();
  script::backlog_draw();  // the page is drawn once
  device->EndScene();
  script::message_system_instance().backlog->fade_time = 0.0;
  for (auto _ : state) {
    device->BeginScene();
    script::backlog_draw();
    device->EndScene();
  }
  script::test::ResetMessageSystem();
}
BENCHMARK(BM_BacklogDraw)->Unit(benchmark::kMicrosecond);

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
