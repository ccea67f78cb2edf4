// The effect request recorder's registration.
#include "effect/factory/effect_request_recorder.h"

namespace tovrane::efEffect::test {
namespace {
// Keeps a pointer to the recorder constructed last, which current() hands out.
RecordEffectRequests* recorder = nullptr;
}  // namespace

RecordEffectRequests::RecordEffectRequests() { recorder = this; }

RecordEffectRequests::~RecordEffectRequests() {
  // An older recorder destroyed after a newer one registered leaves the newer pointer alone.
  if (recorder == this) recorder = nullptr;
}

RecordEffectRequests* RecordEffectRequests::current() { return recorder; }

}  // namespace tovrane::efEffect::test
