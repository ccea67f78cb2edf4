// The effect probe's recorder, its reader and the viewer's frame text.
#include "effectview/probe.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "effect/lightning/effect_beam.h"
#include "effect/lightning/effect_thunder.h"
#include "effect/lightning/thunder_ball.h"
#include "effect/particles/particle_kinds.h"
#include "effect/runtime/effect_table.h"
#include "platform/kernel/strings.h"

namespace effectview {
namespace {

using tovrane::efEffect::test::installed_effect_probe;

// Turns a mangled type name into readable text. __cxa_demangle allocates its result with malloc,
// so the pointer frees it with std::free after the text has been copied out. When demangling
// fails, the mangled name itself is used. Only a leading namespace is removed:
// "tovrane::CEffectBeam" becomes "CEffectBeam", while the same prefix further inside the name
// stays.
std::string Demangled(const char* mangled) {
  int status = 0;
  const std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  std::string text = status == 0 && name ? name.get() : mangled;
  constexpr std::string_view kProgram = "tovrane::";
  if (text.rfind(kProgram, 0) == 0) text.erase(0, kProgram.size());
  return text;
}

// A null text gives an empty string, so optional names can be passed without a check.
std::string Narrow(const WCHAR* text) { return text != nullptr ? platform::Utf16ToUtf8(text) : std::string(); }

// "bmp\effect\thunder_00.png" -> "thunder_00".
std::string ShortName(const WCHAR* path) {
  std::string name = Narrow(path);
  const std::size_t slash = name.find_last_of("\\/");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  // The directories are gone by now, so a dot in a folder name cannot be taken for the extension:
  // "a.b\spark" gives "spark".
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

// The tests run from top to bottom and the first match wins, so a class that passes several of
// these casts gets the earliest name. Keep that order when adding a kind. Anything that passes
// none of them is a plain "billboard".
std::string ParticleKind(const tovrane::CBillboard* particle) {
  using namespace tovrane;
  if (particle == nullptr) return "none";
  if (dynamic_cast<const CBBSprite*>(particle) || dynamic_cast<const CPRSprite*>(particle)) return "sprite";
  if (dynamic_cast<const CBBAfter*>(particle)) return "after-image";
  if (dynamic_cast<const CTriangle*>(particle)) return "triangle";
  if (dynamic_cast<const C2DPlane*>(particle)) return "2D plane";
  if (dynamic_cast<const CPrimitive*>(particle)) return "primitive";
  return "billboard";
}

// The texture a strip draws with: its own, or for a volt without one the default it loads.
std::string StripTexture(const tovrane::CEffectThunder& strip) {
  if (strip.texture != nullptr) return ShortName(strip.texture->path);
  // The cast needs a fully built strip, which is why StripMade puts this read off for tracked
  // strips.
  if (dynamic_cast<const tovrane::CLightningVolt*>(&strip)) return strip.layer == 6 ? "thunder_10" : "thunder_00";
  return "-";
}

// Formats one piece through a fixed buffer; snprintf cuts the result at 511 characters. Strings
// must be passed as c_str(), since the values go straight into a C variadic call.
void Append(std::string& out, const char* format, auto... values) {
  char line[512];
  std::snprintf(line, sizeof line, format, values...);
  out += line;
}

}  // namespace

// typeid on a reference yields the dynamic type, and while a constructor or destructor runs that
// is only the class whose body is running. Call this on whole effects to get the most derived
// name.
std::string EffectTypeName(const tovrane::CEffect& effect) { return Demangled(typeid(effect).name()); }

EffectProbeRecorder::EffectProbeRecorder() : previous_(installed_effect_probe) {
  // Frame 0 has to exist before the probe is installed, because each callback writes through
  // Current(), which needs a non-empty list.
  frames_.emplace_back();
  tovrane::efEffect::test::SetEffectProbe(this);
}

// Puts back the probe found at construction, so nested recorders work as long as they are
// destroyed in the reverse order.
EffectProbeRecorder::~EffectProbeRecorder() { tovrane::efEffect::test::SetEffectProbe(previous_); }

void EffectProbeRecorder::BeginFrame(const std::int32_t number, const double time) {
  // The old frame's pending names and textures are read before the new frame is appended.
  EndFrame();
  frames_.emplace_back();
  Current().number = number;
  Current().time = time;
}

void EffectProbeRecorder::EndFrame() {
  // Every tracked effect is alive and whole between two effect calls.
  for (auto it = unresolved_types_.begin(); it != unresolved_types_.end();) {
    const auto* effect = static_cast<const tovrane::CEffect*>(it->first);
    // Resolve erases the entry for this effect. Stepping on first keeps the iterator valid, since
    // erasing from a std::map invalidates only the erased element.
    ++it;
    Resolve(*effect);
  }
  // Resolve handles both maps at once, so this pass meets only strips whose class name was already
  // read or was not waiting.
  for (auto it = unresolved_strips_.begin(); it != unresolved_strips_.end();) {
    const auto* effect = static_cast<const tovrane::CEffect*>(it->first);
    ++it;
    Resolve(*effect);
  }
}

// Returns a copy of the frames. Recording goes on in the same open frame, and later events do not
// reach a log already handed out.
ProbeLog EffectProbeRecorder::Log() {
  EndFrame();
  return ProbeLog(frames_);
}

// The reference points into frames_, so it must not be kept across the next BeginFrame, which may
// move the frames.
const ProbeFrame& EffectProbeRecorder::LastFrame() {
  EndFrame();
  return frames_.back();
}

void EffectProbeRecorder::Resolve(const tovrane::CEffect& effect) {
  if (const auto found = unresolved_types_.find(&effect); found != unresolved_types_.end()) {
    const std::string type = EffectTypeName(effect);
    // The record is found by frame and item index instead of by pointer, because the lists grow
    // during a frame and may move their items.
    frames_[found->second.frame].registered[found->second.item].type = type;
    // The tracked copy gets the name too, so that Finish can still name the effect when it ends in
    // a later frame.
    if (const auto tracked = tracked_.find(&effect); tracked != tracked_.end()) tracked->second.first = type;
    unresolved_types_.erase(found);
  }
  if (const auto found = unresolved_strips_.find(&effect); found != unresolved_strips_.end()) {
    ProbeStrip& strip = frames_[found->second.frame].strips[found->second.item];
    // Only StripMade adds entries to this map, so the effect behind a match is known to be a
    // CEffectThunder and the static cast holds.
    strip.texture = StripTexture(static_cast<const tovrane::CEffectThunder&>(effect));
    strip.strip = nullptr;
    unresolved_strips_.erase(found);
  }
}

void EffectProbeRecorder::Finish(const tovrane::CEffect& effect, const std::string& type) {
  const auto tracked = tracked_.find(&effect);
  if (tracked == tracked_.end()) return;
  // The callers pass a type that refers into the tracked_ entry itself. It must be copied into the
  // record here, before the erase below destroys it.
  Current().ended.push_back({type, effect.layer, Current().number, effect.clock});
  tracked_.erase(tracked);
}

void EffectProbeRecorder::EffectRegistered(const tovrane::CEffect& effect) {
  // Registered from a constructor, the object is not whole yet: the name is read later.
  Current().registered.push_back({&effect, std::string(), effect.layer, effect.table_index, effect.clock});
  // Remembers the record just appended, so that Resolve or EffectUnregistered can fill in its
  // type.
  unresolved_types_[&effect] = {frames_.size() - 1, Current().registered.size() - 1};
  // Assigning replaces whatever was stored under this address, so memory reused for a new effect
  // starts with a blank name.
  tracked_[&effect] = {std::string(), effect.layer};
}

void EffectProbeRecorder::EffectEnded(const tovrane::CEffect& effect) {
  // Effects registered before this recorder was installed are not tracked, and neither are those
  // already finished. An effect that ends and is unregistered afterwards therefore yields one end
  // record, not two.
  if (!tracked_.contains(&effect)) return;
  // The effect is still whole here, so its real class name is read before Finish copies it from
  // tracked_.
  Resolve(effect);
  Finish(effect, tracked_[&effect].first);
}

void EffectProbeRecorder::EffectUnregistered(const tovrane::CEffect& effect) {
  // Possibly from the CEffect destructor: only the base part may be read.
  if (!tracked_.contains(&effect)) return;
  if (const auto found = unresolved_types_.find(&effect); found != unresolved_types_.end()) {
    // The derived class can no longer be asked for, so an effect removed before its name was read
    // is recorded under the base class.
    frames_[found->second.frame].registered[found->second.item].type = "CEffect";
    tracked_[&effect].first = "CEffect";
    unresolved_types_.erase(found);
  }
  if (const auto found = unresolved_strips_.find(&effect); found != unresolved_strips_.end()) {
    // Reading the texture would touch the derived part, so it stays empty; the identity is cleared
    // and the pending entry dropped, and EndFrame will not follow the pointer.
    frames_[found->second.frame].strips[found->second.item].strip = nullptr;
    unresolved_strips_.erase(found);
  }
  Finish(effect, tracked_[&effect].first);
}

// A null particle is recorded too, with the kind "none" and default values, so a failed creation
// still shows up in the log.
void EffectProbeRecorder::ParticleAdded(const tovrane::CBillboard* particle, const WCHAR* texture, const bool accepted) {
  ProbeParticle record;
  record.kind = ParticleKind(particle);
  record.texture = Narrow(texture);
  if (particle != nullptr) {
    record.layer = particle->layer;
    record.life = particle->life;
    record.start_clock = particle->clock;
    record.depth_test = particle->depth_test;
  }
  record.accepted = accepted;
  Current().particles.push_back(std::move(record));
}

void EffectProbeRecorder::MeshBuilt(const char* builder, const std::int32_t columns, const std::int32_t rows,
                                    const bool built) {
  Current().meshes.push_back({builder, columns, rows, built});
}

void EffectProbeRecorder::ModelEndCalled(const tovrane::CEffectModel& /*model*/, const bool answer) {
  Current().model_end_answers.push_back(answer);
}

void EffectProbeRecorder::StripMade(const tovrane::CEffectThunder& strip, const double life) {
  ProbeStrip record;
  record.strip = &strip;
  record.kind = dynamic_cast<const tovrane::CLightningVolt*>(&strip)  ? "volt"
                : dynamic_cast<const tovrane::CLightningRun*>(&strip) ? "run"
                                                                       : "strip";
  for (int i = 0; i < 3; ++i) {
    record.start[i] = (&strip.start.x)[i];
    record.end[i] = (&strip.end.x)[i];
  }
  record.width = strip.width;
  record.life = life;
  Current().strips.push_back(std::move(record));
  // Its creator may still give it a texture; an unregistered strip is read at once.
  if (tracked_.contains(&strip)) {
    // The texture is read later by Resolve, at the end of the frame or of the strip. The key is
    // the strip's own address and is looked up again as a CEffect address, so both must be the
    // same.
    unresolved_strips_[&strip] = {frames_.size() - 1, Current().strips.size() - 1};
  } else {
    Current().strips.back().texture = StripTexture(strip);
    // Nothing would report the end of an untracked strip, so no pointer to it is kept.
    Current().strips.back().strip = nullptr;
  }
}

void EffectProbeRecorder::ThunderBallMade(const tovrane::CThunderBall& ball) {
  ProbeBall record;
  record.centre[0] = ball.centre.x;
  record.centre[1] = ball.centre.y;
  record.centre[2] = ball.centre.z;
  record.radius = ball.radius;
  record.width_factor = ball.width_factor;
  record.life = ball.life;
  record.variant = ball.variant;
  Current().balls.push_back(record);
}

void EffectProbeRecorder::BeamMade(const tovrane::CEffectBeam& beam) {
  Current().beams.push_back({beam.width, beam.point_life, beam.color});
}

void EffectProbeRecorder::SoundStarted(const WCHAR* name, const std::int32_t percentage, const double delay,
                                       const std::int64_t volume, const bool played, const bool quiet) {
  // The frame number is stored in the sound itself because ProbeLog::Sounds joins all frames into
  // one list.
  Current().sounds.push_back({Narrow(name), percentage, delay, volume, played, quiet, Current().number});
}

std::map<std::pair<std::string, std::int32_t>, std::int32_t> ProbeLog::ParticleCounts(const std::int32_t frame) const {
  std::map<std::pair<std::string, std::int32_t>, std::int32_t> counts;
  for (const ProbeFrame& record : frames_) {
    // Any negative frame selects all frames. Otherwise the number given to BeginFrame is compared,
    // not the position in the list.
    if (frame >= 0 && record.number != frame) continue;
    for (const ProbeParticle& particle : record.particles) {
      if (particle.accepted) ++counts[{particle.texture, particle.layer}];
    }
  }
  return counts;
}

std::int32_t ProbeLog::RefusedParticles() const {
  std::int32_t refused = 0;
  for (const ProbeFrame& record : frames_) {
    for (const ProbeParticle& particle : record.particles) refused += particle.accepted ? 0 : 1;
  }
  return refused;
}

namespace {
// Joins one list of each frame, chosen by a member pointer, keeping frame order and the order of
// recording within a frame.
template <class Item>
std::vector<Item> Gathered(const std::vector<ProbeFrame>& frames, std::vector<Item> ProbeFrame::*list) {
  std::vector<Item> items;
  for (const ProbeFrame& frame : frames) items.insert(items.end(), (frame.*list).begin(), (frame.*list).end());
  return items;
}
}  // namespace

std::vector<ProbeSound> ProbeLog::Sounds() const { return Gathered(frames_, &ProbeFrame::sounds); }
std::vector<ProbeEnd> ProbeLog::Ends() const { return Gathered(frames_, &ProbeFrame::ended); }
std::vector<ProbeStrip> ProbeLog::Strips() const { return Gathered(frames_, &ProbeFrame::strips); }
std::vector<ProbeBall> ProbeLog::Balls() const { return Gathered(frames_, &ProbeFrame::balls); }
std::vector<ProbeMesh> ProbeLog::Meshes() const { return Gathered(frames_, &ProbeFrame::meshes); }
std::vector<ProbeParticle> ProbeLog::Particles() const { return Gathered(frames_, &ProbeFrame::particles); }

std::vector<LiveEffect> LiveEffects() {
  std::vector<LiveEffect> live;
  for (const tovrane::CEffect* effect : tovrane::EffectTable::Instance().entries) {
    // Empty table slots are skipped, so a position in the result is not a table index.
    if (effect != nullptr) live.push_back({EffectTypeName(*effect), effect->layer, effect->clock});
  }
  return live;
}

// The live effects are passed in because the frame does not hold them; take them while the table
// still matches the frame. Registrations are not printed.
std::string FormatFrame(const ProbeFrame& frame, const std::vector<LiveEffect>& live) {
  std::string out;
  Append(out, "frame %d t=%.4f\n", frame.number, frame.time);
  for (const LiveEffect& effect : live)
    Append(out, "  live %s layer %d clock %.4f\n", effect.type.c_str(), effect.layer, effect.clock);
  for (const ProbeEnd& end : frame.ended)
    Append(out, "  ended %s layer %d clock %.4f\n", end.type.c_str(), end.layer, end.clock);
  // The maps merge equal keys and sort them by name, then layer. Three accepted "thunder_00" on
  // layer 6 print as one line, "particles thunder_00 layer 6: 3", whatever order they came in.
  std::map<std::pair<std::string, std::int32_t>, std::int32_t> added, refused;
  for (const ProbeParticle& particle : frame.particles) {
    if (particle.accepted) {
      ++added[{particle.texture.empty() ? "-" : particle.texture, particle.layer}];
    } else {
      // Refused particles are grouped by kind instead of texture.
      ++refused[{particle.kind, particle.layer}];
    }
  }
  for (const auto& [key, count] : added)
    Append(out, "  particles %s layer %d: %d\n", key.first.c_str(), key.second, count);
  for (const auto& [key, count] : refused)
    Append(out, "  refused %s layer %d: %d\n", key.first.c_str(), key.second, count);
  for (const ProbeMesh& mesh : frame.meshes)
    Append(out, "  mesh %s %dx%d %s\n", mesh.builder.c_str(), mesh.columns, mesh.rows, mesh.built ? "built" : "failed");
  for (const bool answer : frame.model_end_answers) Append(out, "  model end callback %s\n", answer ? "true" : "false");
  for (const ProbeStrip& strip : frame.strips)
    Append(out, "  strip %s (%.3f %.3f %.3f) to (%.3f %.3f %.3f) width %.3f life %.3f texture %s\n",
           strip.kind.c_str(), strip.start[0], strip.start[1], strip.start[2], strip.end[0], strip.end[1], strip.end[2],
           strip.width, strip.life, strip.texture.c_str());
  for (const ProbeBall& ball : frame.balls)
    Append(out, "  ball (%.3f %.3f %.3f) radius %.3f width %.3f life %.3f variant %d\n", ball.centre[0], ball.centre[1],
           ball.centre[2], ball.radius, ball.width_factor, ball.life, ball.variant);
  for (const ProbeBeam& beam : frame.beams)
    Append(out, "  beam width %.3f life %.3f colour %08x\n", beam.width, beam.point_life, beam.colour);
  // A sound that was not played prints " waits" even if it is also quiet; " quiet" marks only
  // played ones.
  for (const ProbeSound& sound : frame.sounds)
    Append(out, "  sound %s %d%% delay %.3f volume %lld%s\n", sound.name.c_str(), sound.percentage, sound.delay,
           static_cast<long long>(sound.volume),
           !sound.played ? " waits" : sound.quiet ? " quiet" : "");
  return out;
}

}  // namespace effectview
