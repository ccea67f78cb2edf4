// Link controls: text with "<a>" marks (optionally href="..." and id="..."), the marked parts
// drawn as links. A click on a link, or Enter while it has the focus, tells the parent
// NM_CLICK (NM_RETURN for Enter) with the link's index, id and address.
#include <algorithm>

#include "platform/dialogs/dialog_internal.h"
#include "platform/input/keyboard.h"
#include "platform/kernel/strings.h"

namespace platform::dialogs {
namespace {
// Parse cuts the control's text into pieces, plain or belonging to a link, and lists the links'
// ids and addresses beside them; a piece's link number indexes that list, so the two are rebuilt
// together. Painting and hit testing both walk the pieces from left to right and add up their
// widths in the control's font. Mouse, Enter and user_click all end in activate, which reports one
// link to the parent.
struct Piece {
  std::u16string text;
  int link = -1;  // index of the link, -1 for plain text
};
struct LinkInfo {
  std::u16string id, url;
};

// The value of name="..." inside an opening tag, empty when absent.
std::u16string Attribute(std::u16string_view tag, std::u16string_view name) {
  // The bound leaves room for the name, the equals sign and the opening quote, so the reads below
  // stay inside the tag. Only the tag's letters are folded, so the name must be given already
  // folded.
  for (std::size_t at = 0; at + name.size() + 2 <= tag.size(); ++at) {
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i) same = platform::FoldCase(tag[at + i]) == name[i];
    if (!same || tag[at + name.size()] != u'=' || tag[at + name.size() + 1] != u'"') continue;
    const std::size_t start = at + name.size() + 2, end = tag.find(u'"', start);
    if (end != std::u16string_view::npos) return std::u16string(tag.substr(start, end - start));
  }
  return {};
}

bool TagAt(std::u16string_view text, std::size_t at, std::u16string_view tag) {
  if (at + tag.size() > text.size()) return false;
  for (std::size_t i = 0; i < tag.size(); ++i)
    if (platform::FoldCase(text[at + i]) != tag[i]) return false;
  return true;
}

// "Go <a id="x">here</a>!" gives the pieces "Go ", "here" (link 0) and "!", and one link with id
// x. A link mark inside an open link, or an end mark outside one, stays in the text as ordinary
// characters.
void Parse(std::u16string_view text, std::vector<Piece>& pieces, std::vector<LinkInfo>& links) {
  pieces.clear();
  links.clear();
  Piece current;
  for (std::size_t i = 0; i < text.size();) {
    const bool opens = current.link < 0 && (TagAt(text, i, u"<a>") || TagAt(text, i, u"<a "));
    const bool closes = current.link >= 0 && TagAt(text, i, u"</a>");
    if (opens) {
      const std::size_t end = text.find(u'>', i);
      // A mark that is never finished ends the parse: the text before it is kept, the rest is left
      // out.
      if (end == std::u16string_view::npos) break;
      if (!current.text.empty()) pieces.push_back(current);
      const std::u16string_view tag = text.substr(i, end - i);
      links.push_back(LinkInfo{Attribute(tag, u"id"), Attribute(tag, u"href")});
      current = Piece{{}, static_cast<int>(links.size()) - 1};
      i = end + 1;
    } else if (closes) {
      // Pushed even when empty, unlike plain text. The link keeps its number in the list either
      // way.
      pieces.push_back(current);
      current = Piece{};
      i += 4;
    } else {
      current.text += text[i++];
    }
  }
  // Keeps trailing plain text, and also the text of a link whose end mark is absent.
  if (!current.text.empty()) pieces.push_back(current);
}

class Link final : public Control {
 public:
  using Control::Control;
  void paint(Canvas& canvas, const RECT& area) override;
  void user_click() override {
    if (!links_.empty() && enabled()) activate(0, NM_CLICK);
  }

 protected:
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

 private:
  void refresh() { Parse(text(), pieces_, links_); }
  int link_at(int x) const;
  void activate(int link, UINT code);

  std::vector<Piece> pieces_;
  std::vector<LinkInfo> links_;
};

// Only x matters, since the pieces are drawn on a single line. With widths 30 and 50, x 30 falls
// in the second piece and x 80 in none. Plain text and empty space both give -1.
int Link::link_at(int x) const {
  int pen = 0;
  for (const Piece& piece : pieces_) {
    const int width = TextWidth(font(), piece.text);
    if (x >= pen && x < pen + width) return piece.link;
    pen += width;
  }
  return -1;
}

// The index must be valid in links_: callers pass a hit from link_at, or 0 after checking that
// there is a link.
void Link::activate(int link, UINT code) {
  NMLINK info{};
  info.item.mask = LIF_ITEMINDEX | LIF_STATE | LIF_ITEMID | LIF_URL;
  info.item.iLink = link;
  info.item.state = LIS_ENABLED | (focused() ? LIS_FOCUSED : 0);
  const LinkInfo& l = links_[static_cast<std::size_t>(link)];
  // The structure starts zeroed and at most one unit less than the field is copied, so a cut id or
  // address still ends in a zero.
  std::copy_n(l.id.data(), std::min<std::size_t>(l.id.size(), MAX_LINKID_TEXT - 1), info.item.szID);
  std::copy_n(l.url.data(), std::min<std::size_t>(l.url.size(), L_MAX_URL_LENGTH - 1), info.item.szUrl);
  notify(info.hdr, code);
}

LRESULT Link::handle(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  switch (message) {
    case WM_CREATE:
      refresh();
      // Parsed here, but left unhandled so that the usual processing of the message still follows.
      handled = false;
      return 0;
    case WM_SETTEXT: {
      // The default procedure stores the new text first; refreshing before it would parse the old
      // one.
      const LRESULT done = DefWindowProcW(window(), message, wParam, lParam);
      refresh();
      redraw();
      return done;
    }
    case WM_GETDLGCODE: return DLGC_WANTCHARS;
    case WM_LBUTTONDOWN: SetFocus(window()); return 0;
    case WM_LBUTTONUP: {
      const int link = link_at(GET_X_LPARAM(lParam));
      if (link >= 0) activate(link, NM_CLICK);
      return 0;
    }
    case WM_KEYDOWN:
      // The keyboard has no way to move between links, so Enter stands for the first one.
      if (wParam == VK_RETURN && !links_.empty()) activate(0, NM_RETURN);
      return 0;
    default: break;
  }
  handled = false;
  return 0;
}

void Link::paint(Canvas& canvas, const RECT& area) {
  // Catches text that is present but has not yet been parsed.
  if (pieces_.empty() && !text().empty()) refresh();
  int pen = area.left;
  const int top = area.top;
  const int underline = top + Ascent(font()) + 1;
  for (const Piece& piece : pieces_) {
    const bool is_link = piece.link >= 0;
    const std::uint32_t ink = !enabled() ? kGrayText : (is_link ? kLink : kText);
    const int end = canvas.text(font(), pen, top, piece.text, ink);
    // The underline spans exactly what the text call advanced, one pixel high, just below the
    // baseline.
    if (is_link) canvas.fill(RECT{pen, underline, end, underline + 1}, ink);
    pen = end;
  }
  if (focused()) canvas.dotted_frame(RECT{area.left, area.top, std::min<LONG>(pen + 1, area.right), area.top + LineHeight(font())}, kText);
}
}  // namespace

WNDPROC LinkProcedure() { return &ControlProcedure<Link>; }

}  // namespace platform::dialogs
