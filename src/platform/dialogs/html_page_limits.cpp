// The page reader's look at a page's text before litehtml parses it: its size, how many
// elements it opens, how deep they nest and how many style rules it carries. The HTML parser's
// work grows with the square of the nesting, so a page past these limits is refused whole.
// Also the resolution of relative addresses.
#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

#include <litehtml/url.h>

#include "platform/dialogs/html_page.h"

namespace platform::dialogs {
namespace {

bool HtmlNameUnit(const char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == ':'; }

std::string LowerHtmlName(std::string_view text) {
  std::string name(text);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

bool OneOf(const std::string& name, std::initializer_list<const char*> names) {
  return std::any_of(names.begin(), names.end(), [&](const char* n) { return name == n; });
}

// Elements without content.
bool VoidElement(const std::string& name) {
  return OneOf(name, {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source",
                      "track", "wbr", "basefont", "bgsound", "frame", "keygen"});
}

// Elements whose content is text up to their own end tag.
bool RawTextElement(const std::string& name) {
  return OneOf(name, {"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes", "plaintext"});
}

// Elements a new one of the same kind closes (their end tags may be left out).
bool ClosedBySibling(const std::string& name, const std::string& open) {
  if (name == open) return OneOf(name, {"p", "li", "dt", "dd", "option", "optgroup", "tr", "td", "th", "rt", "rp",
                                        "thead", "tbody", "tfoot", "colgroup"});
  return (OneOf(name, {"dt", "dd"}) && OneOf(open, {"dt", "dd"})) ||
         (OneOf(name, {"td", "th"}) && OneOf(open, {"td", "th"}));
}

// The walk over the text: tags, comments and raw text skipped as the parser would.
class HtmlPageScan {
 public:
  explicit HtmlPageScan(std::string_view html) : html_(html) {}

  const char* Run() {
    while ((at_ = html_.find('<', at_)) != std::string_view::npos) {
      if (const char* refusal = Markup()) return refusal;
    }
    return nullptr;
  }

 private:
  const char* Markup() {
    const std::string_view rest = html_.substr(at_);
    if (rest.starts_with("<!--")) {
      SkipPast("-->", 4);
      return nullptr;
    }
    if (rest.starts_with("<!") || rest.starts_with("<?")) {
      SkipPast(">", 2);
      return nullptr;
    }
    if (rest.starts_with("</")) {
      Close(Name(at_ + 2));
      SkipPast(">", 2);
      return nullptr;
    }
    if (rest.size() < 2 || !std::isalpha(static_cast<unsigned char>(rest[1]))) {
      ++at_;
      return nullptr;
    }
    return Open();
  }

  const char* Open() {
    const std::string name = Name(at_ + 1);
    if (++tags_ > kHtmlTagLimit) return "too many elements";
    const bool self_closing = SkipTag();
    if (RawTextElement(name)) return SkipRawText(name);
    if (VoidElement(name) || self_closing) return nullptr;
    if (!open_.empty() && ClosedBySibling(name, open_.back())) open_.pop_back();
    open_.push_back(name);
    return static_cast<int>(open_.size()) > kHtmlNestingLimit ? "too deep" : nullptr;
  }

  std::string Name(std::size_t from) const {
    std::size_t end = from;
    while (end < html_.size() && HtmlNameUnit(html_[end])) ++end;
    return LowerHtmlName(html_.substr(from, end - from));
  }

  // Past the tag's ">" (quoted attribute values may hold one); whether it ended with "/>".
  bool SkipTag() {
    char quote = 0;
    for (std::size_t i = at_ + 1; i < html_.size(); ++i) {
      const char c = html_[i];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        at_ = i + 1;
        return html_[i - 1] == '/';
      }
    }
    at_ = html_.size();
    return false;
  }

  const char* SkipRawText(const std::string& name) {
    std::size_t end = at_;
    for (;;) {
      end = html_.find("</", end);
      if (end == std::string_view::npos) {
        end = html_.size();
        break;
      }
      if (Name(end + 2) == name) break;
      end += 2;
    }
    if (name == "style") {
      rules_ += static_cast<int>(std::count(html_.begin() + static_cast<std::ptrdiff_t>(at_),
                                            html_.begin() + static_cast<std::ptrdiff_t>(end), '{'));
      if (rules_ > kHtmlRuleLimit) return "too many rules";
    }
    at_ = end;
    return nullptr;
  }

  void Close(const std::string& name) {
    const auto found = std::find(open_.rbegin(), open_.rend(), name);
    if (found != open_.rend()) open_.erase(std::prev(found.base()), open_.end());
  }

  void SkipPast(const char* end_mark, const std::size_t from) {
    const std::size_t end = html_.find(end_mark, at_ + from);
    at_ = end == std::string_view::npos ? html_.size() : end + std::char_traits<char>::length(end_mark);
  }

  std::string_view html_;
  std::size_t at_ = 0;
  int tags_ = 0;
  int rules_ = 0;
  std::vector<std::string> open_;
};

}  // namespace

const char* HtmlPageRefusal(const std::string_view html) {
  if (html.size() > kHtmlPageBytes) return "too large";
  return HtmlPageScan(html).Run();
}

std::string ResolveHtmlAddress(const std::string& base, const std::string& relative) {
  if (base.empty()) return relative;
  return litehtml::resolve(litehtml::url(base), litehtml::url(relative)).string();
}

}  // namespace platform::dialogs
