// The radar of a floor map: the layout texture "RadarMap" (blue floor, grey and white wall
// edges), the exploration mask "OpenMap" multiplied over it when drawn, their redraws from the
// cells' radar words, and their life across device resets.
#include <algorithm>

#include "app/shell_state.h"
#include "battle/rogue/rogue_map.h"
#include "device/d3d/shell_globals.h"
#include "device/d3d/texture.h"
#include "platform/d3dx/d3dx9_line.h"
#include "tlib/sys/log.h"
#include "tlib/sys/result_codes.h"

namespace ROGUE {
namespace {

// Draws the floor map into one texture and, on request, keeps a second one as its exploration
// mask. BuildRadar paints walls and floor once from the cells; RevealRect and RedrawOpenMap then
// turn the cells' radar words into opaque squares of the mask, and DrawRadar multiplies the two
// through texture stage 1. The cells hold the lasting exploration state and the mask is only a
// picture of it, so OnDeviceReset can drop both textures and make them again from the cells and
// the remembered cell size. Placing and drawing do nothing until a radar texture exists.
constexpr D3DCOLOR grey = 0xff606060, white = 0xffffffff, floor_blue = 0xff4040ff;
// In the multiplication, white leaves the map as it is, explored turns it almost black at full
// alpha, and transparent hides it.
constexpr D3DCOLOR explored = 0xff010101, transparent = 0x00000000, radar_tint = 0x9cffffff;
// A touched cell is drawn white in the mask, a seen or revealed one dark; any of the three bits
// also whitens the walls around the cell.
constexpr std::uint32_t touched = 0x1, seen = 0x2, revealed = 0x4;

void ReleaseTexture(tovrane::D3DTexture*& texture) {
  if (texture) texture->Release();
  texture = nullptr;
}

// Render targets: ColorFill takes no other texture.
tovrane::D3DTexture* CreateRadarTexture(std::int64_t width, std::int64_t height) {
  // The sizes are checked while still 64-bit, because the casts to UINT below would turn a
  // negative or huge product into a plausible size.
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return nullptr;
  tovrane::D3DTexture* texture = nullptr;
  if (FAILED(tovrane::D3D_CreateTexture(&texture, static_cast<UINT>(width), static_cast<UINT>(height), D3DUSAGE_RENDERTARGET,
                                        D3DFMT_A4R4G4B4, D3DPOOL_DEFAULT))) {
    return nullptr;
  }
  // A new render target has undefined contents, and the inside of thick walls is never painted
  // later, so it must start out transparent.
  texture->ColorFill(nullptr, transparent);
  return texture;
}

void BindStage1(IDirect3DDevice9Ex* device, tovrane::D3DTexture* texture) {
  const HRESULT bound = device->SetTexture(1, texture ? texture->texture : nullptr);
  if (FAILED(bound)) LogPrintfA("%s: %s", "D3D_SetTexture", GetHResultText(bound));
}

}  // namespace

CRogueMap::~CRogueMap() {
  // The callback holds a bare pointer to this map, so it is removed before anything is released.
  tovrane::D3DApplication::RemoveResetCallback(&CRogueMap::OnDeviceReset, this);
  ReleaseRadar();
  if (deviceObject) deviceObject->Release();
}

void CRogueMap::ReleaseRadar() {
  ReleaseTexture(radarMap);
  ReleaseTexture(openMap);
}

// Does no range check: x and y must already lie inside tipW by tipH.
bool CRogueMap::IsWallCell(std::int32_t x, std::int32_t y) const {
  return tips[static_cast<std::size_t>(y) * static_cast<std::size_t>(tipW) + static_cast<std::size_t>(x)].kind ==
         tovrane::stratum::cell_wall;
}

// Fills the pixel squares of cells [x1, x2) x [y1, y2), clipped to the texture.
void CRogueMap::FillCells(tovrane::D3DTexture* texture, std::int64_t x1, std::int64_t y1, std::int64_t x2,
                          std::int64_t y2, std::uint32_t color) {
  // The products are 64-bit so that far-off corners clip instead of overflowing: x2 = 2147483648
  // at 8 pixels gives 17179869184, which is clamped to the texture's width.
  const std::int64_t c = cellPixels, w = std::int64_t{tipW} * c, h = std::int64_t{tipH} * c;
  const RECT r{static_cast<LONG>(std::clamp<std::int64_t>(x1 * c, 0, w)),
               static_cast<LONG>(std::clamp<std::int64_t>(y1 * c, 0, h)),
               static_cast<LONG>(std::clamp<std::int64_t>(x2 * c, 0, w)),
               static_cast<LONG>(std::clamp<std::int64_t>(y2 * c, 0, h))};
  if (texture && r.left < r.right && r.top < r.bottom) texture->ColorFill(&r, color);
}

// Strips along the sides, and squares in the corners, that face a cell that is not a wall.
void CRogueMap::DrawWallEdges(std::int32_t x, std::int32_t y, std::int32_t t, std::uint32_t color) {
  const auto open = [this](std::int32_t nx, std::int32_t ny) {
    // Cells outside the map count as closed, so the outer rim of the map gets no line. The range
    // tests must come before IsWallCell, which has none.
    return nx >= 0 && ny >= 0 && nx < tipW && ny < tipH && !IsWallCell(nx, ny);
  };
  const LONG c = cellPixels, left = x * c, top = y * c, right = left + c, bottom = top + c;
  const auto fill = [&](LONG l, LONG tp, LONG r, LONG b) {
    const RECT rect{l, tp, r, b};
    radarMap->ColorFill(&rect, color);
  };
  // With 8-pixel cells, wall (2, 1) and t = 3, an open cell to the north fills x 16 to 24 and y 8
  // to 11, right and bottom excluded.
  if (open(x, y - 1)) fill(left, top, right, top + t);
  if (open(x, y + 1)) fill(left, bottom - t, right, bottom);
  if (open(x - 1, y)) fill(left, top, left + t, bottom);
  if (open(x + 1, y)) fill(right - t, top, right, bottom);
  // When only the diagonal cell is open, neither side strip of this wall is drawn, and the square
  // joins the strips of the two neighbouring walls around the corner.
  if (open(x - 1, y - 1)) fill(left, top, left + t, top + t);
  if (open(x + 1, y - 1)) fill(right - t, top, right, top + t);
  if (open(x - 1, y + 1)) fill(left, bottom - t, left + t, bottom);
  if (open(x + 1, y + 1)) fill(right - t, bottom - t, right, bottom);
}

// Replaces any earlier textures. False means that a wanted texture could not be made; if only the
// mask failed, the radar itself stays and is drawn without one.
bool CRogueMap::BuildRadar(std::int32_t pixels, bool openMapWanted) {
  ReleaseRadar();
  // Size and wish are stored before anything can fail, so a later device reset tries again with
  // the same values.
  cellPixels = pixels <= 0 ? 8 : pixels;
  wantOpenMap = openMapWanted ? 1 : 0;
  const std::int64_t width = std::int64_t{tipW} * cellPixels, height = std::int64_t{tipH} * cellPixels;
  radarMap = CreateRadarTexture(width, height);
  if (!radarMap) return false;
  if (wantOpenMap) openMap = CreateRadarTexture(width, height);
  for (std::int32_t y = 0; y < tipH; ++y) {
    for (std::int32_t x = 0; x < tipW; ++x) {
      // The 3-pixel grey must go down before the 2-pixel white: one pixel of grey then remains on
      // the inner side of the line, while the reverse order would cover the white.
      if (IsWallCell(x, y)) DrawWallEdges(x, y, 3, grey);
    }
  }
  for (std::int32_t y = 0; y < tipH; ++y) {
    for (std::int32_t x = 0; x < tipW; ++x) {
      if (IsWallCell(x, y)) {
        DrawWallEdges(x, y, 2, white);
      } else {
        FillCells(radarMap, x, y, x + 1, y + 1, floor_blue);
      }
    }
  }
  radarMap->SetKey(u"RadarMap");
  radarMap->BackupForReset();
  if (openMap) {
    openMap->SetKey(u"OpenMap");
    openMap->BackupForReset();
  }
  return !wantOpenMap || openMap != nullptr;
}

// Both corners are included here, unlike in FillCells, and the range may reach beyond the map.
void CRogueMap::MarkOpenEdges(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  const auto explored_at = [this](std::int32_t x, std::int32_t y) {
    return x >= 0 && y >= 0 && x < tipW && y < tipH &&
           (tips[static_cast<std::size_t>(y) * static_cast<std::size_t>(tipW) + static_cast<std::size_t>(x)].radar &
            (touched | seen | revealed)) != 0;
  };
  for (std::int32_t y = std::max(y1, 0); y <= std::min(y2, tipH - 1); ++y) {
    for (std::int32_t x = std::max(x1, 0); x <= std::min(x2, tipW - 1); ++x) {
      bool mark = (tips[static_cast<std::size_t>(y) * static_cast<std::size_t>(tipW) + static_cast<std::size_t>(x)].radar &
                   touched) != 0;
      // Only walls take white from their neighbours; a floor cell that was seen but not touched
      // stays dark.
      if (!mark && IsWallCell(x, y)) {
        for (int dy = -1; dy <= 1 && !mark; ++dy) {
          // The centre is left out, so a wall's own seen bit does not whiten it.
          for (int dx = -1; dx <= 1 && !mark; ++dx) mark = (dx != 0 || dy != 0) && explored_at(x + dx, y + dy);
        }
      }
      if (mark) FillCells(openMap, x, y, x + 1, y + 1, white);
    }
  }
}

void CRogueMap::RedrawOpenMap() {
  // Counts the request even when there is no mask to redraw.
  ++openMapRedraws;
  if (!openMap) return;
  openMap->ColorFill(nullptr, transparent);
  for (std::int32_t y = 0; y < tipH; ++y) {
    for (std::int32_t x = 0; x < tipW; ++x) {
      if (tips[static_cast<std::size_t>(y) * static_cast<std::size_t>(tipW) + static_cast<std::size_t>(x)].radar &
          (seen | revealed)) {
        FillCells(openMap, x, y, x + 1, y + 1, explored);
      }
    }
  }
  // White goes on last because it has to replace the dark squares just painted.
  MarkOpenEdges(0, 0, tipW - 1, tipH - 1);
}

void CRogueMap::RevealRect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  for (std::int32_t y = std::max(y1, 0); y <= std::min(y2, tipH - 1); ++y) {
    for (std::int32_t x = std::max(x1, 0); x <= std::min(x2, tipW - 1); ++x) {
      // The cells are marked before the mask is looked at, so exploration is kept without a
      // texture and shows at the next RedrawOpenMap.
      tips[static_cast<std::size_t>(y) * static_cast<std::size_t>(tipW) + static_cast<std::size_t>(x)].radar |= seen;
    }
  }
  if (!openMap) return;
  FillCells(openMap, x1, y1, std::int64_t{x2} + 1, std::int64_t{y2} + 1, explored);
  // The dark fill also covered touched cells, which this paints white again. The range grows by
  // one cell because walls just outside may now border an explored cell, and the limits keep the
  // steps of one from overflowing.
  MarkOpenEdges(std::max(x1, 1) - 1, std::max(y1, 1) - 1, std::min(x2, 2147483646) + 1, std::min(y2, 2147483646) + 1);
}

void CRogueMap::PlaceRadar(const float scale, const std::uint8_t mode) {
  if (!radarMap) return;
  drawMode = mode;
  // Dividing by cellPixels makes the size on screen independent of the texture's: 40 cells of 8
  // pixels at scale 6 and screen scale 1 give 0.75, so 320 pixels are drawn 240 wide.
  drawScale = static_cast<float>(scale * tovrane::ShellState().screen_scale / cellPixels);
  drawW = static_cast<float>(tipW * cellPixels) * drawScale;
  drawH = static_cast<float>(tipH * cellPixels) * drawScale;
}

void CRogueMap::DrawRadar(float scale, std::uint8_t mode) {
  if (!radarMap) return;
  PlaceRadar(scale, mode);
  const RECT& screen = tovrane::ShellGlobals().ScreenRect;
  // Mode 0 puts the radar at the right and bottom, mode 1 in the middle: on a screen 1280 wide, a
  // radar of 240 starts at 1040 or at 520.
  const float left = static_cast<float>(screen.left) + (static_cast<float>(screen.right - screen.left) - drawW) / (mode + 1);
  const float top = static_cast<float>(screen.top) + (static_cast<float>(screen.bottom - screen.top) - drawH) / (mode + 1);
  IDirect3DDevice9Ex* const device = tovrane::GetD3DDevice();
  const bool modulate = openMap && device;
  if (modulate) {
    BindStage1(device, openMap);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    // Both textures have the same size, so stage 1 reads coordinate set 0 and the mask lies
    // exactly over the map.
    device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
  }
  const tovrane::D3DFloatRect destination{left, top, left + drawW, top + drawH};
  tovrane::D3D_SetTexture(radarMap, &destination, nullptr, radar_tint, 0.0f);
  // Stage 1 is switched off and unbound again; otherwise the mask would be multiplied over
  // whatever is drawn next.
  if (modulate) {
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    BindStage1(device, nullptr);
  }
}

void CRogueMap::OnDeviceReset(int phase, int /*result*/, void* user) {
  CRogueMap* const map = static_cast<CRogueMap*>(user);
  // Phase 0 gives the resources up and phase 1 makes them again; other phases are ignored.
  if (phase == 0) {
    if (map->deviceObject) map->deviceObject->OnLostDevice();
    map->ReleaseRadar();
  } else if (phase == 1) {
    if (map->deviceObject) map->deviceObject->OnResetDevice();
    if (map->cellPixels > 0) {
      map->BuildRadar(map->cellPixels, map->wantOpenMap != 0);
      // The rebuilt mask starts out transparent, so the exploration has to be painted back from
      // the cells.
      map->RedrawOpenMap();
    }
  }
}

}  // namespace ROGUE
