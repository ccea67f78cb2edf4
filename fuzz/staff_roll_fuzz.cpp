// Staff roll files: the bytes as "data\fuzz.dat" beside a small picture "bmp\a.png", read into a
// roll and drawn on the software device at a few music times from before its start to past any
// end; every line and picture that is drawn lies in the lists it came from, and the roll
// finishes by the largest time unless its file never closed it.
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <vector>

#include "app/shell_state.h"
#include "device/d3d/d3d_application.h"
#include "frontend/staff_roll/staff_roll.h"
#include "fuzz_support.h"
#include "support/app_device.h"
#include "support/picture_files.h"
#include "tlib/files/file_context.h"
#include "tlib/files/file_names.h"
#include "tlib/sys/log.h"
#include "tlib/text/work_buffers.h"

namespace {

using tovrane::frontend::CStaffRoll;

std::uint32_t g_music_ms = 0;

void DrawAt(CStaffRoll& roll, const std::uint32_t ms) {
  g_music_ms = ms;
  const std::size_t items = roll.pending_texts.size() + roll.active_texts.size() + roll.pending_pictures.size() +
                            roll.active_pictures.size();
  IDirect3DDevice9Ex* const device = tovrane::GetD3DDevice();
  device->BeginScene();
  const bool finished = roll.draw(0xFFFFFFFFu);
  device->EndScene();
  if (roll.pending_texts.size() + roll.active_texts.size() + roll.pending_pictures.size() +
          roll.active_pictures.size() > items)
    std::abort();
  for (const auto& text : roll.active_texts) fuzz::Consume(text.text.data(), text.text.size() * 2);
  for (const auto& picture : roll.active_pictures) fuzz::Consume(static_cast<std::uint64_t>(picture.x));
  fuzz::Consume(static_cast<std::uint64_t>(finished));
  const bool closed = roll.end_time != std::numeric_limits<double>::max();
  if (ms == std::numeric_limits<std::uint32_t>::max() && closed && roll.end_time < ms && !finished) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetLogSwitch(0);
  const std::filesystem::path program = fuzz::ScratchFolder() / "program";
  std::filesystem::create_directories(program / "data");
  test_support::PngLayout layout;
  layout.width = 8;
  layout.height = 4;
  const std::vector<std::uint8_t> png = test_support::MakePng(layout, std::vector<std::uint16_t>(8 * 4 * 3, 0x80));
  fuzz::WriteScratchFile("program/bmp/a.png", png.data(), png.size());
  tovrane::files::test::SetProgramFolder(fuzz::Wide(program) + u"/");
  InitFileSystem(u"HalvicorWorks\\zerin_1", u"");
  if (!test_support::OpenAppDevice({.width = 64, .height = 36, .depth = D3DFMT_UNKNOWN})) std::abort();
  tovrane::SetClientSize(1280, 720);
  tovrane::frontend::test::SetStaffRollMusicClock([] { return g_music_ms; });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::WriteScratchFile("program/data/fuzz.dat", data, size);
  g_music_ms = 0;
  {
    auto roll = std::make_unique<CStaffRoll>();
    if (roll->read_file(u"fuzz")) {
      for (const std::uint32_t ms : {0u, 500u, 20000u, 2000000000u, std::numeric_limits<std::uint32_t>::max()})
        DrawAt(*roll, ms);
    }
  }
  RefreshWorkStringBuffer();  // as the main loop's idle pass does once a frame
  return 0;
}
