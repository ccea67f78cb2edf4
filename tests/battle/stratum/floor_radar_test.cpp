// The floor's radar: its textures on the software device (layout edges by pixel, OpenMap after
// reveals, a device reset, the drawn radar against golden pictures) and, without a device, the
// radar words and the changed flag of the floor operations.
#include "battle/stratum/floor_radar.h"

#include <gtest/gtest.h>

#include <cstring>

#include "app/shell_state.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/hand_map.h"
#include "device/d3d/texture.h"
#include "device/d3d_app_fixture.h"
#include "platform/d3dx/d3dx9.h"
#include "support/golden_picture.h"

namespace floor_radar_test {

using namespace tovrane::stratum;

namespace {

using test_support::HandMap;

// The two hex digits of each byte are equal, so these values come through a texture with four bits
// a channel unchanged: 0x66 is stored as 6 and widened back to 0x66.
constexpr D3DCOLOR none = 0x00000000, grey = 0xff666666, white = 0xffffffff, blue = 0xff4444ff, dark = 0xff000000;

// A 5 x 5 floor: room 1 at (1,1)-(2,2), a passage going down from (2,3); (4,4) and its
// neighbours are walls.
rogue_generator SmallFloor() {
  // Cells are numbered row by row, y * 5 + x, so (1,1) is index 6, (2,2) is 12 and the last cell
  // is 24. The digit in the picture is the room number counted from 1, while enter_room and
  // currentRoom count from 0.
  return HandMap({"#####", "#11##", "#11##", "##.##", "#####"}, {{{{2, 3}}}});
}

// There is no bounds check: x and y must lie on the map, or the subscript runs outside tips or
// lands in another row.
std::uint32_t Word(const floor_t& floor, std::int32_t x, std::int32_t y) {
  return floor.mapRef->tips[static_cast<std::size_t>(y * floor.tipW + x)].radar;
}

// The guard is declared before the holder, so the floor is destroyed first and the grid globals go
// back to their old values last.
class RadarWords : public ::testing::Test {
 protected:
  // EXPECT is used because ASSERT cannot return from a function with a result. Call it once per
  // test: a holder that already has a floor refuses a second build.
  floor_t& Build(const rogue_generator& generator) {
    EXPECT_TRUE(build_stratum(holder_, nullptr, nullptr, generator));
    return *holder_.floor;
  }
  test_support::GridGlobalsGuard guard_;
  floor_holder_t holder_;
};

// The centre becomes touched and seen, its neighbours, diagonal ones included, become seen, and
// changed rises when a word really changes.
TEST_F(RadarWords, WithoutADeviceThereAreNoTexturesAndTheWordsStillChange) {
  floor_t& floor = Build(SmallFloor());
  EXPECT_EQ(floor.mapRef->radarMap, nullptr);
  EXPECT_EQ(floor.mapRef->cellPixels, 8);
  floor.changed = 0;
  reveal_around(floor, {2, 3}, 1);
  EXPECT_EQ(Word(floor, 2, 3), radar_touched | radar_seen);
  EXPECT_EQ(Word(floor, 1, 2), radar_seen);
  EXPECT_EQ(Word(floor, 0, 2), 0u);
  EXPECT_EQ(floor.changed, 1);
  floor.changed = 0;
  reveal_around(floor, {2, 3}, 1);
  EXPECT_EQ(floor.changed, 0) << "nothing new";
  // Radius 3 around x = 7 would reach column 4, which is on the map and not yet seen. The flag
  // staying 0 shows that a centre outside the map cancels the whole call. Index 25 is the first
  // one past the last cell.
  reveal_around(floor, {7, 2}, 3);
  reveal_around_index(floor, 25, 1);
  EXPECT_EQ(floor.changed, 0) << "outside the map";
}

// A bad index is skipped without ending the list: in {6, -1, 12} the cell after the -1 is still
// touched. Touching does not spread, so (2,1), which lies beside both cells, keeps its zero word.
TEST_F(RadarWords, TouchCellsSkipsNoneAndCellsOutsideTheMap) {
  floor_t& floor = Build(SmallFloor());
  floor.changed = 0;
  touch_cells(floor, {-1, -1});
  touch_cells(floor, {-1, 25, 1 << 30, -7});
  EXPECT_EQ(floor.changed, 0);
  for (const cell_t& cell : floor.mapRef->tips) EXPECT_EQ(cell.radar, 0u);
  touch_cells(floor, {6, -1, 12});
  EXPECT_EQ(Word(floor, 1, 1), radar_touched | radar_seen);
  EXPECT_EQ(Word(floor, 2, 2), radar_touched | radar_seen);
  EXPECT_EQ(Word(floor, 2, 1), 0u);
  EXPECT_EQ(floor.changed, 1);
}

TEST_F(RadarWords, EnteringTheCurrentRoomAgainDoesNothing) {
  floor_t& floor = Build(SmallFloor());
  floor.changed = 0;
  enter_room(floor, 0);
  EXPECT_EQ(floor.currentRoom, 0);
  EXPECT_EQ(Word(floor, 2, 2), radar_seen);
  EXPECT_EQ(floor.changed, 1);
  // Wiping the words by hand makes a repeated reveal visible. Since currentRoom is already 0,
  // enter_room returns without marking anything and the words stay zero.
  for (cell_t& cell : floor.mapRef->tips) cell.radar = 0;
  floor.changed = 0;
  enter_room(floor, 0);
  EXPECT_EQ(Word(floor, 2, 2), 0u);
  EXPECT_EQ(floor.changed, 0);
  enter_room(floor, 5);  // a room the floor does not have
  EXPECT_EQ(floor.currentRoom, 5);
  EXPECT_EQ(floor.changed, 0);
}

// Forgetting also sets currentRoom back to -1. Without that, entering room 0 again would count as
// staying in it and reveal nothing.
TEST_F(RadarWords, ForgetAndRevealAll) {
  floor_t& floor = Build(SmallFloor());
  enter_room(floor, 0);
  floor.backup = {1, 2, 3};
  floor.changed = 0;
  forget_map(floor);
  EXPECT_EQ(Word(floor, 1, 1), 0u);
  EXPECT_TRUE(floor.backup.empty());
  EXPECT_EQ(floor.changed, 1);
  EXPECT_EQ(floor.currentRoom, -1);
  reveal_all(floor);
  // The words were cleared just before, so the reveal bit stands alone here and the comparison can
  // be exact.
  for (const cell_t& cell : floor.mapRef->tips) EXPECT_EQ(cell.radar, radar_revealed);
}

TEST_F(RadarWords, ClearingTheRevealKeepsTouchedAndSeenCells) {
  floor_t& floor = Build(SmallFloor());
  enter_room(floor, 0);
  const std::uint32_t seen = Word(floor, 1, 1);
  // If the room had not been marked, the comparison below would hold with zero on both sides and
  // prove nothing.
  ASSERT_NE(seen, 0u);
  reveal_all(floor);
  clear_revealed(floor);
  EXPECT_EQ(Word(floor, 1, 1), seen & ~radar_revealed);
  for (const cell_t& cell : floor.mapRef->tips) EXPECT_EQ(cell.radar & radar_revealed, 0u);
}

// The tests share a pixel scale: at 8 pixels a cell, cell (x, y) covers the texels from (8x, 8y)
// to (8x + 7, 8y + 7). Texel (20, 4), for example, belongs to cell (2, 0).
class RadarTextures : public D3DAppTest {
 protected:
  // The device has to exist before Build, because a floor built without one has no radar textures.
  void SetUp() override {
    D3DAppTest::SetUp();
    CreateDevice();
    tovrane::ShellGlobals().ScreenRect = {0, 0, 1280, 720};
    tovrane::ShellState().screen_scale = 1.0;
  }
  void TearDown() override {
    // The holder is a member and would outlive this function, so its floor, with its textures and
    // its reset listener, is dropped before the base class takes the device side down.
    holder_.floor.reset();
    D3DAppTest::TearDown();
  }
  floor_t& Build(const rogue_generator& generator) {
    EXPECT_TRUE(build_stratum(holder_, nullptr, nullptr, generator));
    return *holder_.floor;
  }
  // Texel (x, y) as A8R8G8B8.
  static D3DCOLOR Texel(tovrane::D3DTexture* texture, UINT x, UINT y) {
    // The texture is not locked itself. Its top level is converted into a 32-bit surface in system
    // memory, so the same code reads whatever format the texture has.
    IDirect3DSurface9* level = nullptr;
    EXPECT_EQ(texture->Plain()->GetSurfaceLevel(0, &level), D3D_OK);
    IDirect3DSurface9* copy = nullptr;
    EXPECT_EQ(Device()->CreateOffscreenPlainSurface(texture->surface_width, texture->surface_height, D3DFMT_A8R8G8B8,
                                                    D3DPOOL_SYSTEMMEM, &copy, nullptr),
              D3D_OK);
    // Both surfaces have the same size and no filter is used, so a texel keeps its place and only
    // its format changes.
    EXPECT_EQ(D3DXLoadSurfaceFromSurface(copy, nullptr, nullptr, level, nullptr, nullptr, D3DX_FILTER_NONE, 0), D3D_OK);
    D3DLOCKED_RECT locked{};
    copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    D3DCOLOR c = 0;
    // Rows are Pitch bytes apart, which may be more than the width times 4.
    std::memcpy(&c, static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
    copy->UnlockRect();
    // Both surfaces carry a reference taken above. Leaving out a Release would keep the surface
    // alive after the test.
    copy->Release();
    level->Release();
    return c;
  }
  // The render target has to be lockable, 32 bits a pixel and at least 1280 x 720, since the copy
  // uses these sizes without asking the surface for its own.
  test_support::Picture BackBuffer() {
    IDirect3DSurface9* target = nullptr;
    Device()->GetRenderTarget(0, &target);
    D3DLOCKED_RECT locked{};
    target->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    test_support::Picture picture{1280, 720, std::vector<std::uint32_t>(1280 * 720)};
    for (int y = 0; y < 720; ++y) {
      std::memcpy(&picture.pixels[static_cast<std::size_t>(y) * 1280], static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, 1280 * 4);
    }
    target->UnlockRect();
    target->Release();
    // Blending writes the target's alpha too. Setting it to 255 leaves colour as the only thing
    // the golden picture is compared on.
    for (std::uint32_t& pixel : picture.pixels) pixel |= 0xFF000000u;
    return picture;
  }

  test_support::GridGlobalsGuard guard_;
  floor_holder_t holder_;
};

// 25 x 20 cells at 8 pixels each give an image of 200 x 160.
TEST_F(RadarTextures, EightPixelsACell) {
  std::vector<std::string> rows(20, std::string(25, '#'));
  rows[5][5] = '.';
  floor_t& floor = Build(HandMap(rows, {}));
  ASSERT_NE(floor.mapRef->radarMap, nullptr);
  ASSERT_NE(floor.mapRef->openMap, nullptr);
  EXPECT_EQ(floor.mapRef->radarMap->image_width, 200u);
  EXPECT_EQ(floor.mapRef->radarMap->image_height, 160u);
  EXPECT_EQ(floor.mapRef->openMap->image_width, 200u);
  EXPECT_EQ(floor.mapRef->radarMap->format, D3DFMT_A4R4G4B4);
}

TEST_F(RadarTextures, WallsFacingTheFloorGetGreyAndWhiteEdges) {
  floor_t& floor = Build(HandMap({"#####", "#.###", "#####", "#####", "#####"}, {}));
  tovrane::D3DTexture* const radar = floor.mapRef->radarMap;
  ASSERT_NE(radar, nullptr);
  // The floor cell (1,1) covers texels 8 to 15 both ways. Going outward from it, a wall's edge is
  // white, white, grey and then transparent.
  EXPECT_EQ(Texel(radar, 12, 12), blue);
  // The wall above the floor cell: its last three rows.
  EXPECT_EQ(Texel(radar, 12, 4), none);
  EXPECT_EQ(Texel(radar, 12, 5), grey);
  EXPECT_EQ(Texel(radar, 12, 6), white);
  EXPECT_EQ(Texel(radar, 12, 7), white);
  // The wall to the right: its first columns.
  EXPECT_EQ(Texel(radar, 16, 12), white);
  EXPECT_EQ(Texel(radar, 18, 12), grey);
  EXPECT_EQ(Texel(radar, 19, 12), none);
  // The top-left corner wall touches it only diagonally: a corner square.
  EXPECT_EQ(Texel(radar, 7, 7), white);
  EXPECT_EQ(Texel(radar, 5, 5), grey);
  EXPECT_EQ(Texel(radar, 4, 7), none);
  // A wall among walls stays transparent.
  for (const auto& [x, y] : {std::pair{24, 24}, {27, 30}, {31, 31}, {39, 39}}) EXPECT_EQ(Texel(radar, x, y), none);
}

// The corners are inclusive, and the part left of and above the map is cut off, which leaves cells
// (0,0) to (1,1). OpenMap then shows a wall if a neighbouring cell has been seen, even where the
// wall lies outside the rectangle.
TEST_F(RadarTextures, RevealRectPartlyOutsideTheMap) {
  floor_t& floor = Build(SmallFloor());
  floor.mapRef->RevealRect(-2, -3, 1, 1);
  EXPECT_EQ(Word(floor, 1, 1), radar_seen);
  EXPECT_EQ(Word(floor, 2, 2), 0u);
  tovrane::D3DTexture* const open = floor.mapRef->openMap;
  EXPECT_EQ(Texel(open, 12, 12), dark);   // the room cell seen
  EXPECT_EQ(Texel(open, 3, 3), white);    // a wall seen next to it
  EXPECT_EQ(Texel(open, 20, 4), white);   // a wall next to a seen cell, outside the rectangle
  EXPECT_EQ(Texel(open, 20, 20), none);   // a room cell not seen
  EXPECT_EQ(Texel(open, 28, 20), none);   // a wall next to nothing seen
}

TEST_F(RadarTextures, TouchingOnlyNoneRedrawsOpenMap) {
  floor_t& floor = Build(SmallFloor());
  const RECT stale{32, 32, 40, 40};
  // The white patch covers cell (4,4), where nothing is explored, so a redraw has to erase it. It
  // disappears although no word changes, so the redraw does not depend on the changed flag.
  floor.mapRef->openMap->ColorFill(&stale, 0xffffffff);
  floor.changed = 0;
  touch_cells(floor, {-1, -1});
  EXPECT_EQ(Texel(floor.mapRef->openMap, 35, 35), none);
  EXPECT_EQ(floor.changed, 0);
}

// What was explored is kept in the cells' radar words, not in the textures, so OpenMap can be
// painted again from them. The texture pointers are read from mapRef after the reset, because the
// old ones may no longer be valid.
TEST_F(RadarTextures, ADeviceResetRebuildsBothTexturesWithTheExploredCells) {
  floor_t& floor = Build(SmallFloor());
  enter_room(floor, 0);
  const D3DPRESENT_PARAMETERS p = Windowed();
  ASSERT_EQ(tovrane::D3DApplication::Reset(&p), D3D_OK);
  ASSERT_NE(floor.mapRef->radarMap, nullptr);
  ASSERT_NE(floor.mapRef->openMap, nullptr);
  EXPECT_EQ(Texel(floor.mapRef->radarMap, 12, 12), blue);
  EXPECT_EQ(Texel(floor.mapRef->openMap, 12, 12), dark);
  EXPECT_EQ(Texel(floor.mapRef->openMap, 4, 4), white);
  EXPECT_EQ(Texel(floor.mapRef->openMap, 36, 36), none);
}

TEST_F(RadarTextures, TheListenerGoesWithTheFloor) {
  // Counting before Build makes the test independent of listeners that the fixture or the device
  // registered.
  const std::size_t before = tovrane::GetResetCallbacks().size();
  Build(SmallFloor());
  EXPECT_EQ(tovrane::GetResetCallbacks().size(), before + 1);
  holder_.floor.reset();
  EXPECT_EQ(tovrane::GetResetCallbacks().size(), before);
}

TEST_F(RadarTextures, DrawnInTheCornerAndCentredAfterEnteringARoom) {
  std::vector<std::string> rows = {"##########", "#111#.222#", "#111..222#", "#111#.###.", "####.....#", "##########"};
  floor_t& floor = Build(HandMap(rows, {{{{4, 2}}}, {}}));
  enter_room(floor, 0);
  reveal_around(floor, {5, 2}, 1);
  IDirect3DDevice9Ex* const device = Device();
  // With these factors a texel of alpha 0 leaves the background as it is, so the transparent parts
  // of the radar show the clear colour.
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF202020, 1.0f, 0);
  device->BeginScene();
  floor.mapRef->DrawRadar(16.0f, 0);
  floor.mapRef->DrawRadar(32.0f, 1);
  device->EndScene();
  // The first argument is the size of a cell on the screen: 10 columns at 32 pixels are 320. drawW
  // and drawMode describe the latest call, while both drawings stay in the picture.
  EXPECT_FLOAT_EQ(floor.mapRef->drawW, 320.0f);
  EXPECT_EQ(floor.mapRef->drawMode, 1);
  EXPECT_TRUE(test_support::MatchesGolden(BackBuffer(), "radar_draw_modes.png", 4, 1.0 / 1000));
  EXPECT_FALSE(Logged(u"D3D_SetTexture"));
}

}  // namespace

}  // namespace floor_radar_test
