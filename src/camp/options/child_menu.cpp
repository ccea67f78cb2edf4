// Opening a sub-menu from a decided row.
#include "camp/options/child_menu.h"

#include "core/sound/sound_effect.h"

namespace tovrane::camp {

// Runs the maker and counts the child as opened only if it exists and is attached; otherwise the
// input stays unconsumed and the row unmarked.
bool open_child_menu(menu_node_t& opener, menu2::CMenu2Item* const row, const inputter::state_t& state,
                     const std::function<std::shared_ptr<node_t>()>& make) {
  // Read before make() runs, since opening the child may disturb it.
  const menu_position_t before = menu_position_get(opener, opener.widget.get());
  std::shared_ptr<node_t> child = make ? make() : nullptr;
  if (!child || !child->attached) {
    PlaySoundEffect(u"se003");
    return false;
  }
  opener.keep_position(before);
  widget::menu::consume(state);
  if (row) row->SetHighlightColor();
  PlaySoundEffect(u"se001");
  return true;
}

}  // namespace tovrane::camp
