/*
 * Remembers a subject by its place when it lies in the action's own list and by its address
 * otherwise, so it is still found after the list grows at its end.
 */
#include "battle/act/subject_ref.h"

#include "battle/act/action.h"

namespace tovrane::battle::act {

subject_ref_t::subject_ref_t(action_t& action, subject_t& subject) : action_(action), subject_(&subject) {
  const subject_t* const first = action.subjects.data();
  if (!action.subjects.empty() && &subject >= first && &subject < first + action.subjects.size()) {
    index_ = static_cast<std::size_t>(&subject - first);
  }
}

subject_t& subject_ref_t::get() const { return index_ ? action_.subjects[*index_] : *subject_; }

}  // namespace tovrane::battle::act
