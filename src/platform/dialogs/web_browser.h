// The embedded web control: windows of the class "AtlAxWin140" whose text is the web browser's
// class id host a browser object. "WM_ATLGETCONTROL" (a registered message) answers the hosted
// object's IUnknown (no reference added), which gives the IWebBrowser2 subset below. The
// browser draws its page from the HTML (the page reader of html_page.h: litehtml through the
// layer's fonts and pictures), scaled by its zoom over its background colour (white at first;
// the body's style sets the page's own background colour). A local page (a path, or a
// "file:///" address) is read at once with the local files it names; an online page (http or
// https) with its pictures and style sheets through the layer's HTTP calls on a thread of its
// own, the browser busy meanwhile. A click on a link opens it in the control, or for a link
// with a target of its own (a new window) tells the sinks NewWindow3 first; with no page the
// control shows its address as one link line that a click hands to the desktop's browser
// (ShellExecuteW). Navigating tells the advised DWebBrowserEvents2 sinks BeforeNavigate2 (250),
// then NavigateComplete2 (252), or NavigateError (271) with INET_E_RESOURCE_NOT_FOUND for a
// page that is not there and INET_E_DOWNLOAD_FAILURE for one that cannot be read (a failed
// transfer, a page the reader refuses). Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/kernel/types.h"
#include "platform/kernel/unknown.h"

using BSTR = WCHAR*;
using VARTYPE = std::uint16_t;
using VARIANT_BOOL = std::int16_t;
using DISPID = LONG;
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1, VARIANT_FALSE = 0;

enum : VARTYPE {
  VT_EMPTY = 0, VT_I2 = 2, VT_I4 = 3, VT_R4 = 4, VT_R8 = 5, VT_BSTR = 8, VT_DISPATCH = 9, VT_BOOL = 11,
  VT_I1 = 16, VT_UI1 = 17, VT_UI2 = 18, VT_UI4 = 19, VT_I8 = 20, VT_UI8 = 21, VT_INT = 22, VT_UINT = 23,
  VT_INT_PTR = 37, VT_UINT_PTR = 38, VT_BYREF = 0x4000,
};

struct IDispatch;
struct VARIANT {
  VARTYPE vt;
  union {
    LONGLONG llVal;
    ULONGLONG ullVal;
    LONG lVal;
    ULONG ulVal;
    SHORT iVal;
    USHORT uiVal;
    CHAR cVal;
    BYTE bVal;
    INT intVal;
    UINT uintVal;
    INT_PTR intptrVal;
    UINT_PTR uintptrVal;
    FLOAT fltVal;
    double dblVal;
    VARIANT_BOOL boolVal;
    BSTR bstrVal;
    IDispatch* pdispVal;
    VARIANT_BOOL* pboolVal;
  };
};
void VariantInit(VARIANT* value);
// Frees a BSTR it holds; leaves VT_EMPTY.
HRESULT VariantClear(VARIANT* value);
BSTR SysAllocString(const WCHAR* text);
void SysFreeString(BSTR text);

struct DISPPARAMS {
  VARIANT* rgvarg;  // the arguments, the last one first
  DISPID* rgdispidNamedArgs;
  UINT cArgs;
  UINT cNamedArgs;
};
struct EXCEPINFO;
struct ITypeInfo;
inline constexpr WORD DISPATCH_METHOD = 1;

// {00020400-0000-0000-C000-000000000046}
inline constexpr IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
struct IDispatch : IUnknown {
  virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
  virtual HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) = 0;
  virtual HRESULT GetIDsOfNames(REFIID riid, WCHAR** names, UINT count, LCID locale, DISPID* ids) = 0;
  virtual HRESULT Invoke(DISPID id, REFIID riid, LCID locale, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                         EXCEPINFO* exception, UINT* argument_error) = 0;
};

// {B196B286-BAB4-101A-B69C-00AA00341D07}
inline constexpr IID IID_IConnectionPoint = {0xB196B286, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
struct IConnectionPoint : IUnknown {
  virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;
  virtual HRESULT Unadvise(DWORD cookie) = 0;
};
// {B196B284-BAB4-101A-B69C-00AA00341D07}
inline constexpr IID IID_IConnectionPointContainer = {
    0xB196B284, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
struct IConnectionPointContainer : IUnknown {
  virtual HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** point) = 0;
};
// {34A715A0-6587-11D0-924A-0020AFC7AC4D}
inline constexpr IID DIID_DWebBrowserEvents2 = {
    0x34A715A0, 0x6587, 0x11D0, {0x92, 0x4A, 0x00, 0x20, 0xAF, 0xC7, 0xAC, 0x4D}};

struct IHTMLStyle : IDispatch {
  virtual HRESULT put_backgroundColor(VARIANT colour) = 0;  // VT_UI4 or VT_I4: 0xRRGGBB
  virtual HRESULT get_backgroundColor(VARIANT* colour) = 0;
};
struct IHTMLElement : IDispatch {
  virtual HRESULT get_style(IHTMLStyle** style) = 0;
};
// {332C4425-26CB-11D0-B483-00C04FD90119}
inline constexpr IID IID_IHTMLDocument2 = {0x332C4425, 0x26CB, 0x11D0, {0xB4, 0x83, 0x00, 0xC0, 0x4F, 0xD9, 0x01, 0x19}};
struct IHTMLDocument2 : IDispatch {
  virtual HRESULT get_body(IHTMLElement** body) = 0;
};

enum OLECMDID { OLECMDID_OPTICAL_ZOOM = 63 };
enum OLECMDEXECOPT { OLECMDEXECOPT_DODEFAULT = 0 };
inline constexpr HRESULT OLECMDERR_E_NOTSUPPORTED = static_cast<HRESULT>(0x80040100u);
inline constexpr HRESULT INET_E_RESOURCE_NOT_FOUND = static_cast<HRESULT>(0x800C0005u);
inline constexpr HRESULT INET_E_DOWNLOAD_FAILURE = static_cast<HRESULT>(0x800C0008u);

// {D30C1661-CDAF-11D0-8A3E-00C04FC9E26E}
inline constexpr IID IID_IWebBrowser2 = {0xD30C1661, 0xCDAF, 0x11D0, {0x8A, 0x3E, 0x00, 0xC0, 0x4F, 0xC9, 0xE2, 0x6E}};
struct IWebBrowser2 : IDispatch {
  // The address is a VT_BSTR; the other arguments are not used.
  virtual HRESULT Navigate2(VARIANT* url, VARIANT* flags, VARIANT* target, VARIANT* post_data, VARIANT* headers) = 0;
  virtual HRESULT get_Busy(VARIANT_BOOL* busy) = 0;
  // OLECMDID_OPTICAL_ZOOM: with an input (VT_I4 or VT_INT) sets the zoom in percent (10 to
  // 1000); without one answers it as VT_I4 in the output (100 at first).
  virtual HRESULT ExecWB(OLECMDID command, OLECMDEXECOPT option, VARIANT* in, VARIANT* out) = 0;
  // The document (IHTMLDocument2 through QueryInterface).
  virtual HRESULT get_Document(IDispatch** document) = 0;
};

enum : DISPID {
  DISPID_BEFORENAVIGATE2 = 250,
  DISPID_NAVIGATECOMPLETE2 = 252,
  DISPID_NAVIGATEERROR = 271,
  DISPID_NEWWINDOW3 = 273,
};

inline constexpr WCHAR kWebControlClass[] = u"AtlAxWin140";
inline constexpr WCHAR kWebBrowserClassId[] = u"{8856F961-340A-11D0-A96B-00C04FD705A2}";
// The control classes are registered with the dialogs' own; both calls only keep their names.
BOOL AtlAxWinInit();
void AtlAxWinTerm();

namespace platform::test {
// The next navigation of any web control fails (NavigateError with INET_E_RESOURCE_NOT_FOUND).
void FailNextNavigation();
// What a link with a new-window target does: NewWindow3 to the control's sinks with the
// address; true when a sink cancelled the new window.
bool OpenNewWindow(HWND control, const std::u16string& address);
struct WebControlState {
  std::u16string address;
  int zoom = 0;
  COLORREF background = 0;  // 0xRRGGBB
  int navigations = 0;
};
WebControlState ReadWebControl(HWND control);
// The browser objects alive (a web control's, until its last reference goes).
int LiveWebBrowsers();
}  // namespace platform::test
