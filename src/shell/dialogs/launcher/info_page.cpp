// The launcher's information page (145): the hosted web control shows the maker's notices, the
// information server's start page with the network allowed, else the local "index.html" of the
// documents. An event sink zooms the page so that its background picture fits the control,
// darkens online pages once loaded, logs failed navigations and hands links that would open a
// new window to the desktop's browser.
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "app/dialogs/dialog_font.h"
#include "app/settings/settings_values.h"
#include "device/d3d/shell_globals.h"
#include "platform/d3dx/d3dx9.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/web_browser.h"
#include "platform/windows/messages.h"
#include "platform/windows/registered_messages.h"
#include "platform/windows/shell_execute.h"
#include "platform/windows/window.h"
#include "shell/dialogs/launcher/launcher_pages.h"
#include "shell/dialogs/settings/settings_page.h"
#include "shell/dialogs/shell_dialogs.h"
#include "shell/web/server_roots.h"
#include "shell/web/web_query.h"
#include "tlib/sys/log.h"
#include "tlib/sys/product_info.h"
#include "tlib/sys/system_helpers.h"
#include "tlib/text/trans_code.h"

namespace tovrane::shell {
namespace {

// Milliseconds between two looks at whether the browser is still busy.
constexpr UINT kTimerPeriod = 10;
constexpr std::size_t kUrlCapacity = 32768;  // characters, terminator included

// The background picture's size, read once.
struct PictureSize {
  enum class State { kNotTried, kKnown, kUnavailable } state = State::kNotTried;
  UINT width = 0, height = 0;
};
PictureSize& BackgroundPicture() {
  static PictureSize size;
  return size;
}

void ReadBackgroundPicture() {
  PictureSize& size = BackgroundPicture();
  if (size.state != PictureSize::State::kNotTried) return;
  // Marked unavailable in advance, so that each early return below leaves that state behind.
  size.state = PictureSize::State::kUnavailable;
  const std::u16string path = DocumentPath(u"back.jpg");
  D3DXIMAGE_INFO info{};
  // A zero width or height counts as a failure because ApplyInfoZoom divides by both.
  if (path.empty() || FAILED(D3DXGetImageInfoFromFileW(path.c_str(), &info)) || info.Width == 0 || info.Height == 0)
    return;
  size = PictureSize{PictureSize::State::kKnown, info.Width, info.Height};
}

// The server query every page address carries (never the account).
std::string ServerQuery() {
  char built[kQueryBufferSize];
  return BuildServerQuery(built, false, QueryEncoding()) ? built : "";
}

std::u16string EscapeUrlText(const std::u16string& text);

// The local page with the query and the product's name as "title".
std::u16string LocalPageUrl() {
  std::u16string url = DocumentPath(u"index.html") + u"?" + TRANS_CODE::Utf8StringToWstring(ServerQuery());
  const std::u16string title = u"&title=" + EscapeUrlText(GetProductInfoString());
  // The title is optional and is dropped when it would leave no room for the terminator: a total
  // of 32767 characters still fits, 32768 does not.
  if (url.size() + title.size() < kUrlCapacity) url += title;
  return url;
}

// Does nothing without a browser. The address is an allocated BSTR that VariantClear frees after
// the call, and the empty variant fills the optional arguments.
void NavigateTo(IWebBrowser2* browser, const std::u16string& url) {
  if (!browser) return;
  VARIANT address;
  VariantInit(&address);
  address.vt = VT_BSTR;
  address.bstrVal = SysAllocString(url.c_str());
  VARIANT empty;
  VariantInit(&empty);
  browser->Navigate2(&address, &empty, &empty, &empty, &empty);
  VariantClear(&address);
}

class WebEvent;
void ApplyInfoZoom(WebEvent& sink);

// The sink of the browser's events for one page.
class WebEvent final : public IDispatch {
 public:
  WebEvent(HWND page, IWebBrowser2* browser) : page_(page), browser_(browser) {}

  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    // Both interfaces are answered with the same pointer, as the COM rule of object identity asks.
    if (riid != IID_IUnknown && riid != IID_IDispatch) return E_NOINTERFACE;
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++count_; }
  ULONG Release() override;
  HRESULT GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, WCHAR**, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* parameters, VARIANT*, EXCEPINFO*, UINT*) override;

  // Advises the sink on the browser's events; false when the browser has no connection point.
  bool Advise();
  // Stops its timers, takes the sink off the browser's events and lets the browser go: the
  // browser holds the advised sink, so the page does this before its own release, or neither
  // would ever be freed.
  void Disconnect();
  void StartZoomTimer();

  // NaN means unknown: the next ApplyInfoZoom then asks the browser for its zoom. 1.0 stands for
  // 100 percent.
  float zoom_factor = std::numeric_limits<float>::quiet_NaN();
  HWND page() const { return page_; }
  IWebBrowser2* browser() const { return browser_; }

 private:
  ~WebEvent() = default;
  void OnNavigated();
  void OnNavigateError(const DISPPARAMS& parameters);
  void OnNewWindow(const DISPPARAMS& parameters);
  UINT_PTR StartTimer(void (*step)(UINT_PTR, void*));
  bool Busy() const {
    VARIANT_BOOL busy = VARIANT_FALSE;
    return browser_ && SUCCEEDED(browser_->get_Busy(&busy)) && busy != VARIANT_FALSE;
  }
  // Takes the id by reference and clears it, so a second call is harmless and StartZoomTimer can
  // start a new timer later.
  void KillOwnTimer(UINT_PTR& id) {
    if (!id) return;
    KillTimer(nullptr, id);
    RemoveTimerCallback(id);
    id = 0;
  }
  static void ZoomStep(UINT_PTR, void* context);
  static void BackgroundStep(UINT_PTR, void* context);

  // Starts at 1 for the reference of the creator, which CurrentSink takes over; a successful
  // Advise adds the browser's.
  ULONG count_ = 1;
  // Identifies the connection for Unadvise; 0 means not advised.
  DWORD cookie_ = 0;
  UINT_PTR background_timer_ = 0;
  UINT_PTR zoom_timer_ = 0;
  HWND page_;
  IWebBrowser2* browser_;  // held with a reference
};

// The open page's sink (one for the process).
WebEvent*& CurrentSink() {
  static WebEvent* sink = nullptr;
  return sink;
}
void ReleaseCurrentSink() {
  // The pointer is taken out before the teardown, so code that runs during Disconnect finds no
  // current sink.
  if (WebEvent* sink = std::exchange(CurrentSink(), nullptr)) {
    sink->Disconnect();
    sink->Release();
  }
}

// The returned connection point carries a reference that the caller must release; null when the
// browser offers none for these events.
IConnectionPoint* EventsPoint(IWebBrowser2* browser) {
  IConnectionPointContainer* container = nullptr;
  if (FAILED(browser->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)))) return nullptr;
  IConnectionPoint* point = nullptr;
  container->FindConnectionPoint(DIID_DWebBrowserEvents2, &point);
  container->Release();
  return point;
}

bool WebEvent::Advise() {
  IConnectionPoint* point = EventsPoint(browser_);
  if (!point) return false;
  const bool advised = SUCCEEDED(point->Advise(static_cast<IDispatch*>(this), &cookie_));
  point->Release();
  return advised;
}

// May run twice, once from ReleaseCurrentSink and again from the last Release: the second time the
// timer ids are 0 and the browser is null. The timers go first because their steps hold a raw
// pointer to this sink.
void WebEvent::Disconnect() {
  KillOwnTimer(background_timer_);
  KillOwnTimer(zoom_timer_);
  // The member is cleared before Unadvise, so an event arriving in the meantime finds no browser.
  // The local pointer keeps it usable until the last line.
  IWebBrowser2* const browser = std::exchange(browser_, nullptr);
  if (!browser) return;
  if (IConnectionPoint* point = EventsPoint(browser)) {
    if (const DWORD cookie = std::exchange(cookie_, 0)) point->Unadvise(cookie);
    point->Release();
  }
  browser->Release();
}

ULONG WebEvent::Release() {
  const ULONG left = --count_;
  if (left != 0) return left;
  // Needed when the count reaches zero without an earlier Disconnect, as the timers and the
  // browser reference would otherwise outlive the object.
  Disconnect();
  delete this;
  return 0;
}

UINT_PTR WebEvent::StartTimer(void (*step)(UINT_PTR, void*)) {
  // A timer without a window gets its id from the system. The id links the tick to this sink
  // through AddTimerCallback, and 0 means that no timer was started.
  const UINT_PTR id = SetTimer(nullptr, 0, kTimerPeriod, DispatchTimerProc);
  if (id) AddTimerCallback(id, step, this);
  return id;
}

void WebEvent::StartZoomTimer() {
  // A running timer is left alone, so several rescale messages in a row lead to one zoom.
  if (!zoom_timer_) zoom_timer_ = StartTimer(ZoomStep);
}

void WebEvent::ZoomStep(UINT_PTR, void* context) {
  auto* sink = static_cast<WebEvent*>(context);
  // While the browser is busy the timer simply keeps ticking; the first idle tick sets the zoom
  // and stops it.
  if (sink->Busy()) return;
  ApplyInfoZoom(*sink);
  sink->KillOwnTimer(sink->zoom_timer_);
}

// Online pages get a black background once they have loaded.
void WebEvent::BackgroundStep(UINT_PTR, void* context) {
  auto* sink = static_cast<WebEvent*>(context);
  if (sink->Busy()) return;
  IDispatch* dispatch = nullptr;
  if (SUCCEEDED(sink->browser_->get_Document(&dispatch)) && dispatch) {
    IHTMLDocument2* document = nullptr;
    if (SUCCEEDED(dispatch->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&document)))) {
      IHTMLElement* body = nullptr;
      if (SUCCEEDED(document->get_body(&body)) && body) {
        IHTMLStyle* style = nullptr;
        if (SUCCEEDED(body->get_style(&style)) && style) {
          VARIANT black;
          VariantInit(&black);
          black.vt = VT_UI4;
          black.ulVal = 0;
          style->put_backgroundColor(black);
          style->Release();
        }
        body->Release();
      }
      document->Release();
    }
    dispatch->Release();
  }
  sink->KillOwnTimer(sink->background_timer_);
}

void WebEvent::OnNavigated() {
  ApplyInfoZoom(*this);
  // The timer check keeps repeated completion events, such as those of frames, from starting a
  // second timer while one is running.
  if (Settings().ConnectNetwork != 0 && !background_timer_) background_timer_ = StartTimer(BackgroundStep);
}

// The arguments come last first: NavigateError(pDisp, URL, Frame, StatusCode, Cancel). An
// online page that cannot be read gives way to the local page.
void WebEvent::OnNavigateError(const DISPPARAMS& parameters) {
  // Set to 1.0 instead of NaN, so that ApplyInfoZoom does not ask the browser for the zoom of a
  // failed page.
  zoom_factor = 1.0f;
  ApplyInfoZoom(*this);
  // With five arguments in reverse order, index 3 is the URL and index 1 the status code; fewer
  // arguments leave url null, and neither is read.
  const VARIANT* const url = parameters.cArgs >= 5 ? &parameters.rgvarg[3] : nullptr;
  const bool online = url && url->vt == VT_BSTR && url->bstrVal &&
                      (std::u16string_view(url->bstrVal).starts_with(u"http:") ||
                       std::u16string_view(url->bstrVal).starts_with(u"https:"));
  if (GetLogSwitch()) {
    LogPrintfA("[Infomation Navigate error]");
    if (url) {
      const VARIANT& status = parameters.rgvarg[1];
      if (status.vt == VT_I4) LogPrintfA("Status code: %ld", static_cast<long>(status.lVal));
      if (url->vt == VT_BSTR && url->bstrVal)
        LogPrintfA("URL        : %s", MaskAccount(TRANS_CODE::WstringToAnsiString(url->bstrVal)).c_str());
    }
    LogLineA("");
  }
  // The local address does not begin with http: or https:, so a failure of the local page does not
  // start this navigation again.
  if (online) NavigateTo(browser_, LocalPageUrl());
}

// NewWindow3(ppDisp, Cancel, dwFlags, bstrUrlContext, bstrUrl): web addresses go to the
// desktop's browser instead of a new browser window.
void WebEvent::OnNewWindow(const DISPPARAMS& parameters) {
  // The highest index used below is 3. In reverse order index 0 is bstrUrl and index 3 is Cancel.
  if (parameters.cArgs <= 3) return;
  const VARIANT& url = parameters.rgvarg[0];
  const VARIANT& cancel = parameters.rgvarg[3];
  if (url.vt != VT_BSTR || !url.bstrVal || cancel.vt != (VT_BYREF | VT_BOOL) || !cancel.pboolVal) return;
  const std::u16string address = url.bstrVal;
  if (!address.starts_with(u"http:") && !address.starts_with(u"https:")) return;
  // The browser's own window is cancelled just when the desktop took the address, a result above
  // 32; otherwise it opens as usual, so the link is not lost.
  if (reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, nullptr, address.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) > 32)
    *cancel.pboolVal = VARIANT_TRUE;
}

HRESULT WebEvent::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* parameters, VARIANT*, EXCEPINFO*, UINT*) {
  // Exceptions must not pass through the COM call into the browser, so they are logged and the
  // event is still answered with S_OK.
  try {
    switch (id) {
      case 100:
      case DISPID_BEFORENAVIGATE2: {
        VARIANT zoom;
        VariantInit(&zoom);
        zoom.vt = VT_INT;
        // Back to 100 before a new page, and the factor becomes unknown. Otherwise the fitted zoom
        // of the last page would be read back as the base: a fit of 50 percent would give the
        // factor 0.5 and then 25 percent. If the browser refuses, the known factor is kept.
        zoom.intVal = 100;
        if (browser_ && SUCCEEDED(browser_->ExecWB(OLECMDID_OPTICAL_ZOOM, OLECMDEXECOPT_DODEFAULT, &zoom, nullptr)))
          zoom_factor = std::numeric_limits<float>::quiet_NaN();
        break;
      }
      case 101:
      case DISPID_NAVIGATECOMPLETE2: OnNavigated(); break;
      case DISPID_NAVIGATEERROR:
        if (parameters) OnNavigateError(*parameters);
        break;
      case DISPID_NEWWINDOW3:
        if (parameters) OnNewWindow(*parameters);
        break;
      default: break;
    }
  } catch (const std::exception& error) {
    LogPrintfA("exception %s", error.what());
  } catch (...) {
    LogPrintfA("exception");
  }
  return S_OK;
}

// A numeric answer of the browser's zoom, or NaN.
double NumberOf(const VARIANT& value) {
  switch (value.vt) {
    case VT_I2: return value.iVal;
    case VT_I4: return value.lVal;
    case VT_INT: return value.intVal;
    case VT_INT_PTR: return static_cast<double>(value.intptrVal);
    case VT_R4: return value.fltVal;
    case VT_R8: return value.dblVal;
    case VT_I1: return value.cVal;
    case VT_UI1: return value.bVal;
    case VT_UI2: return value.uiVal;
    case VT_UI4: return value.ulVal;
    case VT_UINT: return value.uintVal;
    case VT_UINT_PTR: return static_cast<double>(value.uintptrVal);
    case VT_I8: return static_cast<double>(value.llVal);
    case VT_UI8: return static_cast<double>(value.ullVal);
    default: return std::numeric_limits<double>::quiet_NaN();
  }
}

// The zoom that fits the background picture into the control (else follows the page's DPI).
void ApplyInfoZoom(WebEvent& sink) {
  IWebBrowser2* browser = sink.browser();
  if (!browser) return;
  if (std::isnan(sink.zoom_factor)) {
    // The fallback if the browser gives no usable answer. A reported 125 becomes 1.25.
    sink.zoom_factor = 1.0f;
    VARIANT current;
    VariantInit(&current);
    if (SUCCEEDED(browser->ExecWB(OLECMDID_OPTICAL_ZOOM, OLECMDEXECOPT_DODEFAULT, nullptr, &current))) {
      const double value = NumberOf(current);
      if (!std::isnan(value)) sink.zoom_factor = static_cast<float>(value / 100.0);
    }
    VariantClear(&current);
  }
  ReadBackgroundPicture();
  const PictureSize& picture = BackgroundPicture();
  RECT client{};
  double percent = 0;
  if (picture.state == PictureSize::State::kKnown && GetClientRect(GetDlgItem(sink.page(), kInfoBrowserControl), &client)) {
    // The smaller ratio lets the whole picture fit. A 1500x1000 picture in a 1000x700 control
    // gives 0.7 in height and 0.667 in width, so 0.667 is used.
    const double fit = std::min(static_cast<double>(client.bottom - client.top) / picture.height,
                                static_cast<double>(client.right - client.left) / picture.width);
    percent = sink.zoom_factor * fit * 100.0;
  } else {
    // Without a picture size the page follows the window's scale: 1.5 with the factor 1.0 gives
    // 150 percent.
    percent = GetWindowDpiScale(sink.page()) * sink.zoom_factor * 100.0;
  }
  VARIANT zoom;
  VariantInit(&zoom);
  zoom.vt = VT_I4;
  // Rounded down, so 66.7 becomes 66 and the picture does not grow past the control.
  zoom.lVal = static_cast<LONG>(std::floor(percent));
  browser->ExecWB(OLECMDID_OPTICAL_ZOOM, OLECMDEXECOPT_DODEFAULT, &zoom, nullptr);
}

// Percent-encoding of the UTF-8 bytes: letters, digits and "-_.~" stay.
std::u16string EscapeUrlText(const std::u16string& text) {
  const char* utf8 = WideToUtf8(text.c_str(), -1);
  std::u16string escaped;
  constexpr char kHex[] = "0123456789ABCDEF";
  for (const unsigned char c : std::string(utf8 ? utf8 : "")) {
    // strchr would also match a zero byte, but a string built from a C string holds none.
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || std::strchr("-_.~", c)) {
      escaped += static_cast<char16_t>(c);
    } else {
      escaped += u'%';
      escaped += static_cast<char16_t>(kHex[c >> 4]);
      escaped += static_cast<char16_t>(kHex[c & 15]);
    }
  }
  return escaped;
}

void InitializeInfoPage(HWND page) {
  BeginSettingsPage(page, kInformationPageId);
  // The hosting control answers this registered message with the interface of the control it
  // hosts.
  const UINT get_control = RegisterWindowMessageW(u"WM_ATLGETCONTROL");
  auto* control = reinterpret_cast<IUnknown*>(SendDlgItemMessageW(page, kInfoBrowserControl, get_control, 0, 0));
  IWebBrowser2* browser = nullptr;
  // Without a browser the previous page's sink is still let go, so CurrentSink does not keep a
  // stale one.
  if (!control || FAILED(control->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser)))) {
    ReleaseCurrentSink();
    return;
  }
  // The sink takes over the reference that QueryInterface gave, and Disconnect releases it.
  auto* sink = new WebEvent(page, browser);
  // Advised before the navigation below, so that the sink also receives the events of the first
  // page.
  sink->Advise();
  ReleaseCurrentSink();
  CurrentSink() = sink;

  const std::string root = InfoServerRoot();
  // The server page needs both the network setting and a known server root; if either is lacking,
  // the local page is shown.
  NavigateTo(browser, Settings().ConnectNetwork != 0 && !root.empty()
                          ? TRANS_CODE::Utf8StringToWstring(root + "?" + ServerQuery())
                          : LocalPageUrl());
}

}  // namespace

INT_PTR InfoPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: InitializeInfoPage(page); return FALSE;
    case kPageRescaleMessage:
      RescaleSettingsPage(kInformationPageId, wParam, lParam);
      // There is one sink for the process, so its page is compared first. The zoom is set by timer
      // because the browser may still be busy loading.
      if (WebEvent* sink = CurrentSink(); sink && sink->page() == page) sink->StartZoomTimer();
      return TRUE;
    case WM_DESTROY:
      // A parent gets WM_DESTROY before its child windows are destroyed, so the hosted control
      // still exists while the sink disconnects.
      ReleaseCurrentSink();
      EndSettingsPage(kInformationPageId);
      return FALSE;
    default: return FALSE;
  }
}

namespace test {
// Returns to the untried state, so the next zoom reads the picture file again.
void ForgetInfoBackground() { BackgroundPicture() = PictureSize{}; }
}  // namespace test

}  // namespace tovrane::shell
