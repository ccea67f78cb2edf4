// The dropping effects' records.
#include "battle/logic/effect/callbacks/drop_records.h"

namespace tovrane::battle::logic {

namespace {

// A weak reference only where the caller's reference has an owner to share.
std::weak_ptr<void> weak_of(const std::shared_ptr<void>& object) {
  // A shared pointer can hold an address without owning anything, so the owner count is tested
  // rather than the pointer. The weak reference does not keep the object alive; users must lock it
  // and handle an expired one.
  return object.use_count() > 0 ? std::weak_ptr<void>(object) : std::weak_ptr<void>();
}

}  // namespace

// The returned reference is valid only until the list next grows, since the vector may then move
// its entries. The caller's token is empty afterwards.
drop_entry_t& make_drop_entry(std::vector<drop_entry_t>& list, const std::int32_t object_id,
                              const std::shared_ptr<void>& object, const horizontal_t<int> cell,
                              std::shared_ptr<int>&& token) {
  return list.emplace_back(drop_entry_t{std::move(token), cell, weak_of(object), object_id});
}

// The record joins the list first and is filled in place, so the returned reference also ends at
// the next growth of the list.
act::discard_record_t& emplace_discard_record(std::vector<act::discard_record_t>& list, const std::int32_t object_id,
                                              const horizontal_t<int> cell, const std::shared_ptr<void>& object,
                                              std::shared_ptr<int>&& token, const std::int32_t kind,
                                              const wstring_t& text) {
  act::discard_record_t& record = list.emplace_back();
  record.unit = static_cast<gameid::UNIT_ID>(object_id);
  record.late = 0;
  record.high = 0;
  record.wait_for = weak_of(object);
  // Moved rather than copied, so the caller no longer shares in the token.
  record.held = std::move(token);
  record.cell = cell;
  record.kind = kind;
  record.log_text = text;
  return record;
}

}  // namespace tovrane::battle::logic
