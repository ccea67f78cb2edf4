// The presentation's services over the facade. A chain handle holds a `driver::has_push_t`: a
// drive list (pushing there starts a chain of its own at once) or a node (pushing there follows
// it). A command handle holds the first and last node of what it pushes, so that a command of
// several nodes is followed only once its last one finished.
#include "battle/visit/presentation_services.h"

#include <cmath>
#include <iterator>
#include <utility>
#include <vector>

#include "battle/act/batch.h"
#include "battle/act/orders/orders.h"
#include "battle/hud/arrow.h"
#include "battle/hud/battle_log.h"
#include "battle/hud/boxes.h"
#include "battle/hud/callbacks.h"
#include "battle/hud/click_wait.h"
#include "battle/hud/cockpit.h"
#include "battle/logic/orders/effect_orders.h"
#include "battle/logic/orders/unit_state_orders.h"
#include "battle/logic/records/act_orders.h"
#include "battle/presentation/callbacks/interface_callbacks.h"
#include "battle/presentation/callbacks/presentation_callbacks.h"
#include "battle/presentation/commands/moves.h"
#include "battle/presentation/facade/hud_link.h"
#include "battle/presentation/facade/interface.h"
#include "battle/presentation/overlays/screen_point.h"
#include "battle/stratum/grid_types.h"
#include "battle/system/system.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/unit.h"
#include "core/scene3d/has_3d.h"

namespace tovrane::battle::visit {

namespace {

using node_ptr = std::shared_ptr<driver::node_t>;
using push_ptr = std::shared_ptr<driver::has_push_t>;

// The logical screen the pointer and the overlays use.
constexpr float screen_width = 1280.0f, screen_height = 720.0f;
// The seconds a drop's fall is given before the chain goes on.
constexpr double drop_speed = 1.0;

// What a `command_t` points to. `push` attaches `head` and continues the chain from `tail`; a
// command of one node has the same node in both.
struct command_nodes_t {
  node_ptr head, tail;
};

// The pointer is erased from exactly `driver::has_push_t`, because `place_of` casts back to that
// type. Erasing a `node_t` pointer directly could leave an address that does not match its base.
chain_t chain_of(push_ptr place) { return std::static_pointer_cast<void const>(std::move(place)); }
// Converts the node to its `has_push_t` base before the type is erased, for the reason given
// above.
chain_t chain_of(node_ptr node) { return chain_of(push_ptr(std::move(node))); }

// Valid only for handles made by `chain_of`; any other pointer behind a `chain_t` would be
// misread. The const is dropped because pushing changes the place.
push_ptr place_of(const chain_t& chain) {
  return std::const_pointer_cast<driver::has_push_t>(std::static_pointer_cast<const driver::has_push_t>(chain));
}

command_t command_of(node_ptr head, node_ptr tail) {
  return std::make_shared<const command_nodes_t>(command_nodes_t{std::move(head), std::move(tail)});
}
// The copy is made first: the order in which arguments are evaluated is not fixed, so copying and
// moving `node` in one call could yield an empty tail.
command_t command_of(node_ptr node) {
  node_ptr tail = node;
  return command_of(std::move(node), std::move(tail));
}

// The log display takes a sequence as its two 32-bit halves, low half first.
std::int32_t low_half(const std::uint64_t sequence) {
  // Sequence 0x100000002 gives 2 here and 1 in `high_half`. The step through unsigned keeps the
  // bits, so a half with its top bit set shows as a negative number.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(sequence));
}
std::int32_t high_half(const std::uint64_t sequence) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(sequence >> 32));
}

wstring_t wide(const std::u16string& text) { return to_basic_string_t(text); }

}  // namespace

// ---- The scene, the HUD and the actors ----

core::has_3d_t* battle_presentation_services_t::scene_3d() { return facade_.scene3d; }

std::int32_t battle_presentation_services_t::radar_mode() {
  // Answers 1 both without a cockpit and when the cockpit reports no mode.
  const Interface::cockpit_t* const cockpit = facade_.impl != nullptr ? facade_.impl->cockpit : nullptr;
  return cockpit != nullptr ? Interface::radar_mode(*cockpit).value_or(1) : 1;
}

std::shared_ptr<int> battle_presentation_services_t::shared_counter_setup() {
  Interface::cockpit_t* const cockpit = facade_.impl != nullptr ? facade_.impl->cockpit : nullptr;
  return cockpit != nullptr ? cockpit->shared_counter_setup() : nullptr;
}

void battle_presentation_services_t::rebuild_radar(const std::int32_t mode) {
  if (Interface::cockpit_t* const cockpit = facade_.impl != nullptr ? facade_.impl->cockpit : nullptr)
    cockpit->rebuild_radar(mode);
}

bool battle_presentation_services_t::is_actor_fading(const std::int32_t unit_id) {
  return facade_.is_actor_fading(static_cast<gameid::UNIT_ID>(unit_id));
}

// The actors keep no pending visual states: nothing is appended.
bool battle_presentation_services_t::append_actor_visual(std::int32_t /*unit_id*/,
                                                         const std::shared_ptr<const unit::visual_t>& /*visual*/) {
  return false;
}

bool battle_presentation_services_t::is_on_screen(const D3DXVECTOR3& point) {
  const Interface::screen_point_t projected = Interface::project_to_screen(point);
  // A point the projection puts off the screen is refused before its pixel is used. The others are
  // converted to the 1280 by 720 logical screen, whose right and bottom edges are exclusive: x
  // 1279.5 is on it, 1280 is not.
  if (!projected.on_screen()) return false;
  const float x = Interface::logical_x(projected.pixel.x), y = Interface::logical_y(projected.pixel.y);
  // NaN fails every comparison: off the screen.
  return x >= 0.0f && x < screen_width && y >= 0.0f && y < screen_height;
}

void battle_presentation_services_t::hide_actor_now(const std::int32_t unit_id, const std::shared_ptr<void>& counter) {
  // The fade is queued only with a counter to hand it; without one the actor stays as it is.
  if (!counter) return;
  facade_.root()->push(facade_.fade_actor(static_cast<gameid::UNIT_ID>(unit_id), counter,
                                          Interface::fade_speed_t(true), Interface::fade_speed_t(false), 0, 0.0));
}

void battle_presentation_services_t::refresh_hp_display(const std::int32_t unit_id, const double hp,
                                                        const double max_hp, const bool pinch) {
  facade_.root()->push(facade_.footer_hp(static_cast<gameid::UNIT_ID>(unit_id), hp, max_hp, pinch ? 1 : 0));
}

// The landed arrow takes one arc height: the arc factor times the size. Its band's width is
// measured on the screen, so `width` is not read.
std::shared_ptr<void const> battle_presentation_services_t::make_arrow(const D3DXVECTOR3& start, const D3DXVECTOR3& end,
                                                                       float /*width*/, const float arc,
                                                                       const float size) {
  // The arrow is attached to the scene's render nodes, so without a 3D scene there is nothing to
  // attach it to and the caller gets null.
  if (facade_.scene3d == nullptr) return nullptr;
  // An arc factor of 0.5 with a size of 4 rises by 2. A product that is not finite is drawn flat,
  // with height 0.
  const float height = arc * size;
  return Interface::make_arrow(facade_.scene3d->part().render_nodes(), start, end, std::isfinite(height) ? height : 0.0f);
}

// ---- The player's turn ----

void battle_presentation_services_t::root(std::shared_ptr<void const> token) {
  // The token rides with every entry queued after the wait, so it lives until the last is shown.
  current_token_ = token;
  // The token is held by the release command queued behind a wait of zero. `current_` remembers
  // that last node, and `queue_entry` appends to it.
  current_ = chain_of(facade_.root()->push(facade_.wait_time(0.0))->push(Interface::release_at2(*facade_.impl, token)));
}

void battle_presentation_services_t::keep_token(std::shared_ptr<void const> token) {
  // Kept until the next `play_orders`, which queues their release behind its batch.
  if (token) kept_tokens_.push_back(std::move(token));
}

void battle_presentation_services_t::turn_actor(const std::int32_t unit_id, const std::int32_t facing) {
  // Only the eight facings 0 to 7 are accepted; any other value leaves the actor as it stands.
  if (facing < 0 || facing > 7) return;
  facade_.root()->push(facade_.set_facing(static_cast<gameid::UNIT_ID>(unit_id), facing, true, false));
}

void battle_presentation_services_t::queue_entry(const std::u16string& /*name*/, std::function<void()> action) {
  // `current_` does not keep its node alive, so once the node is gone the entry starts a chain of
  // its own on the root.
  const chain_t after = current_.lock();
  // Each entry becomes the new end, so entries are shown in the order they were queued. The lambda
  // holds the token strongly without using it, which keeps it alive until the entry itself is
  // dropped.
  current_ = push(after ? after : root_chain(), named_entry(u"", [action = std::move(action), token = current_token_.lock()] {
                    if (action) action();
                  }));
}

void battle_presentation_services_t::log_line(const std::uint64_t sequence, const std::u16string& text,
                                              bool /*first_line*/) {
  // Pushed on the root list itself, so the line starts a chain of its own and does not wait for
  // the entries behind `current_`.
  facade_.root()->push(facade_.log(low_half(sequence), high_half(sequence), wide(text)));
}

void battle_presentation_services_t::popup_at(const std::int32_t cell) {
  const std::int32_t width = stratum::grid_width;
  // Cells are numbered row by row. With a width of 56, cell 130 is column 18 of row 2. The test on
  // the width also keeps the division and the remainder below from dividing by zero.
  if (cell < 0 || width <= 0) return;
  facade_.root()->push(Interface::make_popup_callback(facade_, {cell % width, cell / width}));
}

std::weak_ptr<void const> battle_presentation_services_t::show_notice(const std::u16string& text,
                                                                      const std::int32_t argument) {
  if (facade_.core == nullptr) return {};
  // The caller gets only a weak handle, so holding it does not keep the notice alive.
  return Interface::show_notice(*facade_.core, wide(text), {}, static_cast<float>(argument));
}

std::weak_ptr<void const> battle_presentation_services_t::open_operation_guide() {
  Interface::cockpit_t* const cockpit = facade_.impl != nullptr ? facade_.impl->cockpit : nullptr;
  if (cockpit == nullptr) return {};
  return cockpit->open_operation_guide({});
}

// The floor's overlays draw themselves while their tokens live.
void battle_presentation_services_t::show_overlay(const std::shared_ptr<void const>& /*overlay*/) {}

chain_t battle_presentation_services_t::play_orders(const logic::act_orders_t& orders) {
  // The batch must be queued before the join below is made, because the join covers only the
  // chains present at that moment.
  act::play_orders(facade_, orders);
  // The token releases all hang on this join side by side and their own ends are dropped. The
  // caller therefore continues right after the batch and does not wait for the releases.
  chain_t tail = join_after_tails();
  // The tokens kept for a walk go once the batch that shows it has been shown.
  for (std::shared_ptr<void const>& token : kept_tokens_) push(tail, release_at(std::move(token)));
  // The loop has moved the tokens out, so only empty pointers are left to remove; without this the
  // next batch would queue releases for them.
  kept_tokens_.clear();
  return tail;
}

// ---- After an action ----

void battle_presentation_services_t::refresh_unit_markers(const bool flag) {
  facade_.root()->push(Interface::make_update_markers_callback(*facade_.impl, flag));
}

// The handle stands for the list, not for a node: two commands pushed on it run side by side. To
// put one after the other, push the second on the chain the first push returned.
chain_t battle_presentation_services_t::root_chain() { return chain_of(push_ptr(facade_.root())); }

chain_t battle_presentation_services_t::second_chain() { return chain_of(push_ptr(facade_.pre_root())); }

// What is pushed on this handle waits for every chain on the root list at the time of the call;
// chains started later are not waited for.
chain_t battle_presentation_services_t::join_after_tails() { return chain_of(facade_.root()->join_tails()); }

chain_t battle_presentation_services_t::push(const chain_t& chain, command_t command) {
  const auto* const nodes = static_cast<const command_nodes_t*>(command.get());
  // An empty command leaves the caller's chain where it was, so a sequence of pushes can go on
  // without testing each command.
  if (nodes == nullptr || !nodes->head) return chain;
  // A null chain means the root list, where the command starts at once.
  const push_ptr place = chain ? place_of(chain) : push_ptr(facade_.root());
  // Only the head is attached: the builder has already linked the nodes that follow it, such as
  // the wait in `drop`.
  place->push(nodes->head);
  return chain_of(nodes->tail);
}

// Like the other command builders, this only makes the node; its time starts to count when `push`
// has attached it and the chain gets there.
command_t battle_presentation_services_t::wait_time(const double seconds) {
  return command_of(facade_.wait_time(seconds));
}

command_t battle_presentation_services_t::release_at(std::shared_ptr<void const> token) {
  // Reads the facade's implementation without a test, so the implementation must exist before this
  // or another builder that dereferences it is called.
  return command_of(Interface::release_at2(*facade_.impl, token));
}

command_t battle_presentation_services_t::wait_watch(std::weak_ptr<void const> token) {
  // The token is passed on weakly, so the service does not prolong the life of what is being
  // waited for.
  return command_of(facade_.wait_watch(std::move(token)));
}

command_t battle_presentation_services_t::erase_actor(const std::int32_t object_id) {
  return command_of(facade_.erase_actor(static_cast<gameid::UNIT_ID>(object_id)));
}

command_t battle_presentation_services_t::se(const std::u16string& name, const float volume) {
  return command_of(Interface::make_sound_callback(*facade_.impl, name, volume));
}

command_t battle_presentation_services_t::log_command(const std::uint64_t sequence, const std::u16string& text,
                                                      bool /*first_line*/) {
  return command_of(facade_.log(low_half(sequence), high_half(sequence), wide(text)));
}

command_t battle_presentation_services_t::voice(const std::int32_t unit_id, const std::int32_t kind) {
  return command_of(facade_.voice_line(static_cast<gameid::UNIT_ID>(unit_id), kind, {}));
}

command_t battle_presentation_services_t::effect_at(const std::int32_t effect_id, const h_rect_t<int>& area) {
  // Looks for a unit whose top left cell is that of the area; its size is not compared, and the
  // first match in the order of `units` wins. The search happens when the command is built, so a
  // unit that arrives later is not found. Without a match the effect gets `UNIT_NONE`.
  gameid::UNIT_ID standing = gameid::UNIT_NONE;
  for (const auto& [id, unit] : system_.units) {
    if (unit && unit->area().left == area.left && unit->area().top == area.top) {
      standing = static_cast<gameid::UNIT_ID>(id);
      break;
    }
  }
  return command_of(facade_.effect_at(effect_id, standing, area));
}

command_t battle_presentation_services_t::fade_in(const std::int32_t object_id) {
  return command_of(facade_.fade_in_out(static_cast<gameid::UNIT_ID>(object_id), true, false));
}

command_t battle_presentation_services_t::end_regard() { return command_of(Interface::end_regard(*facade_.impl)); }

command_t battle_presentation_services_t::drop(const std::int32_t unit_id, const double seconds,
                                               const std::u16string& sound) {
  const node_ptr head = Interface::make_sound_callback(*facade_.impl, sound, 1.0f);
  // The drop and the wait both hang on the sound's node, so they start together. The drop's own
  // end is not kept: the chain goes on when the wait is over, whether or not the fall has
  // finished.
  head->push(Interface::make_drop(*facade_.impl, static_cast<gameid::UNIT_ID>(unit_id), drop_speed));
  // An infinite or NaN duration becomes 0; an endless wait would hold up everything behind this
  // command.
  node_ptr tail = head->push(facade_.wait_time(std::isfinite(seconds) ? seconds : 0.0));
  return command_of(head, std::move(tail));
}

command_t battle_presentation_services_t::animate_and_watch(const std::int32_t unit_id, const std::int32_t animation,
                                                            std::weak_ptr<void const> watched) {
  const std::shared_ptr<void const> token = watched.lock();
  // When the watched token is already gone, a node that does nothing takes the animation's place,
  // so the caller still gets a command it can push and follow.
  if (!token) return command_of(std::make_shared<driver::dummy_t>());
  return command_of(facade_.animate_and_watch(static_cast<gameid::UNIT_ID>(unit_id), animation, token, nullptr, false));
}

logic::act_orders_t battle_presentation_services_t::effect_action(unit::unit_t& unit, const std::int32_t effect_id) {
  logic::act_orders_t orders;
  // A batch of one entry with the same unit as source and target, over the area it stands on now.
  orders.entries.push_back(
      logic::make_singly_od(unit, effect_id, static_cast<gameid::UNIT_ID>(unit.id), unit.area(), 0.0));
  return orders;
}

std::shared_ptr<act::order_t> battle_presentation_services_t::make_log_order(const std::uint64_t sequence,
                                                                            const std::u16string& text,
                                                                            bool /*first_line*/) {
  auto order = std::make_shared<act::log_t>(0);
  // The same two halves and text as `log_line`, but carried as an order, so that the line takes
  // its place inside a batch given to `play_orders`.
  order->serial = false;
  order->detached = false;
  order->first = low_half(sequence);
  order->second = high_half(sequence);
  order->text = wide(text);
  return order;
}

// A residue's age is its `reserved` word: a turn older each call, gone at 3.
void battle_presentation_services_t::age_residues() {
  if (facade_.impl == nullptr || facade_.impl->residua == nullptr) return;
  auto& residua = *facade_.impl->residua;
  for (auto entry = residua.begin(); entry != residua.end();) {
    // The age is raised before it is tested: a residue that starts at 0 survives two calls and
    // goes on the third. `erase` returns the entry after the removed one, so the loop must not
    // advance again in that case.
    entry = ++entry->second.reserved >= 3 ? residua.erase(entry) : std::next(entry);
  }
}

// The box shows the title as its question with the body under it.
std::weak_ptr<void const> battle_presentation_services_t::show_query(const std::u16string& title,
                                                                     const std::u16string& body,
                                                                     std::function<void()> yes) {
  if (facade_.core == nullptr) return {};
  // The line break is added only with a body, so a title alone does not end in an empty line.
  const std::u16string question = body.empty() ? title : title + u"\n" + body;
  return Interface::show_query(
      *facade_.core, wide(question),
      [yes = std::move(yes)](const bool answered_yes) {
        // Only a yes is reported; a no reaches the caller in no way. An empty function is allowed.
        if (answered_yes && yes) yes();
      },
      true);
}

std::weak_ptr<void const> battle_presentation_services_t::open_log_window(
    std::function<void(const chain_t&)> continuation) {
  Interface::cockpit_t* const cockpit = facade_.impl != nullptr ? facade_.impl->cockpit : nullptr;
  if (cockpit == nullptr) return {};
  return cockpit->open_log_window(
      [this, continuation = std::move(continuation)] {
        if (continuation) continuation(root_chain());
      },
      1);
}

// ---- The data bridge's actions ----

chain_t battle_presentation_services_t::hud_chain() { return root_chain(); }

// The same list as `hud_chain`: commands pushed on the two handles do not wait for one another.
chain_t battle_presentation_services_t::running_chain() { return root_chain(); }

command_t battle_presentation_services_t::hp_figures(const double maximum, const double current) {
  // The arguments change places: this call takes the maximum first, the facade the current value
  // first.
  return command_of(facade_.hp_figures(current, maximum, true));
}

// The log display has no styles: the line is shown in its own mark-up.
command_t battle_presentation_services_t::log_callback(const std::uint64_t sequence, const std::u16string& text,
                                                       std::uint32_t /*style*/) {
  return command_of(facade_.log(low_half(sequence), high_half(sequence), wide(text)));
}

command_t battle_presentation_services_t::effect(const std::int32_t effect_id, const horizontal_t<int>& position,
                                                 const std::int32_t unit_id) {
  // The position becomes an area of one cell with exclusive right and bottom edges: (3, 5) gives
  // left 3, top 5, right 4, bottom 6. It serves as both areas of the effect.
  const h_rect_t<int> cell{position.x, position.y, position.x + 1, position.y + 1};
  return command_of(facade_.effect(effect_id, cell, static_cast<gameid::UNIT_ID>(unit_id), cell));
}

command_t battle_presentation_services_t::fade_actor(const std::int32_t object_id, const std::int32_t target) {
  // Only a target of -1 fades the object in; every other value, 0 included, fades it out.
  return command_of(facade_.fade_in_out(static_cast<gameid::UNIT_ID>(object_id), target == -1, false));
}

command_t battle_presentation_services_t::scope_setup(const std::u16string& floor_name, const std::u16string& caption,
                                                      std::weak_ptr<void const> owner) {
  // Both texts are copied into shared strings the command can keep after this call returns. The
  // owner is locked now, so if it has already gone the caption is built with a null owner.
  return command_of(Interface::make_caption2_callback(facade_, std::make_shared<const wstring_t>(wide(floor_name)),
                                                      std::make_shared<const wstring_t>(wide(caption)), owner.lock()));
}

void battle_presentation_services_t::push_floor_caption(const std::u16string& caption) {
  facade_.root()->push(facade_.caption(wide(caption), nullptr, false));
}

// ---- The running battle ----

bool battle_presentation_services_t::idle() {
  // Both lists have to be at rest; a chain still running on the one before the root counts as busy
  // too.
  return !facade_.pre_root()->list().has_running() && !facade_.root()->list().has_running();
}

// A step that changes nothing answers false, so that a caller stepping until the presentation is
// idle cannot wait forever on a timed wait.
bool battle_presentation_services_t::step_zero() {
  // The nodes are returned as owning pointers on purpose: while the earlier list holds them, a new
  // node cannot be given the address of a finished one and pass for it in the comparison below.
  const auto running = [this] {
    std::vector<std::shared_ptr<driver::node_t>> nodes = facade_.pre_root()->list().running_nodes();
    std::vector<std::shared_ptr<driver::node_t>> root_nodes = facade_.root()->list().running_nodes();
    nodes.insert(nodes.end(), root_nodes.begin(), root_nodes.end());
    return nodes;
  };
  const std::vector<std::shared_ptr<driver::node_t>> before = running();
  // A step of zero seconds lets finished or instant nodes hand over to their followers without
  // passing any time. The list before the root is driven first.
  facade_.pre_root()->drive_now(0.0);
  facade_.root()->drive_now(0.0);
  // Also false once everything has finished, so a loop on this result ends both when the work is
  // done and when only time could move it on.
  return !idle() && running() != before;
}

void battle_presentation_services_t::focus_player_camera() {
  const std::shared_ptr<unit::unit_t> player = system_.player();
  // Does nothing without a player to follow or an implementation to build the command on.
  if (!player || facade_.impl == nullptr) return;
  facade_.root()->push(Interface::make_regard_callback(*facade_.impl, static_cast<gameid::UNIT_ID>(player->id)));
  // Called directly and not through the chain, so the regard takes a step within this call.
  facade_.impl->regard_step();
}

void battle_presentation_services_t::refresh_valet_marks(const std::set<std::int32_t>& restored, const bool flag) {
  if (facade_.impl != nullptr) facade_.impl->apply_markers(restored, flag);
}

command_t battle_presentation_services_t::callback(std::function<void()> call) {
  return command_of(Interface::make_call_callback(*facade_.impl, std::move(call)));
}

// A named entry is shown when its chain reaches it, one frame after it was pushed, so that its
// completion never runs inside the call that pushed it.
command_t battle_presentation_services_t::named_entry(const std::u16string& /*name*/,
                                                      std::function<void()> completion) {
  // The returned tail is the call itself, so whatever is pushed after a named entry starts only
  // once its completion has run.
  const node_ptr head = facade_.wait_time(0.0);
  node_ptr tail = head->push(Interface::make_call_callback(*facade_.impl, std::move(completion)));
  return command_of(head, std::move(tail));
}

command_t battle_presentation_services_t::popup_unit(const std::int32_t unit_id, const horizontal_t<int>& position) {
  return command_of(Interface::make_popup_callback3(facade_, unit_id, position));
}

command_t battle_presentation_services_t::popup_gain(const std::uint32_t item_word, const horizontal_t<int>& position) {
  return command_of(Interface::make_popup_callback2(facade_, item_word, position));
}

command_t battle_presentation_services_t::popup(const horizontal_t<int>& position) {
  return command_of(Interface::make_popup_callback(facade_, position));
}

command_t battle_presentation_services_t::update_markers(const std::set<std::int32_t>& units) {
  // The facade wants its own id type, so the set is rebuilt; an empty set is passed on as an empty
  // set.
  std::set<gameid::UNIT_ID> ids;
  for (const std::int32_t unit : units) ids.insert(static_cast<gameid::UNIT_ID>(unit));
  return command_of(facade_.update_marker(ids));
}

// The battle's message window is a notice over the battle: the title, then the text.
std::weak_ptr<void const> battle_presentation_services_t::open_message_window(const chain_t& /*chain*/,
                                                                            const std::u16string& title,
                                                                            const std::u16string& text,
                                                                            std::function<void()> on_close) {
  if (facade_.core == nullptr) return {};
  // Without a title the text stands alone, with no empty first line.
  const std::u16string shown = title.empty() ? text : title + u"\n" + text;
  return Interface::show_notice(*facade_.core, wide(shown), std::move(on_close));
}

// ---- The input handler ----

void battle_presentation_services_t::exclamation_at(const h_rect_t<int>& area) {
  // Only the top left cell of the area is marked, whatever its size.
  facade_.root()->push(Interface::make_exclamation_callback(facade_, {area.left, area.top}));
}

void battle_presentation_services_t::refresh_conditions(const std::int32_t unit_id) {
  const std::shared_ptr<unit::unit_t> unit = system_.unit_by_id(unit_id);
  // An id without a unit is ignored. The conditions and marks are read from the unit now, so the
  // display shows its state at the call even if the chain reaches it later.
  if (!unit) return;
  facade_.root()->push(facade_.conditions(static_cast<gameid::UNIT_ID>(unit_id), logic::sorted_icon_conditions(*unit),
                                          logic::passive_marks(*unit)));
}

// The window opens on its first line when scrolled forward, else on its last.
std::weak_ptr<void const> battle_presentation_services_t::open_log_history(const std::int32_t scroll) {
  Interface::cockpit_t* const cockpit = facade_.impl != nullptr ? facade_.impl->cockpit : nullptr;
  if (cockpit == nullptr) return {};
  return cockpit->open_log_window({}, scroll > 0 ? 1 : 0);
}

// ---- The debug console ----

// The marker mode takes the mask first, then the markers are refreshed after it.
void battle_presentation_services_t::show_radar_layers(const std::uint32_t mask, const bool reveal) {
  facade_.root()->push(facade_.marker_mode(mask))->push(Interface::make_update_markers_callback(*facade_.impl, reveal));
}

// Each part from the unit's current values: the player's in the cockpit (HP figures, MP, TP and
// DP), an ally's in its panel (only the HP gauge); the HP also on the unit's footer.
void battle_presentation_services_t::show_unit_figures(const std::int32_t unit_id, const std::uint32_t parts) {
  const std::shared_ptr<unit::unit_t> unit = system_.unit_by_id(unit_id);
  if (!unit) return;
  const auto id = static_cast<gameid::UNIT_ID>(unit_id);
  // Compares the object and not the id, since the two kinds of unit go to different parts of the
  // display.
  const bool is_player = unit == system_.player();
  if ((parts & figure_parts::hp) != 0) {
    const double hp = unit->hp_now(), max_hp = unit->max_hp();
    facade_.root()->push(is_player ? facade_.hp_figures(hp, max_hp, true) : facade_.hp_gauge_by_unit(id, hp, max_hp));
    // Queued for the player and for others alike; the pinch argument that `refresh_hp_display`
    // passes on is left at 0 here.
    facade_.root()->push(facade_.footer_hp(id, hp, max_hp, 0));
  }
  // From here on the values come from the player's own record, not from `unit`, so they must not
  // be shown for anyone else.
  if (!is_player) return;
  if ((parts & figure_parts::mp) != 0) facade_.root()->push(facade_.mp_figures(unit::player_mp_now(), unit::player_mp_max()));
  if ((parts & figure_parts::tp) != 0) {
    facade_.root()->push(facade_.tp_figures(id, unit::player_tp_now(), unit::player_tp_max(), false));
  }
  if ((parts & figure_parts::dp) != 0) {
    // A stored value beyond an int (or NaN) shows as 0.
    const float gauge = unit::player_gauge();
    // The upper limit is 2^31 because a float cannot hold 2147483647 exactly. Converting a value
    // outside an int's range is undefined, so the test has to come before the cast; 12.9 shows as
    // 12.
    const bool fits = gauge > -2147483648.0f && gauge < 2147483648.0f;
    facade_.root()->push(facade_.dp_gauge(fits ? static_cast<std::int32_t>(gauge) : 0, false));
  }
}

void battle_presentation_services_t::show_valet_gauge(const std::int32_t valet_id, const double hp, const double max_hp) {
  // Takes the valet's id as it is given, where `show_unit_figures` finds the panel by unit id.
  facade_.root()->push(facade_.hp_gauge(valet_id, hp, max_hp));
}

// The player's level in the cockpit; any other id is a valet's, whose panel marks the level-up.
void battle_presentation_services_t::show_level(const std::int32_t unit_id, const std::int32_t level) {
  const std::shared_ptr<unit::unit_t> player = system_.player();
  // Without a player every id takes the other branch and is treated as a valet's.
  if (player && player->id == unit_id) {
    facade_.root()->push(facade_.level_text(level));
  } else {
    facade_.root()->push(Interface::make_levelup_callback(facade_, unit_id, level));
  }
}

void battle_presentation_services_t::write_log_history(std::u16string& out) {
  // Without a cockpit `out` keeps whatever the caller had in it.
  if (Interface::cockpit_t* const cockpit = facade_.impl != nullptr ? facade_.impl->cockpit : nullptr) {
    cockpit->dump_log_history(out);
  }
}

std::unique_ptr<presentation_services_t> make_presentation_services(system_t& system, Interface::interface_t& facade) {
  // The caller owns the result and must keep it while a log window opened through it can still
  // call back.
  return std::make_unique<battle_presentation_services_t>(system, facade);
}

}  // namespace tovrane::battle::visit
