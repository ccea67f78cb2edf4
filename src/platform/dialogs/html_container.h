// Inside the page reader: litehtml's document container over the dialog layer's canvas, fonts
// and the picture readers of ../d3dx. Fonts and pictures belong to the container and live as
// long as its page.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <litehtml/litehtml.h>

#include "platform/dialogs/dialog_internal.h"
#include "platform/dialogs/html_page.h"

namespace platform::dialogs {

// A decoded picture, A8R8G8B8 rows (empty: it could not be read or was beyond the limits).
struct HtmlPicture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
};

class HtmlPage::Container final : public litehtml::document_container {
 public:
  Container(std::string base, HtmlResourceReader reader);
  ~Container();

  // While a rendering draws: the canvas, the view and the colour that replaces the root's.
  void BeginDrawing(Canvas& canvas, int width, int height, std::optional<std::uint32_t> root_background);
  void EndDrawing();
  void SetView(int width, int height);
  // The link clicked by the last press and release litehtml saw, taken.
  std::optional<Link> TakeClickedLink();

  litehtml::document::ptr document;
  litehtml::context context;
  std::string title;

  // Fonts and text.
  litehtml::uint_ptr create_font(const litehtml::tchar_t* face, int size, int weight, litehtml::font_style italic,
                                 unsigned int decoration, litehtml::font_metrics* metrics) override;
  void delete_font(litehtml::uint_ptr font) override;
  int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font) override;
  void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr font,
                 litehtml::web_color colour, const litehtml::position& at) override;
  int pt_to_px(int pt) const override;
  int get_default_font_size() const override;
  const litehtml::tchar_t* get_default_font_name() const override;
  void transform_text(litehtml::tstring& text, litehtml::text_transform how) override;

  // Pictures, backgrounds, borders and list marks (html_page_pictures.cpp).
  void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
  void load_image(const litehtml::tchar_t* source, const litehtml::tchar_t* base, bool redraw) override;
  void get_image_size(const litehtml::tchar_t* source, const litehtml::tchar_t* base, litehtml::size& size) override;
  void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& paint) override;
  void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& at,
                    bool root) override;

  // The document's surroundings.
  void set_caption(const litehtml::tchar_t* caption) override;
  void set_base_url(const litehtml::tchar_t* base) override;
  void link(const std::shared_ptr<litehtml::document>& document, const litehtml::element::ptr& element) override;
  void on_anchor_click(const litehtml::tchar_t* address, const litehtml::element::ptr& element) override;
  void set_cursor(const litehtml::tchar_t* cursor) override;
  void import_css(litehtml::tstring& text, const litehtml::tstring& address, litehtml::tstring& base) override;
  void set_clip(const litehtml::position& at, const litehtml::border_radiuses& radii, bool valid_x,
                bool valid_y) override;
  void del_clip() override;
  void get_client_rect(litehtml::position& client) const override;
  std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t* tag,
                                                    const litehtml::string_map& attributes,
                                                    const std::shared_ptr<litehtml::document>& document) override;
  void get_media_features(litehtml::media_features& media) const override;
  void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;

 private:
  struct FontRecord {
    HFONT font = nullptr;
    unsigned decoration = 0;
    int size = 0;
    int ascent = 0;
  };

  const FontRecord* FontFor(litehtml::uint_ptr font) const;
  std::string Absolute(const litehtml::tchar_t* source, const litehtml::tchar_t* base) const;
  const HtmlPicture* PictureAt(const std::string& address) const;
  HtmlPicture ReadPicture(const std::string& address);
  // The canvas with the clip of the innermost clip rectangle, or null while nothing draws.
  Canvas* Clipped() const;

  std::string base_;
  HtmlResourceReader reader_;
  std::vector<FontRecord> fonts_;  // a handle is its index + 1; a deleted font leaves an empty record
  std::map<std::string, HtmlPicture> pictures_;
  std::uint64_t picture_pixels_ = 0;
  int rules_ = 0;  // rules of the linked style sheets taken so far
  Canvas* canvas_ = nullptr;
  int view_width_ = 1, view_height_ = 1;
  std::optional<std::uint32_t> root_background_;
  std::vector<RECT> clips_;
  std::optional<Link> clicked_;
};

}  // namespace platform::dialogs
