// The presentation's services as a battle's set-up installs them on `system_t::presentation`:
// each call handed to the presentation facade (`Interface::interface_t`), its implementation
// object, the HUD's cockpit or the act playback. Chains are the facade's drive lists and nodes;
// a command is a short run of nodes pushed as one. Calls with no presentation of their own answer
// as without a presentation (listed in battle/visit/README.md).
#pragma once

#include <memory>
#include <vector>

#include "battle/system/services.h"

namespace tovrane::Interface {
struct interface_t;
}

namespace tovrane::battle {
class system_t;
}

namespace tovrane::battle::visit {

class battle_presentation_services_t : public presentation_services_t {
 public:
  // The facade must outlive the object, or the object must be dropped from `system_t` first.
  battle_presentation_services_t(system_t& system, Interface::interface_t& facade)
      : system_(system), facade_(facade) {}

  core::has_3d_t* scene_3d() override;
  std::int32_t radar_mode() override;
  std::shared_ptr<int> shared_counter_setup() override;
  void rebuild_radar(std::int32_t mode) override;
  bool is_actor_fading(std::int32_t unit_id) override;
  bool append_actor_visual(std::int32_t unit_id, const std::shared_ptr<const unit::visual_t>& visual) override;
  bool is_on_screen(const D3DXVECTOR3& point) override;
  void hide_actor_now(std::int32_t unit_id, const std::shared_ptr<void>& counter) override;
  void refresh_hp_display(std::int32_t unit_id, double hp, double max_hp, bool pinch) override;
  std::shared_ptr<void const> make_arrow(const D3DXVECTOR3& start, const D3DXVECTOR3& end, float width, float arc,
                                         float size) override;

  void root(std::shared_ptr<void const> token) override;
  void keep_token(std::shared_ptr<void const> token) override;
  void turn_actor(std::int32_t unit_id, std::int32_t facing) override;
  void queue_entry(const std::u16string& name, std::function<void()> action) override;
  void log_line(std::uint64_t sequence, const std::u16string& text, bool first_line) override;
  void popup_at(std::int32_t cell) override;
  std::weak_ptr<void const> show_notice(const std::u16string& text, std::int32_t argument) override;
  std::weak_ptr<void const> open_operation_guide() override;
  void show_overlay(const std::shared_ptr<void const>& overlay) override;
  chain_t play_orders(const logic::act_orders_t& orders) override;

  void refresh_unit_markers(bool flag) override;
  chain_t root_chain() override;
  chain_t second_chain() override;
  chain_t join_after_tails() override;
  chain_t push(const chain_t& chain, command_t command) override;
  command_t wait_time(double seconds) override;
  command_t release_at(std::shared_ptr<void const> token) override;
  command_t wait_watch(std::weak_ptr<void const> token) override;
  command_t erase_actor(std::int32_t object_id) override;
  command_t se(const std::u16string& name, float volume) override;
  command_t log_command(std::uint64_t sequence, const std::u16string& text, bool first_line) override;
  command_t voice(std::int32_t unit_id, std::int32_t kind) override;
  command_t effect_at(std::int32_t effect_id, const h_rect_t<int>& area) override;
  command_t fade_in(std::int32_t object_id) override;
  command_t end_regard() override;
  command_t drop(std::int32_t unit_id, double seconds, const std::u16string& sound) override;
  command_t animate_and_watch(std::int32_t unit_id, std::int32_t animation,
                              std::weak_ptr<void const> watched) override;
  logic::act_orders_t effect_action(unit::unit_t& unit, std::int32_t effect_id) override;
  std::shared_ptr<act::order_t> make_log_order(std::uint64_t sequence, const std::u16string& text,
                                               bool first_line) override;
  void age_residues() override;
  std::weak_ptr<void const> show_query(const std::u16string& title, const std::u16string& body,
                                       std::function<void()> yes) override;
  std::weak_ptr<void const> open_log_window(std::function<void(const chain_t&)> continuation) override;

  chain_t hud_chain() override;
  chain_t running_chain() override;
  command_t hp_figures(double maximum, double current) override;
  command_t log_callback(std::uint64_t sequence, const std::u16string& text, std::uint32_t style) override;
  command_t effect(std::int32_t effect_id, const horizontal_t<int>& position, std::int32_t unit_id) override;
  command_t fade_actor(std::int32_t object_id, std::int32_t target) override;
  command_t scope_setup(const std::u16string& floor_name, const std::u16string& caption,
                        std::weak_ptr<void const> owner) override;
  void push_floor_caption(const std::u16string& caption) override;

  bool idle() override;
  bool step_zero() override;
  void focus_player_camera() override;
  void refresh_valet_marks(const std::set<std::int32_t>& restored, bool flag) override;
  command_t callback(std::function<void()> call) override;
  command_t named_entry(const std::u16string& name, std::function<void()> completion) override;
  command_t popup_unit(std::int32_t unit_id, const horizontal_t<int>& position) override;
  command_t popup_gain(std::uint32_t item_word, const horizontal_t<int>& position) override;
  command_t popup(const horizontal_t<int>& position) override;
  command_t update_markers(const std::set<std::int32_t>& units) override;
  std::weak_ptr<void const> open_message_window(const chain_t& chain, const std::u16string& title,
                                                const std::u16string& text, std::function<void()> on_close) override;

  void exclamation_at(const h_rect_t<int>& area) override;
  void refresh_conditions(std::int32_t unit_id) override;
  std::weak_ptr<void const> open_log_history(std::int32_t scroll) override;
  void write_log_history(std::u16string& out) override;

  void show_radar_layers(std::uint32_t mask, bool reveal) override;
  void show_unit_figures(std::int32_t unit_id, std::uint32_t parts) override;
  void show_valet_gauge(std::int32_t valet_id, double hp, double max_hp) override;
  void show_level(std::int32_t unit_id, std::int32_t level) override;

 private:
  system_t& system_;
  Interface::interface_t& facade_;
  // Where `queue_entry` appends while it is shown: the chain `root` started, then each entry in
  // turn; the token `root` was given, held by that chain's release and by every entry after it.
  std::weak_ptr<void const> current_;
  std::weak_ptr<void const> current_token_;
  // The tokens `keep_token` holds until the next batch of orders has been shown.
  std::vector<std::shared_ptr<void const>> kept_tokens_;
};

// The presentation services a battle's set-up keeps and sets as `system_t::presentation`.
std::unique_ptr<presentation_services_t> make_presentation_services(system_t& system,
                                                                    Interface::interface_t& facade);

}  // namespace tovrane::battle::visit
