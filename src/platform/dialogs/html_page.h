// The web control's page reader: an HTML page with its style sheets and pictures, laid out and
// drawn by litehtml through the layer's own fonts and pictures. Outside data is held to limits
// before litehtml sees it: a page too large, too deep or with too many elements or style rules
// is refused whole (nothing is drawn), and a picture or style sheet beyond its limits is left
// out. A page may be read on any thread and then used on one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::dialogs {

// What a page may bring in.
inline constexpr std::size_t kHtmlPageBytes = 256 * 1024;        // the page's text
inline constexpr int kHtmlNestingLimit = 128;                    // elements open at once
inline constexpr int kHtmlTagLimit = 4096;                       // start tags in the page
inline constexpr int kHtmlRuleLimit = 2048;                      // style rules ("{") in all sheets
inline constexpr std::size_t kHtmlStyleSheetBytes = 64 * 1024;   // one linked style sheet
inline constexpr std::size_t kHtmlPictureBytes = 8 * 1024 * 1024;  // one picture file
inline constexpr std::uint64_t kHtmlPicturePixels = 4096ull * 4096;  // one decoded picture
inline constexpr std::uint64_t kHtmlPagePixels = 32ull * 1024 * 1024;  // all pictures of a page
inline constexpr int kHtmlPictureLimit = 64;                     // pictures of a page
inline constexpr int kHtmlLargestFont = 512;                     // pixels
// The largest side a page is laid out and drawn at (larger views are drawn scaled).
inline constexpr int kHtmlLargestView = 4096;

// Reads the bytes at an absolute address ("file:///..." or a web address), at most `limit`;
// none when they cannot be read or are more.
using HtmlResourceReader = std::function<std::optional<std::string>(const std::string& address, std::size_t limit)>;

// Why the page text may not be read ("too large", "too deep", "too many elements", "too many
// rules"), or null when it may.
const char* HtmlPageRefusal(std::string_view html);

// The reader's answer for the file or web address a relative one names from the page's address.
std::string ResolveHtmlAddress(const std::string& base, const std::string& relative);

class HtmlPage {
 public:
  struct Link {
    std::string address;  // absolute
    bool new_window = false;  // target="_blank" (or any named target)
  };

  // The page from its text, `base` its own absolute address (links, pictures and style sheets
  // are read relative to it through `reader`); null when the text is refused.
  static std::unique_ptr<HtmlPage> Read(std::string_view html, const std::string& base, HtmlResourceReader reader);
  ~HtmlPage();
  HtmlPage(const HtmlPage&) = delete;
  HtmlPage& operator=(const HtmlPage&) = delete;

  // Lays the page out for a view of width x height page pixels (each side 1 to
  // kHtmlLargestView) and draws it over `background`; `root_background`, when given, replaces
  // the colour of the page's own background (the body's). Opaque A8R8G8B8 rows of `width`.
  std::vector<std::uint32_t> Render(int width, int height, std::uint32_t background,
                                    std::optional<std::uint32_t> root_background = std::nullopt);
  // The link at a point of the last rendering, or none.
  std::optional<Link> LinkAt(int x, int y);
  // The page's title (its <title>), as read.
  const std::string& title() const;

 private:
  class Container;
  HtmlPage();
  std::unique_ptr<Container> container_;
};

}  // namespace platform::dialogs
