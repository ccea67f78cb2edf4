// The camp's drawing, text and language helpers.
#include "camp/draw/camp_draw.h"

#include "battle/system/floor_marker.h"
#include "data/state/tables/value_stores.h"
#include "data/text/bt_text_markup.h"
#include "effect/runtime/effect_table.h"
#include "tlib/language/localize.h"

namespace tovrane::camp {

// Gives the camp's screens one namespace for helpers that mostly forward to the graphic, battle,
// data and effect code. Two functions add logic of their own: categorized_display_name chooses a
// colour by the kind of id, and is_japanese_language keeps its first answer.
const std::shared_ptr<D3DVIEWPORT9>& default_viewport_shared() { return graphic::shared_viewport(); }

const graphic::blend_ex_ptr& default_blend_shared() { return graphic::default_blend_ex(); }

std::shared_ptr<graphic::raw_camera_t> make_raw_camera2(const D3DXVECTOR3& target, const float yaw, const float pitch,
                                                        const float distance) {
  return battle::make_raw_camera(target.x, target.y, target.z, yaw, pitch, distance);
}

std::u16string categorized_display_name(const std::int32_t id) {
  // The cast keeps the shift from copying the sign bit, so ids with the top bit set still give a
  // kind from 0x80 to 0xff. Id 0x10000005 gives 0x10, the skill colour.
  const std::uint32_t kind = static_cast<std::uint32_t>(id) >> 24;
  // Every kind fills one "<unit>" placeholder: the name between its colour and the closing "[]".
  bt_message_t name{u"<unit>"};
  if (kind == 0x00) {
    name.categorized_name_colored(id);
  } else if (kind == 0x01) {
    name.colored_categorized_text(id, bt_colour_trap);
  } else if (kind == 0x10 || kind == 0x12) {
    name.colored_categorized_text(id, bt_colour_skill);
  } else if (kind >= 0x02 && kind <= 0x08) {
    name.colored_categorized_text(id, bt_colour_item);
  } else {
    return {};
  }
  return std::move(name.text);
}

bool is_japanese_language() {
  // Evaluated on the first call only, so a later language change is not noticed. PRIMARYLANGID
  // drops the sublanguage: 0x0411 becomes 0x11.
  static const bool japanese = PRIMARYLANGID(::get_localize_info().langid) == 0x11;
  return japanese;
}

std::int32_t active_character() { return data::get_signed(0); }

bool UpdateAllEffects_forward(const double frame_time) { return UpdateAllEffects(frame_time); }

}  // namespace tovrane::camp
