// The behaviour every battle object shares: its backup keys, names, labels and event entries.
#include "battle/unit/object.h"

#include <string>

#include "battle/system/system.h"
#include "data/tagged_numbers.h"
#include "data/text/bt_text.h"

namespace tovrane::battle::unit {

// The low 24 bits come from the counter and the top byte is fixed, so counter 5 gives 0x20000005
// and counter 0x01000000 gives 0x20000000 once more. The counter itself is not masked and runs on.
std::int32_t allocate_object_id(std::uint32_t& counter) {
  const std::uint32_t id = (counter & 0xFFFFFFu) | 0x20000000u;
  ++counter;
  return static_cast<std::int32_t>(id);
}

object_t::object_t(system_t* system, std::int32_t id, const info::unitinf_t* info,
                   std::shared_ptr<const visual_t> visual)
    : system(system), id(id), visual(std::move(visual)), base_info(info), info(info) {}

object_t::~object_t() = default;

void object_t::write(value_writer& writer) const {
  value_writer_put_string(writer, "unit", -1);
  data::tdl_write_signed(writer, id);
  value_writer_put_string(writer, "race", -1);
  // The base record's id is written, not that of the current `info`; 0 stands for no record.
  data::tdl_write_signed(writer, base_info != nullptr ? base_info->id() : 0);
}

void object_t::relink(const id_map_t&, std::int32_t) {}

void object_t::update_actor() {
  if (visual && system != nullptr && system->services != nullptr) system->services->apply_visual_to_actor(*this);
}

// Reads the current record, and answers an empty string when the record or its text entry is
// absent.
wstring_t object_t::name() const {
  if (info == nullptr) return {};
  const bt_text_entry_t* entry = find_bt_text(1, info->id());
  return entry != nullptr ? bt_text_wide(entry) : wstring_t{};
}

wstring_t object_t::full_name() const { return name(); }

wstring_t object_t::label() const {
  wstring_t text = name();
  if (!text.empty()) return text;
  // The fallback takes the base record's id, so id 12 gives "R(12)". Its characters are all ASCII,
  // so each one widens to one UTF-16 unit.
  const std::string narrow = "R(" + std::to_string(base_info != nullptr ? base_info->id() : 0) + ")";
  const std::u16string wide(narrow.begin(), narrow.end());
  return wstring_t(wide.c_str(), static_cast<int>(wide.size()));
}

std::vector<event_entry_t> object_t::event_entries(std::int32_t kind, std::int32_t arg) const {
  std::vector<event_entry_t> out;
  // A virtual call: a subclass that overrides the append also changes what this list holds.
  append_event_entries(out, kind, arg);
  return out;
}

void object_t::append_event_entries(std::vector<event_entry_t>& out, std::int32_t kind, std::int32_t) const {
  if (info != nullptr && (info->flags3() & 0x20u) != 0 && event_allowed(kind)) out.push_back({info->id(), 0, kind});
}

bool object_t::event_allowed(std::int32_t) const { return true; }

bool object_t::can_act() const { return true; }

}  // namespace tovrane::battle::unit
