// Menu 151 and accelerators 103 as tables.
#include "shell/resources/main_menu.h"

#include <iterator>
#include <string>

#include "platform/input/keyboard.h"
#include "platform/kernel/format.h"
#include "platform/windows/menus.h"

namespace tovrane::shell {
namespace {

// One line of the menu table: a command, a separator (id 0, no text), the start of a submenu
// (kPopup) or its end (kEnd).
struct MenuLine {
  UINT id;
  LPCWSTR text;
};
// The four markers count down from the top of UINT, far above the command ids of MainCommand, so
// Build can tell a marker from a command by the id alone.
constexpr UINT kPopup = 0xFFFFFFFF;
constexpr UINT kEnd = 0xFFFFFFFE;
constexpr UINT kLoadSlots = 0xFFFFFFFD;  // the load-slot submenu, filled with its 111 slots
constexpr UINT kSaveSlots = 0xFFFFFFFC;
// Has to agree with the id ranges in MainCommand: 40200 to 40310 and 40400 to 40510 are 111 ids
// each, and a larger count would give items ids beyond them.
constexpr int kSlotCount = 111;

// Order matters in the first submenu, since the kPos constants count its lines, separators
// included: Load is 0, Save 1, a separator 2, Quick load 3. A kPopup line without its kEnd would
// swallow the menus after it. Key names after \t are only text; the keys themselves come from
// kAccelerators103.
constexpr MenuLine kMenu151[] = {
    {kPopup, u"&Game"},
    {kLoadSlots, u"&Load"},
    {kSaveSlots, u"&Save"},
    {0, nullptr},
    {kCmdQuickLoad, u"&Quick load"},
    {kCmdQuickSave, u"Q&uick save"},
    {0, nullptr},
    {kCmdReturnToTitle, u"Return to &title"},
    {0, nullptr},
    {kCmdExit, u"E&xit\tAlt+F4"},
    {kEnd, nullptr},
    {kPopup, u"&Screen"},
    {kCmdScreenMode, u"Switch to full screen\tAlt+Enter"},
    {0, nullptr},
    {kCmdSavePicture, u"Save &picture\tF12"},
    {kCmdPostPicture, u"Save and p&ost picture\tCtrl+F12"},
    {kPopup, u"Picture &format"},
    {kCmdFormatJpeg, u"&JPEG"},
    {kCmdFormatPng, u"&PNG"},
    {kCmdFormatBmp, u"&BMP"},
    {kEnd, nullptr},
    {kCmdPictureFolder, u"Open picture fol&der"},
    {kEnd, nullptr},
    {kPopup, u"S&tory"},
    {kCmdFastForward, u"&Fast-forward\tF3"},
    {kCmdAutoMode, u"&Auto mode\tF4"},
    {kCmdBacklog, u"&Backlog\tF5"},
    {kCmdSystemMenu, u"&System menu\tF6"},
    {0, nullptr},
    {kCmdDisguise, u"&Hide the game\tF1"},
    {kEnd, nullptr},
    {kPopup, u"Se&ttings"},
    {kCmdSettings, u"&Environment..."},
    {0, nullptr},
    {41012, u"&Sound...\tF8"},
    {41013, u"&Message...\tF9"},
    {41015, u"&Voice...\tF11"},
    {41014, u"&Other...\tF10"},
    {41011, u"S&ystem...\tF7"},
    {0, nullptr},
    {kCmdFpsOverlay, u"Show &FPS\tShift+I"},
    {kCmdBattleUnitInfo, u"&Battle unit information"},
    {kEnd, nullptr},
    {kPopup, u"&Help"},
    {kCmdManual, u"&Manual"},
    {0, nullptr},
    {kCmdHomePage, u"Home page(&O)"},
    {kCmdProductPage, u"Product page(&P)"},
    {kCmdAppendPage, u"Append page(&A)"},
    {kCmdRegistration, u"User &registration"},
    {kCmdMailOrder, u"Mail &order"},
    {kCmdMailOrderList, u"Mail order &list"},
    {kCmdDownloadStore, u"&Download store"},
    {kCmdDownloadStore2, u"Download s&tore 2"},
    {kCmdOnlineShop, u"Online &shop"},
    {0, nullptr},
    {kCmdSupportMail, u"Support ma&il"},
    {kCmdVersion, u"&About..."},
    {kEnd, nullptr},
};

// Ids count from 0 and texts from 1: with first = 40200 the first item is "Slot 1" with id 40200
// and the last "Slot 111" with id 40310.
HMENU SlotMenu(const UINT first) {
  const HMENU menu = CreatePopupMenu();
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const std::u16string text = platform::Format(u"Slot %d", slot + 1);
    AppendMenuW(menu, MF_STRING, first + slot, text.c_str());
  }
  return menu;
}

// Builds the lines from `next` into `menu` until the matching end.
void Build(HMENU menu, const MenuLine*& next, const MenuLine* end) {
  for (; next != end; ++next) {
    const MenuLine& line = *next;
    // `next` stays on the kEnd line; the loop of the calling Build steps over it.
    if (line.id == kEnd) return;
    if (line.id == kPopup) {
      const HMENU sub = CreatePopupMenu();
      // Steps past the kPopup line so the nested call starts at the submenu's first item. `next`
      // is shared by reference, so it comes back advanced, while `line` still refers to the kPopup
      // entry and its title.
      ++next;
      Build(sub, next, end);
      AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), line.text);
    } else if (line.id == kLoadSlots || line.id == kSaveSlots) {
      const HMENU sub = SlotMenu(line.id == kLoadSlots ? kCmdLoadSlotFirst : kCmdSaveSlotFirst);
      AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), line.text);
    } else if (line.id == 0) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenuW(menu, MF_STRING, line.id, line.text);
    }
  }
}

// Modifiers are part of the match, so one key can serve several commands: F4 alone is auto mode
// and Alt+F4 exits. With FVIRTKEY the 'I' is a virtual-key code, not a character.
constexpr ACCEL kAccelerators103[] = {
    {FVIRTKEY | FNOINVERT, VK_F1, kCmdDisguise},
    {FVIRTKEY | FNOINVERT, VK_F3, kCmdFastForward},
    {FVIRTKEY | FNOINVERT, VK_F4, kCmdAutoMode},
    {FVIRTKEY | FNOINVERT, VK_F5, kCmdBacklog},
    {FVIRTKEY | FNOINVERT, VK_F6, kCmdSystemMenu},
    {FVIRTKEY | FNOINVERT, VK_F7, 41011},
    {FVIRTKEY | FNOINVERT, VK_F8, 41012},
    {FVIRTKEY | FNOINVERT, VK_F9, 41013},
    {FVIRTKEY | FNOINVERT, VK_F10, 41014},
    {FVIRTKEY | FNOINVERT, VK_F11, 41015},
    {FVIRTKEY | FNOINVERT, VK_F12, kCmdSavePicture},
    {FVIRTKEY | FCONTROL | FNOINVERT, VK_F12, kCmdPostPicture},
    {FVIRTKEY | FALT | FNOINVERT, VK_RETURN, kCmdScreenMode},
    {FVIRTKEY | FALT | FNOINVERT, VK_F4, kCmdExit},
    {FVIRTKEY | FSHIFT | FNOINVERT, 'I', kCmdFpsOverlay},
};

}  // namespace

HMENU LoadMainMenu() {
  const HMENU bar = CreateMenu();
  const MenuLine* next = std::begin(kMenu151);
  // The outermost call has no kEnd of its own: the table's kPopup lines at this level become the
  // bar's entries, and it stops at the table's end.
  Build(bar, next, std::end(kMenu151));
  return bar;
}

HACCEL LoadMainAccelerators() {
  return CreateAcceleratorTableW(kAccelerators103, static_cast<int>(std::size(kAccelerators103)));
}

}  // namespace tovrane::shell
