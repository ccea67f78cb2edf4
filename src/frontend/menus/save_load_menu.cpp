// The slot menu's construction, its widgets, its pages and edit operations, and the marks of the
// newest saves.
#include "frontend/menus/save_load_menu.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <utility>

#include "device/d3d/d3d_application.h"
#include "frontend/menus/menu_text.h"
#include "frontend/menus/save_load_appearances.h"
#include "frontend/menus/slot_view.h"
#include "gui/menu2/base/global_lock.h"
#include "gui/menu2/menu/menu_item_helpers.h"
#include "gui/menu2/base/screen.h"
#include "gui/menu2/widgets/widgets.h"
#include "platform/kernel/datetime.h"
#include "script/save/slot_description.h"
#include "script/save/slot_files.h"
#include "script/state/scene_state.h"
#include "tlib/fonts/font_description.h"
#include "tlib/language/text_table.h"

namespace tovrane::frontend {
namespace {

// Texts of the system table (commands) and of the save and load table.
constexpr std::uint32_t kSaveText = 120, kLoadText = 121, kBackText = 226;
// The tab, edit and prompt numbers are bases of consecutive runs: page 3 reads text 13, edit item
// 2 reads 35, and operation 5 reads prompt 41. The tables must keep these runs unbroken.
constexpr std::uint32_t kFirstTabText = 10, kTabFormat = 23, kMenuCaptionText = 28, kAutoTabText = 29,
                        kInterruptTabText = 30, kFirstEditText = 34, kFirstPromptText = 37;
constexpr std::size_t kTabLabelUnits = 256;

// The constructor raises this count and the destructor lowers it. As a function's static it is set
// to 0 before its first use, whatever the order in which other globals are set up.
int& LiveMenus() {
  static int count = 0;
  return count;
}

std::u16string MenuSystemText(const std::uint32_t number) { return GetLocalizedTextAt(SystemTexts(), number); }
std::u16string SaveLoadText(const std::uint32_t number) { return GetLocalizedTextAt(SaveLoadTexts(), number); }

// The default case serves the export destination and also catches an unknown kind.
const char16_t* CaptionPictureName(const int kind) {
  switch (kind) {
    case save_load_menu_t::kLoad: return u"load";
    case save_load_menu_t::kSave: return u"save";
    case save_load_menu_t::kImportSource: return u"import_src";
    case save_load_menu_t::kExportSource: return u"export_src";
    default: return u"export_dest";
  }
}

menu2::font_ptr SharedFont(const int height) {
  menu2::font_ptr font;
  menu2::get_shared_font(font, {height, menu2::kInterfaceTextFontRole, 0, 1, 0, kDrawIgnoreColourTags});
  return font;
}

// The edit item of an operation: copy for 1 and 4, move for 2 and 5, delete for 3.
int EditNumberOf(const int operation) {
  if (operation == kOperationCopySource || operation == kOperationCopyDestination) return kOperationCopySource;
  if (operation == kOperationMoveSource || operation == kOperationMoveDestination) return kOperationMoveSource;
  // With no operation running the result is -1, which equals none of the edit items' numbers 1 to
  // 3, so none is highlighted.
  return operation == kOperationDelete ? kOperationDelete : -1;
}

// Items such as the caption carry no number in their data; the type check gives them -1 instead of
// reading an integer that isn't there.
int MenuItemNumber(const menu2::CMenu2Item& item) {
  return item.data.is_integer() ? static_cast<int>(item.data.integer()) : -1;
}

// The widget first in the order of another's group: the one with the focus there.
menu2::CWidget* FirstOfGroup(const menu2::CWidget& member) {
  // The lock covers both the sort and the walk. Sorting first matters because the answer is simply
  // the first entry found with the member's group; null means that the group has no entry.
  const menu2::global_lock_scope_t lock;
  menu2::CWidgets& registry = menu2::CWidgets::instance();
  registry.SortIfDirty();
  for (const auto& entry : registry.entries)
    if (entry.item && entry.item->group == member.group) return entry.item;
  return nullptr;
}

// After 4294967295 the revision goes to 1, not 0, so a raised revision is never zero.
void BumpRevision(menu2::CMenu2Item& item) {
  item.revision = item.revision == std::numeric_limits<std::uint32_t>::max() ? 1 : item.revision + 1;
}

layout_input_t LayoutInput(const unsigned page_count) {
  layout_input_t input;
  input.scale = menu2::ScreenScale();
  // Without an application or a device the offsets stay 0, and the layout is placed at the back
  // buffer's corner.
  if (const D3DApplication* const app = GetD3DApplication(); app && app->device) {
    input.offset_x = static_cast<float>(app->view_rect.left);
    input.offset_y = static_cast<float>(app->view_rect.top);
  }
  input.screen_width = static_cast<float>(menu2::ScreenSize(0));
  input.page_count = page_count;
  // This height must match the column font height worked out in make_save_load_layout, as the
  // units measured here are multiplied by that height there. At scale 1 both are 22.5 rounded to
  // 23.
  const menu2::font_ptr column_font = SharedFont(static_cast<int>(layout_round(18 * 1.25 * input.scale)));
  input.command_units = measure_text_units(column_font.get(), {MenuSystemText(kSaveText), MenuSystemText(kLoadText)});
  input.edit_units = measure_text_units(column_font.get(), {SaveLoadText(kFirstEditText), SaveLoadText(kFirstEditText + 1),
                                                            SaveLoadText(kFirstEditText + 2)});
  return input;
}

}  // namespace

int live_slot_menu_count() { return LiveMenus(); }

// Wraps a member function or a callable taking the menu first into a callback for a widget. It
// captures a copy of link_, not the menu itself, so a callback that outlives the menu finds a null
// pointer and returns a default Result. The return type is deduced, so this definition must stay
// ahead of its first use in the file.
template <class Result, class Call>
auto save_load_menu_t::linked(Call call) const {
  return [link = link_, call](auto&&... args) -> Result {
    save_load_menu_t* const self = link->menu;
    if (!self) return Result();
    // The callback may close the menu: it lives until the call ends.
    const std::shared_ptr<toplevel_menu_t> hold = self->weak_from_this().lock();
    return std::invoke(call, *self, std::forward<decltype(args)>(args)...);
  };
}

// The initialisers run in the order in which the class declares its members, not in the order
// written here. So destination, foreign and interrupt_pages must be declared before the members
// worked out from them. A save or export destination menu gets 10 pages, an import source 11, and
// a load or export source menu 12.
save_load_menu_t::save_load_menu_t(const bool family_, const std::uint16_t code_page_, const bool carried_,
                                   const int kind_, const bool spare_flag_, const int initial_page,
                                   const int last_ordinary_page_)
    : toplevel_menu_t(family_),
      kind(kind_),
      destination(kind_ == kSave || kind_ == kExportDestination),
      carried(carried_),
      foreign(kind_ == kImportSource || kind_ == kExportDestination),
      code_page(code_page_),
      description_variant(foreign ? script::kSourceSlotDescription : script::kOwnSlotDescription),
      interrupt_slots(foreign ? 0 : 1),
      interrupt_pages(foreign ? 0 : 1),
      page_count(destination ? 10u : 11u + static_cast<unsigned>(interrupt_pages)),
      spare_flag(spare_flag_),
      current_page(initial_page),
      last_ordinary_page(last_ordinary_page_) {
  ++LiveMenus();
  script::file_number_base = 1;
  // Needs page_count, which sets the tab width; build later shifts the caption's place in this
  // same layout.
  layout = make_save_load_layout(LayoutInput(page_count));
  const script::SceneSystemFlags& flags = script::scene_state().flags;
  // The flag asked for is that of the opposite command: a load menu may turn into a save menu only
  // if saving is enabled, and the reverse. The next line also requires family and rules out the
  // import and export kinds.
  const bool other_allowed = kind == kLoad ? flags.SaveEnable == 1 : flags.LoadEnable == 1;
  switch_allowed = (kind == kLoad || kind == kSave) && family && other_allowed;
  // The entries start out null; select_page makes a page's grid when that page is first shown.
  page_menus.resize(page_count);
}

save_load_menu_t::~save_load_menu_t() {
  // A widget may outlive the menu in the toolkit's hands (a callback that closed the menu): its
  // callbacks reach the menu no more.
  link_->menu = nullptr;
  page_menus.clear();
  caption_menu.reset();
  command_menu.reset();
  edit_menu.reset();
  slot_views.clear();
  // Only the last menu to go resets the number base; closing one of two leaves it alone.
  if (--LiveMenus() == 0) script::file_number_base = 1;
}

std::u16string save_load_menu_t::default_prompt() { return {}; }

// ---- Building ----------------------------------------------------------------------------------

void save_load_menu_t::prepare_fonts_and_pictures() {
  grid_font = SharedFont(layout.grid_font);
  strip_font = SharedFont(layout.strip_font);
  command_font = SharedFont(layout.command_font);
  edit_font = SharedFont(layout.measure_font);
  prompt_font = SharedFont(layout.prompt_font);
  for (int field = 0; field < kFieldCount; ++field) field_fonts[field] = SharedFont(layout.field_fonts[field]);
  new_picture = menu2::LoadFramePicture(u"new");
  quick_picture = menu2::LoadFramePicture(u"quick");
  caption_picture = menu2::LoadFramePicture(CaptionPictureName(kind));
  // Until here caption_x is the middle of the space left of the frame; half the scaled picture
  // width turns it into the picture's left edge. A middle of 127.5 and a picture 200 wide at scale
  // 1 give 27.5. The shift is made in place, so it may run only once per layout.
  if (caption_picture) layout.caption_x -= static_cast<float>(caption_picture->image_width) * layout.s / 2.0f;
  // A foreign menu has no edit column either, so its bin picture and rectangle are left unset.
  if (!foreign) bin_picture = menu2::LoadFramePicture(u"bin");
  if (bin_picture) {
    const float w = static_cast<float>(bin_picture->image_width) * layout.s;
    const float h = static_cast<float>(bin_picture->image_height) * layout.s;
    // The bin is set half its width right of bin_x and half its height above bin_y. At s = 1
    // without offsets, bin_x is 1171 and bin_y 657, so a picture of 64 x 64 gets the rectangle
    // 1203, 625, 1267, 689.
    const int left = static_cast<int>(layout.bin_x + w / 2.0f), top = static_cast<int>(layout.bin_y - h / 2.0f);
    bin_rect = {left, top, static_cast<int>(static_cast<float>(left) + w), static_cast<int>(static_cast<float>(top) + h)};
  }
}

menu2::menu2_ptr save_load_menu_t::make_widget(
    const float x, const float y, const float w, const float h,
    std::function<void(menu2::CMenu2&, bool, const menu2::GridT<int, int>*, bool)> on_decide) {
  const float position[2] = {x, y};
  const float size[2] = {w, h};
  // Has to be read before the widget is made, because afterwards the new widget could be the first
  // of the group itself.
  menu2::CWidget* const focused = FirstOfGroup(*menu);
  menu2::menu2_ptr widget = menu2::make_menu2_ptr(position, size, std::move(on_decide));
  menu2::CWidgets::instance().JoinGroup(widget.get(), menu.get());
  // A new widget joins the registry at its front; the focus stays where it was.
  if (focused) menu2::CWidgets::instance().MoveToFront(focused);
  // The sizes handed in already contain the display scale, so the frame is not to be scaled again.
  if (widget->frame_appearance) widget->frame_appearance->SetScale(1.0f);
  return widget;
}

void save_load_menu_t::build_caption() {
  const float size[2] = {layout.frame_w, layout.frame_h};
  caption_menu = make_widget(layout.frame_x, layout.frame_y, layout.frame_w, layout.frame_h, {});
  // The same appearance is kept in a local variable because its border is measured further down,
  // once the widget has it.
  auto frame = std::make_shared<frame_appearance_t>(size, *this);
  frame->SetScale(1.0f);
  frame->SetAlpha(1.0f);
  caption_menu->frame_appearance = frame;
  caption_menu->SetFont(strip_font);
  caption_menu->GetCurrentItems().push_back(
      menu2::menu_item_construct(kCaptionItemFlags, SaveLoadText(kMenuCaptionText), kHighlightColour, any::CAny()));
  caption_menu->show_cursor = 0;
  caption_menu->post_draw = linked(&save_load_menu_t::draw_caption);
  caption_menu->flags |= menu2::kRemeasure;
  menu2::draw_param_t at(layout.frame_x, layout.frame_y, 1.0f, 1.0f);
  const menu2::rect_f outer = frame->GetOuterRect(at), inner = frame->GetRect(at);
  // The difference between outer and inner width is the left and right border together; the
  // caption moves left by half of it. A frame 24 pixels wider outside than inside moves a caption
  // at 27.5 to 15.5, which the next line rounds to 16. Rounding comes last so that the fractions
  // of both shifts count.
  layout.caption_x -= ((outer.right - outer.left) - (inner.right - inner.left)) / 2.0f;
  layout.caption_x = layout_round(layout.caption_x);
  layout.caption_y = layout_round(layout.caption_y);
}

void save_load_menu_t::build_columns() {
  // Uses the final, rounded caption_y, so build_caption must have run. At s = 1 the caption lies
  // at 20 and the gap is 52: a picture 60 high puts the column at 132. Without a picture the
  // column starts level with the frame.
  const float y = caption_picture ? layout.caption_y + static_cast<float>(caption_picture->image_height) + layout.caption_gap
                                  : layout.command_y;
  command_menu = make_widget(layout.command_x, y, menu2::kAutoSize, menu2::kAutoSize,
                             linked(&save_load_menu_t::on_command_decide));
  command_menu->SetFont(command_font);
  const int own = destination ? kCommandSave : kCommandLoad;
  // When switching is refused, the save and load rows both take the refused flags. The menu's own
  // command keeps its highlight and the other one turns grey.
  const std::uint32_t flags = switch_allowed ? kColumnItemFlags : kRefusedColumnItemFlags;
  const std::uint32_t other_colour = switch_allowed ? kPlainColour : kGreyColour;
  auto& commands = command_menu->GetCurrentItems();
  // This order fixes the rows, save 0 and load 1, with back following as row 2; the starting
  // cursor below relies on it.
  for (const int number : {kCommandSave, kCommandLoad}) {
    const std::u16string label = MenuSystemText(number == kCommandSave ? kSaveText : kLoadText);
    commands.push_back(menu2::menu_item_construct(flags, label, number == own ? kHighlightColour : other_colour,
                                                  any::CAny(number)));
  }
  commands.push_back(menu2::menu_item_construct(kColumnItemFlags, MenuSystemText(kBackText), kPlainColour,
                                                any::CAny(kCommandBack)));
  // The cursor starts on the command that would switch the menu, row 1 in a save menu and row 0 in
  // a load menu. If no switch is allowed it starts on back, as it does in the import and export
  // kinds.
  const int other_row = own == kCommandSave ? 1 : 0;
  command_menu->SetCursorPos({0, switch_allowed ? other_row : 2}, false);
  command_menu->input_map = linked<menu2::Input_ID>(&save_load_menu_t::on_command_input);
  command_menu->draw_item = linked(&save_load_menu_t::draw_command_item);
  command_menu->post_draw = linked(&save_load_menu_t::draw_drag_ghost);
  command_menu->flags |= menu2::kRemeasure;
  // Leaves edit_menu null for foreign slots, which is why recolour_edit_items tests it.
  if (foreign) return;
  edit_menu = make_widget(layout.edit_x, layout.edit_y, menu2::kAutoSize, menu2::kAutoSize,
                          linked(&save_load_menu_t::on_edit_decide));
  edit_menu->SetFont(edit_font);
  auto& edits = edit_menu->GetCurrentItems();
  // The item numbers are the operation numbers 1 to 3, so EditNumberOf can be compared with them
  // directly, and number - 1 picks texts 34 to 36.
  for (int number = kOperationCopySource; number <= kOperationDelete; ++number)
    edits.push_back(menu2::menu_item_construct(kColumnItemFlags, SaveLoadText(kFirstEditText + number - 1), kPlainColour,
                                               any::CAny(number)));
  edit_menu->input_map = linked<menu2::Input_ID>(&save_load_menu_t::on_edit_input);
  edit_menu->draw_item = linked(&save_load_menu_t::draw_edit_item);
  edit_menu->post_draw = linked(&save_load_menu_t::draw_drag_ghost);
  edit_menu->flags |= menu2::kRemeasure;
}

void save_load_menu_t::build_tab_strip() {
  // The strip is the toplevel menu's own widget, set up again here, not a new one from
  // make_widget. The page grids, caption and columns join its group.
  menu->position[0] = layout.strip_x;
  menu->position[1] = layout.strip_y;
  menu->SetSize(layout.strip_w, layout.tab_h);
  menu->SetCellSize(static_cast<float>(layout.tab_w), layout.tab_h);
  // Each page is a group holding a single tab, so a tab's cell is {page, 0}; tab_item and the
  // starting cursor in build count on this.
  menu->SetGroupCount(static_cast<int>(page_count));
  menu->SetFont(strip_font);
  menu->SetCursorAppearance(std::make_shared<cursor_appearance_t>());
  // The cast gives null for another kind of frame or for none, and the corner settings are then
  // skipped.
  if (auto* const frame = dynamic_cast<menu2::CStandardFrameAppearance*>(menu->frame_appearance.get())) {
    frame->corner_width = 18;
    frame->corner_height = 18;
    frame->inset_left = frame->inset_top = frame->inset_right = frame->inset_bottom = menu2::CStandardFrameAppearance::kUnset;
    frame->dirty = 1;
  }
  // The caption's frame with its tab lines frames the strip: a second border is not drawn.
  menu->frame_enabled = 0;
  const char16_t* const format = GetLocalizedFormatAt(SaveLoadTexts(), kTabFormat, "W");
  for (unsigned page = 0; page < page_count; ++page) {
    std::u16string label;
    // Pages 0 to 9 put their text into the localized format, page 0 using text 10; the automatic
    // and interrupt pages use a text as it stands.
    if (page < 10) label = format_cut(kTabLabelUnits, format, SaveLoadText(kFirstTabText + page).c_str());
    else label = SaveLoadText(page == kAutoPage ? kAutoTabText : kInterruptTabText);
    menu2::CMenu2Item tab(kTabFlags, std::move(label), any::CAny(static_cast<int>(page)));
    tab.color_active = tab.color_inactive = kPlainColour;
    tab.color_unfocused = 0xff7f7f7f;
    menu->SetCurrentGroup(static_cast<int>(page));
    menu->GetCurrentItems().push_back(std::move(tab));
  }
  // The loop leaves the last page's group current, so the first is chosen again.
  menu->SetCurrentGroup(0);
  menu->on_cursor = linked(&save_load_menu_t::on_tab_cursor_moved);
  menu->on_tick = linked(&save_load_menu_t::on_advance);
  menu->input_map = linked<menu2::Input_ID>(&save_load_menu_t::on_tab_input);
  menu->draw_item = linked(&save_load_menu_t::draw_tab_item);
  menu->flags |= menu2::kRemeasure | menu2::kRelayout;
}

// Builds the widgets and shows the first page. The order matters: the slot table is refreshed
// before slots are read, fonts and pictures come before the widgets that use them, the caption is
// placed before the columns that hang below it, and the tabs exist before select_page colours one.
void save_load_menu_t::build(const menu2::GridT<int, int>* const cursor) {
  script::refresh_slot_table(true);
  key_latch.fill(true);
  prepare_fonts_and_pictures();
  build_caption();
  build_columns();
  build_tab_strip();
  if (menu->IsEnabled()) menu2::CWidgets::instance().MoveToFront(menu.get());
  sync_item_colours(*menu);
  // Must come before the first grid is made, because make_page_grid reads newest_slot and
  // newest_auto to mark its slots.
  const int newest_page = find_newest();
  const bool given = current_page >= 0 && static_cast<unsigned>(current_page) < page_count;
  // The newest save may lie on a page that this menu lacks: in a save menu with 10 pages, a newest
  // interrupt save is clamped to page 9.
  const int start = std::min(given ? current_page : newest_page, static_cast<int>(page_count) - 1);
  // With current_page still equal to start, select_page would return early with a null grid; -1
  // makes it build the page and leaves no earlier page to hide.
  current_page = -1;
  const menu2::menu2_ptr grid = select_page(start);
  // Without a valid starting page the focus goes to the grid and the tab cursor to its page. With
  // one, as when a caller hands over a page, the command column gets the focus instead.
  if (!given) {
    if (grid) grid->Activate();
    menu->SetCursorPos({start, 0}, false);
  } else {
    command_menu->Activate();
  }
  // Comes after the grid is made, as its cells do not exist earlier; a null cursor leaves the
  // grid's own position.
  if (cursor && grid) grid->SetCursorPos(*cursor, false);
  prompt = default_prompt();
}

// ---- Colours -------------------------------------------------------------------------------------

void save_load_menu_t::sync_item_colours(menu2::CMenu2& widget) {
  // The revision rises even if the colours already agree, unlike in set_item_colour. Both the
  // groups and the fixed group are covered, so callers need only set color_active beforehand.
  const auto sync = [](menu2::CMenu2Item& item) {
    item.color_inactive = item.color_active;
    BumpRevision(item);
  };
  for (menu2::CMenu2::group_t& group : widget.groups)
    for (menu2::CMenu2Item& item : group.items) sync(item);
  for (menu2::CMenu2Item& item : widget.fixed_group) sync(item);
}

void save_load_menu_t::set_item_colour(menu2::CMenu2Item& item, const std::uint32_t colour) {
  item.color_active = colour;
  // An item already in this colour keeps its revision, so repeated calls do not mark it as
  // changed.
  if (item.color_inactive == colour) return;
  item.color_inactive = colour;
  BumpRevision(item);
}

menu2::CMenu2Item* save_load_menu_t::tab_item(const int page) { return menu->GetItem({page, 0}); }

void save_load_menu_t::recolour_edit_items() {
  if (!edit_menu) return;
  // Both steps of a copy or move highlight the same item: operations 1 and 4 both light up copy.
  const int running = EditNumberOf(operation);
  for (menu2::CMenu2Item& item : edit_menu->GetCurrentItems())
    item.color_active = MenuItemNumber(item) == running ? kHighlightColour : kPlainColour;
  sync_item_colours(*edit_menu);
}

// ---- Pages -------------------------------------------------------------------------------------

menu2::menu2_ptr save_load_menu_t::make_page_grid(const int page) {
  // The lambdas capture the page number because a slot callback gets only the widget and a cell.
  // Going through linked, they are still cut off when the menu dies.
  menu2::menu2_ptr grid = make_widget(
      layout.grid_x, layout.grid_y, layout.grid_w, layout.grid_h,
      linked([page](save_load_menu_t& self, menu2::CMenu2& widget, const bool confirmed,
                    const menu2::GridT<int, int>* position,
                    const bool alternate) { self.on_slot_decide(page, widget, confirmed, position, alternate); }));
  // Columns are the grid's groups and rows the items in them, so a cursor reads {column, row}.
  grid->SetGroupCount(columns);
  grid->SetCellSize(layout.item_w, layout.item_h);
  grid->SetFont(grid_font);
  grid->SetCursorAppearance(std::make_shared<cursor_appearance_t>());
  if (grid->frame_appearance) grid->frame_appearance->SetAlpha(1.0f);
  // The caption's frame with its divider and row lines frames the grid: a second border is not drawn.
  grid->frame_enabled = 0;
  grid->input_map = linked<menu2::Input_ID>(
      [page](save_load_menu_t& self, menu2::CMenu2& widget, const menu2::Input_ID input, const bool repeated,
             const bool from_pointer, const bool walked) {
        return self.on_slot_input(page, widget, input, repeated, from_pointer, walked);
      });
  grid->draw_item = linked(&save_load_menu_t::draw_slot_item);
  grid->post_draw = linked(&save_load_menu_t::draw_drag_ghost);
  for (int column = 0; column < columns; ++column) {
    grid->SetCurrentGroup(column);
    for (int row = 0; row < rows; ++row) {
      // Slots run down one column before the next: with five rows, page 2, column 1, row 3 is slot
      // 20 + 5 + 3 = 28.
      const int slot = page * 10 + column * rows + row;
      // Slot 0 is tested first and so keeps its quick mark. The newest marks may be -1, which no
      // slot equals.
      const std::int16_t view_kind = slot == 0 ? kSlotQuick
                                     : slot == newest_slot || slot == newest_auto ? kSlotNew
                                                                                  : kSlotOrdinary;
      make_slot_view(*grid, slot, view_kind);
    }
  }
  grid->SetCurrentGroup(0);
  grid->flags |= menu2::kRemeasure;
  // A grid made while a slot is dragged leaves the pointer in the player's hand.
  if (dragged_slot >= 0) grid->warp_request = menu2::kWarpNone;
  return grid;
}

// Shows a page and hides the one before, returning its grid. The reference points into page_menus,
// or to a lasting null pointer when no page is shown, so it follows later changes to that entry;
// copy it to hold on to a grid.
const menu2::menu2_ptr& save_load_menu_t::select_page(const int page) {
  static const menu2::menu2_ptr none;
  const auto current = [this]() -> const menu2::menu2_ptr& {
    return current_page >= 0 && static_cast<unsigned>(current_page) < page_count
               ? page_menus[static_cast<std::size_t>(current_page)]
               : none;
  };
  // A page out of range changes nothing and returns the grid shown now, so a caller can't tell a
  // refusal from a repeated choice by the result.
  if (page == current_page || page < 0 || static_cast<unsigned>(page) >= page_count) return current();
  if (const menu2::menu2_ptr& shown = current()) {
    shown->visible = 0;
    if (menu2::CMenu2Item* const tab = tab_item(current_page)) set_item_colour(*tab, kPlainColour);
  }
  current_page = page;
  // The automatic and interrupt pages, 10 and up, leave the remembered page as it was.
  if (page < 10) last_ordinary_page = page;
  menu2::menu2_ptr& grid = page_menus[static_cast<std::size_t>(page)];
  // A hidden grid is kept and shown again later with its cursor; set_operation is what discards
  // the grids.
  if (!grid) grid = make_page_grid(page);
  sync_item_colours(*grid);
  grid->visible = 1;
  // Unlike set_item_colour, this raises the tab's revision even if the tab is already highlighted.
  if (menu2::CMenu2Item* const tab = tab_item(page)) {
    tab->color_active = kHighlightColour;
    tab->color_inactive = kHighlightColour;
    BumpRevision(*tab);
  }
  return grid;
}

// Changes the running edit operation and makes the shown grid anew. It returns false, with nothing
// touched, only if the operation is the same, force is off and no source is given. Force also
// discards the slot views and searches for the newest saves again.
bool save_load_menu_t::set_operation(const int next, const bool force, const int source) {
  if (next == operation && !force && source == -1) return false;
  operation = next;
  operation_source = source;
  // A slot or load still pending belongs to the previous operation and is dropped with it.
  pending_slot = pending_load = -1;
  prompt = next == kOperationNone ? default_prompt() : SaveLoadText(kFirstPromptText + static_cast<std::uint32_t>(next) - 1);
  recolour_edit_items();
  if (force) {
    slot_views.clear();
    // Has to precede the new grid, which takes its new marks from this search.
    find_newest();
  }
  const int page = current_page;
  menu2::GridT<int, int> cursor{0, 0};
  bool had_focus = false;
  // The page is already current, so this call only fetches its grid. Cursor and focus are read now
  // because the grid is dropped below.
  if (const menu2::menu2_ptr shown = page >= 0 ? select_page(page) : nullptr) {
    cursor = shown->GetCursor();
    had_focus = shown->IsGroupTop();
  }
  // Without -1 the select_page call below would take the page for the one shown and return its
  // emptied entry.
  current_page = -1;
  // The hidden pages go too, so each is made afresh when next chosen and does not keep items from
  // before the change.
  for (menu2::menu2_ptr& grid : page_menus) grid.reset();
  if (const menu2::menu2_ptr& grid = select_page(page)) {
    grid->SetCursorPos(cursor, false);
    // The player keeps the grid in hand when it is made again.
    if (had_focus) grid->Activate();
  }
  return true;
}

// Finds the newest ordinary or interrupt save and, separately, the newest automatic one, and
// returns the page of the former, or 0 if there is none. The automatic save never decides the
// page.
int save_load_menu_t::find_newest() {
  newest_slot = newest_auto = -1;
  int page = 0;
  FILETIME newest{};
  save_slot_info_t info;
  const auto consider = [&](const int slot, int& mark) {
    // Only a strictly later time wins, so of two saves with equal times the lower slot in the run
    // keeps the mark. The starting time is zero, so a used slot with a zero time is passed over.
    if (!get_slot_info(slot, info) || !info.used || CompareFileTime(&info.time, &newest) <= 0) return false;
    newest = info.time;
    mark = slot;
    return true;
  };
  // Begins at 1 because slot 0 is the quick slot, which has a mark of its own. A newest save in
  // slot 37 gives page 3.
  for (int slot = 1; slot < script::kManualSlotEnd; ++slot)
    if (consider(slot, newest_slot)) page = slot / 10;
  // The time carries on from the loop above, so an interrupt save takes the mark only if it is
  // later than the ordinary ones. With foreign slots interrupt_slots is 0 and the loop does not
  // run.
  for (int slot = script::kInterruptSlot; slot < script::kInterruptSlot + interrupt_slots; ++slot)
    if (consider(slot, newest_slot)) page = 10 + auto_pages + (slot - script::kInterruptSlot) / 10;
  // Cleared so that automatic saves are compared only with each other; otherwise a later ordinary
  // save would leave them unmarked.
  newest = FILETIME{};
  for (int slot = script::kAutoSlotFirst; slot < script::kAutoSlotFirst + auto_slots; ++slot) consider(slot, newest_auto);
  return page;
}

}  // namespace tovrane::frontend
