// A subject of an action order held across steps that may add subjects: the order's list of
// subjects moves when it grows, so a subject held in that list is found again by its place; one
// kept outside the list (a step's own record) is held as it is.
#pragma once

#include <cstddef>
#include <optional>

namespace tovrane::battle::act {

class action_t;
class subject_t;

class subject_ref_t {
 public:
  subject_ref_t(action_t& action, subject_t& subject);
  subject_t& get() const;

 private:
  action_t& action_;
  subject_t* subject_;
  std::optional<std::size_t> index_;
};

}  // namespace tovrane::battle::act
