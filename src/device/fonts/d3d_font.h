// The font handle callers hold and the shared object behind it: equal descriptions share one
// set of glyph textures and metrics. Fonts are created, drawn and released on the rendering
// thread; the font lock guards the font list, the registry of shared objects and their end.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "device/fonts/glyph_cells.h"
#include "platform/d3d9/d3d9.h"
#include "platform/kernel/sync.h"
#include "tlib/fonts/font_description.h"

struct D3DFont_UserIcon;
namespace device_fonts {
class TextDrawScope;
}

class D3DFont {
 public:
  struct SSharedObject {
    SSharedObject();
    ~SSharedObject();
    SSharedObject(const SSharedObject&) = delete;
    SSharedObject& operator=(const SSharedObject&) = delete;

    // Drawn textures and their system-memory twins, one reference each.
    IDirect3DTexture9* ascii_staging = nullptr;
    IDirect3DTexture9* glyph_staging = nullptr;
    bool glyph_dirty = false;
    IDirect3DTexture9* ascii_texture = nullptr;
    IDirect3DTexture9* glyph_texture = nullptr;
    FontDescription description{};
    std::int32_t tallest_glyph = 0;
    std::int32_t texture_size = 0;
    std::int32_t rendering_hint = 0;
    std::int32_t gamma = 0;
    std::int32_t vertical_offset = INT_MIN;
    std::vector<RECT> ascii_rects;  // characters 32 to 126
    std::vector<RECT> ascii_ink;    // the part of each rect whose texels are not clear (empty: unknown)
    std::int32_t cell_width = 0, cell_height = 0;
    std::int32_t advance = 0;
    std::int32_t line_height = 0;
    std::uint32_t cell_count = 0;
    std::vector<device_fonts::GlyphCell> cells;
  };

  // Normalises d in place; out holds one reference even when the result is a failure.
  static HRESULT CreateShared(D3DFont** out, FontDescription& d, int texture_size);
  static HRESULT Create(D3DFont* font, const FontDescription& d, int texture_size, std::uint32_t draw_flags);
  static void ReleaseAll();
  // Device-reset listener: copies every staging texture to its drawn texture again.
  static void RestoreTextures();
  // The device glyph textures are made on: the one set here, else the application's.
  static void SetDevice(IDirect3DDevice9* device);
  static IDirect3DDevice9* Device();
  static std::size_t LiveFontCount();
  // The font lock: font list, registry, restores, shared-object ends and the icon sheets.
  static CRITICAL_SECTION* Lock();
  // Replaces the global icon sheet (which keeps the path of a loaded picture); true when it has a
  // texture afterwards.
  static bool LoadUserIcon(const WCHAR* path, std::int32_t columns, std::int32_t rows, std::int32_t size);
  static void ReleaseUserIcon();

  // Draws marked-up text one grapheme at a time; pending colour is taken (and cleared) as the
  // starting colour when not 0, and current colour is the colour in force at the end. In a scope
  // (text_draw_scope.h) the draw shares the scope's look at the device and its batch of quads.
  static HRESULT Draw(SSharedObject& object, int x, int y, const float (*offsets)[2], int offset_count,
                      const WCHAR* begin, const WCHAR* end, float scale_x, float scale_y, std::uint32_t draw_flags,
                      std::uint32_t default_colour, std::uint32_t* pending_colour, std::uint32_t* current_colour,
                      const std::shared_ptr<D3DFont_UserIcon>& sheet, device_fonts::TextDrawScope* scope = nullptr);
  // Draws with the font's own settings at one position.
  HRESULT Draw(int x, int y, const WCHAR* begin, const WCHAR* end);
  // Width and height of text, unscaled; lines counts its lines when asked.
  static SIZE MeasureSegments(SSharedObject& object, SIZE* out, const WCHAR* begin, const WCHAR* end,
                              std::uint32_t draw_flags, int* lines, const std::shared_ptr<D3DFont_UserIcon>& sheet);
  // Where the pen ends when text is drawn from 0 (its last line, unscaled): the place the next
  // piece of the same line starts. Unlike the width it adds no padding after the last glyph.
  static float Advance(SSharedObject& object, const WCHAR* begin, const WCHAR* end, std::uint32_t draw_flags,
                       const std::shared_ptr<D3DFont_UserIcon>& sheet);
  static SIZE MeasureA(D3DFont& font, SIZE* out, const char* begin, const char* end);
  // Copies text without its mark-up into out (length units, terminator included).
  static WCHAR* StripMarkup(WCHAR* out, int length, const WCHAR* begin, const WCHAR* end, std::uint32_t draw_flags);

  void AddRef() { ++reference_count_; }
  void Release();

  const std::shared_ptr<SSharedObject>& Shared() const { return shared_; }
  std::uint32_t DrawFlags() const { return draw_flags_; }
  int ReferenceCount() const { return reference_count_; }

  std::uint32_t default_colour = 0xFFFFFFFF;
  std::uint32_t pending_colour = 0;
  std::uint32_t current_colour = 0xFFFFFFFF;
  std::shared_ptr<D3DFont_UserIcon> user_icon;
  float scale_x = 1.0f, scale_y = 1.0f;

 private:
  static void DrawIconSpan(SSharedObject& o, const std::shared_ptr<D3DFont_UserIcon>& given,
                           std::u16string_view content, std::uint32_t draw_flags, const float (*offsets)[2],
                           int offset_count, float& pen_x, float pen_y, float scale_x, float scale_y,
                           std::uint32_t icon_colour);

  D3DFont() = default;
  ~D3DFont();

  int reference_count_ = 0;
  std::shared_ptr<SSharedObject> shared_;
  std::uint32_t draw_flags_ = 0;
};

namespace device_fonts {

// Steps of CreateShared that need no GDI: height, width, quality and the build options, and
// returns the draw flags. Pitch detection reads outline metrics through GDI.
std::uint32_t NormaliseDescription(FontDescription& d);
// Automatic glyph-texture side for a normalised description.
int AutomaticTextureSize(const FontDescription& d);

}  // namespace device_fonts
