// The battle system's own services as a battle's set-up installs them on `system_t::lists`: the
// running battle's step runners, the saves, the core's waiting queue and boost, the floor names
// and the data bridge's item-use choice. Calls without a function of their own answer as the
// bridge does without a player (listed in battle/system/README.md).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "battle/system/services.h"
#include "data/bridge/io_interface.h"

namespace tovrane::battle {
class system_t;
}

namespace tovrane::battle::visit {

class battle_system_services_t : public system_services_t {
 public:
  explicit battle_system_services_t(system_t& system) : system_(system) {}

  std::vector<data::skill_slot_t> devil_list() override;
  void begin_walk_step(unit::unit_t& player, bool flagged, camp::completion_t& input, std::int32_t direction) override;
  void begin_attack_step(unit::unit_t& player, bool flagged, camp::completion_t& input,
                         std::int32_t direction) override;
  void begin_wait_step(unit::unit_t& player, camp::completion_t& input) override;
  void begin_order_step(unit::unit_t& player, bool flagged, camp::completion_t& input,
                        logic::action_context_t& context) override;
  void after_input_check() override;
  void auto_save(bool save_now, bool refresh, bool title) override;
  std::weak_ptr<void const> open_camp_from_dungeon(std::int32_t kind, std::int32_t index,
                                                   std::shared_ptr<io_t> bridge) override;
  void add_waiting(std::weak_ptr<void const> entry) override;
  void boost(double seconds) override;
  void begin_turn_end_step(unit::unit_t& player, bool flagged, bool catching_up) override;
  bool is_busy() override;
  void end_battle() override;
  std::shared_ptr<unit::litem_t> add_select_item(const data::item_t& item, const horizontal_t<int>& cell,
                                                 std::int32_t mode) override;
  void discard_actor(unit::lower_t& object) override;
  std::u16string floor_name_text(std::int32_t floor_id) override;
  bool choose_item_use(std::int32_t bag_index, item_use_choice_t& choice) override;
  void finish_player_turn(unit::unit_t& player, bool flagged, camp::completion_t& input, bool redraw) override;

 private:
  system_t& system_;
};

// The system services a battle's set-up keeps and sets as `system_t::lists`.
std::unique_ptr<system_services_t> make_system_services(system_t& system);

// Opens a camp facility over the dungeon with the battle's bridge (kind 1 the camp, 10 the
// shortcut board on slot `index`); the camp system it runs on, expired when nothing opened. The
// camp library installs it at start-up (the camp lies above the battle); empty: nothing opens.
using dungeon_camp_opener_t =
    std::function<std::weak_ptr<void const>(std::int32_t kind, std::int32_t index, std::shared_ptr<camp::io_t> bridge)>;
void set_dungeon_camp_opener(dungeon_camp_opener_t opener);
// The installed opening called (expired without one or without a bridge).
std::weak_ptr<void const> open_dungeon_camp(std::int32_t kind, std::int32_t index, std::shared_ptr<camp::io_t> bridge);

}  // namespace tovrane::battle::visit
