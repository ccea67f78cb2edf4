// The caption banner: its queue, its fades and its band with one or two lines.
#include <algorithm>

#include "battle/hud/status_drawers.h"
#include "core/graphic/matrices.h"
#include "core/scene/core.h"
#include "gui/widget/boxes.h"
#include "gui/widget/font_text.h"

namespace tovrane::Interface {
namespace {

// Shows the newest caption whose keeper still lives on a banner that fades in and out.
// push_caption queues a record and rebuilds the banner at once, while advance moves the state from
// fading_in through showing to fading_out and idle. In the showing state it drops expired records
// from the back of the queue, so an older caption still held comes back when the newer one ends.
// The fade-out starts once the queue is empty.
constexpr D3DCOLOR kCaptionBandColour = 0xc8001040;
constexpr D3DCOLOR kCaptionFadedColour = 0x00001040;
constexpr float kCaptionBandHeight = 37.0f;
constexpr std::uint32_t kCaptionFirstLineSize = 25;
constexpr std::uint32_t kCaptionSecondLineSize = 18;  // 0.75 of the first, truncated
constexpr std::int32_t kCaptionIconImage = 1013;
constexpr std::int32_t kCaptionOutlineStyle = 2;
constexpr float kCaptionLineY = 27.75f;

// Treats a null text as empty. The fallback is static so that the returned reference stays valid
// after the call.
const wstring_t& text_or_empty(const std::shared_ptr<const wstring_t>& text) {
  static const wstring_t empty;
  return text ? *text : empty;
}

}  // namespace

caption_drawer_t::caption_drawer_t(const std::weak_ptr<caption_drawer_t>& self, core::core_t& core, const bool wide)
    : widgets_drawer_t(self, core, draw_priority), banner(std::make_shared<child_container_t>()), wide(wide) {
  // The banner's parts are placed around this origin: their x runs from -640 to 640 when wide and
  // from -250 to 250 when narrow.
  matrix = graphic::make_translation_matrix(640.0f, 42.0f);
  banner->alpha = 0.0;
  add_child(banner);
  if (const std::shared_ptr<caption_drawer_t> me = self.lock())
    core.advance_list().add(std::static_pointer_cast<advancer::node_t>(me));
}

void caption_drawer_t::push_caption(std::shared_ptr<const wstring_t> first_line,
                                    std::shared_ptr<const wstring_t> second_line,
                                    const std::shared_ptr<const void>& keeper, const bool instant) {
  if (!first_line && !second_line) return;  // an empty text still counts as one
  // The record only watches the keeper, so the caller's own token decides how long the caption
  // lasts.
  queue.push_back({first_line, second_line, instant, keeper});
  // In the showing state nothing changes here, and the new text replaces the old one without a
  // fade.
  if (state == idle || state == fading_out) state = fading_in;  // from the alpha it has
  build_banner(first_line, second_line, instant);
  // The state may still be fading_in; the next running frame then caps the alpha at 1 and moves on
  // to showing.
  if (instant) banner->alpha = 1.0;
}

// Matches by content, one-line captions only, and releases every duplicate. It merely clears the
// record's reference to the keeper; the record leaves the queue in drop_released.
void caption_drawer_t::remove_caption(const std::shared_ptr<const wstring_t>& first_line) {
  const wstring_t& text = text_or_empty(first_line);
  for (caption_record_t& record : queue) {
    if (text_or_empty(record.second_line).empty() && text_or_empty(record.first_line) == text) record.keeper.reset();
  }
}

void caption_drawer_t::build_banner(const std::shared_ptr<const wstring_t>& first_line,
                                    const std::shared_ptr<const wstring_t>& second_line, const bool instant) {
  const float w = wide ? 640.0f : 250.0f;
  // The fading part of each half: 448 of 640 when wide, 175 of 250 when narrow.
  const float ramp = 0.7f * w;
  // advance calls this method on every running frame while a caption shows, so boxes and lines
  // that exist are reused.
  if (!boxes[0]) {
    boxes[0] = std::make_shared<widget::gradation_box_t>(widget::rect_t{-w, 0.0f, 0.0f, kCaptionBandHeight},
                                                         widget::directional_t::left, kCaptionBandColour,
                                                         kCaptionFadedColour, 1.0, ramp);
    banner->add_child(boxes[0]);
  }
  if (!boxes[1]) {
    boxes[1] = std::make_shared<widget::gradation_box_t>(widget::rect_t{0.0f, 0.0f, w, kCaptionBandHeight},
                                                         widget::directional_t::right, kCaptionBandColour,
                                                         kCaptionFadedColour, 1.0, ramp);
    banner->add_child(boxes[1]);
  }
  // Makes a line white with its outline, or updates what differs of an existing one.
  const auto line = [this](std::shared_ptr<widget::font_text_t>& text, const std::uint32_t size,
                           const D3DXVECTOR2& position, const std::int32_t horizontal,
                           const std::shared_ptr<const wstring_t>& shown) -> widget::font_text_t& {
    if (!text) {
      text = std::make_shared<widget::font_text_t>(size, position, 0xFFFFFFFF, 1.0);
      text->effect_kind = kCaptionOutlineStyle;
      banner->add_child(text);
    }
    text->set_position(position).set_align(horizontal, 1).set_text(text_or_empty(shown));
    return *text;
  };
  line(lines[0], kCaptionFirstLineSize, D3DXVECTOR2(0.0f, kCaptionLineY), 0, first_line);
  if (!wide) {
    lines[1].reset();  // a narrow banner shows the first line only
  } else {
    // Read before line() fills the slot, so that the icon is made once for each new text object.
    const bool made = !lines[1];
    widget::font_text_t& second = line(lines[1], kCaptionSecondLineSize, D3DXVECTOR2(448.0f, kCaptionLineY), 1,
                                       second_line);
    if (made) second.user_icon = widget::make_user_icon(kCaptionIconImage);
  }
  // Remembers the kind of the caption on the banner, because its record is already gone when
  // advance starts the fade-out.
  instant_shown = instant;
}

// Looks at the back only. With A alive, B expired and C alive nothing is dropped; once C expires,
// C and B go together and A is shown again.
bool caption_drawer_t::drop_released() {
  while (!queue.empty() && queue.back().keeper.expired()) queue.pop_back();
  return !queue.empty();
}

void caption_drawer_t::advance(const advancer::state_t& frame) {
  if (!frame.running || state == idle) return;
  const double t = frame.delta;
  if (state == fading_in) {
    // A full fade takes 0.5 of frame time: a delta of 0.1 adds 0.2. Keepers are not checked until
    // the alpha reaches 1, so a caption released early still finishes its fade-in.
    banner->alpha += 2.0 * t;
    if (banner->alpha < 1.0) return;
    banner->alpha = 1.0;
    state = showing;
  }
  // Tested again rather than as an else branch, so a finished fade-in checks the keepers in the
  // same frame.
  if (state == showing) {
    if (drop_released()) {
      const caption_record_t& back = queue.back();
      build_banner(back.first_line, back.second_line, back.instant);
      return;
    }
    state = fading_out;
    // The subtraction below then takes the alpha under 0, and the banner reaches idle within this
    // call.
    if (instant_shown) banner->alpha = 0.0;  // an instant caption leaves at once
  }
  banner->alpha -= 2.0 * t;
  if (banner->alpha > 0.0) return;
  banner->alpha = 0.0;
  state = idle;
  // Empties the slots so that the next build_banner makes new parts. The queue is already empty
  // here, since a push during the fade-out switches back to fading_in.
  for (std::shared_ptr<widget::font_text_t>& text : lines) text.reset();
  for (std::shared_ptr<widget::gradation_box_t>& box : boxes) box.reset();
}

std::shared_ptr<caption_drawer_t> make_caption_drawer(core::core_t& core, const bool wide) {
  return pre_shared::make<caption_drawer_t>(core, wide);
}

}  // namespace tovrane::Interface
