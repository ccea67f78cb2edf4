// The web control's page reader: the limits that refuse a page before it is parsed, addresses
// resolved from the page's own, and pages laid out and drawn: backgrounds of colour and picture,
// text, links under a click, and hostile sizes that draw without harm.
#include "platform/dialogs/html_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using platform::dialogs::HtmlPage;
using platform::dialogs::HtmlPageRefusal;

// 2 x 2 pixels: red, green / blue, white at half alpha.
const std::string kPagePicture = std::string(
    "\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x00\x00\x02\x00\x00\x00\x02\x08\x06\x00\x00\x00\x72\xb6\x0d\x24"
    "\x00\x00\x00\x13IDAT\x78\xda\x63\xf8\xcf\xc0\xf0\x1f\x0c\x81\x34\x08\x34\x00\x00\x49\x49\x09\x78\x9c\x51\x17\x92"
    "\x00\x00\x00\x00IEND\xae\x42\x60\x82",
    76);

// Serves the picture for every "*.png" address and counts what was asked.
struct PageFiles {
  // Addresses in the order they were asked for, recorded even when the answer is a refusal.
  std::vector<std::string> asked;
  // The returned function holds a pointer to this object, so the object must live as long as the
  // function is called. A temporary is enough when the reader is used only inside the full
  // expression that creates it.
  platform::dialogs::HtmlResourceReader Reader() {
    return [this](const std::string& address, std::size_t limit) -> std::optional<std::string> {
      asked.push_back(address);
      // A picture longer than the caller's limit is refused like an unknown address, so the reader
      // must cope with an empty answer.
      if (!address.ends_with(".png") || kPagePicture.size() > limit) return std::nullopt;
      return kPagePicture;
    };
  }
};

std::string Repeated(const std::string& part, const int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += part;
  return text;
}

// Pixels lie row by row from the top. The highest byte is masked off, so comparisons see the
// colour alone. The caller keeps x and y within the picture.
std::uint32_t At(const std::vector<std::uint32_t>& pixels, const int width, const int x, const int y) {
  return pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFFu;
}

struct RefusalCase {
  const char* name;
  std::string html;
  const char* refusal;  // null: read
};

class HtmlPageRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

// Each page is checked twice, by the limits alone and through Read, so that Read is shown to
// refuse exactly where the limits do.
TEST_P(HtmlPageRefusalTest, TheLimitsDecideBeforeTheParser) {
  const char* const refusal = HtmlPageRefusal(GetParam().html);
  if (!GetParam().refusal) {
    // The message is evaluated only if the check fails, and then refusal is not null.
    EXPECT_EQ(refusal, nullptr) << refusal;
    EXPECT_NE(HtmlPage::Read(GetParam().html, "file:///page.html", nullptr), nullptr);
    return;
  }
  ASSERT_NE(refusal, nullptr);
  EXPECT_STREQ(refusal, GetParam().refusal);
  EXPECT_EQ(HtmlPage::Read(GetParam().html, "file:///page.html", nullptr), nullptr);
}

// Depth is tested on both sides of its edge: 128 nested divs pass and 129 do not. Each nested
// table adds three levels, so 43 of them also reach 129. The accepted list and table cases hold
// 2001 and 1501 elements, fewer than the 4097 refused below, so a refusal there would mean that
// unclosed siblings were counted as nesting. The case names are already valid test names and need
// no conversion.
INSTANTIATE_TEST_SUITE_P(
    Pages, HtmlPageRefusalTest,
    ::testing::Values(
        RefusalCase{"Small", "<p>Hello</p>", nullptr},
        RefusalCase{"NestedToTheLimit", Repeated("<div>", 128), nullptr},
        RefusalCase{"NestedPastTheLimit", Repeated("<div>", 129), "too deep"},
        RefusalCase{"ClosedDivsNeverDeepen", Repeated("<div><span>x</span></div>", 1000), nullptr},
        RefusalCase{"UnclosedListItemsAreSiblings", "<ul>" + Repeated("<li>item", 2000) + "</ul>", nullptr},
        RefusalCase{"UnclosedCellsAreSiblings", "<table>" + Repeated("<tr><td>a<td>b", 500) + "</table>", nullptr},
        RefusalCase{"NestedTablesDeepen", Repeated("<table><tr><td>", 43), "too deep"},
        RefusalCase{"CommentsAndScriptsHoldNoTags", "<!--" + Repeated("<div>", 500) + "--><script>" +
                                                        Repeated("<div>", 500) + "</script>", nullptr},
        RefusalCase{"TooManyElements", Repeated("<br>", 4097), "too many elements"},
        RefusalCase{"TooManyRules", "<style>" + Repeated("p{}", 2049) + "</style>", "too many rules"},
        RefusalCase{"TooLarge", std::string(256 * 1024 + 1, 'x'), "too large"},
        RefusalCase{"BrokenTags", "<p <b>unclosed <table><td>cell</tr></b><a href=x>x<!-- never", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HtmlPageAddresses, RelativeAddressesFollowThePagesOwn) {
  using platform::dialogs::ResolveHtmlAddress;
  // A relative address replaces what follows the last slash of the page's own. Each ".." then
  // drops one directory, so /news/../a.png becomes /a.png, and a complete address is returned as
  // it stands.
  EXPECT_EQ(ResolveHtmlAddress("file:///doc/lang/index.html", "back.jpg"), "file:///doc/lang/back.jpg");
  EXPECT_EQ(ResolveHtmlAddress("https://example.org/news/index.html", "../a.png"), "https://example.org/a.png");
  EXPECT_EQ(ResolveHtmlAddress("https://example.org/news/", "https://other.org/b"), "https://other.org/b");
}

TEST(HtmlPageDrawing, BackgroundColourPictureAndTextAreDrawn) {
  PageFiles files;
  auto page = HtmlPage::Read(
      "<html><body style='margin:0;background:#102030 url(a.png) no-repeat;background-size:20px 20px'>"
      "<p style='margin:40px 0 0 0;font-size:24px;color:#ffff00'>Notices</p></body></html>",
      "file:///doc/index.html", files.Reader());
  ASSERT_NE(page, nullptr);
  // The reader is asked for the resolved address, not for the "a.png" written in the page.
  EXPECT_NE(std::find(files.asked.begin(), files.asked.end(), "file:///doc/a.png"), files.asked.end());
  const std::vector<std::uint32_t> pixels = page->Render(200, 100, 0xFFFFFF);
  ASSERT_EQ(pixels.size(), 200u * 100u);
  // Two pixels stretched over 20 make quarters of 10 by 10, so (5, 5) falls in the red one and
  // (15, 5) in the green one. The point (150, 90) lies clear of both picture and text.
  EXPECT_EQ(At(pixels, 200, 5, 5), 0xFF0000u) << "the picture's red quarter";
  EXPECT_EQ(At(pixels, 200, 15, 5), 0x00FF00u) << "its green quarter";
  EXPECT_EQ(At(pixels, 200, 150, 90), 0x102030u) << "the body's colour";
  // Covers rows 40 to 69, where the margin puts the text. The thresholds also admit glyph edges
  // partly blended with the background, but not the background 0x102030 itself. A count is used
  // because exact glyph pixels depend on the font.
  const auto yellowish = std::count_if(pixels.begin() + 200 * 40, pixels.begin() + 200 * 70, [](std::uint32_t p) {
    return (p >> 16 & 0xFF) > 0x80 && (p >> 8 & 0xFF) > 0x80 && (p & 0xFF) < 0x60;
  });
  EXPECT_GT(yellowish, 100) << "the text's glyphs";
  // The fourth argument replaces the body's background colour for this drawing only as a colour:
  // the picture above it is drawn as before.
  const std::vector<std::uint32_t> darkened = page->Render(200, 100, 0xFFFFFF, 0x000000u);
  EXPECT_EQ(At(darkened, 200, 150, 90), 0x000000u) << "the root's colour replaced";
  EXPECT_EQ(At(darkened, 200, 5, 5), 0xFF0000u) << "its picture stays";
}

TEST(HtmlPageDrawing, APictureBeyondTheLimitsIsLeftOut) {
  // A header that claims 100000 x 100000 pixels.
  const std::string huge = std::string("\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x01\x86\xa0\x00\x01\x86\xa0\x08\x06\x00\x00\x00",
                                       29);
  // The 29 bytes are the signature and the start of the header chunk, with no pixel data behind
  // them. At four bytes a pixel the claimed size would need 40 GB, so the refusal has to come from
  // the header.
  int asked = 0;
  auto page = HtmlPage::Read("<body style='margin:0;background:#00ff00'><img src='huge.png' width=50 height=50></body>",
                             "https://example.org/", [&](const std::string&, std::size_t) {
                               ++asked;
                               return std::optional<std::string>(huge);
                             });
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(asked, 1) << "read once";
  const std::vector<std::uint32_t> pixels = page->Render(100, 100, 0xFFFFFF);
  // The point lies inside the 50 by 50 box of the image, so the body's green there shows that
  // nothing was drawn in its place.
  EXPECT_EQ(At(pixels, 100, 10, 10), 0x00FF00u);
}

TEST(HtmlPageDrawing, HostileSizesDrawWithoutHarm) {
  // The lengths sit close to the 32-bit limit, so plain sums overflow: padding and border on one
  // side already make 4000000000. The colspan asks for 100000 columns from a single cell.
  auto page = HtmlPage::Read(
      "<body style='margin:-2000000000px'><p style='font-size:1000000000px;width:2000000000px;"
      "padding:2000000000px;border:2000000000px solid red;background:url(a.png) repeat'>x</p>"
      "<div style='position:absolute;left:-2147483647px;top:2147483647px'>far</div>"
      "<table><tr><td colspan=100000>wide</td></tr></table></body>",
      "file:///doc/index.html", PageFiles{}.Reader());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Render(64, 48, 0xFFFFFF).size(), 64u * 48u);
  // A side of 0 is raised to 1 and a side of 100000 is cut to 4096, so the result is not the size
  // that was asked for.
  EXPECT_EQ(page->Render(0, 100000, 0xFFFFFF).size(), 1u * 4096u) << "the view's sides are held";
}

TEST(HtmlPageLinks, AClickFindsTheLinkWithItsTarget) {
  auto page = HtmlPage::Read(
      "<body style='margin:0;font-size:20px'><a href='more.html' style='display:block;height:30px'>More</a>"
      "<a href='https://example.org/' target='_blank' style='display:block;height:30px'>Away</a></body>",
      "https://example.org/news/index.html", nullptr);
  ASSERT_NE(page, nullptr);
  // The pixels are not needed. The call lays the page out at 200 by 100, and the points below
  // refer to that layout.
  page->Render(200, 100, 0xFFFFFF);
  // The links are blocks 30 pixels high, one above the other: y = 10 falls in the first and y = 40
  // in the second. The point at y = 90 lies below both and finds nothing.
  const auto same = page->LinkAt(10, 10);
  ASSERT_TRUE(same);
  EXPECT_EQ(same->address, "https://example.org/news/more.html");
  EXPECT_FALSE(same->new_window);
  const auto away = page->LinkAt(10, 40);
  ASSERT_TRUE(away);
  EXPECT_EQ(away->address, "https://example.org/");
  EXPECT_TRUE(away->new_window);
  EXPECT_FALSE(page->LinkAt(150, 90));
}

}  // namespace
