// The dungeon bridge's presentation hooks: the caption stack of the scope panel, the cells of
// the units the range logic keeps to while a menu aims, notices, log lines and the operation
// guide. Also the bridge made for one question.
#include "battle/bridge/io.h"
#include "data/state/tables/value_stores.h"

namespace tovrane::battle {

namespace {

constexpr std::uint32_t kHookPlainStyle = 7;
constexpr std::uint32_t kFloorValue = 7;  // signed value: the current floor's id

std::u16string text_of(const wstring_t& text) {
  return text.empty() ? std::u16string() : std::u16string(text.c_str(), static_cast<std::size_t>(text.length()));
}

}  // namespace

bool io_t::post_caption(const wstring_t& text, const token_t& owner, const bool clear) {
  if (clear) captions.clear();
  if (!owner) return false;
  while (!captions.empty() && captions.back().owner.expired()) captions.pop_back();
  if (clear || !text.empty()) captions.push_back({text, owner});
  const caption_t shown = captions.empty() ? caption_t{text, owner} : captions.back();
  if (system->presentation != nullptr && system->lists != nullptr) {
    presentation_services_t& presentation = *system->presentation;
    const std::u16string floor_name = system->lists->floor_name_text(data::get_signed(kFloorValue));
    presentation.push(presentation.hud_chain(), presentation.scope_setup(floor_name, text_of(shown.text), shown.owner));
  }
  return true;
}

io_t::token_t* io_t::unit_cells_scope(token_t* out) {
  out->reset();
  if (system->logic != nullptr) *out = system->logic->register_meddling_cells(system->collect_unit_cells());
  return out;
}

void io_t::show_notice(const wstring_t& text, const std::int32_t notice_argument) {
  if (system->presentation == nullptr) return;
  const std::weak_ptr<void const> notice = system->presentation->show_notice(text_of(text), notice_argument);
  if (main != nullptr) main->watch_list.push_back(notice);
}

void io_t::write_log(const wstring_t& text) {
  if (system->presentation == nullptr) return;
  presentation_services_t& presentation = *system->presentation;
  presentation.push(presentation.join_after_tails(),
                    presentation.log_callback(system->order_sequence, text_of(text), kHookPlainStyle));
}

io_t::result_id io_t::open_operation_guide(camp::completion_ptr completion, std::int32_t) {
  if (main == nullptr) return refused;
  if (!completion) completion = std::make_shared<camp::completion_t>();
  main->open_operation_guide(*completion);
  return started;
}

bool run_io_once(system_t& system, const std::int32_t bag_index) {
  const std::shared_ptr<main_t> main = system.main.lock();
  io_t io(&system, main.get());
  ++system.order_sequence;
  return io.can_throw_item(bag_index, true);
}

}  // namespace tovrane::battle
