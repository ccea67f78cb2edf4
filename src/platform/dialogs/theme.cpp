// "uxtheme.dll" as far as the dialogs use it: EnableThemeDialogTexture with ETDT_ENABLETAB gives
// a dialog (a page moved onto a tab control) the tab's panel as its background: the page paints
// no face of its own, so the panel and its frame show through around its controls.
#include "platform/dialogs/dialog_internal.h"
#include "platform/kernel/library.h"

namespace platform::dialogs {
namespace {
constexpr DWORD ETDT_ENABLE = 0x2;
constexpr DWORD ETDT_USETABTEXTURE = 0x4;
constexpr HRESULT kInvalidArgument = static_cast<HRESULT>(0x80070057);

HRESULT EnableThemeDialogTexture(HWND dialog, DWORD flags) {
  DialogRecord* record = DialogOf(dialog);
  if (!record) return kInvalidArgument;
  record->tab_background = (flags & ETDT_ENABLE) && (flags & ETDT_USETABTEXTURE);
  Invalidate(dialog);
  return S_OK;
}
}  // namespace

void RegisterThemeModule() {
  platform::RegisterStandInModule(u"uxtheme.dll",
                                  {{"EnableThemeDialogTexture", reinterpret_cast<FARPROC>(&EnableThemeDialogTexture)}});
}

std::uint32_t BackgroundOf(HWND window) {
  for (HWND at = window; at; at = GetParent(at))
    if (const DialogRecord* record = DialogOf(at)) return record->tab_background ? kWindow : kFace;
  return kFace;
}

}  // namespace platform::dialogs
