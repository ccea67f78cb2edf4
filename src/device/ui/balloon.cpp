// Creation, placement and drawing of balloons, and the list of live balloons.
#include "device/ui/balloon.h"

#include <algorithm>

#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "device/d3d/texture.h"
#include "device/fonts/d3d_font.h"
#include "tlib/files/file_names.h"
#include "tlib/fonts/font_sets.h"

namespace {

std::list<CBalloon*>& Balloons() {
  static std::list<CBalloon*> list;
  return list;
}

// An empty string means no override, and LoadFrame then builds the default file name.
std::u16string& FramePathOverride() {
  static std::u16string path;
  return path;
}

}  // namespace

// A balloon is listed from construction, before its frame is loaded, so a creation that fails must
// destroy it to take it off the list again.
CBalloon::CBalloon() { Balloons().push_back(this); }

// The callback hears code 3 last, when the balloon is off the list and its text is gone. The
// frame, icon and font pointers keep their old values after Release, so the callback must not
// follow them.
CBalloon::~CBalloon() {
  if (frame) frame->Release();
  if (icon) icon->Release();
  if (font) font->Release();
  title.reset();
  body.reset();
  Balloons().remove(this);
  if (callback) callback(this, 3, nullptr, user);
}

const std::list<CBalloon*>& CBalloon::List() { return Balloons(); }

void CBalloon::SetFramePicturePath(const std::u16string& path) { FramePathOverride() = path; }

void CBalloon::ClearDrawnFlags() {
  for (CBalloon* b : Balloons()) b->flags &= ~kBalloonDrawn;
}

// Reads the override at the time of the call, so a changed path affects only balloons created
// later. A failed load leaves frame null, which keeps the destructor from releasing it.
bool CBalloon::LoadFrame() {
  const std::u16string path =
      FramePathOverride().empty() ? std::u16string(CreateFileName(ResourceFileNames, 17, u"balloon"))
                                  : FramePathOverride();
  if (FAILED(tovrane::D3D_LoadTexture(path.c_str(), &frame, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT))) frame = nullptr;
  return frame != nullptr;
}

// The frame picture is a grid of four by four equal tiles; a 128 pixel wide picture gives 32.
int CBalloon::TileWidth() const { return frame ? static_cast<int>(frame->image_width) / 4 : 0; }
int CBalloon::TileHeight() const { return frame ? static_cast<int>(frame->image_height) / 4 : 0; }

// Expects box to hold a size, with the width in right and the height in bottom, and replaces it
// with screen edges; a second call would take those edges for a size. With anchor (400, 300), size
// 200 x 100, 16 pixel tiles and the tail shown, the box becomes 300, 184, 500, 284. An anchor less
// than the box height from the top puts the balloon below it instead.
void CBalloon::Place() {
  const LONG w = box.right, h = box.bottom;
  const int th = TileHeight();
  const LONG left = anchor_x - w / 2;
  LONG top;
  if (flags & kBalloonCentred) {
    top = anchor_y - h / 2;
  } else if (anchor_y < h) {
    top = anchor_y + th + line_height + (tail_hidden ? th : -th);
  } else {
    top = anchor_y - h + (tail_hidden ? th : -th);
  }
  box = {left, top, left + w, top + h};
}

// Turns "a\r\nb/c" into three lines, or two when the flag keeps slashes as text. A carriage return
// without a line feed is copied unchanged.
std::unique_ptr<std::u16string> SplitBalloonLines(const WCHAR* text, std::uint32_t flags) {
  if (!text || !*text) return nullptr;
  const bool slash = !(flags & kBalloonBreakAtLineEndsOnly);
  auto out = std::make_unique<std::u16string>();
  for (const WCHAR* p = text; *p; ++p) {
    if (p[0] == u'\r' && p[1] == u'\n') {
      out->push_back(u'\n');
      ++p;
    } else if (*p == u'\n' || (slash && *p == u'/')) {
      out->push_back(u'\n');
    } else {
      out->push_back(*p);
    }
  }
  if (out->empty()) return nullptr;
  return out;
}

CBalloon* CBalloon::Create(int anchor_x, int anchor_y, const WCHAR* text, const FontDescription* given,
                           std::uint32_t flags) {
  // Until release() the unique_ptr owns the balloon, so an early return also unlists it.
  auto balloon = std::unique_ptr<CBalloon>(new CBalloon());
  if (!balloon->LoadFrame()) return nullptr;
  FontDescription d = given ? *given : GetInterfaceFont()->fonts[0];
  if (!given) {
    d.logfont.lfHeight = tovrane::ShellGlobals().StandardTextHeight;
    d.logfont.lfWeight = 700;
  }
  D3DFont::CreateShared(&balloon->font, d, 0);
  balloon->anchor_x = anchor_x;
  balloon->anchor_y = anchor_y;
  balloon->flags = flags;
  if (text && *text) balloon->body = SplitBalloonLines(text, flags);
  SIZE size{0, 0};
  int lines = 1;
  if (balloon->body && balloon->font)
    D3DFont::MeasureSegments(*balloon->font->Shared(), &size, balloon->body->data(),
                             balloon->body->data() + balloon->body->size(), balloon->font->DrawFlags(), &lines,
                             balloon->font->user_icon);
  // A LOGFONT height may be negative, meaning character height, so only its magnitude is used.
  const LONG height = std::abs(d.logfont.lfHeight);
  balloon->line_height = height * 120 / 100;
  // The last line needs no gap below it: height 20 gives line_height 24, and three lines take 72 -
  // 4 = 68.
  const LONG t = balloon->line_height * std::max(lines, 1) - height * 20 / 100;
  const int tw = balloon->TileWidth(), th = balloon->TileHeight();
  // One tile of border on each side: 16 pixel tiles, text 100 wide and 68 high give 132 x 100.
  // Place needs this size and line_height set first.
  balloon->box = {0, 0, (balloon->icon ? 6 : 2) * tw + size.cx, (balloon->title ? t + balloon->line_height : t) + 2 * th};
  balloon->Place();
  return balloon.release();
}

CBalloon* CBalloon::CreateCustom(int anchor_x, int anchor_y, int width, int height, BalloonCallback callback,
                                 void* user, std::uint32_t flags) {
  auto balloon = std::unique_ptr<CBalloon>(new CBalloon());
  if (!balloon->LoadFrame()) return nullptr;
  balloon->anchor_x = anchor_x;
  balloon->anchor_y = anchor_y;
  balloon->flags = flags;
  balloon->line_height = 1;
  const int tw = balloon->TileWidth(), th = balloon->TileHeight();
  balloon->box = {0, 0, width + 2 * tw, height + ((flags & kBalloonCentred) ? 2 : 3) * th};
  balloon->Place();
  balloon->callback = callback;
  balloon->user = user;
  // The callback sees the balloon already placed and can refuse it with a nonzero result. The
  // destructor then calls it again with code 3, so it must cope with that after its own refusal.
  if (callback && callback(balloon.get(), 0, nullptr, user) != 0) return nullptr;
  return balloon.release();
}
