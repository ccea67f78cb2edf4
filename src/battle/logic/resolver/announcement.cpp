// The line that announces an action, chosen by the request and the skill row's flags.
#include <cstdint>

#include "battle/logic/action_context.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/resolver/perform_action.h"
#include "battle/logic/unit_sides.h"
#include "battle/logic/resolver/resolver_rows.h"
#include "battle/unit/lower.h"
#include "battle/unit/unit.h"
#include "data/info/skill_records.h"
#include "data/text/bt_text.h"
#include "data/text/bt_text_markup.h"
#include "data/text/cached_text.h"

namespace tovrane::battle::logic {

namespace {

// Picks the battle text line for an action, fills in its names and adds it to the action as a log
// order. The tests in announce_action run in a fixed order and the first match decides: the
// request's own text, an item use, the generic line, then the row's flags. When no line is added,
// the result may still carry a text number or a deferred mark for the caller to act on.
constexpr std::int32_t kGenericText = 121;
constexpr std::int32_t kSpecialText = 122;
constexpr std::int32_t kPlainText = 123;
constexpr std::int32_t kClassColouredText = 124;
constexpr std::int32_t kFirstFlagText = 125;
constexpr std::int32_t kSideText = 180;
constexpr std::int32_t kNoSideText = 181;
constexpr std::int32_t kSpokenItemText = 266;
constexpr std::uint32_t kSpokenItemClass = 0x14;

// The colour of an id's class (its top byte): units, traps, items, or skills.
const WCHAR* id_class_colour(const std::int32_t id) {
  // The unsigned cast keeps the sign bit out of the shift, so the class stays within 0 to 255. Id
  // 0x03000012 gives 3 and takes the item colour.
  const std::uint32_t kind = static_cast<std::uint32_t>(id) >> 24;
  if (kind == 0x00) return unit_name_colour(id);
  if (kind == 0x01) return bt_colour_trap;
  if (kind >= 0x02 && kind <= 0x08) return bt_colour_item;
  return bt_colour_skill;
}

std::u16string_view skill_name(const info::skillinf_t& row) {
  const wstring_t& name = cached_text_get(&row);
  return {name.c_str(), static_cast<std::size_t>(name.length())};
}

void fill_first_name(bt_message_t& message, const unit::unit_t& user, const action_context_t& request) {
  if (request.speaker_id != 0) {
    message.categorized_name_colored(request.speaker_id);
  } else {
    unit::append_unit_name(message, user);
  }
}

void fill_skill_name(bt_message_t& message, const info::skillinf_t& row, const bool class_colour) {
  message.format_bt_text_name(bt_tag_skill, skill_name(row), class_colour ? id_class_colour(row.id()) : bt_colour_skill);
}

void add_line(act::action_t& action, const std::int32_t text, const std::function<void(bt_message_t&)>& fill) {
  add_show_log0(action, compose_bt_line(text, fill));
}

}  // namespace

announcement_t announce_action(act::action_t& action, unit::unit_t& user, const action_context_t& request) {
  announcement_t out;
  const info::skillinf_t* const row = request.effective_skill();
  if (row == nullptr) return out;
  if (request.announce_text != 0) {
    // Byte 84 bit 0x01 wins over byte 85 bit 0x04, as it does in the flag chain at the end.
    const bool class_colour = !resolver_rows::bit(*row, 84, 0x01) && resolver_rows::bit(*row, 85, 0x04);
    add_line(action, request.announce_text, [&](bt_message_t& message) {
      fill_first_name(message, user, request);
      fill_skill_name(message, *row, class_colour);
    });
    return out;
  }
  if (request.skill != nullptr && request.skill->effect_type() == resolver_rows::item_use_type) {
    // An item use adds no line here; its text number goes back to the caller instead.
    out.use_text = request.skill->effect_value2();
    return out;
  }
  const auto first_name_only = [&](bt_message_t& message) { fill_first_name(message, user, request); };
  if (request.generic_announce) {
    add_line(action, kGenericText, first_name_only);
    return out;
  }
  if (resolver_rows::bit(*row, 84, 0x80)) {
    add_line(action, kSpecialText, first_name_only);
    return out;
  }
  // A row without a text in category 1 stays silent. The generic and special lines come before
  // this test because they name only the user or speaker, not the skill.
  if (find_bt_text(1, row->id()) == nullptr) return out;
  if (resolver_rows::bit(*row, 87, 0x80)) {
    out.deferred = true;
    return out;
  }
  // Unlike fill_first_name, this names the user even when the request has a speaker.
  const auto user_and_skill = [&](bt_message_t& message) {
    unit::append_unit_name(message, user);
    fill_skill_name(message, *row, false);
  };
  // An id such as 0x14000005 has this class. Without a speaker it falls through to the flag tests
  // below.
  if ((static_cast<std::uint32_t>(row->id()) >> 24) == kSpokenItemClass && request.speaker_id != 0) {
    add_line(action, kSpokenItemText, [&](bt_message_t& message) {
      unit::append_unit_name(message, user);
      const wstring_t& speaker = bt_text_wide(find_bt_text(1, request.speaker_id));
      message.replace_str_tag({speaker.c_str(), static_cast<std::size_t>(speaker.length())});
    });
  } else if (resolver_rows::bit(*row, 84, 0x01)) {
    add_line(action, kFirstFlagText, user_and_skill);
  } else if (resolver_rows::bit(*row, 81, 0x10)) {
    add_line(action, party_byte(user) == 0 ? kNoSideText : kSideText, user_and_skill);
  } else if (resolver_rows::bit(*row, 85, 0x01)) {
    add_line(action, kPlainText, user_and_skill);
  } else if (resolver_rows::bit(*row, 85, 0x04)) {
    add_line(action, kClassColouredText, [&](bt_message_t& message) {
      unit::append_unit_name(message, user);
      fill_skill_name(message, *row, true);
    });
  }
  // A row with none of these flags adds no line and returns the default result.
  return out;
}

}  // namespace tovrane::battle::logic
