// Loading, sharing and drawing of icon sheets, and the global sheet of the scripts.
#include "device/fonts/user_icon.h"

#include <utility>

#include "device/d3d/shell_globals.h"
#include "device/d3d/texture.h"
#include "device/fonts/d3d_font.h"
#include "tlib/sys/locks.h"
#include "tlib/sys/log.h"

namespace {

// Loads with three mip levels when the "MipMap" setting asks for them.
tovrane::D3DTexture* LoadSheetTexture(const WCHAR* path) {
  // The mip level count is a setting shared with other texture loads, so it is put back whether or
  // not this load succeeds.
  const UINT saved = tovrane::GetTextureMipLevels();
  if (tovrane::ShellGlobals().MipMapSetting != 0) tovrane::SetTextureMipLevels(3);
  tovrane::D3DTexture* texture = nullptr;
  // Callers recognise a failed load by the null texture alone.
  if (FAILED(tovrane::D3D_LoadTexture(path, &texture, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT))) texture = nullptr;
  tovrane::SetTextureMipLevels(saved);
  return texture;
}

// A cell drawn at its own size takes texels unblended; a scaled one is smoothed, between mip
// levels too if the setting is on. The states stay set after the draw, which is why a
// TextDrawScope has to be told through SettingsChanged.
void SetFilters(IDirect3DDevice9* device, bool exact) {
  const DWORD filter = exact ? D3DTEXF_POINT : D3DTEXF_LINEAR;
  device->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
  const bool mip = !exact && tovrane::ShellGlobals().MipMapSetting != 0;
  device->SetSamplerState(0, D3DSAMP_MIPFILTER, mip ? D3DTEXF_LINEAR : D3DTEXF_NONE);
}

}  // namespace

D3DFont_UserIcon::D3DFont_UserIcon(const WCHAR* path, std::int32_t cell_size) : size(cell_size) {
  texture = LoadSheetTexture(path);
  if (!texture) {
    columns = rows = 1;
    return;
  }
  if (path) this->path = path;
  // A cell size of 0 cannot cut the image: the sheet has no cells.
  columns = size > 0 ? static_cast<std::int32_t>(texture->image_width) / size : 0;
  // Whole cells only: an image 100 high with cells of 16 has 6 rows, and the last 4 pixel lines
  // belong to none.
  rows = size > 0 ? static_cast<std::int32_t>(texture->image_height) / size : 0;
}

// A sheet whose texture was moved away holds null here, so the reference is not released twice.
D3DFont_UserIcon::~D3DFont_UserIcon() {
  if (texture) texture->Release();
}

HRESULT D3DFont_UserIcon::DrawIcon(const D3DFont_UserIcon& sheet, const tovrane::D3DFloatRect& destination,
                                   int index, std::uint32_t colour) {
  if (!sheet.texture) return D3DERR_INVALIDCALL;
  if (sheet.size <= 0 || sheet.columns <= 0) {
    if (!sheet.reported_no_cells)  // once per sheet, not on every frame that draws it
      LogPrintfA("%s: %s (%d x %d)", "D3DFont_UserIcon::DrawIcon", "the icon sheet has no cells", sheet.columns,
                 sheet.size);
    sheet.reported_no_cells = true;
    return D3DERR_INVALIDCALL;
  }
  IDirect3DDevice9* device = tovrane::GetD3DDevice();
  if (!device) return D3DERR_INVALIDCALL;
  const float size = static_cast<float>(sheet.size);
  // Only the width decides whether the icon counts as unscaled.
  SetFilters(device, size == destination.right - destination.left);
  // Cells run left to right, then down: with 16 columns of size 16, index 18 starts at left 32,
  // top 16.
  const float left = static_cast<float>(index % sheet.columns) * size;
  const float top = static_cast<float>(index / sheet.columns) * size;
  const tovrane::D3DFloatRect source{left, top, left + size, top + size};
  return tovrane::D3D_SetTexture(sheet.texture, &destination, &source, colour, 0.0f);
}

void AssignUserIconSheet(D3DFont_UserIcon& target, D3DFont_UserIcon& source) {
  if (&target == &source) return;
  // The source brings a reference of its own, also when it is the same texture again.
  if (target.texture) target.texture->Release();
  target.texture = source.texture;
  target.columns = source.columns;
  target.rows = source.rows;
  target.size = source.size;
  target.path = std::move(source.path);
  target.reported_no_cells = false;
  // The reference now belongs to target; without this the source's destructor would release it as
  // well.
  source.texture = nullptr;
  source.path.clear();
}

// The grid is taken from the caller, not worked out from the image. The new sheet replaces the
// global one even when loading fails, so a failure leaves no global texture and returns false.
bool D3DFont::LoadUserIcon(const WCHAR* path, std::int32_t columns, std::int32_t rows, std::int32_t size) {
  scoped_lock_t hold(D3DFont::Lock());
  D3DFont_UserIcon loaded(LoadSheetTexture(path), columns, rows, size);
  if (loaded.texture && path) loaded.path = path;
  AssignUserIconSheet(device_fonts::GlobalUserIcon(), loaded);
  return device_fonts::GlobalUserIcon().texture != nullptr;
}

// Besides releasing the texture, assigning an empty sheet returns the grid to its defaults of 16
// columns, 16 rows and size 16.
void D3DFont::ReleaseUserIcon() {
  scoped_lock_t hold(D3DFont::Lock());
  D3DFont_UserIcon empty;
  AssignUserIconSheet(device_fonts::GlobalUserIcon(), empty);
}

namespace device_fonts {

// The sheet is never deleted, so its destructor does not run at exit; its texture is let go by
// assigning an empty sheet, as ReleaseUserIconState does.
D3DFont_UserIcon& GlobalUserIcon() {
  static D3DFont_UserIcon* const sheet = new D3DFont_UserIcon();  // lives until exit
  return *sheet;
}

std::map<std::int32_t, std::shared_ptr<D3DFont_UserIcon>>& SharedUserIcons() {
  static auto* const map = new std::map<std::int32_t, std::shared_ptr<D3DFont_UserIcon>>();
  return *map;
}

void ReleaseUserIconState() {
  D3DFont_UserIcon empty;
  AssignUserIconSheet(GlobalUserIcon(), empty);
  // This drops only the map's own references: a sheet that someone still holds by shared_ptr lives
  // until that holder lets go.
  SharedUserIcons().clear();
}

}  // namespace device_fonts
