// Recording doubles of the presentation, battle logic and battle-system lists that the data
// bridge and the turn operations call through `system_t`.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "battle/bridge/item_rules.h"
#include "battle/logic/action_context.h"
#include "battle/logic/records/follow_up.h"
#include "battle/support/labelled_order.h"
#include "battle/system/services.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/unit/unit.h"

namespace battle_test {

using namespace tovrane::battle;

// The text as UTF-8 with control characters as "{xx}", for failed checks and printed records.
inline std::string Utf8(const std::u16string& text) {
  // Each 16-bit unit is converted by itself. A line feed becomes "{0a}", so records with control
  // characters stay readable on one line.
  std::string out;
  for (const char16_t c : text) {
    if (c < 0x20) {
      const char digits[] = "0123456789abcdef";
      // Below 0x20 the high digit is 0 or 1: 0x1b gives "{1b}".
      out += {'{', digits[c >> 4], digits[c & 15], '}'};  // control characters (an icon mark) stay visible
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      // Two bytes carry 5 and 6 bits: U+00E9 becomes C3 A9.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      // Three bytes carry 4, 6 and 6 bits: U+3042 becomes E3 81 82.
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Queries answer from public fields that a test sets beforehand, and actions land in public lists.
// Callbacks are stored instead of run, so the test decides when a window closes or a queued action
// happens. Chains and commands are small text records behind opaque pointers.
class RecordingPresentation : public presentation_services_t {
 public:
  struct arrow_t {
    D3DXVECTOR3 start{}, end{};
    float width = 0.0f, arc = 0.0f, size = 0.0f;
  };

  tovrane::core::has_3d_t* scene_3d() override { return scene; }
  std::int32_t radar_mode() override { return mode; }
  // The double keeps just a weak reference. Callers share one counter while any of them holds it;
  // once the last lets go, the next call makes a new one starting at 0.
  std::shared_ptr<int> shared_counter_setup() override {
    ++counter_setups;
    std::shared_ptr<int> live = counter.lock();
    if (!live) counter = live = std::make_shared<int>(0);
    return live;
  }
  // The new mode is also stored, so `radar_mode` answers with it from then on.
  void rebuild_radar(std::int32_t new_mode) override {
    rebuilds.push_back(new_mode);
    mode = new_mode;
  }
  bool is_actor_fading(std::int32_t unit_id) override { return fading.contains(unit_id); }
  // A unit missing from `actor_ids` gets false and leaves no entry, as for a unit without an actor
  // on screen.
  bool append_actor_visual(std::int32_t unit_id,
                           const std::shared_ptr<const tovrane::battle::unit::visual_t>& visual) override {
    if (!actor_ids.contains(unit_id)) return false;
    actor_visuals.emplace_back(unit_id, visual);
    return true;
  }
  std::shared_ptr<void const> make_arrow(const D3DXVECTOR3& start, const D3DXVECTOR3& end, float width, float arc,
                                         float size) override {
    arrows.push_back({start, end, width, arc, size});
    // The token holds the arrow's running number, starting at 1. The double keeps it weakly, so
    // `last_arrow` expires when the caller drops the arrow and a test can tell that it did.
    auto arrow = std::make_shared<int>(static_cast<int>(arrows.size()));
    last_arrow = arrow;
    return arrow;
  }

  // The player's turn.
  struct log_entry_t {
    std::uint64_t sequence = 0;
    std::u16string text;
    bool first = false;
  };
  struct queued_t {
    std::u16string name;
    std::function<void()> action;
  };
  // The token is held strongly here and lives on until the test clears the list or the double
  // goes.
  void root(std::shared_ptr<void const> token) override { roots.push_back(std::move(token)); }
  void keep_token(std::shared_ptr<void const> token) override { kept.push_back(std::move(token)); }
  void turn_actor(std::int32_t unit_id, std::int32_t facing) override { turns.push_back({unit_id, facing}); }
  // The action is kept, not called; a test runs it from `queued` when it wants the entry to take
  // place.
  void queue_entry(const std::u16string& name, std::function<void()> action) override {
    queued.push_back({name, std::move(action)});
  }
  void log_line(std::uint64_t sequence, const std::u16string& text, bool first_line) override {
    log.push_back({sequence, text, first_line});
  }
  void popup_at(std::int32_t cell) override { popups.push_back(cell); }
  // Notices share one token. Resetting `live_notice` makes weak references already handed out
  // expire, which looks to the caller like the notice closing.
  std::weak_ptr<void const> show_notice(const std::u16string& text, std::int32_t argument) override {
    notices.push_back(text);
    notice_arguments.push_back(argument);
    return live_notice;
  }
  // The call counts even when `guide` is null; the caller then gets an empty reference, meaning
  // that nothing opened.
  std::weak_ptr<void const> open_operation_guide() override {
    ++guides_opened;
    return guide;
  }
  void show_overlay(const std::shared_ptr<void const>& overlay) override { shown.push_back(overlay); }
  chain_t play_orders(const tovrane::battle::logic::act_orders_t& orders) override {
    played.push_back(orders);
    // Counted after the orders are stored, so the first chain is "batch 1". Commands pushed on it
    // show which batch they follow.
    return Chain("batch " + std::to_string(played.size()));
  }

  // After an action: chains are names, commands their descriptions; every push is one line
  // "<chain>: <command>" in `commands`, and the pushed commands stay alive (a release keeps its
  // token until the test drops `pushed`).
  struct chain_record_t {
    std::string name;
  };
  struct command_record_t {
    std::string text;
    std::shared_ptr<void const> held;
  };
  struct query_t {
    std::u16string title, body;
    std::function<void()> yes;
  };
  void refresh_unit_markers(bool flag) override { marker_refreshes.push_back(flag); }
  chain_t root_chain() override { return root_chain_; }
  chain_t second_chain() override { return second_chain_; }
  chain_t join_after_tails() override { return Chain("join"); }
  // The opaque pointers are cast back to this class's own records, so chains must come from
  // `Chain` and commands from `Command`. A null chain prints as "none"; a null command is not
  // allowed. Pushing `wait_time(0.5)` on the root chain records "root: wait 0.5".
  chain_t push(const chain_t& chain, command_t command) override {
    const auto* on = static_cast<const chain_record_t*>(chain.get());
    commands.push_back((on != nullptr ? on->name : std::string("none")) + ": " +
                       static_cast<const command_record_t*>(command.get())->text);
    pushed.push_back(std::move(command));
    // The chain comes back unchanged, so a series of pushes prints under one name.
    return chain;
  }
  command_t wait_time(double seconds) override { return Command("wait " + Number(seconds)); }
  command_t release_at(std::shared_ptr<void const> token) override { return Command("release", std::move(token)); }
  // The watched token is noted weakly, so the double does not prolong what the command waits for.
  command_t wait_watch(std::weak_ptr<void const> token) override {
    watched.push_back(token);
    return Command("watch");
  }
  command_t erase_actor(std::int32_t object_id) override { return Command("erase " + Id(object_id)); }
  command_t se(const std::u16string& name, float volume) override {
    return Command("se " + Utf8(name) + " " + Number(volume));
  }
  // Kept twice: with its sequence number in `log_commands`, and as command text where "* " marks a
  // first line.
  command_t log_command(std::uint64_t sequence, const std::u16string& text, bool first_line) override {
    log_commands.push_back({sequence, text, first_line});
    return Command(std::string("log ") + (first_line ? "* " : "") + Utf8(text));
  }
  command_t voice(std::int32_t unit_id, std::int32_t kind) override {
    return Command("voice " + Id(unit_id) + " " + std::to_string(kind));
  }
  // The text shows just the area's left and top; a test that cares about its size has to check it
  // elsewhere.
  command_t effect_at(std::int32_t effect_id, const tovrane::h_rect_t<int>& area) override {
    return Command("effect " + std::to_string(effect_id) + " at " + std::to_string(area.left) + "," +
                   std::to_string(area.top));
  }
  command_t fade_in(std::int32_t object_id) override { return Command("fade in " + Id(object_id)); }
  command_t end_regard() override { return Command("end regard"); }
  command_t drop(std::int32_t unit_id, double seconds, const std::u16string& sound) override {
    return Command("drop " + Id(unit_id) + " " + Number(seconds) + " " + Utf8(sound));
  }
  // The watched token joins the same list that `wait_watch` fills, in the order the commands were
  // made.
  command_t animate_and_watch(std::int32_t unit_id, std::int32_t animation,
                              std::weak_ptr<void const> watched_token) override {
    watched.push_back(watched_token);
    return Command("animate " + Id(unit_id) + " " + std::to_string(animation));
  }
  // The returned orders hold one labelled entry, so a test can follow this effect into whatever
  // batch it ends up in.
  tovrane::battle::logic::act_orders_t effect_action(tovrane::battle::unit::unit_t& unit,
                                                     std::int32_t effect_id) override {
    effect_actions.push_back({unit.id, effect_id});
    tovrane::battle::logic::act_orders_t orders;
    orders.entries.push_back(LabelledOrder("effect " + std::to_string(effect_id)));
    return orders;
  }
  // Orders go to `log_orders`, apart from the lines in `log` and `log_commands`, so tests can tell
  // which of the three routes a message took.
  std::shared_ptr<tovrane::battle::act::order_t> make_log_order(std::uint64_t sequence, const std::u16string& text,
                                                                bool first_line) override {
    log_orders.push_back({sequence, text, first_line});
    return LabelledOrder("log " + Utf8(text));
  }
  void age_residues() override { ++residue_agings; }
  // The query is stored before the answer is chosen, so a query that does not open is still
  // visible and its `yes` can still be called.
  std::weak_ptr<void const> show_query(const std::u16string& title, const std::u16string& body,
                                       std::function<void()> yes) override {
    queries.push_back({title, body, std::move(yes)});
    return query_opens ? query_popup : std::weak_ptr<void const>();
  }
  // The continuation is kept for `CloseWindow`, also when `window_opens` is false and the caller
  // receives an empty reference.
  std::weak_ptr<void const> open_log_window(std::function<void(const chain_t&)> continuation) override {
    window_continuations.push_back(std::move(continuation));
    return window_opens ? log_window : std::weak_ptr<void const>();
  }

  // The data bridge's actions: the HUD and running chains are names like the others.
  chain_t hud_chain() override { return hud_chain_; }
  // An unset running chain falls back to the root chain, so such pushes print as "root: ...".
  chain_t running_chain() override { return running_chain_ ? running_chain_ : root_chain_; }
  command_t hp_figures(double maximum, double current) override {
    return Command("hp " + Number(maximum) + "/" + Number(current));
  }
  command_t log_callback(std::uint64_t sequence, const std::u16string& text, std::uint32_t style) override {
    styled_log.push_back({sequence, text, style});
    // The longest text, "0xffffffff", needs 11 characters with its terminator. The '#' flag adds
    // no prefix to zero, so style 0 prints as "0".
    char hex[16];
    std::snprintf(hex, sizeof hex, "%#x", style);
    return Command("log " + std::string(hex) + " " + Utf8(text));
  }
  command_t effect(std::int32_t effect_id, const tovrane::horizontal_t<int>& position, std::int32_t unit_id) override {
    return Command("effect " + std::to_string(effect_id) + " at " + std::to_string(position.x) + "," +
                   std::to_string(position.y) + " for " + Id(unit_id));
  }
  command_t fade_actor(std::int32_t object_id, std::int32_t target) override {
    return Command("fade " + Id(object_id) + " to " + std::to_string(target));
  }
  // The owner is held weakly, so a test can check through `scope_owners` whether it is still
  // alive.
  command_t scope_setup(const std::u16string& floor_name, const std::u16string& caption,
                        std::weak_ptr<void const> owner) override {
    scope_owners.push_back(std::move(owner));
    return Command("scope " + Utf8(floor_name) + " | " + Utf8(caption));
  }
  void push_floor_caption(const std::u16string& caption) override { floor_captions.push_back(caption); }

  // The running battle: the presentation is busy for `busy_steps` zero-time steps (and while
  // `busy` is set); pop-ups and calls are command lines like the others (a call runs when the
  // test runs `RunCalls`).
  bool idle() override { return !busy && busy_steps == 0; }
  // Returns true while work remains. With `busy_steps` at 2 the first call answers true and the
  // second false; with `busy` set it stays true until the test clears the flag. The guard keeps
  // the count from going below 0.
  bool step_zero() override {
    ++zero_steps;
    if (busy_steps > 0) --busy_steps;
    return !idle();
  }
  void focus_player_camera() override { ++camera_focuses; }
  void refresh_valet_marks(const std::set<std::int32_t>& restored, bool flag) override {
    valet_mark_refreshes.push_back({restored, flag});
  }
  // The number in the text is the call's place in `calls`. `RunCalls` empties that list, so
  // numbering starts again at 1 afterwards.
  command_t callback(std::function<void()> call) override {
    calls.push_back(std::move(call));
    return Command("call " + std::to_string(calls.size()));
  }
  // Shares `queued` with `queue_entry`; here the stored action is the entry's completion.
  command_t named_entry(const std::u16string& name, std::function<void()> completion) override {
    queued.push_back({name, std::move(completion)});
    return Command("entry " + Utf8(name));
  }
  command_t popup_unit(std::int32_t unit_id, const tovrane::horizontal_t<int>& position) override {
    return Command("popup unit " + Id(unit_id) + " at " + Position(position));
  }
  command_t popup_gain(std::uint32_t item_word, const tovrane::horizontal_t<int>& position) override {
    return Command("popup gain " + std::to_string(item_word) + " at " + Position(position));
  }
  command_t popup(const tovrane::horizontal_t<int>& position) override { return Command("popup at " + Position(position)); }
  // The set yields ids in ascending order, so the text is the same for the same units however they
  // were added. The order goes by number even where `Id` prints names.
  command_t update_markers(const std::set<std::int32_t>& units) override {
    std::string text = "markers";
    for (const std::int32_t unit : units) text += " " + Id(unit);
    return Command(text);
  }
  // The window is recorded with the name of its chain whether or not it opens, and `on_close`
  // waits in the record for the test to call it.
  std::weak_ptr<void const> open_message_window(const chain_t& chain, const std::u16string& title,
                                                const std::u16string& text, std::function<void()> on_close) override {
    const auto* on = static_cast<const chain_record_t*>(chain.get());
    message_windows.push_back({on != nullptr ? on->name : std::string("none"), title, text, std::move(on_close)});
    return message_window_opens ? message_window : std::weak_ptr<void const>();
  }
  // Runs the calls pushed so far, in order (calls they push wait for the next run).
  void RunCalls() {
    std::vector<std::function<void()>> pending;
    // Swapping first leaves `calls` empty while the loop runs. A call that pushes another then
    // fills the new list and cannot invalidate the iteration.
    pending.swap(calls);
    for (auto& call : pending) call();
  }
  static std::string Position(const tovrane::horizontal_t<int>& position) {
    return std::to_string(position.x) + "," + std::to_string(position.y);
  }
  struct message_window_t {
    std::string chain;
    std::u16string title, text;
    std::function<void()> on_close;
  };
  // Busy until the test clears it, whereas `busy_steps` runs out by itself through `step_zero`.
  bool busy = false;
  int busy_steps = 0;
  int zero_steps = 0;
  int camera_focuses = 0;
  std::vector<std::pair<std::set<std::int32_t>, bool>> valet_mark_refreshes;
  std::vector<std::function<void()>> calls;
  std::vector<message_window_t> message_windows;
  bool message_window_opens = true;
  // Held strongly so that the weak reference given to the caller stays valid; resetting it acts as
  // the window going away.
  std::shared_ptr<void const> message_window = std::make_shared<int>(0);

  // Answers the last query with yes.
  void AnswerYes() { queries.back().yes(); }
  // Closes the last log window: its continuation runs with the root chain.
  void CloseWindow() { window_continuations.back()(root_chain_); }
  // An id as printed: the name a test gave it, else its number.
  std::string Id(std::int32_t id) const { return names.contains(id) ? names.at(id) : std::to_string(id); }
  // Trims the six decimals of `std::to_string`: 0.5 goes from "0.500000" to "0.5", and 10 from
  // "10.000000" over "10." to "10". The point stops the trimming, so zeros of the whole part
  // survive.
  static std::string Number(double value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
  }
  // Each call makes a separate record, so two chains of the same name are still different
  // pointers.
  static chain_t Chain(std::string name) { return std::make_shared<chain_record_t>(chain_record_t{std::move(name)}); }
  // `held` ties a token's life to the command: it goes when the last copy of the command does.
  static command_t Command(std::string text, std::shared_ptr<void const> held = nullptr) {
    return std::make_shared<command_record_t>(command_record_t{std::move(text), std::move(held)});
  }

  struct styled_line_t {
    std::uint64_t sequence = 0;
    std::u16string text;
    std::uint32_t style = 0;
  };
  chain_t root_chain_ = Chain("root");
  chain_t hud_chain_ = Chain("hud");
  chain_t running_chain_;  // none: the root chain
  std::vector<styled_line_t> styled_log;
  std::vector<std::u16string> floor_captions;
  std::vector<std::weak_ptr<void const>> scope_owners;
  chain_t second_chain_ = Chain("second");
  std::vector<bool> marker_refreshes;
  // Runs parallel to `pushed`: entry i of both comes from the same push.
  std::vector<std::string> commands;
  std::vector<command_t> pushed;
  // Filled by `wait_watch` and `animate_and_watch`; an expired entry means the watched object has
  // gone.
  std::vector<std::weak_ptr<void const>> watched;
  std::vector<log_entry_t> log_commands;
  std::vector<log_entry_t> log_orders;
  std::vector<std::array<std::int32_t, 2>> effect_actions;
  int residue_agings = 0;
  std::vector<query_t> queries;
  bool query_opens = true;
  // Has to be alive for `show_query` to report an open query; a test resets it to let the pop-up
  // end.
  std::shared_ptr<void const> query_popup = std::make_shared<int>(0);
  std::vector<std::function<void(const chain_t&)>> window_continuations;
  bool window_opens = true;
  std::shared_ptr<void const> log_window = std::make_shared<int>(0);
  std::map<std::int32_t, std::string> names;  // how `Id` prints an id

  // These lists own their tokens, so an object handed over stays alive even after the code under
  // test lets go.
  std::vector<std::shared_ptr<void const>> roots, kept, shown;
  std::vector<std::array<std::int32_t, 2>> turns;
  std::vector<queued_t> queued;
  std::vector<log_entry_t> log;
  std::vector<std::int32_t> popups;
  std::vector<std::u16string> notices;
  std::vector<std::int32_t> notice_arguments;
  std::shared_ptr<void const> live_notice = std::make_shared<int>(0);  // what notices answer
  std::shared_ptr<void const> guide;                                 // null: the guide does not open
  int guides_opened = 0;
  std::vector<tovrane::battle::logic::act_orders_t> played;

  tovrane::core::has_3d_t* scene = nullptr;
  std::int32_t mode = 1;  // 1: no radar widget
  std::vector<std::int32_t> rebuilds;
  std::weak_ptr<int> counter;
  int counter_setups = 0;
  std::set<std::int32_t> fading;
  std::set<std::int32_t> actor_ids;  // the units that have an actor
  // The visual states handed to actors, in order.
  std::vector<std::pair<std::int32_t, std::shared_ptr<const tovrane::battle::unit::visual_t>>> actor_visuals;
  std::vector<arrow_t> arrows;
  std::weak_ptr<int> last_arrow;
};

// Answers come from fields the test fills, not from game rules. `calls` keeps one ordered line for
// many of the steps, so tests can check their sequence, while other lists hold the arguments of
// particular questions.
class RecordingLogic : public logic_services_t {
 public:
  // What one evaluation was asked.
  struct query_t {
    bool attack = false;
    std::int32_t skill = 0;  // the skill record's id (0 for none)
    std::int32_t facing = 0;
    bool flag = false;
    tovrane::battle::logic::skill_rng_t seed;
  };

  // The system is kept by reference and its units are read at each evaluation, so it must outlive
  // this double.
  explicit RecordingLogic(system_t& system) : system_(system) {}

  // A skill without an attack is answered from `by_skill`, or with an empty evaluation when the id
  // has no entry. With an attack, or with neither, the answer is `targets`.
  target_evaluation_t evaluate_targets(tovrane::battle::unit::unit_t&, const target_query_t& query) override {
    queries.push_back({query.attack != nullptr, query.skill != nullptr ? query.skill->id() : 0, query.facing,
                       query.flag, query.seed});
    // Called after the query is stored, so an evaluation that throws still leaves its question
    // behind.
    Seen();
    if (query.attack == nullptr && query.skill != nullptr) {
      const auto found = by_skill.find(query.skill->id());
      return found != by_skill.end() ? found->second : target_evaluation_t{};
    }
    return targets;
  }
  target_evaluation_t evaluate_throw_reach(tovrane::battle::unit::unit_t&, std::int32_t facing,
                                           const tovrane::info::skillinf_t*) override {
    throw_facings.push_back(facing);
    Seen();
    return throw_reach;
  }
  // Whoever looks, a target is visible unless its id is in `out_of_view`. Room and sight arguments
  // are just recorded.
  bool is_in_view(tovrane::battle::unit::unit_t&, std::int32_t room, std::int32_t sight_value, bool sight_flag,
                  const tovrane::battle::unit::unit_t& target) override {
    views.push_back({room, sight_value, sight_flag ? 1 : 0});
    return !out_of_view.contains(target.id);
  }
  // `out` is overwritten even when there are no extra cells; the result says whether there were
  // any.
  bool extra_cells_of_skill(const tovrane::info::skillinf_t&, cell_set& out) override {
    out = extra;
    return !extra.empty();
  }

  // The player's turn.
  bool passive_query_test(tovrane::battle::unit::unit_t&) override { return can_walk; }
  bool passive_query_lambda(tovrane::battle::unit::unit_t&) override { return can_act; }
  // Counts each call, so a test can check how often the flag was asked for again.
  bool player_is_flagged(tovrane::battle::unit::unit_t&) override {
    ++flag_refreshes;
    return flagged;
  }
  std::int32_t incapacity_code(tovrane::battle::unit::unit_t&) override { return incapacity; }
  void reset_turn_tracking(tovrane::battle::unit::unit_t&) override { calls.push_back("reset"); }
  tovrane::battle::logic::resolution_t resolve_action_now(tovrane::battle::unit::unit_t&,
                                                          tovrane::battle::logic::action_context_t& context) override {
    calls.push_back("resolve " + std::to_string(context.speaker_id));
    tovrane::battle::logic::resolution_t resolution;
    // Copied, so the same orders can be given for several resolutions.
    resolution.orders = immediate_orders;
    // The caller receives its own copy of the follow-up and the prepared one stays here for the
    // next call.
    if (follow_up) resolution.follow_up = std::make_unique<tovrane::battle::logic::follow_up_t>(*follow_up);
    return resolution;
  }
  // Tagged "queued" in `calls`, where `action_order_step` writes "order". The orders returned look
  // alike, so the line is what tells the two paths apart.
  tovrane::battle::logic::act_orders_t resolve_queued_action_now(
      tovrane::battle::unit::unit_t&, tovrane::battle::logic::action_context_t& context) override {
    calls.push_back("queued " + std::to_string(context.skill ? context.skill->id() : 0));
    return Orders(context);
  }
  tovrane::battle::logic::act_orders_t action_order_step(tovrane::battle::unit::unit_t&,
                                                         tovrane::battle::logic::action_context_t& context) override {
    calls.push_back("order " + std::to_string(context.skill ? context.skill->id() : 0));
    return Orders(context);
  }
  // A direction without an entry in `steps` is allowed as asked; an entry redirects it to the
  // stored answer.
  std::int32_t walk_step_direction(tovrane::battle::unit::unit_t&, std::int32_t direction) override {
    walk_asks.push_back(direction);
    const auto found = steps.find(direction);
    return found != steps.end() ? found->second : direction;
  }
  // The key is relation first, then direction. A pair that was not prepared finds nobody.
  std::shared_ptr<tovrane::battle::unit::unit_t> find_unit_in_relation(tovrane::battle::unit::unit_t&,
                                                                        std::int32_t direction, std::int32_t relation,
                                                                        bool) override {
    const auto found = related.find({relation, direction});
    return found != related.end() ? found->second : nullptr;
  }
  cell_list attack_range_cells(tovrane::battle::unit::unit_t&, std::int32_t facing,
                               const tovrane::data::passive_counts_t&) override {
    range_facings.push_back(facing);
    return range_cells;
  }
  tovrane::battle::logic::act_orders_t turn_start_orders() override {
    ++turn_starts;
    return start_orders;
  }
  // The flag is just an answer: neither the orders nor the unit is changed.
  bool pick_up_and_report(tovrane::battle::logic::act_orders_t&, tovrane::battle::unit::unit_t&) override {
    ++pick_ups;
    return pick_up_flag;
  }
  lower_resolution_t resolve_lower_action(tovrane::battle::unit::lower_t&, const tovrane::info::unitinf_t& record,
                                          const tovrane::info::skillinf_t& skill, bool fired) override {
    calls.push_back("lower " + std::to_string(record.id()) + " skill " + std::to_string(skill.id()) +
                    (fired ? " fired" : " not fired"));
    // Runs after the call is noted and before the answer is read, so the callback can change
    // `lower_resolution` for this very action or alter the battle in the middle of it.
    if (on_lower_action) on_lower_action();
    return lower_resolution;
  }
  std::int32_t controller_counter(tovrane::battle::unit::unit_t&) override { return counter; }
  // Sets the stored counter to 0 too, so a later `controller_counter` sees the clearing.
  void clear_controller_counter(tovrane::battle::unit::unit_t&) override {
    calls.push_back("clear counter");
    counter = 0;
  }

  // The data bridge's actions.
  bool devil_skill_usable(tovrane::battle::unit::unit_t&, const tovrane::info::skillinf_t& skill) override {
    return !devil_refused.contains(skill.id());
  }
  bool skill_usable_now(tovrane::battle::unit::unit_t&, const tovrane::info::skillinf_t& skill) override {
    return !unusable.contains(skill.id());
  }
  bool has_passive25(tovrane::battle::unit::unit_t&) override { return may_throw; }
  // Gives the distance to the nearest cell, diagonal steps counting as one. For an area from (2,
  // 2) to (4, 4), right and bottom excluded, cell (6, 3) has dx = 6 - 3 = 3 and dy = 0, so 3. A
  // cell inside gives 0, an empty list the largest 32-bit value.
  std::int32_t rect_gap_test(const tovrane::h_rect_t<int>& area, const cell_list& cells) override {
    std::int32_t gap = std::numeric_limits<std::int32_t>::max();
    for (const auto& cell : cells) {
      const std::int32_t dx = std::max({area.left - cell.x, cell.x - (area.right - 1), 0});
      const std::int32_t dy = std::max({area.top - cell.y, cell.y - (area.bottom - 1), 0});
      gap = std::min(gap, std::max(dx, dy));
    }
    return gap;
  }
  // Nothing is searched: the answer is `free_cell` whatever is asked, and the question goes to
  // `ring_asks`.
  free_cell_t find_free_cell_ring(const tovrane::horizontal_t<int>& position, std::int32_t facing,
                                  const tovrane::data::item_t& item) override {
    ring_asks.push_back({position.x, position.y, facing, item.id});
    return free_cell;
  }
  void push_turn_orders(tovrane::battle::unit::unit_t&) override { calls.push_back("turn orders"); }
  // The predicate is stored rather than applied, so a test can try it on items of its own.
  void identify_floor_items_of_id(const std::function<bool(const tovrane::data::item_t&)>& accepts) override {
    floor_identifiers.push_back(accepts);
  }
  std::shared_ptr<void const> register_meddling_cells(std::deque<tovrane::horizontal_t<int>> cells) override {
    // The caller gets the only strong reference. A test sees through the weak one in `meddling`
    // whether the cells are still registered.
    auto token = std::make_shared<std::deque<tovrane::horizontal_t<int>>>(std::move(cells));
    meddling.push_back(token);
    return token;
  }
  // Records the call and hands back the bridge's own hook for the mode, noting when it runs.
  std::function<void(tovrane::battle::logic::owned_suborders_t&)> item_use_hook(
      std::int32_t mode, std::vector<tovrane::data::item_t> targets) override {
    hooks.push_back({mode, targets});
    return [this, mode, hook = tovrane::battle::item_act_hook(mode, targets)](
               tovrane::battle::logic::owned_suborders_t& suborders) {
      calls.push_back("hook " + std::to_string(mode));
      // A mode may have no hook; the run is noted all the same.
      if (hook) hook(suborders);
    };
  }
  tovrane::battle::logic::action_context_t make_item_use_record(std::shared_ptr<tovrane::battle::unit::litem_t> floor_item,
                                                                const tovrane::info::skillinf_t& command,
                                                                const tovrane::info::skillinf_t& effect) override {
    tovrane::battle::logic::action_context_t context(floor_item, &command, &effect, nullptr);
    // The effect's id travels in `value`, where `RecordingLists::begin_order_step` picks it up, so
    // a test can see which effect the ordered action carried.
    context.value = effect.id();
    return context;
  }

  struct hook_t {
    std::int32_t mode = 0;
    std::vector<tovrane::data::item_t> targets;
  };
  std::set<std::int32_t> devil_refused, unusable;  // skill ids
  bool may_throw = true;
  // By default there is a free cell, at (3, 3); tests for a full floor replace this.
  free_cell_t free_cell{{3, 3}, true};
  std::vector<std::array<std::int32_t, 4>> ring_asks;  // x, y, facing, item id
  std::vector<std::function<bool(const tovrane::data::item_t&)>> floor_identifiers;
  std::vector<std::weak_ptr<std::deque<tovrane::horizontal_t<int>>>> meddling;
  std::vector<hook_t> hooks;

  int turn_starts = 0;
  int pick_ups = 0;
  bool pick_up_flag = false;  // what the pick-up answers
  tovrane::battle::logic::act_orders_t start_orders;  // what a turn start gives
  lower_resolution_t lower_resolution;                // what a floor object's skill gives
  std::function<void()> on_lower_action;              // runs inside each floor object's resolution
  std::int32_t counter = 0;                           // the player controller's counter
  bool can_walk = true;
  bool can_act = true;
  bool flagged = false;
  int flag_refreshes = 0;
  std::int32_t incapacity = 0;
  std::vector<std::string> calls;
  tovrane::battle::logic::act_orders_t immediate_orders;                 // what an immediate resolution gives
  std::unique_ptr<tovrane::battle::logic::follow_up_t> follow_up;        // and its follow-up, when set
  std::map<std::int32_t, std::int32_t> steps;                            // walk answers; the direction itself else
  std::vector<std::int32_t> walk_asks;
  std::map<std::array<std::int32_t, 2>, std::shared_ptr<tovrane::battle::unit::unit_t>> related;  // {relation, direction}
  cell_list range_cells;
  std::vector<std::int32_t> range_facings;

  target_evaluation_t targets;      // answered for the attack
  target_evaluation_t throw_reach;  // answered for a throw
  std::map<std::int32_t, target_evaluation_t> by_skill;
  std::set<std::int32_t> out_of_view;  // unit ids
  cell_set extra;
  bool throws = false;  // every evaluation throws after recording
  // One entry per evaluated target query; throw questions go to `throw_facings` instead.
  std::vector<query_t> queries;
  std::vector<std::int32_t> throw_facings;
  std::vector<std::array<std::int32_t, 3>> views;
  // The rectangle of every unit while the last evaluation ran, by unit id.
  std::map<std::int32_t, tovrane::h_rect_t<int>> areas_seen;

 private:
  // Rebuilt on each evaluation, so units that have left the system do not linger. The throw comes
  // last: a test can still see where the units stood when the failure struck, and whether they
  // were put back afterwards.
  void Seen() {
    areas_seen.clear();
    for (const auto& [id, unit] : system_.units) areas_seen[id] = unit->area();
    if (throws) throw std::runtime_error("evaluation failed");
  }
  system_t& system_;
  // One order entry per resolution, tagged with the skill id.
  static tovrane::battle::logic::act_orders_t Orders(const tovrane::battle::logic::action_context_t& context) {
    // The label repeats the skill id, 0 without a skill, so the orders can be traced to their
    // resolution wherever they are played.
    tovrane::battle::logic::act_orders_t orders;
    orders.entries.push_back(LabelledOrder("skill " + std::to_string(context.skill ? context.skill->id() : 0)));
    return orders;
  }
};

// Turn steps become lines in `steps` in the order they are asked for, and nothing is carried out.
// Optional callbacks let a test add the side effects it needs; left empty, they do nothing.
class RecordingLists : public system_services_t {
 public:
  std::vector<tovrane::data::skill_slot_t> devil_list() override { return rows; }
  std::vector<tovrane::data::skill_slot_t> rows;

  // The player's turn: every call as a line.
  void begin_walk_step(tovrane::battle::unit::unit_t&, bool flagged, tovrane::camp::completion_t&,
                       std::int32_t direction) override {
    steps.push_back("walk " + std::to_string(direction) + (flagged ? " flagged" : ""));
  }
  void begin_attack_step(tovrane::battle::unit::unit_t&, bool flagged, tovrane::camp::completion_t&,
                         std::int32_t direction) override {
    steps.push_back("attack " + std::to_string(direction) + (flagged ? " flagged" : ""));
  }
  void begin_wait_step(tovrane::battle::unit::unit_t&, tovrane::camp::completion_t&) override {
    steps.push_back("wait");
  }
  // Splits one action over several records: the speaker in `steps`, the ids in `orders` and a
  // hook, if there is one, in `suborder_hooks`.
  void begin_order_step(tovrane::battle::unit::unit_t&, bool flagged, tovrane::camp::completion_t&,
                        tovrane::battle::logic::action_context_t& context) override {
    steps.push_back("order " + std::to_string(context.speaker_id) + (flagged ? " flagged" : ""));
    // The item index as the bag index the tests know: -1 when the item is not from the bag.
    const std::int32_t bag_index =
        context.item_index == tovrane::battle::logic::action_context_t::no_item_index ? -1 : context.item_index;
    // The floor item is referenced weakly; one that was never set or has gone is recorded as id 0.
    const std::shared_ptr<tovrane::battle::unit::litem_t> lying = context.item_object.lock();
    orders.push_back({context.skill ? context.skill->id() : 0, context.value, bag_index, lying ? lying->id : 0});
    // Empty hooks are skipped, so this list can be shorter than `orders` and their indexes need
    // not match.
    if (context.suborder_hook) suborder_hooks.push_back(context.suborder_hook);
  }
  // The suborder hooks of the ordered actions, in turn.
  std::vector<std::function<void(tovrane::battle::logic::owned_suborders_t&)>> suborder_hooks;
  void after_input_check() override { ++after_input_checks; }
  void auto_save(bool save_now, bool refresh, bool title) override { saves.push_back({save_now, refresh, title}); }
  // The bridge is kept alive in `bridges` as an open facility would keep it. The returned
  // reference is empty when `camp` has been reset.
  std::weak_ptr<void const> open_camp_from_dungeon(std::int32_t kind, std::int32_t index,
                                                   std::shared_ptr<tovrane::battle::io_t> bridge) override {
    camps.push_back({kind, index});
    bridges.push_back(bridge);
    return camp;
  }
  void add_waiting(std::weak_ptr<void const> entry) override { waiting.push_back(std::move(entry)); }
  void boost(double seconds) override { boosts.push_back(seconds); }
  void begin_turn_end_step(tovrane::battle::unit::unit_t& player, bool flagged, bool catching_up) override {
    steps.push_back(std::string("turn end") + (flagged ? " flagged" : "") + (catching_up ? " catching up" : ""));
    // The step is recorded first, so lines added by the callback follow the "turn end" line.
    if (on_turn_end) on_turn_end(player, catching_up);
  }
  bool is_busy() override { return busy; }
  void end_battle() override { ++battles_ended; }
  // The request is noted, then `on_add_item` runs, and the item is made last. A change the
  // callback makes to the bag has thus already happened when the floor item appears.
  std::shared_ptr<tovrane::battle::unit::litem_t> add_select_item(const tovrane::data::item_t& item,
                                                                  const tovrane::horizontal_t<int>& cell,
                                                                  std::int32_t mode) override {
    steps.push_back("add item " + std::to_string(item.id) + " x" + std::to_string(item.stack()) + " at " +
                    std::to_string(cell.x) + "," + std::to_string(cell.y) + " mode " + std::to_string(mode));
    if (on_add_item) on_add_item();
    return make_floor_item ? make_floor_item(item, cell) : nullptr;
  }
  void discard_actor(tovrane::battle::unit::lower_t& object) override {
    steps.push_back("discard actor " + std::to_string(object.id));
  }
  std::u16string floor_name_text(std::int32_t floor_id) override { return u"floor " + Utf16(std::to_string(floor_id)); }
  bool choose_item_use(std::int32_t bag_index, tovrane::battle::item_use_choice_t& choice) override {
    steps.push_back("choose item " + std::to_string(bag_index));
    // Without a callback the answer is false and `choice` stays as the caller passed it.
    return choose_item && choose_item(bag_index, choice);
  }
  // The item-use choice; none: no use is possible.
  std::function<bool(std::int32_t, tovrane::battle::item_use_choice_t&)> choose_item;
  void finish_player_turn(tovrane::battle::unit::unit_t&, bool flagged, tovrane::camp::completion_t&,
                          bool redraw) override {
    steps.push_back(std::string("finish turn") + (flagged ? " flagged" : "") + (redraw ? " redraw" : ""));
  }
  // Widens character by character, which holds for the plain ASCII digits it is used with here.
  static std::u16string Utf16(const std::string& text) { return std::u16string(text.begin(), text.end()); }
  // Makes the floor item an added item becomes; none: the floor takes nothing.
  std::function<std::shared_ptr<tovrane::battle::unit::litem_t>(const tovrane::data::item_t&,
                                                               const tovrane::horizontal_t<int>&)>
      make_floor_item;
  std::function<void()> on_add_item;  // runs before the item is made (a presentation changing the bag)

  std::vector<std::string> steps;
  // Each ordered action: its record id, value, bag index and floor item id.
  std::vector<std::array<std::int32_t, 4>> orders;
  int after_input_checks = 0;
  std::vector<std::array<bool, 3>> saves;
  std::vector<std::array<std::int32_t, 2>> camps;
  std::vector<std::shared_ptr<tovrane::battle::io_t>> bridges;
  // Keeps the weak reference from `open_camp_from_dungeon` valid; resetting it later ends an
  // opened facility.
  std::shared_ptr<void const> camp = std::make_shared<int>(0);  // null: the facility does not open
  std::vector<std::weak_ptr<void const>> waiting;
  std::vector<double> boosts;
  // What the turn-end step does beyond recording (the battle system's units acting).
  std::function<void(tovrane::battle::unit::unit_t&, bool)> on_turn_end;
  bool busy = false;
  int battles_ended = 0;
};

}  // namespace battle_test
