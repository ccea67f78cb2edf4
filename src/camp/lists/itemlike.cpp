// The row payload and the plain plug-in's answers that need more than a constant.
#include "camp/lists/itemlike.h"

#include "core/sound/sound_effect.h"

namespace tovrane::camp {

// Turns a row object into a widget item and finds the row again from that item's payload. The
// texts, colour and choosable state are read before the move, because the pointer is null
// afterwards; reading goes through row_payload_of, which also turns away a pair whose row pointer
// is empty.
void make_row_payload(list_widget_t& widget, std::unique_ptr<itemlike_data_t> row) {
  const wstring_t name = row->name();
  const wstring_t count = row->count_text();
  const bool choosable = row->is_choosable();
  const std::uint32_t flags = row->is_caption() ? kCaptionRowFlags : 0;
  const std::uint32_t colour = row->text_colour(choosable);
  row_payload_t payload{std::shared_ptr<const itemlike_data_t>(std::move(row)), choosable};
  widget.add_item_pair(name, count, any::CAny(std::move(payload)), colour, flags, flags);
}

const row_payload_t* row_payload_of(const any::CAny* payload) {
  if (!payload) return nullptr;
  const row_payload_t* const pair = payload->get<row_payload_t>();
  return pair && pair->first ? pair : nullptr;
}

bool itemlike_plugin_t::in_dungeon() { return io && io->in_dungeon(); }

io_t::result_id itemlike_plugin_t::on_decide(text_id /*id*/, const bool enabled, const inputter::state_t& /*state*/) {
  // An enabled command is passed back to the menu's own handling, while a disabled one only sounds
  // and keeps the list open.
  if (enabled) return result_left_to_menu;
  PlaySoundEffect(u"se003");
  return result_stay;
}

}  // namespace tovrane::camp
