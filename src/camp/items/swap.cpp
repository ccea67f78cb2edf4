// The swap list's rows and plug-in.
#include "camp/items/swap.h"

#include "camp/system/system.h"
#include "core/sound/sound_effect.h"
#include "data/item/record/item_names.h"

namespace tovrane::camp {

// Each row asks the data bridge whether its belongings index may be swapped, then has it trade
// that item for the held one; the plug-in hands every row it makes the same shared held item.
bool swap_menu_t::data_t::is_choosable() const { return system->io->can_swap_from_bag(index); }

io_t::result_id swap_menu_t::data_t::decide(itemlike_menu_t&, menu2::CMenu2Item&, const inputter::state_t&,
                                            bool) const {
  // Starts true and is passed by address: when swap_item clears it, no effect is played here,
  // whatever the result.
  bool sound = true;
  const io_t::result_id result = system->io->swap_item(held.get(), &sound, index);
  if (sound) PlaySoundEffect(result != io_t::refused ? u"se001" : u"se003");
  return result;
}

swap_menu_t::plugin_t::plugin_t(system_t& system, std::shared_ptr<const data::item_t> held_)
    : belongings_plugin_t(system),
      title_text(held_ ? data::item_short_name(*held_) : wstring_t()),
      held(std::move(held_)) {}

std::unique_ptr<itemlike_data_t> swap_menu_t::plugin_t::make_row(const data::item_t& record,
                                                                const std::int32_t index) {
  return std::make_unique<data_t>(*system, record, index, held);
}

}  // namespace tovrane::camp
