// The suborders the battle logic records beside an action: sounds, shakes and effects
// (effect_suborders.cpp); figures kept alive, shown, hidden, made, erased, changed, lit, dashed,
// hugged and combined (figure_suborders.cpp); markers and the radar (marker_suborders.cpp); log
// lines, HP, DP, TP, level and cost figures, ally panels, the screen states, condition icons,
// auras, faces and passive states (hud_suborders.cpp). Each starts its commands at one moment of
// the action (the shared wait node of that time, `play_context_t::wait`); the class comments say
// which. Timed kinds with a number N come as `kind<0>` (the work) and `kind<N>` (moment N).
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "battle/act/orders/orders.h"
#include "battle/act/suborder.h"
#include "battle/act/views.h"
#include "battle/gameid.h"
#include "battle/presentation/actor/actor.h"
#include "battle/stratum/grid_types.h"
#include "core/sound/voice_table.h"
#include "tlib/text/basic_string.h"

namespace tovrane::battle::unit {
class unit_t;
}

namespace tovrane::battle::act {

// ---- Sounds, shakes and effects (effect_suborders.cpp) ----

// The camera shake at moment 3 (4 when late), started `lead` x `duration` seconds early.
class shake_so : public suborder_t {
 public:
  void run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) override;

  double strength = 0.0;  // handed on as a float
  double duration = 0.0;  // seconds
  bool late = false;
  double lead = 0.0;  // the share of `duration` by which the shake starts early
};

// A single effect on a unit at moment 3 (7 when late), shifted by `offset` seconds.
class singly_so : public suborder_t {
 public:
  void run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) override;

  std::int32_t effect_id = 0;
  h_rect_t<int> origin{};
  gameid::UNIT_ID figure = gameid::UNIT_NONE;
  h_rect_t<int> target{};
  double offset = 0.0;
  bool late = false;
};

// A unit's flash as the logic records it beside an action: a single effect like `singly_so`.
class flash_unit_so : public singly_so {};

// A sound at moment 3 (4 when late); an empty name plays nothing.
class sound_so : public suborder_t {
 public:
  void run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) override;

  u8string_t sound;
  float volume = 1.0f;
  bool late = false;
};

// An effect started over a cell area and aimed at the area's centre, at moment 3 (7 when late)
// shifted by `offset` seconds.
class effect_so : public suborder_t {
 public:
  void run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) override;

  std::int32_t effect_id = 0;
  gameid::RACE_ID race{};                  // the effect's origin: the kind whose look it starts from
  std::array<std::uint8_t, 2> status{};    // and that unit's two status flag bytes
  std::int32_t direction = 0;              // the facing the effect takes when it stays in place
  h_rect_t<int> area{};
  double offset = 0.0;
  bool late = false;
};

// An item popping out of a cell at moment N: style 2 when burnt, else 1.
template <std::uint32_t N>
class burn_item_t;

template <>
class burn_item_t<0> : public timing_suborder_t<0> {
 public:
  void work(Interface::interface_t& iface, Interface::node_handle_t& at) override;

  std::uint32_t burnt = 0;
  std::int32_t item = 0;       // the item's unit record, whose picture pops up
  horizontal_t<int> cell{};    // where it pops out
  gameid::UNIT_ID figure = gameid::UNIT_NONE;  // carried for the battle logic; playback does not read it
};

template <std::uint32_t N>
class burn_item_t : public moment_form_t<burn_item_t<0>, N> {
 public:
  using moment_form_t<burn_item_t<0>, N>::moment_form_t;
};

// ---- Figures (figure_suborders.cpp) ----

// Keeps `held` alive until moment N, then lets it go.
template <std::uint32_t N>
class discard_object_t;

template <>
class discard_object_t<0> : public timing_suborder_t<0> {
 public:
  discard_object_t() = default;
  explicit discard_object_t(std::shared_ptr<void> held) : held(std::move(held)) {}
  void work(Interface::interface_t& iface, Interface::node_handle_t& at) override;

  std::shared_ptr<void> held;
};

template <std::uint32_t N>
class discard_object_t : public moment_form_t<discard_object_t<0>, N> {
 public:
  using moment_form_t<discard_object_t<0>, N>::moment_form_t;
};

// Keeps every object of `held` alive until moment N, then lets them all go.
template <std::uint32_t N>
class discard_objects_t;

template <>
class discard_objects_t<0> : public timing_suborder_t<0> {
 public:
  discard_objects_t() = default;
  explicit discard_objects_t(std::vector<std::shared_ptr<void>> held) : held(std::move(held)) {}
  void work(Interface::interface_t& iface, Interface::node_handle_t& at) override;

  std::vector<std::shared_ptr<void>> held;
};

template <std::uint32_t N>
class discard_objects_t : public moment_form_t<discard_objects_t<0>, N> {
 public:
  using moment_form_t<discard_objects_t<0>, N>::moment_form_t;
};

// Show or fade requests on several figures, side by side at the moment; an entry's owner is
// the object whose life keeps the request in force.
template <class Entry>
class show_hide_so : public timing_suborder_t<0> {
 public:
  std::vector<Entry> targets;
  bool timing_flag = false;
  bool second_flag = false;
  std::int32_t priority = 0;
};

using show_entry_t = std::pair<gameid::UNIT_ID, std::weak_ptr<void>>;
using hide_entry_t = std::tuple<gameid::UNIT_ID, double, std::weak_ptr<void>>;  // unit, opacity, owner

// Show requests for the figures whose owner still lives (each entry once: its owner is taken).
template <std::uint32_t N>
class shows_so;

template <>
class shows_so<0> : public show_hide_so<show_entry_t> {
 public:
  void work(Interface::interface_t& iface, Interface::node_handle_t& at) override;
};

template <std::uint32_t N>
class shows_so : public moment_form_t<shows_so<0>, N> {
 public:
  using moment_form_t<shows_so<0>, N>::moment_form_t;
};

// Fade requests, to each entry's opacity, for the figures whose owner still lives.
template <std::uint32_t N>
class hides_so;

template <>
class hides_so<0> : public show_hide_so<hide_entry_t> {
 public:
  void work(Interface::interface_t& iface, Interface::node_handle_t& at) override;
};

template <std::uint32_t N>
class hides_so : public moment_form_t<hides_so<0>, N> {
 public:
  using moment_form_t<hides_so<0>, N>::moment_form_t;
};

// A figure erased at moment 3 (4 when late); faded out over `fade` seconds first when above 0.
class erase_actor_t : public suborder_t {
 public:
  void run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) override;

  gameid::UNIT_ID unit = gameid::UNIT_NONE;
  double fade = 0.0;
  bool late = false;
};

// Figures erased at moment 3 (4 when late), each with a burst of glows unless `style` is 0;
// `held` is let go first.
class erase_actors_t : public suborder_t {
 public:
  erase_actors_t() = default;
  erase_actors_t(gameid::UNIT_ID unit, std::shared_ptr<void> held, bool late, std::int32_t style)
      : units{unit}, held(std::move(held)), late(late), style(style) {}
  void run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) override;

  std::vector<gameid::UNIT_ID> units;
  std::shared_ptr<void> held;
  bool late = false;
  std::int32_t style = 0;  // the burst's size; 0 none
};

// A figure faded out at moment 3 while `token` lives; with `animate` a new token, which the
// figure keeps too, replaces the old one.
class hide_actor_t : public suborder_t {
 public:
  void run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) override;

  gameid::UNIT_ID unit = gameid::UNIT_NONE;
  std::shared_ptr<int> token;
  bool timing_flag = false;
  bool second_flag = false;
  bool animate = false;
};

// A figure's model changed at moment 3 (in the start frame when immediate), then its footer:
// the text, or the HP when there is none.
class modify_actor_s : public suborder_t {
 public:
  void run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) override;

  gameid::UNIT_ID unit = gameid::UNIT_NONE;
  model_change_t model;
  footer_value_t footer_text;  // empty: the footer shows the HP
  double hp = 0.0;
  double hp_max = 0.0;
  std::int32_t footer_tag = 0;
  bool immediate = false;
};

// A figure faded in or out over half a second at moment 3; lighting up with sound plays
// "sb050" 0.1 s later.
class ignite_actor_t : public suborder_t {
 public:
  void run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) override;

  gameid::UNIT_ID unit = gameid::UNIT_NONE;
  bool on = false;
  bool with_sound = false;
};

// A figure turned and put on a cell at moment 6, the camera turned to the cell first when asked.
class dash_actor_t : public suborder_t {
 public:
  void run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) override;

  std::int32_t direction = 8;  // 0 to 7; any other value keeps the facing
  horizontal_t<int> cell{};
  bool camera = false;
  gameid::UNIT_ID unit = gameid::UNIT_NONE;
};

// A figure seizing its partner at moment 3 (never before the action's start).
class begin_hug_so : public suborder_t {
 public:
  void run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) override;

  gameid::UNIT_ID unit = gameid::UNIT_NONE;
  gameid::UNIT_ID partner = gameid::UNIT_NONE;
  bool flag = false;  // at once, without the hop
};

// A seized figure let go at moment 3: put on its cell, turned and out of the hug pose.
class end_hug_so : public suborder_t {
 public:
  void run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) override;

  gameid::UNIT_ID unit = gameid::UNIT_NONE;
  horizontal_t<int> cell{};
  std::int32_t direction = 8;  // 0 to 7; any other value keeps the facing
};

// The battle unit whose figure is made and where it stood (first cell and facing) when the
// order was recorded.
class base_add_unit_actor_t {
 public:
  std::weak_ptr<unit::unit_t> battle_unit;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t facing = 0;
};

// A unit's figure made at moment 3 on track B and staged by its appearance kind: 1 dropped from
// above, landing with effect 41; 2 and 3 after effect 35 or 32 and 0.2 s; 5 with its "ENTRY"
// animation; 4 hidden for its first second; any other plainly. Then the footer's HP and the
// condition icons. The battle unit stands where it stood when the order was recorded while the
// staging is built; nothing when it is gone.
class add_actor_t : public suborder_t, public base_add_unit_actor_t {
 public:
  add_actor_t() = default;
  explicit add_actor_t(std::shared_ptr<void> held) { held_list.push_back(std::move(held)); }
  void run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) override;

  gameid::UNIT_ID unit = gameid::UNIT_NONE;
  double hp = 0.0;
  double hp_max = 0.0;
  std::vector<std::int32_t> conditions;
  std::vector<Interface::aura_request_t> extra;
  std::int32_t appearance = 0;
  std::uint8_t flags = 0;                        // carried for the battle logic; playback does not read it
  std::shared_ptr<unit::unit_t> kept_unit;       // carried for the battle logic; playback does not read it
  std::vector<std::shared_ptr<void>> held_list;  // kept alive until the figure is shown
  std::weak_ptr<void> owner;                     // while it lives the new figure stays hidden

 private:
  push_handle_t stage(Interface::interface_t& iface, const Interface::node_handle_t& at, unit::unit_t& entering);
  Interface::node_handle_t release_held(Interface::interface_t& iface);
};

// Where the two figures of a combination end up, and the directions they turn to.
struct combine_ends_t {
  horizontal_t<int> own_cell{};
  std::int32_t own_direction = 8;
  horizontal_t<int> partner_cell{};
  std::int32_t partner_direction = 8;
};

// The figure of `unit` joining the figure of `partner`, on track B: the "COMBINE" animation and
// turns, the carry to the partner's named point from moment 1 to moment 3, then both erased at
// moment 3, or with `ends` both put on their cells at moment 4 in motion 11.
class combine_t : public suborder_t {
 public:
  void run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) override;

  gameid::UNIT_ID unit = gameid::UNIT_NONE;
  std::int32_t kind = 0;            // the unit's kind (the first field of its master record)
  std::int32_t toward = 8;          // the direction 0 to 7 from the unit to its partner
  std::int32_t partner_facing = 8;  // the partner's direction
  gameid::UNIT_ID partner = gameid::UNIT_NONE;
  std::int32_t partner_kind = 0;    // carried for the battle logic; playback does not read it
  std::int32_t point = 0;           // the index of the partner's named point the figure is carried to
  std::shared_ptr<void> held;       // kept alive until moment 3
  std::unique_ptr<combine_ends_t> ends;

 private:
  void push_carry(Interface::interface_t& iface, const Interface::node_handle_t& base, const timing_t& timing) const;
  void push_ends(Interface::interface_t& iface, const Interface::node_handle_t& at4) const;
};

// ---- Markers and the radar (marker_suborders.cpp) ----

// The markers of the unit set selected (the others not) at moment 3 when early, else moment 4.
class marker_so : public suborder_t {
 public:
  void run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) override;

  std::set<gameid::UNIT_ID> marker;
  bool early = false;
};

// The presentation's marker-blind switch at moment 4.
class marker_blind_so : public suborder_t {
 public:
  void run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) override;

  bool blind = false;
};

// The markers of `units` reset at moment 3, after the marker mode word when `set_mode`.
class reset_marker_t : public suborder_t {
 public:
  void run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) override;

  bool set_mode = false;
  std::int32_t mode = 0;
  std::set<gameid::UNIT_ID> units;
};

// Every marker refreshed at moment 3, or `delay` seconds after moment 7 when a delay is given;
// after the marker mode word when `set_mode`.
class update_marker_t : public suborder_t {
 public:
  void run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) override;

  bool set_mode = false;
  std::int32_t mode = 0;
  bool refresh = false;  // known cells kept when the reveal switch goes off
  double delay = std::numeric_limits<double>::quiet_NaN();  // NaN: none
};

// The marker mode word, in a wait of its own that ends just before moment 3's.
class update_detect_so : public suborder_t {
 public:
  void run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) override;

  std::int32_t mode = 0;
};

// The radar's touched cells, just before moment 5.
class touch_ladar_so : public suborder_t {
 public:
  void run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) override;

  std::vector<std::uint32_t> cells;
};

// A unit's marker kept hidden while `owner` lives, from 0.1 s before moment 3 (never before the
// action's start).
class hide_marker_t : public suborder_t {
 public:
  void run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) override;

  gameid::UNIT_ID unit = gameid::UNIT_NONE;
  std::weak_ptr<void> owner;
};

// ---- The HUD and the screen states (hud_suborders.cpp) ----

// A battle log line at moment N; `keep`, when set, is the gate that drops it.
template <std::uint32_t N>
class show_log_t;

template <>
class show_log_t<0> : public timing_suborder_t<0> {
 public:
  show_log_t() = default;
  show_log_t(wstring_t text, std::weak_ptr<const void> actor) : text(std::move(text)), actor(std::move(actor)) {}
  void work(Interface::interface_t& iface, Interface::node_handle_t& at) override;

  std::array<std::int32_t, 2> style{};
  wstring_t text;
  std::weak_ptr<const void> actor;  // the line's weak hold
  std::shared_ptr<const bool> keep;
};

template <std::uint32_t N>
class show_log_t : public moment_form_t<show_log_t<0>, N> {
 public:
  using moment_form_t<show_log_t<0>, N>::moment_form_t;
};

// The scope overlay at moment 4.
class scope_so : public suborder_t {
 public:
  void run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) override;

  std::int32_t mode = 0;
  std::weak_ptr<const void> target;  // the open scope's token; the overlay lasts while it lives
  bool flag = false;
};

// A unit's HP at moment 7 (in the start frame when immediate): the cockpit's figures (display
// bit 0) or the ally's gauge (bit 1), and the footer's HP. Nothing without an HP record.
class show_hp_t : public suborder_t, public unit_t {
 public:
  void run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) override;

  bool immediate = false;
};

// The cockpit's DP value at moment 7.
class show_dp_t : public suborder_t {
 public:
  void run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) override;

  std::int32_t value = 0;
};

// The party member's TP figures and the unit's low-TP state at moment 7.
class show_tp_t : public suborder_t {
 public:
  void run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) override;

  gameid::UNIT_ID unit = gameid::UNIT_NONE;
  std::int32_t value = 0;
  std::int32_t second = 0;  // the maximum
  bool flag = false;
};

// A level change at moment 7: the cockpit's level and HP figures (flags bit 0) or the ally's
// level and gauge (bit 1) with the level pop-up when `pops` is above 0; the footer in any case.
class show_levelup_t : public suborder_t {
 public:
  void run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) override;

  std::uint8_t flags = 0;
  gameid::UNIT_ID unit = gameid::UNIT_NONE;
  h_rect_t<int> cell{};
  std::int32_t level = 0;
  double hp = 0.0;
  double hp_max = 0.0;
  std::int32_t footer_extra = 0;
  std::int32_t pops = 0;
  bool pop_flag = false;  // the pop-up's sound
};

// What an action cost at moment 1: each value given (HP, MP, TP, DP) shown, then one of the
// voices 0.25 s after moment 6.
class show_consumed_t : public suborder_t {
 public:
  static constexpr std::int32_t none = std::numeric_limits<std::int32_t>::min();

  void run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) override;

  gameid::UNIT_ID unit = gameid::UNIT_NONE;
  double hp = std::numeric_limits<double>::quiet_NaN();
  std::int32_t consumed = none;  // the MP
  std::int32_t tp = none;
  float dp = std::numeric_limits<float>::quiet_NaN();
  double hp_second = 0.0;           // the HP maximum
  std::int32_t consumed_extra = 0;  // the MP maximum
  std::int32_t tp_second = 0;       // the TP maximum
  std::shared_ptr<const std::vector<sound::voice_t>> voices;
};

// An ally's panel: added or updated, then filed under `key` with its slot record.
struct valet_panel_t {
  std::int32_t key = 0;
  gameid::UNIT_ID unit = gameid::UNIT_NONE;
  std::int32_t level = 0;
  double hp = 0.0;
  double hp_max = 0.0;
  std::int32_t slot_word = 0;
  bool slot_flag = false;
};

// An ally's panel at moment 4.
class add_valet_cockpit_so : public suborder_t {
 public:
  void run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) override;

  valet_panel_t panel;
};

// An ally's panel as an order. Blocking.
class add_valet_cockpit_t : public toppable_t {
 public:
  using toppable_t::toppable_t;
  void work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) override;

  valet_panel_t panel;
};

// The alert overlay switched at moment 3.
class show_alert_so : public suborder_t {
 public:
  void run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) override;

  bool on = false;
};

// The silence overlay switched at moment 3.
class show_anacoustic_so : public suborder_t {
 public:
  void run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) override;

  bool on = false;
};

// The HUD loss switched at moment 3.
class show_loss_so : public suborder_t {
 public:
  void run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) override;

  bool on = false;
};

// A darkness request at moment 3.
class show_dark_so : public suborder_t {
 public:
  void run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) override;

  float strength = 0.0f;
  std::int32_t kind = 0;  // the requester; a strength of 0 withdraws its request
};

// The time stop at moment 6: the handle that keeps it on goes into the battle logic's slot
// (an empty one leaves the slot as it was); the stop lasts until the logic lets it go.
class time_stop_so : public suborder_t {
 public:
  void run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) override;
  // What the receiver does with a handed handle: a non-empty one replaces the slot's.
  static void keep(std::shared_ptr<const void>* slot, std::shared_ptr<const void> handle);

  std::shared_ptr<const void>* holder = nullptr;
};

// The condition icons over a figure at moment 7 when last, 6 when late, else 4.
class actor_condition_so : public suborder_t {
 public:
  void run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) override;

  gameid::UNIT_ID unit = gameid::UNIT_NONE;
  bool late = false;
  bool last = false;
  std::vector<std::int32_t> conditions;
  std::vector<Interface::aura_request_t> extra;
};

// An aura of the figure switched at moment 4.
class change_aura_so : public suborder_t {
 public:
  void run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) override;

  gameid::UNIT_ID unit = gameid::UNIT_NONE;
  Interface::aura_request_t aura;
  bool on = false;
};

// The puppet's face at moment 6.
class change_face_so : public suborder_t {
 public:
  void run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) override;

  gameid::UNIT_ID unit = gameid::UNIT_NONE;
  puppet::face_id face = 0;
};

// A passive animation state of the figure at moment 3.
class set_pasive_so : public suborder_t {
 public:
  void run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) override;

  gameid::UNIT_ID unit = gameid::UNIT_NONE;
  std::int32_t passive = 0;
  bool on = false;
  bool restart = false;
};

// The moments the battle logic records each timed kind at (made once, in the kind's file).
extern template class burn_item_t<3>;
extern template class burn_item_t<6>;
extern template class discard_object_t<2>;
extern template class discard_object_t<3>;
extern template class discard_object_t<4>;
extern template class discard_object_t<6>;
extern template class discard_object_t<7>;
extern template class discard_objects_t<4>;
extern template class shows_so<3>;
extern template class hides_so<5>;
extern template class hides_so<7>;
extern template class show_log_t<1>;
extern template class show_log_t<2>;
extern template class show_log_t<3>;
extern template class show_log_t<4>;
extern template class show_log_t<5>;
extern template class show_log_t<6>;
extern template class show_log_t<7>;
extern template class show_log_t<8>;

}  // namespace tovrane::battle::act
