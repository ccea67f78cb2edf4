// The page reader's pictures (read once per address, within the limits), backgrounds with their
// repetition, borders and list marks. Every drawing loop runs over the visible part of its box
// only, however large the page makes the box.
#include <algorithm>
#include <cstring>

#include "platform/d3dx/image_file.h"
#include "platform/dialogs/html_container.h"
#include "platform/kernel/strings.h"

namespace platform::dialogs {
namespace {

// Pictures are read through the page's reader, turned into 32-bit pixels and kept in pictures_
// under their absolute address. load_image does the reading; get_image_size, draw_background and
// draw_list_marker just look the address up, so a picture has to be loaded before it can be
// measured or drawn. An entry without pixels records a failed read, and PictureAt reports it as
// absent. Plain colours reach the canvas through FillPaint and pictures through DrawTiles, both on
// the canvas that Clipped() hands out, and nothing is drawn when it hands out none.
std::uint32_t ArgbOfPaint(const litehtml::web_color& c) {
  // Each channel is widened to unsigned before its shift, since an alpha of 255 shifted by 24
  // would not fit a signed int. Opaque red (255, 255, 0, 0) becomes 0xFFFF0000.
  return static_cast<std::uint32_t>(c.alpha) << 24 | static_cast<std::uint32_t>(c.red) << 16 |
         static_cast<std::uint32_t>(c.green) << 8 | c.blue;
}

// Boxes of hostile pages reach past any screen: edges are summed wide and held to a range that
// no drawing loop walks (it only visits the canvas's clip).
LONG HeldEdge(const long long edge) { return static_cast<LONG>(std::clamp(edge, -(1LL << 30), 1LL << 30)); }

// Right and bottom are summed in 64 bits before being held: x 2000000000 with the same width gives
// 4000000000, held to 1073741824, where an int sum would overflow.
RECT RectOfBox(const litehtml::position& box) {
  return RECT{HeldEdge(box.x), HeldEdge(box.y), HeldEdge(static_cast<long long>(box.x) + box.width),
              HeldEdge(static_cast<long long>(box.y) + box.height)};
}

// Rectangles that do not meet give right below left (0..10 with 20..30 gives left 20, right 10).
// The loops over the result then run zero times, so callers need no test for emptiness.
RECT Intersection(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// A colour over a rectangle of the canvas, blended by its alpha.
void FillPaint(Canvas& canvas, const RECT& area, const std::uint32_t argb) {
  if ((argb >> 24) == 0) return;
  // An opaque colour needs no mixing with what lies below, so it skips the blend for each pixel.
  if ((argb >> 24) == 0xFF) {
    canvas.fill(area, argb);
    return;
  }
  const RECT visible = Intersection(area, canvas.clip());
  for (LONG y = visible.top; y < visible.bottom; ++y)
    for (LONG x = visible.left; x < visible.right; ++x) canvas.blend(x, y, argb, 255);
}

// The picture stretched to a tile of tile_width x tile_height at `origin`, repeated across or
// down (or both) as asked, over the visible part of `area`.
struct TileLayout {
  // Where one tile starts on the canvas; it may lie outside the drawn area, even at negative
  // coordinates.
  long long origin_x, origin_y;
  // The size a tile is drawn at, which may differ from the picture's own.
  long long width, height;
  bool repeat_x, repeat_y;
};

// The remainder counted upwards from zero, where % alone takes the sign of the value: -3 with size
// 10 gives 7, not -3. This keeps tiles in step to the left of and above the origin. The size must
// be positive.
long long FloorMod(const long long value, const long long size) {
  const long long r = value % size;
  return r < 0 ? r + size : r;
}

// Takes the nearest source pixel without smoothing. A row 21 pixels into a tile 32 high, from a
// picture 16 high, reads source row 21 * 16 / 32 = 10. As the remainder is below the tile's size,
// the result stays below the picture's size and inside its pixels.
void DrawTiles(Canvas& canvas, const RECT& area, const HtmlPicture& picture, const TileLayout& tile) {
  // A tile side of zero would divide by zero below.
  if (tile.width <= 0 || tile.height <= 0 || picture.pixels.empty()) return;
  const RECT visible = Intersection(area, canvas.clip());
  for (LONG y = visible.top; y < visible.bottom; ++y) {
    const long long ty = y - tile.origin_y;
    if (!tile.repeat_y && (ty < 0 || ty >= tile.height)) continue;
    const long long v = FloorMod(ty, tile.height) * picture.height / tile.height;
    const std::uint32_t* row = picture.pixels.data() + v * picture.width;
    for (LONG x = visible.left; x < visible.right; ++x) {
      const long long tx = x - tile.origin_x;
      if (!tile.repeat_x && (tx < 0 || tx >= tile.width)) continue;
      const std::uint32_t p = row[FloorMod(tx, tile.width) * picture.width / tile.width];
      // The pixel's alpha is passed as the blend's last argument, so the colour itself goes in as
      // opaque; otherwise the alpha could count twice.
      canvas.blend(x, y, p | 0xFF000000u, p >> 24);
    }
  }
}

}  // namespace

// ---- Pictures ----------------------------------------------------------------------------------

std::string HtmlPage::Container::Absolute(const litehtml::tchar_t* source, const litehtml::tchar_t* base) const {
  // A missing or empty base means the page's own address; a null source counts as an empty one.
  return ResolveHtmlAddress(base && *base ? std::string(base) : base_, source ? source : "");
}

const HtmlPicture* HtmlPage::Container::PictureAt(const std::string& address) const {
  const auto found = pictures_.find(address);
  return found == pictures_.end() || found->second.pixels.empty() ? nullptr : &found->second;
}

// Any failure gives a picture without pixels. The header is read first, so a small file that
// declares a huge picture is turned away before anything is decoded.
HtmlPicture HtmlPage::Container::ReadPicture(const std::string& address) {
  const std::optional<std::string> bytes = reader_ ? reader_(address, kHtmlPictureBytes) : std::nullopt;
  if (!bytes || bytes->empty()) return {};
  const auto size = static_cast<UINT>(bytes->size());
  D3DXIMAGE_INFO info{};
  if (FAILED(d3dx::ReadImageInfo(bytes->data(), size, info))) return {};
  // Multiplied in 64 bits, so large header sizes cannot wrap round to a small product that passes
  // the limits.
  const std::uint64_t pixels = static_cast<std::uint64_t>(info.Width) * info.Height;
  // A 4096 x 4096 picture is just allowed, and two of them use up the page's whole allowance,
  // after which even a single pixel more is refused.
  if (pixels == 0 || pixels > kHtmlPicturePixels || picture_pixels_ + pixels > kHtmlPagePixels) return {};
  d3dx::DecodedImage image;
  if (FAILED(d3dx::DecodeImage(bytes->data(), size, image)) || image.levels.empty()) return {};
  if (image.format != D3DFMT_A8R8G8B8 && image.format != D3DFMT_X8R8G8B8) return {};
  const d3dx::ImageLevel& level = image.levels.front();
  HtmlPicture picture{static_cast<int>(level.width), static_cast<int>(level.height), {}};
  picture.pixels.resize(static_cast<std::size_t>(level.width) * level.height);
  // Copied row by row because a decoded row may be longer (pitch) than its pixels, while the
  // stored rows follow each other without gaps.
  for (UINT y = 0; y < level.height; ++y)
    std::memcpy(picture.pixels.data() + static_cast<std::size_t>(y) * level.width,
                level.bits.data() + static_cast<std::size_t>(y) * level.pitch, level.width * 4u);
  // The top byte of X8R8G8B8 carries no alpha. It is set to opaque because DrawTiles uses it as
  // such.
  if (image.format == D3DFMT_X8R8G8B8)
    for (std::uint32_t& p : picture.pixels) p |= 0xFF000000u;
  // Charged once the picture has been decoded, so a failed one takes nothing from the page's
  // allowance.
  picture_pixels_ += pixels;
  return picture;
}

void HtmlPage::Container::load_image(const litehtml::tchar_t* source, const litehtml::tchar_t* base, bool) {
  const std::string address = Absolute(source, base);
  // Failed addresses have entries too, so they are not tried again, and they count towards the
  // limit. The map is measured before the new entry goes in: with 63 entries the next address is
  // still read, with 64 it is not.
  if (address.empty() || pictures_.contains(address)) return;
  // Past the count every further address is remembered as unreadable without being read.
  pictures_[address] = static_cast<int>(pictures_.size()) < kHtmlPictureLimit ? ReadPicture(address) : HtmlPicture{};
}

void HtmlPage::Container::get_image_size(const litehtml::tchar_t* source, const litehtml::tchar_t* base,
                                         litehtml::size& size) {
  // A picture that was not loaded or could not be read measures 0 x 0.
  const HtmlPicture* picture = PictureAt(Absolute(source, base));
  size.width = picture ? picture->width : 0;
  size.height = picture ? picture->height : 0;
}

// ---- Backgrounds, borders and list marks ----------------------------------------------------

void HtmlPage::Container::draw_background(litehtml::uint_ptr, const litehtml::background_paint& paint) {
  Canvas* canvas = Clipped();
  if (!canvas) return;
  const RECT area = RectOfBox(paint.clip_box);
  // The replacement colour is forced opaque, whatever alpha it came with.
  const std::uint32_t colour =
      paint.is_root && root_background_ ? 0xFF000000u | *root_background_ : ArgbOfPaint(paint.color);
  // The colour goes down first, so it shows through the picture's transparent pixels and wherever
  // no tile falls.
  FillPaint(*canvas, area, colour);
  if (paint.image.empty()) return;
  const HtmlPicture* picture = PictureAt(Absolute(paint.image.c_str(), paint.baseurl.c_str()));
  if (!picture) return;
  const bool across = paint.repeat == litehtml::background_repeat_repeat || paint.repeat == litehtml::background_repeat_repeat_x;
  const bool down = paint.repeat == litehtml::background_repeat_repeat || paint.repeat == litehtml::background_repeat_repeat_y;
  // Tiles are anchored to the origin box but painted over the clip box, so the two may start at
  // different points.
  const TileLayout tile{static_cast<long long>(paint.origin_box.x) + paint.position_x,
                        static_cast<long long>(paint.origin_box.y) + paint.position_y, paint.image_size.width,
                        paint.image_size.height, across, down};
  DrawTiles(*canvas, area, *picture, tile);
}

void HtmlPage::Container::draw_borders(litehtml::uint_ptr, const litehtml::borders& borders,
                                       const litehtml::position& at, bool) {
  Canvas* canvas = Clipped();
  if (!canvas) return;
  // Every style but none and hidden is painted as a solid bar; dotted or double borders look the
  // same as solid ones.
  const auto drawn = [](const litehtml::border& b) {
    return b.width > 0 && b.style != litehtml::border_style_none && b.style != litehtml::border_style_hidden;
  };
  const RECT box = RectOfBox(at);
  // Bars lie inside the box: top 10 with width 3 covers rows 10 to 12. Left and right run the full
  // height and are painted last, so they own the corners.
  if (drawn(borders.top))
    FillPaint(*canvas, RECT{box.left, box.top, box.right, HeldEdge(1LL * box.top + borders.top.width)},
              ArgbOfPaint(borders.top.color));
  if (drawn(borders.bottom))
    FillPaint(*canvas, RECT{box.left, HeldEdge(1LL * box.bottom - borders.bottom.width), box.right, box.bottom},
              ArgbOfPaint(borders.bottom.color));
  if (drawn(borders.left))
    FillPaint(*canvas, RECT{box.left, box.top, HeldEdge(1LL * box.left + borders.left.width), box.bottom},
              ArgbOfPaint(borders.left.color));
  if (drawn(borders.right))
    FillPaint(*canvas, RECT{HeldEdge(1LL * box.right - borders.right.width), box.top, box.right, box.bottom},
              ArgbOfPaint(borders.right.color));
}

void HtmlPage::Container::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) {
  Canvas* canvas = Clipped();
  if (!canvas) return;
  if (!marker.image.empty()) {
    // When the mark's picture is not available, control falls through to the mark drawn by type.
    if (const HtmlPicture* picture = PictureAt(Absolute(marker.image.c_str(), marker.baseurl))) {
      DrawTiles(*canvas, RectOfBox(marker.pos), *picture,
                TileLayout{marker.pos.x, marker.pos.y, marker.pos.width, marker.pos.height, false, false});
      return;
    }
  }
  const std::uint32_t ink = ArgbOfPaint(marker.color);
  const RECT box = RectOfBox(marker.pos);
  switch (marker.marker_type) {
    case litehtml::list_style_type_none: return;
    case litehtml::list_style_type_circle: canvas->frame(box, 0xFF000000u | ink); return;
    case litehtml::list_style_type_disc:
    case litehtml::list_style_type_square: FillPaint(*canvas, box, ink); return;
    default: {
      // Numbered kinds: the number and a full stop, ending where the mark's box ends.
      const std::string number = std::to_string(marker.index) + ".";
      const int width = text_width(number.c_str(), marker.font);
      litehtml::position at = marker.pos;
      // Aligned to the right so that full stops line up: a box ending at 40 and a number 18 wide
      // start the text at 22.
      at.x = HeldEdge(static_cast<long long>(box.right) - width);
      at.y = HeldEdge(static_cast<long long>(marker.pos.y) - marker.pos.height);
      draw_text(hdc, number.c_str(), marker.font, marker.color, at);
      return;
    }
  }
}

}  // namespace platform::dialogs
