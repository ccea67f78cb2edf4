// What the "SystemMenu" process freezes and puts back: the framed menus (dimmed and locked), the
// focus holder that keeps the widgets below out of input and drawing, the text boxes (hidden)
// and the sprite animations (stopped). Everything is recorded by pointer and put back only while
// its object is still listed: objects that went meanwhile are skipped, new ones are not touched.
#include <algorithm>

#include "core/sprite/sprite.h"
#include "core/sprite/sprite_list.h"
#include "device/ui/balloon.h"
#include "frontend/menus/toplevel_process.h"
#include "gui/framed/framed_menu_state.h"
#include "gui/menu2/base/global_lock.h"
#include "gui/menu2/widgets/widgets.h"

namespace tovrane::frontend {
namespace {

constexpr std::uint32_t kFrozenMenuFlags = framed_menu::kCursorFixed;  // 0x8002
constexpr std::uint32_t kSpriteShown = 0x1;

bool MenuOpen(const CMenu* const menu) { return framed_menu::IsOpen(menu); }

std::int32_t Sign(const std::uint32_t flags, const std::uint32_t bit) { return (flags & bit) ? -1 : 1; }

void PutFlag(std::uint32_t& flags, const std::uint32_t bit, const std::int32_t sign) {
  flags = sign < 1 ? flags | bit : flags & ~bit;
}

// An item's colour word: the framed menus keep it in the item's value (white, -1, unless given).
std::uint32_t& ItemColour(CMenu::Item& item) { return reinterpret_cast<std::uint32_t&>(item.value); }

}  // namespace

void toplevel_t::dim_framed_menus() {
  // A copy: nothing here closes menus, but the list is the toolkit's.
  const std::list<CMenu*> open = CMenu::OpenMenus();
  for (CMenu* const menu : open) {
    framed_menu_record_t& record = saved_menus[menu];
    if (record.saved || !MenuOpen(menu)) continue;
    record.menu = menu;
    record.flag_2_sign = Sign(menu->flags, framed_menu::kNoCursor);
    record.flag_8000_sign = Sign(menu->flags, framed_menu::kInactive);
    menu->flags |= kFrozenMenuFlags;
    for (const std::unique_ptr<CMenu::Item>& item : menu->items) {
      if (!item) continue;
      std::uint32_t& colour = ItemColour(*item);
      record.item_colours[item.get()] = colour;
      colour = ((colour >> 1) & 0x7F7F7F) | (colour & 0xFF000000);
    }
    record.saved = true;
  }
}

void toplevel_t::restore_framed_menus() {
  CMenu* last_dimmed = nullptr;
  const std::list<CMenu*> open = CMenu::OpenMenus();
  for (CMenu* const menu : open) {
    const auto found = saved_menus.find(menu);
    if (found == saved_menus.end() || !found->second.saved) continue;
    const framed_menu_record_t& record = found->second;
    PutFlag(menu->flags, framed_menu::kNoCursor, record.flag_2_sign);
    PutFlag(menu->flags, framed_menu::kInactive, record.flag_8000_sign);
    for (const std::unique_ptr<CMenu::Item>& item : menu->items) {
      if (!item) continue;
      const auto colour = record.item_colours.find(item.get());
      if (colour != record.item_colours.end()) ItemColour(*item) = colour->second;
    }
    last_dimmed = menu;
  }
  if (!MenuOpen(saved_active_menu)) saved_active_menu = last_dimmed;
  saved_menus.clear();
  if (!MenuOpen(saved_active_menu)) return;
  saved_active_menu->Activate();
  framed_menu::State().blink_clock = 0.0;
  framed_menu::ResetBalloon();
}

void toplevel_t::make_focus_holder() {
  const menu2::global_lock_scope_t lock;
  focus_holder = menu2::make_menu2_ptr(menu2::kAutoPair, menu2::kAutoPair);
  focus_holder->visible = 0;
  focus_holder->active = 0;
  menu2::CWidgets& registry = menu2::CWidgets::instance();
  registry.NewTopGroup(focus_holder.get());
  registry.draw_floor_group = focus_holder->group;
}

void toplevel_t::release_focus_holder() {
  const menu2::global_lock_scope_t lock;
  menu2::CWidgets::instance().draw_floor_group = 0;
  focus_holder.reset();
}

void toplevel_t::hide_text_boxes() {
  for (CBalloon* const box : CBalloon::List()) {
    saved_text_boxes[box] = (box->flags & kBalloonOwnerDrawn) == 0;
    box->flags |= kBalloonOwnerDrawn;
  }
}

void toplevel_t::restore_text_boxes() {
  for (CBalloon* const box : CBalloon::List()) {
    const auto found = saved_text_boxes.find(box);
    if (found == saved_text_boxes.end()) continue;
    box->flags = found->second ? box->flags & ~kBalloonOwnerDrawn : box->flags | kBalloonOwnerDrawn;
  }
  saved_text_boxes.clear();
}

void toplevel_t::stop_sprites() {
  for (ISprite* const sprite : SpriteList()) {
    if (!sprite) continue;
    saved_sprites[sprite] = {(sprite->flags & kSpriteShown) != 0, (sprite->flags & SPRITE_PLAYING) != 0};
    sprite->flags &= ~(kSpriteShown | SPRITE_PLAYING);
  }
}

void toplevel_t::restore_sprites() {
  for (ISprite* const sprite : SpriteList()) {
    const auto found = saved_sprites.find(sprite);
    if (!sprite || found == saved_sprites.end()) continue;
    const sprite_record_t& record = found->second;
    sprite->flags = record.shown ? sprite->flags | kSpriteShown : sprite->flags & ~kSpriteShown;
    sprite->flags = record.playing ? sprite->flags | SPRITE_PLAYING : sprite->flags & ~SPRITE_PLAYING;
  }
  saved_sprites.clear();
}

}  // namespace tovrane::frontend
