// The effect probe's recorder and its reader: what the effects did, frame by frame, for the effect
// viewer's log and the effect tests. The recorder installs itself as the effect runtime's probe
// for its lifetime; frames are numbered by the caller (frame 0 holds what happened before the
// first BeginFrame, such as the effect's creation). Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "effect/runtime/effect_probe.h"

namespace effectview {

struct ProbeRegistration {
  const void* effect = nullptr;  // identity only; never read after the frame ends
  std::string type;              // the class name, without the program's namespace
  std::int32_t layer = 0;
  std::int32_t table_index = -1;
  double clock = 0.0;
};

struct ProbeEnd {
  std::string type;
  std::int32_t layer = 0;
  std::int32_t frame = 0;
  double clock = 0.0;
};

struct ProbeParticle {
  std::string kind;     // billboard, primitive, triangle, 2D plane, after-image, sprite (none for null)
  std::string texture;  // the short name AddTextured loaded, else empty
  std::int32_t layer = 0;
  double life = 0.0;
  double start_clock = 0.0;
  std::uint8_t depth_test = 1;
  bool accepted = false;
};

struct ProbeMesh {
  std::string builder;
  std::int32_t columns = 0;
  std::int32_t rows = 0;
  bool built = false;
};

struct ProbeStrip {
  const void* strip = nullptr;  // identity while its texture is not read yet
  std::string kind;             // volt, run, strip
  float start[3] = {};
  float end[3] = {};
  float width = 0.0f;
  double life = 0.0;
  std::string texture;  // the short name it draws with (a volt without one: the default it loads)
};

struct ProbeBall {
  float centre[3] = {};
  float radius = 0.0f;
  float width_factor = 0.0f;
  double life = 0.0;
  std::int32_t variant = 0;
};

struct ProbeBeam {
  float width = 0.0f;
  double point_life = 0.0;
  std::uint32_t colour = 0;
};

struct ProbeSound {
  std::string name;
  std::int32_t percentage = 0;
  double delay = 0.0;
  std::int64_t volume = 0;
  bool played = false;  // false: the call that left it waiting
  bool quiet = false;   // kept quiet (cooling down, or no volume)
  std::int32_t frame = 0;
};

struct ProbeFrame {
  std::int32_t number = 0;
  double time = 0.0;
  std::vector<ProbeRegistration> registered;
  std::vector<ProbeEnd> ended;
  std::vector<ProbeParticle> particles;
  std::vector<ProbeMesh> meshes;
  std::vector<bool> model_end_answers;
  std::vector<ProbeStrip> strips;
  std::vector<ProbeBall> balls;
  std::vector<ProbeBeam> beams;
  std::vector<ProbeSound> sounds;
};

// The reader the tests and the viewer use.
class ProbeLog {
 public:
  ProbeLog() = default;
  explicit ProbeLog(std::vector<ProbeFrame> frames) : frames_(std::move(frames)) {}

  const std::vector<ProbeFrame>& Frames() const { return frames_; }
  // Accepted particles by (texture, layer), of one frame or (frame -1) of all.
  std::map<std::pair<std::string, std::int32_t>, std::int32_t> ParticleCounts(std::int32_t frame = -1) const;
  std::int32_t RefusedParticles() const;
  std::vector<ProbeSound> Sounds() const;
  std::vector<ProbeEnd> Ends() const;
  std::vector<ProbeStrip> Strips() const;
  std::vector<ProbeBall> Balls() const;
  std::vector<ProbeMesh> Meshes() const;
  std::vector<ProbeParticle> Particles() const;

 private:
  std::vector<ProbeFrame> frames_;
};

class EffectProbeRecorder final : public tovrane::efEffect::test::EffectProbe {
 public:
  EffectProbeRecorder();
  ~EffectProbeRecorder() override;
  EffectProbeRecorder(const EffectProbeRecorder&) = delete;
  EffectProbeRecorder& operator=(const EffectProbeRecorder&) = delete;

  // Closes the frame before (EndFrame) and starts frame `number` at `time` seconds.
  void BeginFrame(std::int32_t number, double time);
  // Reads what could not be read while it was being made (class names, strip textures).
  void EndFrame();
  // What was recorded so far (the open frame closed first).
  ProbeLog Log();
  // The open frame's record (closed first).
  const ProbeFrame& LastFrame();

  void EffectRegistered(const tovrane::CEffect& effect) override;
  void EffectEnded(const tovrane::CEffect& effect) override;
  void EffectUnregistered(const tovrane::CEffect& effect) override;
  void ParticleAdded(const tovrane::CBillboard* particle, const WCHAR* texture, bool accepted) override;
  void MeshBuilt(const char* builder, std::int32_t columns, std::int32_t rows, bool built) override;
  void ModelEndCalled(const tovrane::CEffectModel& model, bool answer) override;
  void StripMade(const tovrane::CEffectThunder& strip, double life) override;
  void ThunderBallMade(const tovrane::CThunderBall& ball) override;
  void BeamMade(const tovrane::CEffectBeam& beam) override;
  void SoundStarted(const WCHAR* name, std::int32_t percentage, double delay, std::int64_t volume, bool played,
                    bool quiet) override;

 private:
  ProbeFrame& Current() { return frames_.back(); }
  // Reads the class names and strip textures of a whole effect still waiting for them.
  void Resolve(const tovrane::CEffect& effect);
  // Records the end of a tracked effect and stops tracking it.
  void Finish(const tovrane::CEffect& effect, const std::string& type);

  struct Where {
    std::size_t frame;
    std::size_t item;
  };
  std::vector<ProbeFrame> frames_;
  std::map<const void*, Where> unresolved_types_;  // registrations whose class name waits
  std::map<const void*, Where> unresolved_strips_;
  std::map<const void*, std::pair<std::string, std::int32_t>> tracked_;  // live: type (when read) and layer
  tovrane::efEffect::test::EffectProbe* previous_;
};

// The class name of an effect, demangled, without the program's namespace.
std::string EffectTypeName(const tovrane::CEffect& effect);
// The effects in the table now: (type, layer, clock) in table order.
struct LiveEffect {
  std::string type;
  std::int32_t layer;
  double clock;
};
std::vector<LiveEffect> LiveEffects();
// The viewer's block for one frame: its number and time, the live effects, what ended, the
// particles added per texture and layer (and refused), meshes, strips, balls, beams and sounds.
std::string FormatFrame(const ProbeFrame& frame, const std::vector<LiveEffect>& live);

}  // namespace effectview
