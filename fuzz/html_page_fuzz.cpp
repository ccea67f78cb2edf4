// The web control's page reader: the bytes as an HTML page (refused or read), its linked style
// sheets the same bytes again, its pictures a small picture ("*.png"), one whose header claims
// a huge size ("huge*") or nothing; the page laid out and drawn at two view sizes and clicked.
// A refused page is checked to be one the limits name.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "platform/dialogs/html_page.h"

namespace {

// 2 x 2 pixels, RGBA.
constexpr std::uint8_t kSmallPicture[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72, 0xB6, 0x0D, 0x24, 0x00, 0x00, 0x00, 0x13, 0x49,
    0x44, 0x41, 0x54, 0x78, 0xDA, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x0C, 0x81, 0x34, 0x08, 0x34, 0x00, 0x00, 0x49,
    0x49, 0x09, 0x78, 0x9C, 0x51, 0x17, 0x92, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

// A PNG signature and header of 100000 x 100000 pixels, and nothing after it.
constexpr std::uint8_t kHugePicture[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00,
                                         0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x01, 0x86, 0xA0, 0x00, 0x01,
                                         0x86, 0xA0, 0x08, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

std::string Bytes(const std::uint8_t* data, const std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = Bytes(data, size);
  const auto reader = [&text](const std::string& address, const std::size_t limit) -> std::optional<std::string> {
    std::string bytes;
    if (address.find("huge") != std::string::npos) bytes = Bytes(kHugePicture, sizeof kHugePicture);
    else if (address.ends_with(".png")) bytes = Bytes(kSmallPicture, sizeof kSmallPicture);
    else if (address.ends_with(".css")) bytes = text;
    else return std::nullopt;
    if (bytes.size() > limit) return std::nullopt;
    return bytes;
  };
  const char* const refusal = platform::dialogs::HtmlPageRefusal(text);
  std::unique_ptr<platform::dialogs::HtmlPage> page =
      platform::dialogs::HtmlPage::Read(text, "https://example.org/news/index.html", reader);
  if (refusal) {
    if (page) __builtin_trap();  // a refused page is never read
    fuzz::Consume(std::string_view(refusal).size());
    return 0;
  }
  if (!page) return 0;
  for (const auto& [width, height] : {std::pair{160, 120}, std::pair{37, 400}}) {
    const std::vector<std::uint32_t> pixels = page->Render(width, height, 0xFFFFFF, std::nullopt);
    if (pixels.size() != static_cast<std::size_t>(width) * height) __builtin_trap();
    fuzz::Consume(pixels.data(), pixels.size() * sizeof pixels[0]);
  }
  if (const auto link = page->LinkAt(10, 10)) fuzz::Consume(link->address.data(), link->address.size());
  fuzz::Consume(page->title().data(), page->title().size());
  return 0;
}
