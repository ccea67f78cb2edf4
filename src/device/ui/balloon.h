// Speech-balloon boxes: a nine-slice frame with a tail toward an anchor, an optional title,
// body lines and an icon. Every live balloon is listed; the frame loop draws those that no
// owner drew this frame. Main thread only.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "platform/kernel/types.h"
#include "tlib/fonts/font_description.h"

class D3DFont;
namespace tovrane {
class D3DTexture;
}

class CBalloon;
using BalloonCallback = std::int32_t (*)(CBalloon* balloon, int event, const POINT* point, void* user);

inline constexpr std::uint32_t kBalloonDrawn = 0x1;
inline constexpr std::uint32_t kBalloonOwnerDrawn = 0x4;
inline constexpr std::uint32_t kBalloonNoFrame = 0x100;
inline constexpr std::uint32_t kBalloonNotMovedOnScreen = 0x10000;
inline constexpr std::uint32_t kBalloonTailTop = 0x1000000;
inline constexpr std::uint32_t kBalloonTailBottom = 0x2000000;
inline constexpr std::uint32_t kBalloonCentred = 0x4000000;
inline constexpr std::uint32_t kBalloonBreakAtLineEndsOnly = 0x8000000;

class CBalloon {
 public:
  ~CBalloon();
  CBalloon(const CBalloon&) = delete;
  CBalloon& operator=(const CBalloon&) = delete;

  static CBalloon* Create(int anchor_x, int anchor_y, const WCHAR* text, const FontDescription* font,
                          std::uint32_t flags);
  static CBalloon* CreateCustom(int anchor_x, int anchor_y, int width, int height, BalloonCallback callback,
                                void* user, std::uint32_t flags);
  static int Draw(CBalloon* balloon);
  static void DrawAll();
  // One line of text at (x, y) top-left in the font's own colour.
  static void DrawLine(int x, int y, const WCHAR* text, D3DFont* font);
  // Clears the drawn-this-frame bit of every balloon (the frame loop, before drawing).
  static void ClearDrawnFlags();
  static const std::list<CBalloon*>& List();

  // The frame picture's path; tests point it at their own picture (empty restores the default).
  static void SetFramePicturePath(const std::u16string& path);

  // Places the box (its right and bottom taken as its size) around the anchor by the flags.
  void Place();

  tovrane::D3DTexture* frame = nullptr;
  tovrane::D3DTexture* icon = nullptr;
  D3DFont* font = nullptr;
  double text_visibility = 0.0;
  std::int32_t created = 1;
  std::int32_t tail_hidden = 0;
  std::uint32_t flags = 0;
  std::int32_t anchor_x = 0, anchor_y = 0;
  RECT box{};
  std::int32_t line_height = 0;
  std::unique_ptr<std::u16string> title;
  std::unique_ptr<std::u16string> body;
  std::uint32_t tint = 0xFFFFFFFF;
  BalloonCallback callback = nullptr;
  void* user = nullptr;

 private:
  CBalloon();
  bool LoadFrame();
  int TileWidth() const;
  int TileHeight() const;
  void DrawFrame(const RECT& b) const;
  void DrawTail(const RECT& b) const;
  void DrawTexts(const RECT& b) const;
};

// The body split into lines at CR LF, LF and (unless flag 0x08000000) "/"; null when empty.
std::unique_ptr<std::u16string> SplitBalloonLines(const WCHAR* text, std::uint32_t flags);
