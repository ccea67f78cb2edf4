// The effect probe: one observer the effect tests and the effect viewer install to watch what the
// effects do (registrations and ends, particles added, meshes built, lightning and beams made,
// sounds). Null in the game; every probe point is a single test of the pointer, and nothing is
// recorded unless a probe is installed. Main thread only.
#pragma once

#include <cstdint>

#include "platform/d3dx/d3dx9_math.h"
#include "platform/kernel/types.h"

namespace tovrane {
class CEffect;
class CBillboard;
class CEffectThunder;
class CThunderBall;
class CEffectBeam;
class CEffectModel;
}  // namespace tovrane

namespace tovrane::efEffect::test {

class EffectProbe {
 public:
  virtual ~EffectProbe() = default;

  // RegisterEffect placed it (called from the CEffect constructor too, before the derived
  // parts exist: the type is only safe to read once the creating call returned).
  virtual void EffectRegistered(const CEffect& effect) = 0;
  // The table is about to delete it (its update answered false, or the table is cleared) or to
  // unregister it (owned elsewhere); the whole object is still there.
  virtual void EffectEnded(const CEffect& effect) = 0;
  // UnregisterEffect took it out of the table, from wherever (a destructor too: only the
  // CEffect part may be read).
  virtual void EffectUnregistered(const CEffect& effect) = 0;
  // CVertexMgr::Add accepted or refused a particle (null when none was given); `texture` is the
  // short name AddTextured loaded into it, else null.
  virtual void ParticleAdded(const CBillboard* particle, const WCHAR* texture, bool accepted) = 0;
  // A mesh builder ran: its name ("grid", "ring", "sphere"), columns, rows and whether it built.
  virtual void MeshBuilt(const char* builder, std::int32_t columns, std::int32_t rows, bool built) = 0;
  // A model effect's end callback was called with this answer.
  virtual void ModelEndCalled(const CEffectModel& model, bool answer) = 0;
  // A lightning strip was made with its life (its texture may still be set by its creator).
  virtual void StripMade(const CEffectThunder& strip, double life) = 0;
  virtual void ThunderBallMade(const CThunderBall& ball) = 0;
  virtual void BeamMade(const CEffectBeam& beam) = 0;
  // PlayEffectSound was called (played false) or a sound played, at once or when its delay ran
  // out (played true), with the volume the rule computed (0 to 10000) and whether the name was
  // still cooling down (kept quiet).
  virtual void SoundStarted(const WCHAR* name, std::int32_t percentage, double delay, std::int64_t volume,
                            bool played, bool quiet) = 0;
};

// The installed probe, or null (the game never installs one).
inline EffectProbe* installed_effect_probe = nullptr;

inline void SetEffectProbe(EffectProbe* probe) { installed_effect_probe = probe; }

}  // namespace tovrane::efEffect::test
