// The page reader's look at a page's text before litehtml parses it: its size, how many
// elements it opens, how deep they nest and how many style rules it carries. The HTML parser's
// work grows with the square of the nesting, so a page past these limits is refused whole.
// Also the resolution of relative addresses.
#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include <curl/curl.h>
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

template <class Names = std::initializer_list<const char*>>
bool OneOf(const std::string& name, const Names& names) {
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

// Elements whose end tags may be left out: the kinds of open element a new one ends (with all
// that is open inside it), and the elements past which it looks no further (a nested table or
// list keeps its own).
struct ImpliedEnd {
  std::vector<const char*> ends;
  std::vector<const char*> scope;
};

const ImpliedEnd* ImpliedEndOf(const std::string& name) {
  static const ImpliedEnd kCell{{"td", "th"}, {"table", "tr"}};
  static const ImpliedEnd kRow{{"tr"}, {"table"}};
  static const ImpliedEnd kSection{{"thead", "tbody", "tfoot", "colgroup"}, {"table"}};
  static const ImpliedEnd kItem{{"li"}, {"ul", "ol", "menu"}};
  static const ImpliedEnd kTerm{{"dt", "dd"}, {"dl"}};
  static const ImpliedEnd kOption{{"option"}, {"select", "datalist", "optgroup"}};
  static const ImpliedEnd kOptionGroup{{"optgroup", "option"}, {"select"}};
  static const ImpliedEnd kRuby{{"rt", "rp"}, {"ruby"}};
  static const ImpliedEnd kParagraph{{"p"}, {"table", "td", "th", "caption", "button", "li", "dd", "dt"}};
  if (OneOf(name, {"td", "th"})) return &kCell;
  if (name == "tr") return &kRow;
  if (OneOf(name, {"thead", "tbody", "tfoot", "colgroup"})) return &kSection;
  if (name == "li") return &kItem;
  if (OneOf(name, {"dt", "dd"})) return &kTerm;
  if (name == "option") return &kOption;
  if (name == "optgroup") return &kOptionGroup;
  if (OneOf(name, {"rt", "rp"})) return &kRuby;
  if (name == "p") return &kParagraph;
  return nullptr;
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
    EndImplied(name);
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

  // A new element whose kind ends an open one (a row the cells of the last, an item the last
  // item) closes it and what is open inside it, as the parser does.
  void EndImplied(const std::string& name) {
    const ImpliedEnd* const rule = ImpliedEndOf(name);
    if (!rule) return;
    for (auto open = open_.rbegin(); open != open_.rend(); ++open) {
      if (OneOf(*open, rule->ends)) {
        open_.erase(std::prev(open.base()), open_.end());
        return;
      }
      if (OneOf(*open, rule->scope)) return;
    }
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

// By libcurl's URL parser (the standard resolution of a reference, "." and ".." segments
// included); litehtml's own where libcurl refuses an address.
std::string ResolveHtmlAddress(const std::string& base, const std::string& relative) {
  if (base.empty()) return relative;
  const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), curl_url_cleanup);
  constexpr unsigned kFlags = CURLU_NON_SUPPORT_SCHEME;
  char* resolved = nullptr;
  if (url && curl_url_set(url.get(), CURLUPART_URL, base.c_str(), kFlags) == CURLUE_OK &&
      curl_url_set(url.get(), CURLUPART_URL, relative.c_str(), kFlags) == CURLUE_OK &&
      curl_url_get(url.get(), CURLUPART_URL, &resolved, 0) == CURLUE_OK) {
    std::string text(resolved);
    curl_free(resolved);
    return text;
  }
  return litehtml::resolve(litehtml::url(base), litehtml::url(relative)).string();
}

}  // namespace platform::dialogs
