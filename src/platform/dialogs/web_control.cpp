// The web control: a browser object hosted in a window of the class "AtlAxWin140", with its
// connection point for DWebBrowserEvents2 and its document, body and style, all counted as COM
// objects. The window holds one reference to the browser; the browser lives while anyone does.
// Pages are read by the page reader (html_page.h, web_fetch.h) and drawn scaled by the zoom.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "platform/dialogs/dialog_internal.h"
#include "platform/dialogs/html_page.h"
#include "platform/dialogs/web_fetch.h"
#include "platform/d3dx/com_object.h"
#include "platform/dialogs/web_browser.h"
#include "platform/kernel/strings.h"
#include "platform/windows/messages.h"
#include "platform/windows/registered_messages.h"
#include "platform/windows/shell_execute.h"

// Zeroed bytes set vt to 0, which is VT_EMPTY, and clear the union, so a fresh VARIANT carries no
// stray pointer. Null is accepted and ignored.
void VariantInit(VARIANT* value) {
  if (value) std::memset(value, 0, sizeof *value);
}

// Only a vt of exactly VT_BSTR is freed, so the flag behind a VT_BYREF | VT_BOOL value stays its
// owner's. The zeroing afterwards makes a second call find VT_EMPTY and free nothing.
HRESULT VariantClear(VARIANT* value) {
  if (!value) return E_INVALIDARG;
  if (value->vt == VT_BSTR) SysFreeString(value->bstrVal);
  VariantInit(value);
  return S_OK;
}

// The copy is a plain new[] array of the characters and their terminator, with no length stored in
// front, so the text ends at its first zero. The caller owns it and gives it back to
// SysFreeString, whose delete[] matches; null gives null.
BSTR SysAllocString(const WCHAR* text) {
  if (!text) return nullptr;
  const std::size_t length = std::char_traits<WCHAR>::length(text);
  auto* copy = new WCHAR[length + 1];
  std::copy_n(text, length + 1, copy);
  return copy;
}

void SysFreeString(BSTR text) { delete[] text; }

BOOL AtlAxWinInit() { return TRUE; }
void AtlAxWinTerm() {}

namespace platform::dialogs {
namespace {

// A one-shot flag shared by all controls: the first Navigate that reaches its test takes it and
// sets it back to false.
std::atomic<bool> fail_next_navigation{false};
std::atomic<int> live_browsers{0};  // browser objects not yet freed

// The dispatch slots that nothing here uses.
template <class Interface>
class Dispatched : public d3dx::ComObject<Interface> {
 public:
  HRESULT GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, WCHAR**, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
};

class Browser;

// Keeps no colour itself but reads and writes the browser's fields, so all Style objects of one
// browser agree. Its counted reference keeps the browser usable even after the window has gone.
class Style final : public Dispatched<IHTMLStyle> {
 public:
  explicit Style(Browser* browser);
  ~Style() override;
  HRESULT QueryInterface(REFIID riid, void** object) override { return this->Answer(riid, object, {&IID_IDispatch}); }
  HRESULT put_backgroundColor(VARIANT colour) override;
  HRESULT get_backgroundColor(VARIANT* colour) override;

 private:
  Browser* browser_;
};

class Body final : public Dispatched<IHTMLElement> {
 public:
  explicit Body(Browser* browser);
  ~Body() override;
  HRESULT QueryInterface(REFIID riid, void** object) override { return this->Answer(riid, object, {&IID_IDispatch}); }
  HRESULT get_style(IHTMLStyle** style) override {
    if (!style) return E_POINTER;
    *style = new Style(browser_);
    return S_OK;
  }

 private:
  Browser* browser_;
};

class Document final : public Dispatched<IHTMLDocument2> {
 public:
  explicit Document(Browser* browser);
  ~Document() override;
  HRESULT QueryInterface(REFIID riid, void** object) override {
    return this->Answer(riid, object, {&IID_IDispatch, &IID_IHTMLDocument2});
  }
  // Each call makes a new object whose first reference goes to the caller. Two bodies of one
  // document are different pointers but act on the same browser.
  HRESULT get_body(IHTMLElement** body) override {
    if (!body) return E_POINTER;
    *body = new Body(browser_);
    return S_OK;
  }

 private:
  Browser* browser_;
};

// Lives by its reference count, so it can outlast its window; window_ is null from then on. page
// and fetch are never both set: Navigate clears both before it sets one, and FinishFetch drops the
// fetch before the page takes its place.
class Browser final : public Dispatched<IWebBrowser2> {
 public:
  explicit Browser(HWND window) : window_(window), point_(this) { ++live_browsers; }
  ~Browser() override {
    // Gives back the reference Advise took for each sink that was never unadvised.
    for (const auto& [cookie, sink] : sinks_) sink->Release();
    --live_browsers;
  }

  HRESULT QueryInterface(REFIID riid, void** object) override {
    // The container is a member and not a base class, so its pointer is handed out here by hand;
    // the reference is counted on the browser itself.
    if (object && riid == IID_IConnectionPointContainer) {
      *object = static_cast<IConnectionPointContainer*>(&container_);
      AddRef();
      return S_OK;
    }
    return this->Answer(riid, object, {&IID_IDispatch, &IID_IWebBrowser2});
  }
  HRESULT Navigate2(VARIANT* url, VARIANT*, VARIANT*, VARIANT*, VARIANT*) override;
  HRESULT get_Busy(VARIANT_BOOL* busy) override {
    if (!busy) return E_POINTER;
    *busy = fetch ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT ExecWB(OLECMDID command, OLECMDEXECOPT, VARIANT* in, VARIANT* out) override;
  HRESULT get_Document(IDispatch** document) override {
    if (!document) return E_POINTER;
    *document = new Document(this);
    return S_OK;
  }

  // Tells every advised sink; a sink may unadvise while it is told.
  void Fire(DISPID id, VARIANT* arguments, UINT count) {
    // Looping over a copy keeps the iterator valid when a sink advises or unadvises during its
    // call. With cookies 1 and 2 advised, if sink 1 removes 2, the contains test fails for 2 and
    // its pointer, perhaps already freed, is not touched. A sink added meanwhile is not told of
    // this event.
    const std::map<DWORD, IDispatch*> sinks = sinks_;
    for (const auto& [cookie, sink] : sinks) {
      if (!sinks_.contains(cookie)) continue;
      // Holds the sink through its own Unadvise, which releases the map's reference while Invoke
      // is still running.
      sink->AddRef();
      DISPPARAMS parameters{arguments, nullptr, count, 0};
      sink->Invoke(id, IID_IUnknown, 0, DISPATCH_METHOD, &parameters, nullptr, nullptr, nullptr);
      sink->Release();
    }
  }
  // Opens the address: a local page at once, an online one on its thread (busy until then).
  void Navigate(const std::u16string& target);
  // The online page's thread `tag` is done: the page shows, or the error is told (an older
  // thread's message is ignored).
  void FinishFetch(WPARAM tag);
  // NewWindow3 to the sinks; true when one of them cancelled the new window.
  bool AskNewWindow(const std::u16string& target);
  // For the moment the window goes while others may still hold the browser. Dropping the fetch
  // waits for its thread to end, so it posts nothing to the window afterwards; with window_ null,
  // Redraw invalidates nothing and online addresses are no longer fetched.
  void Detach() {
    fetch.reset();
    window_ = nullptr;
  }
  HWND window() const { return window_; }
  // A change of page, zoom or colour has to pass through here: PageShot compares the generation
  // and would otherwise go on showing its old pixels.
  void Redraw() {
    ++generation;
    if (window_) InvalidateRect(window_, nullptr, TRUE);
  }

  std::u16string address;
  int zoom = 100;
  COLORREF background = 0xFFFFFF;
  bool background_set = false;  // the body's colour was set through its style
  int navigations = 0;
  // Null before the first navigation, while an online page loads and after a failure; paint and
  // Click then work from the address alone.
  std::unique_ptr<HtmlPage> page;
  std::unique_ptr<WebPageFetch> fetch;
  int generation = 0;  // changes whenever what the control shows may have changed
  WPARAM fetch_tag = 0;  // the running online page's thread

 private:
  // A part of the browser without a count of its own: AddRef and Release go to the owner, so a
  // client that holds nothing but the connection point still keeps the whole browser alive.
  class Point final : public IConnectionPoint {
   public:
    explicit Point(Browser* owner) : owner_(owner) {}
    HRESULT QueryInterface(REFIID riid, void** object) override {
      if (!object) return E_POINTER;
      *object = nullptr;
      if (riid != IID_IUnknown && riid != IID_IConnectionPoint) return E_NOINTERFACE;
      *object = this;
      AddRef();
      return S_OK;
    }
    ULONG AddRef() override { return owner_->AddRef(); }
    ULONG Release() override { return owner_->Release(); }
    HRESULT Advise(IUnknown* sink, DWORD* cookie) override {
      if (!sink || !cookie) return E_POINTER;
      IDispatch* dispatch = nullptr;
      // The reference this adds is the one sinks_ holds until Unadvise or the browser's
      // destructor. The cookie counter is raised before use, so the first cookie is 1.
      if (FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)))) return E_NOINTERFACE;
      *cookie = ++owner_->next_cookie_;
      owner_->sinks_[*cookie] = dispatch;
      return S_OK;
    }
    HRESULT Unadvise(DWORD cookie) override {
      const auto found = owner_->sinks_.find(cookie);
      if (found == owner_->sinks_.end()) return E_INVALIDARG;
      IDispatch* sink = found->second;
      // The entry goes before the release, since the release may run the sink's destructor, and
      // code called from there must not find a dying sink in the map.
      owner_->sinks_.erase(found);
      sink->Release();
      return S_OK;
    }

   private:
    Browser* owner_;
  };
  class Container final : public IConnectionPointContainer {
   public:
    explicit Container(Browser* owner) : owner_(owner) {}
    HRESULT QueryInterface(REFIID riid, void** object) override { return owner_->QueryInterface(riid, object); }
    ULONG AddRef() override { return owner_->AddRef(); }
    ULONG Release() override { return owner_->Release(); }
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** point) override {
      if (!point) return E_POINTER;
      *point = nullptr;
      if (riid != DIID_DWebBrowserEvents2) return E_NOINTERFACE;
      *point = &owner_->point_;
      // Counts the pointer just handed out; the container and the point share the browser's count,
      // so either one's AddRef serves.
      AddRef();
      return S_OK;
    }

   private:
    Browser* owner_;
  };

  HWND window_;
  Point point_;
  Container container_{this};
  std::map<DWORD, IDispatch*> sinks_;
  DWORD next_cookie_ = 0;
};

Style::Style(Browser* browser) : browser_(browser) { browser_->AddRef(); }
Style::~Style() { browser_->Release(); }
Body::Body(Browser* browser) : browser_(browser) { browser_->AddRef(); }
Body::~Body() { browser_->Release(); }
Document::Document(Browser* browser) : browser_(browser) { browser_->AddRef(); }
Document::~Document() { browser_->Release(); }

HRESULT Style::put_backgroundColor(VARIANT colour) {
  if (colour.vt != VT_UI4 && colour.vt != VT_I4) return E_INVALIDARG;
  // Drops the top byte, so 0xFF336699 is kept as 0x336699. VT_I4 and VT_UI4 share the union's
  // storage, which lets ulVal read both.
  browser_->background = colour.ulVal & 0xFFFFFF;
  // Tells a chosen white from the untouched default: from now on PageShot passes the colour to the
  // page as its root colour.
  browser_->background_set = true;
  browser_->Redraw();
  return S_OK;
}

HRESULT Style::get_backgroundColor(VARIANT* colour) {
  if (!colour) return E_POINTER;
  // The caller passes an empty VARIANT, as the old content is overwritten and not freed.
  colour->vt = VT_UI4;
  colour->ulVal = browser_->background;
  return S_OK;
}

VARIANT Argument(VARTYPE type) {
  VARIANT value;
  VariantInit(&value);
  value.vt = type;
  return value;
}

// The private message an online page's thread posts to its control.
constexpr UINT kWebPageReadyMessage = WM_USER + 0x701;

// NavigateError(pDisp, URL, Frame, StatusCode, Cancel)
void TellNavigateError(Browser& browser, const std::u16string& target, const HRESULT status) {
  VARIANT error[5];
  // Arguments lie last one first. Of five parameters the URL is the second, so it sits at 5 - 2 =
  // 3, and StatusCode, the fourth, at 5 - 4 = 1. The rest stay VT_EMPTY.
  for (VARIANT& v : error) v = Argument(VT_EMPTY);
  error[3].vt = VT_BSTR;
  error[3].bstrVal = SysAllocString(target.c_str());
  error[1].vt = VT_I4;
  error[1].lVal = status;
  browser.Fire(DISPID_NAVIGATEERROR, error, 5);
  // The text is only lent to the sinks; one that wants the address after its call has to copy it.
  VariantClear(&error[3]);
}

// NavigateComplete2(pDisp, URL)
void TellNavigateComplete(Browser& browser, const std::u16string& target) {
  VARIANT complete[2];
  complete[1] = Argument(VT_EMPTY);
  complete[0] = Argument(VT_BSTR);
  complete[0].bstrVal = SysAllocString(target.c_str());
  browser.Fire(DISPID_NAVIGATECOMPLETE2, complete, 2);
  VariantClear(&complete[0]);
}

// The end of a navigation: the page shows, or (none) the error is told.
void EndNavigation(Browser& browser, const std::u16string& target, PageReading reading) {
  // The page is in place before the sinks are told, so a handler that navigates again replaces the
  // new page and not the old one. The redraw comes last and takes in whatever the sinks changed.
  browser.page = std::move(reading.page);
  if (browser.page) TellNavigateComplete(browser, target);
  else TellNavigateError(browser, target, reading.missing ? INET_E_RESOURCE_NOT_FOUND : INET_E_DOWNLOAD_FAILURE);
  browser.Redraw();
}

HRESULT Browser::Navigate2(VARIANT* url, VARIANT*, VARIANT*, VARIANT*, VARIANT*) {
  if (!url || url->vt != VT_BSTR || !url->bstrVal) return E_INVALIDARG;
  AddRef();  // a sink may let go of the browser while it is told
  Navigate(url->bstrVal);
  Release();
  return S_OK;
}

void Browser::Navigate(const std::u16string& target) {
  // BeforeNavigate2(pDisp, URL, Flags, TargetFrameName, PostData, Headers, Cancel)
  VARIANT before[7];
  // Seven parameters with the last one first put the URL, the second, at 7 - 2 = 5.
  for (VARIANT& v : before) v = Argument(VT_EMPTY);
  before[5].vt = VT_BSTR;
  before[5].bstrVal = SysAllocString(target.c_str());
  Fire(DISPID_BEFORENAVIGATE2, before, 7);
  VariantClear(&before[5]);
  // The sinks have been told while the old page and address still stood. Dropping the old fetch
  // closes its connection and waits for its thread, so one browser never has two running; a
  // message that thread already posted may still arrive later.
  fetch.reset();
  page.reset();
  address = target;
  ++navigations;
  // Tested after BeforeNavigate2 and the count, so a forced failure looks to the sinks like an
  // ordinary navigation to a missing page.
  if (fail_next_navigation.exchange(false)) {
    PageReading missing;
    missing.missing = true;
    EndNavigation(*this, target, std::move(missing));
    return;
  }
  if (IsWebAddress(target) && window_) {
    // The tag comes back in the ready message's WPARAM. If fetch 1 posted its message just before
    // fetch 2 replaced it, tag 1 no longer equals fetch_tag 2 and FinishFetch ignores it.
    fetch = std::make_unique<WebPageFetch>(Utf16ToUtf8(target), window_, kWebPageReadyMessage, ++fetch_tag);
    Redraw();
    return;
  }
  // A web address gets here only when window_ is null: there is no window to post the ready
  // message to, so it ends at once with an empty reading and the sinks hear NavigateError.
  EndNavigation(*this, target, IsWebAddress(target) ? PageReading{} : ReadLocalPage(target));
}

void Browser::FinishFetch(const WPARAM tag) {
  if (!fetch || tag != fetch_tag) return;
  // The reading is moved out before the fetch that owns it is destroyed. With the fetch gone
  // before the sinks are told, get_Busy already answers false inside their handlers.
  PageReading reading = fetch->Take();
  fetch.reset();
  // A sink may let go of the last outside reference, or destroy the window, while it is told.
  AddRef();
  EndNavigation(*this, address, std::move(reading));
  Release();
}

bool Browser::AskNewWindow(const std::u16string& target) {
  AddRef();
  // NewWindow3(ppDisp, Cancel, dwFlags, bstrUrlContext, bstrUrl)
  VARIANT_BOOL cancel = VARIANT_FALSE;
  VARIANT arguments[5];
  for (VARIANT& v : arguments) VariantInit(&v);
  arguments[0].vt = VT_BSTR;
  arguments[0].bstrVal = SysAllocString(target.c_str());
  arguments[1].vt = VT_BSTR;
  arguments[1].bstrVal = SysAllocString(address.c_str());
  arguments[2].vt = VT_I4;
  // Cancel is the second parameter, at 5 - 2 = 3, and the one a sink answers through: it writes to
  // the local variable by pboolVal, which is read once Fire has returned.
  arguments[3].vt = VT_BYREF | VT_BOOL;
  arguments[3].pboolVal = &cancel;
  Fire(DISPID_NEWWINDOW3, arguments, 5);
  VariantClear(&arguments[0]);
  VariantClear(&arguments[1]);
  Release();
  return cancel != VARIANT_FALSE;
}

HRESULT Browser::ExecWB(OLECMDID command, OLECMDEXECOPT, VARIANT* in, VARIANT* out) {
  if (command != OLECMDID_OPTICAL_ZOOM) return OLECMDERR_E_NOTSUPPORTED;
  // An input takes precedence: the zoom is set and the output is not written. VT_INT is read
  // through lVal, as both are the same 32 bits. The limits 10 and 1000 are accepted; 9 or 1001 is
  // refused with the old zoom kept.
  if (in && in->vt != VT_EMPTY) {
    if (in->vt != VT_I4 && in->vt != VT_INT) return E_INVALIDARG;
    if (in->lVal < 10 || in->lVal > 1000) return E_INVALIDARG;
    zoom = in->lVal;
    Redraw();
    return S_OK;
  }
  if (!out) return E_POINTER;
  out->vt = VT_I4;
  out->lVal = zoom;
  return S_OK;
}

std::uint32_t Opaque(COLORREF rgb) { return 0xFF000000u | rgb; }

// A web address as it is; a local page by its file name and query (its folders are this
// machine's business).
std::u16string Shown(const std::u16string& address) {
  if (address.starts_with(u"http:") || address.starts_with(u"https:")) return address;
  // The search for the last separator starts before the question mark, so one inside the query
  // does not count: "C:\pages\help.htm?from=a/b" gives "help.htm?from=a/b". Without a query, min
  // turns npos into the text's length.
  const std::size_t query = std::min(address.find(u'?'), address.size());
  const std::size_t folder_end = address.find_last_of(u"/\\", query == 0 ? 0 : query - 1);
  return folder_end == std::u16string::npos ? address : address.substr(folder_end + 1);
}

// A picture of source_width x source_height scaled to width x height: each target pixel the
// mean of the source pixels it covers (the nearest one when enlarging).
std::vector<std::uint32_t> Resampled(const std::vector<std::uint32_t>& source, const int source_width,
                                     const int source_height, const int width, const int height) {
  std::vector<std::uint32_t> target(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    // Shrinking 3 rows to 2, row 0 covers source rows 0 to 1 (end excluded) and row 1 covers 1 to
    // 3, so none is skipped. Enlarging 2 to 4, row 1 has top 0 and bottom 1. The max keeps at
    // least one row where both ends round to the same value, so the mean never divides by zero.
    // The products are 64-bit to avoid overflow.
    const int top = static_cast<int>(static_cast<long long>(y) * source_height / height);
    const int bottom = std::max(top + 1, static_cast<int>(static_cast<long long>(y + 1) * source_height / height));
    for (int x = 0; x < width; ++x) {
      const int left = static_cast<int>(static_cast<long long>(x) * source_width / width);
      const int right = std::max(left + 1, static_cast<int>(static_cast<long long>(x + 1) * source_width / width));
      std::uint64_t red = 0, green = 0, blue = 0;
      for (int sy = top; sy < bottom; ++sy)
        for (int sx = left; sx < right; ++sx) {
          const std::uint32_t p = source[static_cast<std::size_t>(sy) * source_width + sx];
          red += p >> 16 & 0xFF;
          green += p >> 8 & 0xFF;
          blue += p & 0xFF;
        }
      const std::uint64_t n = static_cast<std::uint64_t>(bottom - top) * (right - left);
      // The result is fully opaque; the source's top byte is not read.
      target[static_cast<std::size_t>(y) * width + x] = 0xFF000000u | static_cast<std::uint32_t>(red / n) << 16 |
                                                        static_cast<std::uint32_t>(green / n) << 8 |
                                                        static_cast<std::uint32_t>(blue / n);
    }
  }
  return target;
}

class WebControl final : public Control {
 public:
  using Control::Control;
  ~WebControl() override { Drop(); }
  void paint(Canvas& canvas, const RECT& area) override {
    canvas.fill(area, Opaque(browser_ ? browser_->background : 0xFFFFFF));
    if (!browser_) return;
    if (browser_->page) {
      const Shot& shot = PageShot(area.right - area.left, area.bottom - area.top);
      canvas.picture(area.left, area.top, shot.width, shot.height, shot.pixels.data());
      return;
    }
    // While an online page loads only the background shows. After a failed navigation the address
    // is still set, so it appears as the link line.
    if (browser_->address.empty() || browser_->fetch) return;
    const int top = area.top + 4, left = area.left + 4;
    const int end = canvas.text(font(), left, top, Shown(browser_->address), kLink);
    const int underline = top + Ascent(font()) + 1;
    canvas.fill(RECT{left, underline, end, underline + 1}, kLink);
  }
  void user_click() override {
    const RECT area = client();
    Click(area.right / 2, area.bottom / 2);
  }
  Browser* browser() const { return browser_; }

 protected:
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override {
    handled = true;
    // The number is assigned at run time, so it cannot be a case label; the same name gives the
    // same number on each call.
    if (message == RegisterWindowMessageW(u"WM_ATLGETCONTROL")) {
      // The pointer travels as a bare integer and the receiver casts it straight back to IUnknown,
      // so it has to be converted to exactly that type here.
      return reinterpret_cast<LRESULT>(browser_ ? static_cast<IUnknown*>(static_cast<IWebBrowser2*>(browser_)) : nullptr);
    }
    switch (message) {
      case WM_CREATE:
        // The window's text must already be the class id when WM_CREATE arrives; with other text
        // the control stays without a browser and answers null to WM_ATLGETCONTROL.
        if (text() == kWebBrowserClassId) browser_ = new Browser(window());
        handled = false;
        return 0;
      case WM_DESTROY:
        Drop();
        handled = false;
        return 0;
      case WM_LBUTTONUP: Click(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
      case kWebPageReadyMessage:
        if (browser_) browser_->FinishFetch(wParam);
        return 0;
      default: break;
    }
    handled = false;
    return 0;
  }

 private:
  // The page drawn for the control's size at the browser's zoom, kept until either changes.
  struct Shot {
    // A generation of -1 never equals the browser's, which starts at 0, so the first paint always
    // renders. The view size is kept for Click.
    int generation = -1, width = 0, height = 0, view_width = 0, view_height = 0;
    std::vector<std::uint32_t> pixels;
  };

  const Shot& PageShot(const int width, const int height) {
    if (shot_.generation == browser_->generation && shot_.width == width && shot_.height == height) return shot_;
    const int zoom = std::max(browser_->zoom, 1);
    // The page is laid out in a view of the control's size divided by the zoom, then resampled to
    // the control. A width of 800 at 200 percent gives a view of 400 drawn twice as large; at 50
    // percent, 1600 shrunk by half. Where the clamp cuts in, the real scale differs from the zoom.
    shot_.view_width = std::clamp(static_cast<int>(static_cast<long long>(width) * 100 / zoom), 1, kHtmlLargestView);
    shot_.view_height = std::clamp(static_cast<int>(static_cast<long long>(height) * 100 / zoom), 1, kHtmlLargestView);
    const std::optional<std::uint32_t> root =
        browser_->background_set ? std::optional<std::uint32_t>(browser_->background) : std::nullopt;
    const std::vector<std::uint32_t> view =
        browser_->page->Render(shot_.view_width, shot_.view_height, browser_->background, root);
    shot_.pixels = width > 0 && height > 0 ? Resampled(view, shot_.view_width, shot_.view_height, width, height)
                                           : std::vector<std::uint32_t>{};
    shot_.generation = browser_->generation;
    shot_.width = std::max(width, 0);
    shot_.height = std::max(height, 0);
    return shot_;
  }

  // A click at a client point: the link under it on a page, else the address to the desktop.
  void Click(const int x, const int y) {
    if (!browser_) return;
    if (!browser_->page) {
      OpenInDesktopBrowser();
      return;
    }
    // Before the first paint there is no shot and so no scale to convert by; the test also keeps
    // the divisions below from dividing by zero.
    if (shot_.width <= 0 || shot_.height <= 0) return;
    // Converts control pixels to view pixels by the shot's own sizes, which stay right when the
    // view was clamped: with a view of 400 shown 800 wide, x = 300 asks the page at 150.
    const std::optional<HtmlPage::Link> link =
        browser_->page->LinkAt(static_cast<int>(static_cast<long long>(x) * shot_.view_width / shot_.width),
                               static_cast<int>(static_cast<long long>(y) * shot_.view_height / shot_.height));
    if (!link) return;
    const std::u16string target = Utf8ToUtf16(link->address);
    const bool web = IsWebAddress(target);
    // An online page opens web addresses only; a local one its own files and the web.
    if (!web && (IsWebAddress(browser_->address) || !link->address.starts_with("file:"))) return;
    if (link->new_window) {
      // The sinks are asked for local and web targets alike, but only a web address that no sink
      // cancelled goes on to the desktop.
      if (!browser_->AskNewWindow(target) && web)
        ShellExecuteW(nullptr, nullptr, target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
      return;
    }
    // A sink may destroy the control during Navigate, which clears browser_; the local pointer and
    // its own reference keep the browser valid until the Release.
    Browser* const browser = browser_;
    browser->AddRef();
    browser->Navigate(target);
    browser->Release();
  }
  void OpenInDesktopBrowser() const {
    if (browser_ && !browser_->address.empty())
      ShellExecuteW(nullptr, nullptr, browser_->address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  }
  // Runs on WM_DESTROY and again from the destructor, where the null pointer makes it do nothing.
  // Detach comes before Release because other holders may keep the browser and must not be left
  // with a dead window handle.
  void Drop() {
    if (!browser_) return;
    browser_->Detach();
    browser_->Release();
    browser_ = nullptr;
  }
  Browser* browser_ = nullptr;
  Shot shot_;
};

// Gives null for a window that is no web control or has no browser. The pointer is borrowed,
// without a reference, so it is good only while the control keeps its browser.
Browser* BrowserOf(HWND control) {
  auto* web = dynamic_cast<WebControl*>(ControlOf(control));
  return web ? web->browser() : nullptr;
}

}  // namespace

WNDPROC WebControlProcedure() { return &ControlProcedure<WebControl>; }

}  // namespace platform::dialogs

namespace platform::test {

void FailNextNavigation() { dialogs::fail_next_navigation.store(true); }

bool OpenNewWindow(HWND control, const std::u16string& address) {
  dialogs::Browser* browser = dialogs::BrowserOf(control);
  return browser && browser->AskNewWindow(address);
}

int LiveWebBrowsers() { return dialogs::live_browsers.load(); }

WebControlState ReadWebControl(HWND control) {
  const dialogs::Browser* browser = dialogs::BrowserOf(control);
  if (!browser) return {};
  return WebControlState{browser->address, browser->zoom, browser->background, browser->navigations};
}

}  // namespace platform::test
