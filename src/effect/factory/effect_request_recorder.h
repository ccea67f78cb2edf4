// A test recorder of the effect requests the factory receives: while one lives, every request
// `CreateEffectById` is given is written down with the create-in-group-2 switch as it stood;
// the effects are made as they would be without it. Nothing is recorded in the game.
#pragma once

#include <vector>

#include "effect/factory/effect_request.h"

namespace tovrane::efEffect::test {

struct effect_request_record_t {
  EffectRequest request;
  bool in_group_2 = false;
};

class RecordEffectRequests {
 public:
  RecordEffectRequests();
  ~RecordEffectRequests();
  RecordEffectRequests(const RecordEffectRequests&) = delete;
  RecordEffectRequests& operator=(const RecordEffectRequests&) = delete;

  // The recorder alive, or null.
  static RecordEffectRequests* current();

  std::vector<effect_request_record_t> requests;
};

}  // namespace tovrane::efEffect::test
