// The engine widgets' test environment.
#include "gui/widget/widget_fixture.h"

#include <filesystem>

#include "core/graphic/matrices.h"
#include "device/fonts/d3d_font.h"
#include "device/fonts/gdiplus_shared.h"
#include "gui/widget/widget_records.h"
#include "support/golden_picture.h"

namespace widget_test {

// The base set-up runs first, because the device, GDI+ and the two tables are put on top of it.
// The tables are unloaded here as well as in TearDown, so a test does not start on rows that
// something before it left loaded.
void WidgetTest::SetUp() {
  Menu2Test::SetUp();
  StartDevice();
  // A failed assertion leaves SetUp at once. The test body is then skipped, but TearDown still
  // runs.
  ASSERT_TRUE(GdiplusStartupShared());
  tovrane::fld_t_unload(tovrane::master_table<tovrane::imageinf_t>());
  tovrane::fld_t_unload(tovrane::master_table<tovrane::charcodeinf_t>());
}

// Takes things down in reverse: tables, fonts, GDI+, then the base fixture. The fonts go before
// the GDI+ shutdown because GDI+ objects must not outlive it.
void WidgetTest::TearDown() {
  tovrane::fld_t_unload(tovrane::master_table<tovrane::imageinf_t>());
  tovrane::fld_t_unload(tovrane::master_table<tovrane::charcodeinf_t>());
  D3DFont::ReleaseAll();
  GdiplusShutdownShared();
  Menu2Test::TearDown();
}

// Lays each row out as a 64-byte record: id at 0, offsets at 8 and 12, the rectangle at 16 to 28,
// the file name from 32 on.
void WidgetTest::WriteImageTable(const std::vector<image_row_t>& rows) {
  test_support::FldFile file;
  file.record_size = 64;
  for (const image_row_t& row : rows) {
    test_support::FldRecord record(64);
    record.Set(0, row.id).Set(8, row.offset_x).Set(12, row.offset_y);
    record.Set(16, row.left).Set(20, row.top).Set(24, row.right).Set(28, row.bottom);
    // The name field is the record's last 32 bytes, so longer names are cut, and one of exactly 32
    // characters has no terminator.
    for (std::size_t i = 0; i < row.file.size() && i < 32; ++i) record.Set(32 + i, row.file[i]);
    file.Add(record);
  }
  WriteLoose("data/btImage.dat", file.Bytes());
}

void WidgetTest::WritePicture(const std::string& relative, const int width, const int height,
                              const std::vector<std::uint32_t>& pixels) {
  const std::filesystem::path path = program() / relative;
  std::filesystem::create_directories(path.parent_path());
  test_support::Picture picture{width, height, pixels};
  ASSERT_TRUE(test_support::SavePicturePng(path.string(), picture));
}

tovrane::draw::state_t WidgetTest::PlainState() {
  tovrane::draw::state_t state;
  state.transform = tovrane::graphic::shared_view_matrix();
  state.pixel_snap = true;
  state.alpha = 1.0;
  return state;
}

void WidgetTest::DrawNodes(const std::vector<tovrane::draw::node_t*>& nodes, const tovrane::draw::state_t& state,
                           const D3DCOLOR background) {
  // Every node is prepared before the first one is drawn.
  for (tovrane::draw::node_t* node : nodes) node->prepare(state);
  IDirect3DDevice9Ex* const device = Device();
  device->Clear(0, nullptr, D3DCLEAR_TARGET, background, 1.0f, 0);
  device->BeginScene();
  // With depth testing off, a later node covers an earlier one. Without culling, the winding of a
  // quad does not matter, and point filtering keeps neighbouring texels from mixing into the
  // tested pixels.
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  for (tovrane::draw::node_t* node : nodes) node->draw(state);
  device->EndScene();
}

// Fetches the whole frame on each call and indexes it by rows, so x and y must lie inside it.
std::uint32_t WidgetTest::Pixel(const int x, const int y) {
  const test_support::Picture frame = Frame();
  return frame.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width) + static_cast<std::size_t>(x)];
}

}  // namespace widget_test
