// The import menu, and the switch of a slot menu to a menu of another kind.
#include "frontend/menus/import_menu.h"

#include "core/sound/sound_effect.h"
#include "frontend/menus/import_services.h"
#include "frontend/menus/menu_text.h"
#include "frontend/menus/message_box.h"
#include "frontend/menus/save_load_menus.h"
#include "frontend/menus/toplevel_process.h"
#include "gui/menu2/widgets/widgets.h"
#include "script/save/slot_files.h"
#include "script/save/slot_table.h"
#include "script/state/scene_state.h"
#include "tlib/language/localize.h"
#include "tlib/language/text_table.h"

namespace tovrane::frontend {
namespace {

// Lets the player pick one of another game's saves, and swaps an open slot menu for one of another
// kind. The slots are read from the save-source paths and judged by the import services; the
// choice travels in a small writer object that the menu shares with its caller, so it outlives the
// menu. A switch first checks that the new kind is allowed, then copies what the next menu needs,
// closes the old menu and opens the new one.
constexpr std::uint32_t kSaveForbiddenText = 50, kLoadForbiddenText = 51, kImportPromptText = 55;
constexpr std::uint32_t kInformationCaption = 238;
constexpr std::size_t kPromptUnits = 1024;
constexpr unsigned kNoticeType = 0;

// Whether the menu may become one of `kind`; when not, `refusal` may say why.
bool KindAllowed(const int kind, std::u16string& refusal) {
  const script::SceneSystemFlags& flags = script::scene_state().flags;
  switch (kind) {
    case save_load_menu_t::kLoad:
      if (flags.LoadEnable == 1) return true;
      refusal = GetLocalizedTextAt(SaveLoadTexts(), kLoadForbiddenText);
      return false;
    case save_load_menu_t::kSave:
      if (flags.SaveEnable == 1) return true;
      refusal = GetLocalizedTextAt(SaveLoadTexts(), kSaveForbiddenText);
      return false;
    case save_load_menu_t::kImportSource: return import_source_available(refusal);
    default: return false;
  }
}

std::shared_ptr<direct_import_menu_t> MakeImportMenu(const bool family, const std::uint16_t code_page,
                                                     const bool spare_flag, const int initial_page,
                                                     const int last_ordinary_page,
                                                     const menu2::GridT<int, int>* cursor) {
  auto menu = std::make_shared<direct_import_menu_t>(family, code_page, true, spare_flag, initial_page,
                                                     last_ordinary_page);
  // Set on each making and ahead of build, since the base is shared script state and not a member
  // of the menu.
  script::file_number_base = 1;
  menu->build(cursor);
  return menu;
}

}  // namespace

// ---- The import menu ---------------------------------------------------------------------------

bool fellow_menu_t::get_slot_info(const int slot, save_slot_info_t& info) {
  // The range is tested before the path is asked for, so a slot outside the table takes the same
  // way out as one without a path: `info` is reset, and nothing of an earlier slot stays in it.
  const std::u16string path = slot >= 0 && slot < script::kSlotCount ? script::source_slot_save_path(slot) : u"";
  if (path.empty()) {
    info = save_slot_info_t{};
    return false;
  }
  info = script::read_slot_record(path.c_str(), code_page);
  return info.used;
}

// port_menu_t is a virtual base, so this most derived class initialises it: the arguments given
// here count, and the fixed ones in the constructors of import_menu_t and fellow_menu_t are passed
// over.
direct_import_menu_t::direct_import_menu_t(const bool family_, const std::uint16_t code_page_, const bool carried_,
                                           const bool spare_flag_, const int initial_page,
                                           const int last_ordinary_page_)
    : port_menu_t(family_, code_page_, carried_, kImportSource, spare_flag_, initial_page, last_ordinary_page_) {}

// Lets go of the menu's own reference only; the one in the caller's deferred list keeps the writer
// alive until "Result" is written.
direct_import_menu_t::~direct_import_menu_t() { result.reset(); }

void direct_import_menu_t::build(const menu2::GridT<int, int>* cursor) {
  save_load_menu_t::build(cursor);
  // The value starts at -1, so a menu that closes without coming through execute still reports
  // that no slot was chosen.
  result = std::make_shared<variable_writer_t>("Result", -1);
  // "Result" is written when the last top-level menu has gone, after the listeners heard of it.
  if (caller) caller->deferred.push_back(result);
}

void direct_import_menu_t::execute(const int slot) {
  // Both values are set before close, which may be what sets off the writing of "Result". Slot 3
  // gives pending_load 3 and Result 3; slot -1 leaves pending_load as it was and gives Result -1.
  if (slot >= 0) pending_load = slot;
  if (result) result->value = slot >= 0 ? slot : -1;
  close(false);
}

std::u16string direct_import_menu_t::default_prompt() {
  const std::u16string source = import_source_title();
  // No source title means no prompt at all, instead of a sentence with a gap where the name
  // belongs.
  if (source.empty()) return {};
  return format_cut(kPromptUnits, GetLocalizedFormatAt(SaveLoadTexts(), kImportPromptText, "W"), source.c_str());
}

// The record read by get_slot_info is ignored here: a used slot can still be refused when the
// import cannot take it.
bool direct_import_menu_t::is_selectable(const int slot, const save_slot_info_t&) { return import_slot_usable(slot); }

bool direct_import_menu_factory(unsigned) {
  if (standalone_save_load_menu_open()) return false;
  open_toplevel_menu(MakeImportMenu(false, static_cast<std::uint16_t>(get_localize_info().codepage), false, -1, 0,
                                    nullptr));
  return true;
}

// ---- Switching kinds -----------------------------------------------------------------------------

bool save_load_menu_t::switch_kind(const int next_kind) {
  std::u16string refusal;
  if (!KindAllowed(next_kind, refusal)) {
    // A refusal without a text is only heard, while one with a text opens a notice on top. This
    // menu stays open either way, and false tells the caller that no switch took place.
    if (refusal.empty()) {
      PlaySoundEffect(u"se003");
      return false;
    }
    open_toplevel_menu(std::make_shared<messagebox_t>(
        family, refusal.c_str(), GetLocalizedTextAt(SystemTexts(), kInformationCaption), kNoticeType, nullptr));
    PlaySoundEffect(u"se001");
    return false;
  }
  // The "SystemMenu" process must not end between this menu and the next.
  const std::shared_ptr<toplevel_t> host_held = get_toplevel();
  const int page = current_page;
  const int ordinary_page = last_ordinary_page;
  const bool in_family = family;
  const bool carried_on = carried;
  const auto page_code = static_cast<std::uint16_t>(code_page);
  const bool spare = spare_flag;
  menu2::GridT<int, int> cursor{0, 0};
  // This refers into the old menu, so the cursor is copied out of it before the close; `at` then
  // points to the local copy, or is null when there was no grid.
  const menu2::menu2_ptr& grid = current_grid();
  const bool has_cursor = grid != nullptr;
  if (grid) cursor = grid->GetCursor();
  const menu2::GridT<int, int>* const at = has_cursor ? &cursor : nullptr;
  // This menu may be gone once it closes: nothing of it is used afterwards.
  close(false);
  toplevel_menu_ptr next;
  switch (next_kind) {
    case kLoad: next = make_load_menu(in_family, carried_on, page, ordinary_page, at, spare); break;
    // The save menu opens on the last ordinary page, the other two kinds on the page now shown:
    // from page 5 with last ordinary page 3, saving starts on 3 and loading on 5.
    case kSave: next = make_save_menu(in_family, carried_on, ordinary_page, ordinary_page, at, spare); break;
    // KindAllowed lets only three kinds through, so the default can only be the import source.
    default: next = MakeImportMenu(in_family, page_code, false, page, ordinary_page, at); break;
  }
  open_toplevel_menu(next);
  menu2::CWidgets::instance().force_pointer_event = 1;
  PlaySoundEffect(u"se001");
  return true;
}

}  // namespace tovrane::frontend
