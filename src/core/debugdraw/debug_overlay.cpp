// The overlay's switches (typed words under the Application key), its suppliers and its handle.
#include "core/debugdraw/debug_overlay.h"

#include <climits>

#include "app/typed_text.h"
#include "core/sound/sound_player.h"
#include "device/input/input_state.h"
#include "platform/windows/windows.h"

namespace tovrane::debugdraw {
namespace {

// Typed words switch the overlay and its nodes on and off here, and text functions are wrapped as
// suppliers for the text panel. A node shows only while the overlay-wide switch and its own switch
// are both on; the toggles change one of these and leave it to update_shown to compare the result
// with the current state and call show or hide. The map holds its nodes weakly, while the text
// panel is kept alive by the shared pointer beside it.
constexpr char kTextPanelKey = 't';

bool ApplicationKeyHeld() {
  const DIApplication* const input = DIApplication::Instance();
  // The high bit of a key's byte marks it as held; without an input object the key counts as not
  // held.
  return input && (input->keys[VK_APPS] & 0x80) != 0;
}

void PlaySwitchSound(const bool on) { sound::play(on ? u"se001" : u"se002", 1.0f, 0.0f); }

// The supplier behind raw_push: line 0 is whatever the function writes.
class pushed_supplier_t : public supplier_t {
 public:
  explicit pushed_supplier_t(std::function<void(wstring_t&)> write) : write_(std::move(write)) {}
  const char16_t* text(const std::int32_t index) override {
    if (index != 0) return nullptr;
    buffer_ = wstring_t();
    write_(buffer_);
    return buffer_.empty() ? u"" : buffer_.c_str();
  }

 private:
  std::function<void(wstring_t&)> write_;
  wstring_t buffer_;
};

}  // namespace

implement_t::implement_t(const std::shared_ptr<draw::container_t>& draw_list)
    : inputter::node_t(-INT_MAX), text(std::make_shared<text_draw_t>(draw_list)) {
  nodes[kTextPanelKey] = text;
  // The panel's own switch starts on but the overlay's starts off, so this first call finds
  // nothing to change and the panel stays out of the draw list.
  update_shown(*text);
}

void implement_t::input(const inputter::state_t& state) {
  if (!state.active || !ApplicationKeyHeld()) return;
  if (TypedTextEndsWith("debugdraw")) toggle_overlay();
  if (visible && TypedTextEndsWith("visible")) toggle_node();
}

void implement_t::update_shown(debugdraw::node_t& node) const {
  const bool shown = visible && node.own_visible;
  // Without this check a repeated update would call show again and add the panel to the draw list
  // a second time.
  if (shown == node.shown) return;
  node.shown = shown;
  if (shown) node.show();
  else node.hide();
}

void implement_t::toggle_overlay() {
  // The typed word is cleared first, so that it is not matched again at the next input call.
  ClearTypedText();
  visible = !visible;
  // The nodes' own switches are left alone: a node switched off by itself stays hidden when the
  // overlay comes back.
  for (const auto& [key, reference] : nodes) {
    if (const std::shared_ptr<debugdraw::node_t> node = reference.lock()) update_shown(*node);
  }
  PlaySwitchSound(visible);
}

void implement_t::toggle_node() {
  for (const auto& [key, reference] : nodes) {
    // The array has no terminator, so its size is passed along; for the key 't' it is the eight
    // characters "tvisible".
    const char word[] = {key, 'v', 'i', 's', 'i', 'b', 'l', 'e'};
    if (!TypedTextEndsWith(std::string_view(word, sizeof word))) continue;
    ClearTypedText();
    const std::shared_ptr<debugdraw::node_t> node = reference.lock();
    // The word is used up even when its node has expired; nothing is switched and no sound plays.
    if (!node) return;
    const bool was_visible = node->own_visible;
    node->own_visible = !was_visible;
    PlaySwitchSound(!was_visible);
    update_shown(*node);
    return;
  }
}

debug_t::debug_t(const std::shared_ptr<draw::container_t>& draw_list, inputter::container_t& input_list)
    : implement_(std::make_shared<implement_t>(draw_list)) {
  input_list.add(implement_);
}

std::shared_ptr<void> debug_t::raw_push(std::function<void(wstring_t&)> write) {
  // The caller gets a non-null handle here too, so a null test does not tell whether a line was
  // registered.
  if (!write) return std::make_shared<std::int32_t>(0);
  auto supplier = std::make_shared<pushed_supplier_t>(std::move(write));
  add_supplier(supplier);
  return supplier;
}

void debug_t::add_supplier(const std::weak_ptr<supplier_t>& supplier) { implement_->text->add_supplier(supplier); }

bool debug_t::is_text_shown() const {
  if (!ApplicationKeyHeld()) return false;
  const auto found = implement_->nodes.find(kTextPanelKey);
  if (found == implement_->nodes.end()) return false;
  const std::shared_ptr<node_t> node = found->second.lock();
  // `shown` already combines both switches; own_visible alone could be true while the overlay is
  // hidden.
  return node && node->shown;
}

}  // namespace tovrane::debugdraw
