// The page reader: litehtml's document over the container, its layout and drawing at a view
// size, and what lies under a click; the container's fonts, text and surroundings.
#include "platform/dialogs/html_page.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/dialogs/html_container.h"
#include "platform/kernel/strings.h"

namespace platform::dialogs {
namespace {

// The style every page starts from: block and list layout, headings, tables, forms' elements
// hidden as a page of notices needs none, and what is never shown.
constexpr char kHtmlMasterSheet[] = R"(
html, address, blockquote, body, dd, div, dl, dt, fieldset, form, frame, frameset, h1, h2, h3, h4, h5, h6,
noframes, ol, p, ul, center, dir, hr, menu, pre, header, footer, section, article, nav, aside, main, figure,
figcaption, details, summary { display: block; }
head, script, style, title, meta, link, template, noscript { display: none; }
html { background-color: transparent; }
body { margin: 8px; }
p, blockquote, ul, ol, dl, pre, figure { margin-top: 1em; margin-bottom: 1em; }
h1 { font-size: 2em; margin: .67em 0; font-weight: bold; }
h2 { font-size: 1.5em; margin: .75em 0; font-weight: bold; }
h3 { font-size: 1.17em; margin: .83em 0; font-weight: bold; }
h4 { margin: 1.12em 0; font-weight: bold; }
h5 { font-size: .83em; margin: 1.5em 0; font-weight: bold; }
h6 { font-size: .75em; margin: 1.67em 0; font-weight: bold; }
b, strong, th { font-weight: bold; }
i, em, cite, var, address { font-style: italic; }
pre, code, kbd, samp, tt { font-family: monospace; }
pre { white-space: pre; }
small { font-size: .83em; }
big { font-size: 1.17em; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
center { text-align: center; }
ul, ol, menu, dir { padding-left: 40px; }
ul { list-style-type: disc; }
ol { list-style-type: decimal; }
li { display: list-item; }
dd { margin-left: 40px; }
hr { border: 1px inset; margin: .5em auto; }
a:link { color: #0066cc; text-decoration: underline; cursor: pointer; }
img { display: inline-block; }
table { display: table; border-collapse: separate; border-spacing: 2px; }
thead { display: table-header-group; }
tbody { display: table-row-group; }
tfoot { display: table-footer-group; }
tr { display: table-row; }
td, th { display: table-cell; padding: 1px; }
th { text-align: center; }
caption { display: table-caption; text-align: center; }
br { display: block; }
input, select, textarea, button, object, embed, iframe, video, audio, canvas, svg { display: none; }
)";

// The faces that stand for CSS's generic families.
std::u16string FaceFor(const std::string& families) {
  // Only the first family counts; later fallbacks in the list are not tried. Without a comma, find
  // gives npos and the whole string is taken. For example, "'Times New Roman', serif" becomes
  // Times New Roman once the quotes and outer spaces are gone.
  std::string first = families.substr(0, families.find(','));
  first.erase(std::remove_if(first.begin(), first.end(), [](char c) { return c == '"' || c == '\''; }), first.end());
  const auto begin = first.find_first_not_of(' '), end = first.find_last_not_of(' ');
  first = begin == std::string::npos ? std::string() : first.substr(begin, end - begin + 1);
  std::string lower = first;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower.empty() || lower == "sans-serif" || lower == "system-ui" || lower == "cursive" || lower == "fantasy")
    return u"DejaVu Sans";
  if (lower == "serif") return u"DejaVu Serif";
  if (lower == "monospace") return u"DejaVu Sans Mono";
  // A named face keeps its own letter case, since the lowered copy serves only the comparisons
  // above. The cut at 31 leaves room for the terminator in LOGFONTW's face name.
  return Utf8ToUtf16(first.substr(0, 31));
}

std::uint32_t ArgbOfWebColour(const litehtml::web_color& c) {
  // Each channel is widened before its shift, because an alpha of 255 shifted by 24 would not fit
  // a signed int. Opaque #0066cc becomes 0xFF0066CC.
  return static_cast<std::uint32_t>(c.alpha) << 24 | static_cast<std::uint32_t>(c.red) << 16 |
         static_cast<std::uint32_t>(c.green) << 8 | c.blue;
}

}  // namespace

// ---- The page -----------------------------------------------------------------------------------

HtmlPage::HtmlPage() = default;
// litehtml's document hands its fonts back through delete_font as it dies. Left to member
// destruction, document, declared before fonts_, would outlive that vector, so it is released here
// while the container is still whole.
HtmlPage::~HtmlPage() {
  // The document goes before the fonts and pictures it refers to.
  if (container_) container_->document.reset();
}

// Returns null when the page is refused or litehtml builds no document. The document keeps plain
// pointers to the container and its context, so both sit on the heap behind container_ and stay at
// one address for the page's life.
std::unique_ptr<HtmlPage> HtmlPage::Read(const std::string_view html, const std::string& base,
                                         HtmlResourceReader reader) {
  if (HtmlPageRefusal(html)) return nullptr;
  std::unique_ptr<HtmlPage> page(new HtmlPage());
  page->container_ = std::make_unique<Container>(base, std::move(reader));
  Container& container = *page->container_;
  // The master sheet must be in the context before the document is created, because litehtml
  // applies it while building the element tree.
  container.context.load_master_stylesheet(kHtmlMasterSheet);
  const std::string text(html);  // litehtml reads up to a terminator
  container.document = litehtml::document::createFromString(text.c_str(), &container, &container.context);
  if (!container.document) return nullptr;
  return page;
}

// Lays out and draws the page afresh on each call and returns the pixels row by row. The result
// has the clamped size, not the requested one: a width of 0 yields one pixel per row, so a caller
// must clamp likewise before working out rows.
std::vector<std::uint32_t> HtmlPage::Render(int width, int height, const std::uint32_t background,
                                            const std::optional<std::uint32_t> root_background) {
  width = std::clamp(width, 1, kHtmlLargestView);
  height = std::clamp(height, 1, kHtmlLargestView);
  Canvas canvas(width, height, 0xFF000000u | background);
  Container& container = *container_;
  // The view is set before layout because litehtml asks get_client_rect and get_media_features for
  // it along the way.
  container.SetView(width, height);
  container.document->render(width);
  container.BeginDrawing(canvas, width, height, root_background);
  const litehtml::position clip(0, 0, width, height);
  // The canvas address fills litehtml's device handle, but draw_text ignores that argument and
  // reaches the canvas through canvas_, set by BeginDrawing.
  container.document->draw(reinterpret_cast<litehtml::uint_ptr>(&canvas), 0, 0, &clip);
  // The canvas is local to this call, so the container has to drop its pointer before returning.
  container.EndDrawing();
  return {canvas.pixels(), canvas.pixels() + static_cast<std::size_t>(width) * height};
}

// Plays a whole click at the point. The move makes litehtml find the element there, and the press
// and release then act on it, ending in on_anchor_click if it belongs to a link. Positions are
// those of the last layout, so Render comes first. The redraw boxes collected in changed are not
// used.
std::optional<HtmlPage::Link> HtmlPage::LinkAt(const int x, const int y) {
  litehtml::position::vector changed;
  container_->document->on_mouse_over(x, y, x, y, changed);
  container_->document->on_lbutton_down(x, y, x, y, changed);
  container_->document->on_lbutton_up(x, y, x, y, changed);
  return container_->TakeClickedLink();
}

const std::string& HtmlPage::title() const { return container_->title; }

// ---- The container's state ---------------------------------------------------------------------

HtmlPage::Container::Container(std::string base, HtmlResourceReader reader)
    : base_(std::move(base)), reader_(std::move(reader)) {}

// Frees the fonts litehtml has not given back. Records emptied by delete_font hold null and are
// skipped, so no handle is deleted twice.
HtmlPage::Container::~Container() {
  for (const FontRecord& record : fonts_)
    if (record.font) DeleteObject(record.font);
}

// Keeps the address of the canvas, which must live until EndDrawing. Clips left from an earlier
// drawing are dropped, so each one starts with the full canvas.
void HtmlPage::Container::BeginDrawing(Canvas& canvas, const int width, const int height,
                                       const std::optional<std::uint32_t> root_background) {
  canvas_ = &canvas;
  view_width_ = width;
  view_height_ = height;
  root_background_ = root_background;
  clips_.clear();
}

// From here Clipped gives null, and draw_text draws nothing.
void HtmlPage::Container::EndDrawing() {
  canvas_ = nullptr;
  clips_.clear();
}

void HtmlPage::Container::SetView(const int width, const int height) {
  view_width_ = width;
  view_height_ = height;
}

// Taking empties clicked_, so a click that hits no link cannot report the link of an earlier one.
std::optional<HtmlPage::Link> HtmlPage::Container::TakeClickedLink() { return std::exchange(clicked_, std::nullopt); }

// Intersects the canvas area with every rectangle on the stack, so a nested clip can only narrow
// the outer ones. On an 800 by 600 canvas, clips 10,10,500,500 and 400,0,900,300 leave
// 400,10,500,300.
Canvas* HtmlPage::Container::Clipped() const {
  if (!canvas_) return nullptr;
  RECT clip{0, 0, canvas_->width(), canvas_->height()};
  for (const RECT& r : clips_)
    clip = RECT{std::max(clip.left, r.left), std::max(clip.top, r.top), std::min(clip.right, r.right),
                std::min(clip.bottom, r.bottom)};
  // The clip is worked out anew at each call, which is how a push or pop reaches the next drawing
  // operation.
  canvas_->set_clip(clip);
  return canvas_;
}

// ---- Fonts and text ---------------------------------------------------------------------------

litehtml::uint_ptr HtmlPage::Container::create_font(const litehtml::tchar_t* face, int size, const int weight,
                                                     const litehtml::font_style italic, const unsigned decoration,
                                                     litehtml::font_metrics* metrics) {
  size = std::clamp(size, 1, kHtmlLargestFont);
  LOGFONTW description{};
  // A negative height asks GDI for the character height, without internal leading, which is what a
  // CSS font size means.
  description.lfHeight = -size;
  description.lfWeight = std::clamp(weight, 100, 900);
  description.lfItalic = italic == litehtml::fontStyleItalic ? 1 : 0;
  const std::u16string name = FaceFor(face ? face : "");
  // The structure was zeroed, so copying at most LF_FACESIZE - 1 units always leaves a terminator.
  std::copy_n(name.begin(), std::min<std::size_t>(name.size(), LF_FACESIZE - 1), description.lfFaceName);
  const HFONT font = CreateFontIndirectW(&description);
  // A font that could not be created still gets a record and plausible metrics, so layout can go
  // on. At size 16 that means height 16, ascent 16, descent 0 and x-height 8.
  FontRecord record{font, decoration, size, font ? Ascent(font) : size};
  if (metrics) {
    const int height = font ? LineHeight(font) : size;
    metrics->height = height;
    metrics->ascent = record.ascent;
    metrics->descent = std::max(height - record.ascent, 0);
    metrics->x_height = std::max(record.ascent / 2, 1);
    // litehtml skips drawing white space unless this is set; underlined text needs it, or the line
    // would break between words.
    metrics->draw_spaces = (decoration & litehtml::font_decoration_underline) != 0;
  }
  fonts_.push_back(record);
  // The size after the push is the new index plus one, so 0 is never a valid handle.
  return static_cast<litehtml::uint_ptr>(fonts_.size());
}

// The record is emptied in place rather than erased, because erasing would shift the indexes
// behind every later handle.
void HtmlPage::Container::delete_font(const litehtml::uint_ptr font) {
  if (font == 0 || font > fonts_.size()) return;
  FontRecord& record = fonts_[font - 1];
  if (record.font) DeleteObject(record.font);
  record = FontRecord{};
}

// The zero test must come first, since font - 1 would wrap around. The pointer leads into fonts_,
// and a later create_font may move that storage, so use it at once and don't keep it.
const HtmlPage::Container::FontRecord* HtmlPage::Container::FontFor(const litehtml::uint_ptr font) const {
  if (font == 0 || font > fonts_.size() || !fonts_[font - 1].font) return nullptr;
  return &fonts_[font - 1];
}

int HtmlPage::Container::text_width(const litehtml::tchar_t* text, const litehtml::uint_ptr font) {
  const FontRecord* record = FontFor(font);
  return record && text ? TextWidth(record->font, Utf8ToUtf16(text)) : 0;
}

void HtmlPage::Container::draw_text(litehtml::uint_ptr, const litehtml::tchar_t* text, const litehtml::uint_ptr font,
                                    const litehtml::web_color colour, const litehtml::position& at) {
  const FontRecord* record = FontFor(font);
  Canvas* canvas = Clipped();
  // Text placed far off any screen (a hostile page's) is not drawn: its arithmetic stays small.
  constexpr int kFar = 1 << 29;
  if (!record || !canvas || !text || at.x < -kFar || at.x > kFar || at.y < -kFar || at.y > kFar) return;
  const std::uint32_t ink = ArgbOfWebColour(colour);
  const int end = canvas->text(record->font, at.x, at.y, Utf8ToUtf16(text), ink);
  // One sixteenth of the font size, at least one pixel: size 10 or 16 gives 1, size 48 gives 3.
  const int thickness = std::max(record->size / 16, 1);
  const RECT clip = canvas->clip();
  // A line runs from the text's start to the end that text() returned, held to the clip
  // horizontally, and is filled with full alpha whatever the ink's alpha.
  const auto rule = [&](const int y) {
    canvas->fill(RECT{std::max<LONG>(at.x, clip.left), y, std::min<LONG>(end, clip.right), y + thickness},
                 0xFF000000u | ink);
  };
  // The flags are independent, so one text may carry several lines. With size 16, ascent 15 and
  // at.y 100, the underline starts at 116, the strike at 110 and the overline at 100.
  if (record->decoration & litehtml::font_decoration_underline) rule(at.y + record->ascent + thickness);
  if (record->decoration & litehtml::font_decoration_linethrough) rule(at.y + record->ascent * 2 / 3);
  if (record->decoration & litehtml::font_decoration_overline) rule(at.y);
}

int HtmlPage::Container::pt_to_px(const int pt) const {
  // 96 pixels and 72 points to the inch: 12pt gives 16, and 10pt gives 13 after truncation. The
  // product is formed in 64 bits and clamped, so a huge value from a page cannot overflow.
  return static_cast<int>(std::clamp(static_cast<long long>(pt) * 96 / 72, -1000000LL, 1000000LL));
}
int HtmlPage::Container::get_default_font_size() const { return 16; }
// A generic family, which FaceFor turns into DejaVu Sans.
const litehtml::tchar_t* HtmlPage::Container::get_default_font_name() const { return "sans-serif"; }

// Works byte by byte in place, so the length never changes. Each call starts at a word start, and
// only white space begins another word: capitalize turns "two well-known" into "Two Well-known".
void HtmlPage::Container::transform_text(litehtml::tstring& text, const litehtml::text_transform how) {
  bool word_start = true;
  for (char& c : text) {
    const auto unit = static_cast<unsigned char>(c);
    if (how == litehtml::text_transform_uppercase || (how == litehtml::text_transform_capitalize && word_start))
      c = static_cast<char>(std::toupper(unit));
    else if (how == litehtml::text_transform_lowercase)
      c = static_cast<char>(std::tolower(unit));
    // Judged from the byte as it was before any change.
    word_start = std::isspace(unit) != 0;
  }
}

// ---- The document's surroundings ---------------------------------------------------------------

void HtmlPage::Container::set_caption(const litehtml::tchar_t* caption) { title = caption ? caption : ""; }
void HtmlPage::Container::set_base_url(const litehtml::tchar_t* base) {
  // A relative base is resolved against the current one, and an empty or null one changes nothing.
  // Links and style sheets resolved later use the new value.
  if (base && *base) base_ = ResolveHtmlAddress(base_, base);
}
// Nothing to do here: litehtml fetches linked style sheets through import_css.
void HtmlPage::Container::link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) {}
void HtmlPage::Container::set_cursor(const litehtml::tchar_t*) {}

void HtmlPage::Container::on_anchor_click(const litehtml::tchar_t* address, const litehtml::element::ptr& element) {
  if (!address) return;
  const char* target = element ? element->get_attr("target") : nullptr;
  // The flag is true only for a target that is present, not empty and not "_self", such as
  // "_blank". The address is made absolute now, against the base in force at the click.
  clicked_ = Link{ResolveHtmlAddress(base_, address), target && *target && std::string(target) != "_self"};
}

void HtmlPage::Container::import_css(litehtml::tstring& text, const litehtml::tstring& address,
                                     litehtml::tstring& base) {
  // Cleared first, so every early return below leaves litehtml an empty sheet.
  text.clear();
  const std::string absolute = ResolveHtmlAddress(base.empty() ? base_ : base, address);
  std::optional<std::string> sheet = reader_ ? reader_(absolute, kHtmlStyleSheetBytes) : std::nullopt;
  if (!sheet) return;
  rules_ += static_cast<int>(std::count(sheet->begin(), sheet->end(), '{'));
  if (rules_ > kHtmlRuleLimit) return;
  text = std::move(*sheet);
  // Addresses inside the sheet are relative to the sheet itself, so litehtml gets its location as
  // the new base.
  base = absolute;
}

// Corner radii are ignored and the clip is a plain rectangle. An axis that is not valid is left
// open at plus or minus 2^30: 100 by 50 at 10,20 with only x valid gives left 10, right 110 and no
// real limit above or below. Each call pushes one entry for del_clip to remove.
void HtmlPage::Container::set_clip(const litehtml::position& at, const litehtml::border_radiuses&, const bool valid_x,
                                   const bool valid_y) {
  constexpr long long kFar = 1LL << 30;
  const auto held = [](const long long edge) { return static_cast<LONG>(std::clamp(edge, -(1LL << 30), 1LL << 30)); };
  // Added in 64 bits, then held to 2^30, so extreme positions and sizes cannot overflow a LONG.
  const long long right = static_cast<long long>(at.x) + at.width, bottom = static_cast<long long>(at.y) + at.height;
  clips_.push_back(RECT{held(valid_x ? at.x : -kFar), held(valid_y ? at.y : -kFar), held(valid_x ? right : kFar),
                        held(valid_y ? bottom : kFar)});
}

void HtmlPage::Container::del_clip() {
  if (!clips_.empty()) clips_.pop_back();
}

void HtmlPage::Container::get_client_rect(litehtml::position& client) const {
  client = litehtml::position(0, 0, view_width_, view_height_);
}

std::shared_ptr<litehtml::element> HtmlPage::Container::create_element(const litehtml::tchar_t*,
                                                                        const litehtml::string_map&,
                                                                        const std::shared_ptr<litehtml::document>&) {
  // Null makes litehtml create its own element for the tag.
  return nullptr;
}

// These values decide which @media rules apply. The device is reported as large as the view, with
// 8 bits per colour channel, no colour table, and the same 96 dots per inch that pt_to_px assumes.
void HtmlPage::Container::get_media_features(litehtml::media_features& media) const {
  media.type = litehtml::media_type_screen;
  media.width = media.device_width = view_width_;
  media.height = media.device_height = view_height_;
  media.color = 8;
  media.color_index = 0;
  media.monochrome = 0;
  media.resolution = 96;
}

void HtmlPage::Container::get_language(litehtml::tstring& language, litehtml::tstring& culture) const {
  language = "en";
  culture.clear();
}

}  // namespace platform::dialogs
