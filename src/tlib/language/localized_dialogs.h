// Localised dialogs and menus: the program's dialogs and window menus carry their own texts;
// at run time the current language document replaces them, a dialog's caption and control
// texts from its member "dialog", a menu's item texts from its member "menu". A missing
// document, section or entry leaves the resource's texts alone.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/kernel/types.h"
#include "platform/windows/menus.h"
#include "tlib/fonts/font_description.h"

// What "dialog"."<name>" (or a pair table read directly) gives.
struct DialogTexts {
  std::int32_t height = 0;
  bool has_height = false;
  std::u16string caption;
  std::map<std::int32_t, std::u16string> texts;  // control id -> text
};

// direct false: the object section.name with "height", "caption" and "table"; direct true:
// the pair table section.name straight into the texts.
void ReadDialogTexts(DialogTexts& out, const char* section, bool direct, const char* name);
// The pair array object.member, [id, text, id, text, ...]; an odd count is logged with the
// member's and the section's names and the complete pairs still count.
void ReadPairTable(DialogTexts& out, const nlohmann::json& object, const char* member, const char* section);
// The dialog's text font: the language's dialogbox face; its height is the texts' "height",
// else the dialog font's cell height at 96 DPI, else 15.
void GetDialogFont(FontDescription& out, HWND dialog, const DialogTexts& texts);
// Texts of "dialog"."<name>" applied to the dialog (which may be null), then its font.
void LocalizeDialog(FontDescription& out, HWND dialog, const char* name);
void ApplyDialogTexts(FontDescription& out, HWND dialog, const DialogTexts& texts);

// The item of a parent menu through which a menu hangs.
struct MenuParentItem {
  HMENU menu;
  UINT position;
};
// Applies "menu"."<name>" to the menu; returns the menu.
HMENU load_menu_text_resource(HMENU menu, const char* name);
void ApplyMenuTexts(const MenuParentItem& parent, HMENU menu, const nlohmann::json& description, const char* name);
// The text of a menu item from a UTF-8 document value; false for a null menu or a value that
// is not a string.
BOOL SetMenuItemText(HMENU menu, UINT item, BOOL by_position, const nlohmann::json& value);
