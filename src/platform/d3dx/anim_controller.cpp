// The animation controller: registered outputs and sets, tracks that play sets, keyed track
// events (enable, position, weight and speed transitions), and the advance that moves the
// tracks, collects the callback keys they pass, writes the blended outputs and then calls the
// handler. Track priorities are kept but do not change the blend: every enabled track with a
// weight above 0 takes part, weighted (rotations slerped in turn, scale and translation
// averaged by weight).
#include <cmath>
#include <cstring>
#include <new>
#include <unordered_map>

#include "platform/d3dx/anim_set.h"
#include "platform/d3dx/com_object.h"
#include "platform/d3dx/frame_walk.h"

namespace platform::d3dx {
namespace {

// Plays animation sets on tracks and blends the results into memory that callers registered by
// name. AdvanceTime drives it: due events edit the track descriptions, enabled tracks move, and
// WriteOutputs samples and mixes their sets before the callbacks run. Tracks find their outputs
// through a cached name mapping, which a version counter marks as stale after a registration. The
// controller holds references to sets but only plain pointers to output memory, so that memory
// must remain valid while the controller can write to it.
struct Output {
  std::string name;
  D3DXMATRIX* matrix;
  D3DXVECTOR3* scale;
  D3DXQUATERNION* rotation;
  D3DXVECTOR3* translation;
};

// What one track plays and how. The set's reference is separate from the one the registered list
// holds, and a track may play a set that was not registered.
struct Track {
  ID3DXAnimationSet* set = nullptr;  // one reference
  std::vector<int> output_of;        // per animation of the set: its output, or -1
  // The outputs_version_ that output_of was built for. The all-ones value stands for no mapping,
  // so the next blend builds one.
  std::uint64_t mapped_for = ~std::uint64_t{0};
  D3DXTRACK_DESC desc{D3DXPRIORITY_LOW, 1.0f, 1.0f, 0.0, FALSE};
};

enum class EventKind { Enable, Position, Weight, Speed };

// A scheduled change to one track, with start in controller time and not in track position.
struct TrackEvent {
  D3DXEVENTHANDLE handle;
  UINT track;
  EventKind kind;
  double start;
  double duration;
  D3DXTRANSITION_TYPE transition;
  double target;  // weight, speed or position; enable as 0 or 1
  // Set once a weight or speed transition has run for the first time; from then holds the value it
  // started at.
  bool began = false;
  double from = 0.0;
};

// Running sums for one output during a blend. Scale and translation are sums multiplied by weight
// and need dividing by the total; rotation is kept normalised as it goes.
struct Blend {
  D3DXVECTOR3 scale, translation;
  D3DXQUATERNION rotation;
  float weight;
};

// Reaches the key data behind a set. The result is null for a null set and for one that does not
// implement AnimationSource, and callers use that to refuse or skip it.
const AnimationData* DataOf(ID3DXAnimationSet* set) {
  const AnimationSource* const source = set ? dynamic_cast<const AnimationSource*>(set) : nullptr;
  return source ? &source->Data() : nullptr;
}

double Eased(const double progress, const D3DXTRANSITION_TYPE transition) {
  // The eased curve starts and ends with zero slope: progress 0.25 gives 0.0625 * 2.5 = 0.15625,
  // and 0.5 stays 0.5.
  return transition == D3DXTRANSITION_EASEINEASEOUT ? progress * progress * (3.0 - 2.0 * progress) : progress;
}

class Controller final : public ComObject<ID3DXAnimationController> {
 public:
  Controller(UINT outputs, UINT sets, UINT tracks, UINT events)
      : max_outputs_(outputs), max_sets_(sets), max_events_(events), tracks_(tracks) {}
  // Track references and list references are counted apart, so a set that is registered and
  // playing is released once for each.
  ~Controller() override {
    for (Track& track : tracks_)
      if (track.set) track.set->Release();
    for (ID3DXAnimationSet* const set : sets_) set->Release();
  }

  HRESULT QueryInterface(REFIID riid, void** object) override {
    return Answer(riid, object, {&IID_ID3DXAnimationController});
  }
  UINT GetMaxNumAnimationOutputs() override { return max_outputs_; }
  UINT GetMaxNumAnimationSets() override { return max_sets_; }
  UINT GetMaxNumTracks() override { return static_cast<UINT>(tracks_.size()); }
  UINT GetMaxNumEvents() override { return max_events_; }

  HRESULT RegisterAnimationOutput(LPCSTR name, D3DXMATRIX* matrix, D3DXVECTOR3* scale, D3DXQUATERNION* rotation,
                                  D3DXVECTOR3* translation) override {
    if (!name) return D3DERR_INVALIDCALL;
    const Output output{name, matrix, scale, rotation, translation};
    const auto found = output_index_.find(output.name);
    if (found != output_index_.end()) {
      // A known name keeps its index and only changes its pointers, so this works even when the
      // controller is full.
      outputs_[found->second] = output;
    } else {
      if (outputs_.size() >= max_outputs_) return D3DERR_INVALIDCALL;
      output_index_.emplace(output.name, outputs_.size());
      outputs_.push_back(output);
    }
    // Makes the tracks' cached mappings stale, so a name registered after a set was assigned is
    // still picked up at the next blend.
    ++outputs_version_;
    return D3D_OK;
  }
  HRESULT RegisterAnimationSet(ID3DXAnimationSet* set) override {
    // Sets whose keys cannot be read are refused here, as are duplicates, which would take a
    // second slot and reference.
    if (!set || !DataOf(set) || sets_.size() >= max_sets_ || std::find(sets_.begin(), sets_.end(), set) != sets_.end())
      return D3DERR_INVALIDCALL;
    set->AddRef();
    sets_.push_back(set);
    return D3D_OK;
  }
  HRESULT UnregisterAnimationSet(ID3DXAnimationSet* set) override {
    const auto found = std::find(sets_.begin(), sets_.end(), set);
    if (!set || found == sets_.end()) return D3DERR_INVALIDCALL;
    // Tracks let go of the set first. The list's own reference keeps it alive until the final
    // Release below.
    for (UINT t = 0; t < tracks_.size(); ++t)
      if (tracks_[t].set == set) SetTrackAnimationSet(t, nullptr);
    sets_.erase(found);
    set->Release();
    return D3D_OK;
  }
  UINT GetNumAnimationSets() override { return static_cast<UINT>(sets_.size()); }
  HRESULT GetAnimationSet(UINT index, ID3DXAnimationSet** set) override {
    if (!set) return D3DERR_INVALIDCALL;
    *set = nullptr;
    if (index >= sets_.size()) return D3DERR_INVALIDCALL;
    (*set = sets_[index])->AddRef();
    return D3D_OK;
  }
  HRESULT GetAnimationSetByName(LPCSTR name, ID3DXAnimationSet** set) override {
    if (!set || !name) return D3DERR_INVALIDCALL;
    *set = nullptr;
    for (ID3DXAnimationSet* const candidate : sets_) {
      if (std::strcmp(candidate->GetName(), name) == 0) {
        (*set = candidate)->AddRef();
        return D3D_OK;
      }
    }
    return D3DERR_NOTFOUND;
  }

  HRESULT AdvanceTime(DOUBLE time_delta, ID3DXAnimationCallbackHandler* handler) override;
  // Moves the clock to zero without touching track positions. With the clock at 3, an event due at
  // 5 becomes due at 2, so it is still 2 away.
  HRESULT ResetTime() override {
    // Events keep their place relative to the present.
    for (TrackEvent& event : events_) event.start -= time_;
    time_ = 0.0;
    return D3D_OK;
  }
  DOUBLE GetTime() override { return time_; }

  HRESULT SetTrackAnimationSet(UINT track, ID3DXAnimationSet* set) override {
    if (track >= tracks_.size() || (set && !DataOf(set))) return D3DERR_INVALIDCALL;
    // The new reference is taken before the old one is dropped, so assigning the set already
    // playing cannot destroy it in between.
    if (set) set->AddRef();
    if (tracks_[track].set) tracks_[track].set->Release();
    tracks_[track].set = set;
    // The old mapping is indexed by the previous set's animations and would send keys to the wrong
    // outputs. Position, speed and weight carry over to the new set.
    tracks_[track].mapped_for = ~std::uint64_t{0};
    return D3D_OK;
  }
  HRESULT GetTrackAnimationSet(UINT track, ID3DXAnimationSet** set) override {
    if (!set) return D3DERR_INVALIDCALL;
    *set = nullptr;
    if (track >= tracks_.size() || !tracks_[track].set) return D3DERR_INVALIDCALL;
    (*set = tracks_[track].set)->AddRef();
    return D3D_OK;
  }
  HRESULT SetTrackPriority(UINT track, D3DXPRIORITY_TYPE priority) override {
    return Change(track, [&](D3DXTRACK_DESC& d) { d.Priority = priority; });
  }
  HRESULT SetTrackSpeed(UINT track, FLOAT speed) override {
    return Change(track, [&](D3DXTRACK_DESC& d) { d.Speed = speed; });
  }
  HRESULT SetTrackWeight(UINT track, FLOAT weight) override {
    return Change(track, [&](D3DXTRACK_DESC& d) { d.Weight = weight; });
  }
  HRESULT SetTrackPosition(UINT track, DOUBLE position) override {
    return Change(track, [&](D3DXTRACK_DESC& d) { d.Position = position; });
  }
  HRESULT SetTrackEnable(UINT track, BOOL enable) override {
    return Change(track, [&](D3DXTRACK_DESC& d) { d.Enable = enable ? TRUE : FALSE; });
  }
  // Replaces all five settings at once, so a caller changing one should start from GetTrackDesc.
  HRESULT SetTrackDesc(UINT track, D3DXTRACK_DESC* desc) override {
    if (!desc) return D3DERR_INVALIDCALL;
    return Change(track, [&](D3DXTRACK_DESC& d) { d = *desc; });
  }
  HRESULT GetTrackDesc(UINT track, D3DXTRACK_DESC* desc) override {
    if (!desc || track >= tracks_.size()) return D3DERR_INVALIDCALL;
    *desc = tracks_[track].desc;
    return D3D_OK;
  }

  D3DXEVENTHANDLE KeyTrackSpeed(UINT track, FLOAT speed, DOUBLE start, DOUBLE duration,
                                D3DXTRANSITION_TYPE transition) override {
    // The leading 0 is a placeholder; Key assigns the real handle.
    return Key({0, track, EventKind::Speed, start, duration, transition, speed});
  }
  D3DXEVENTHANDLE KeyTrackWeight(UINT track, FLOAT weight, DOUBLE start, DOUBLE duration,
                                 D3DXTRANSITION_TYPE transition) override {
    return Key({0, track, EventKind::Weight, start, duration, transition, weight});
  }
  D3DXEVENTHANDLE KeyTrackPosition(UINT track, DOUBLE position, DOUBLE start) override {
    return Key({0, track, EventKind::Position, start, 0.0, D3DXTRANSITION_LINEAR, position});
  }
  D3DXEVENTHANDLE KeyTrackEnable(UINT track, BOOL enable, DOUBLE start) override {
    return Key({0, track, EventKind::Enable, start, 0.0, D3DXTRANSITION_LINEAR, enable ? 1.0 : 0.0});
  }
  // Finished events have already been removed, so their handles fail here. Cancelling a transition
  // midway leaves the value it had reached.
  HRESULT UnkeyEvent(D3DXEVENTHANDLE handle) override {
    const auto found = std::find_if(events_.begin(), events_.end(), [&](const TrackEvent& e) { return e.handle == handle; });
    if (found == events_.end()) return D3DERR_INVALIDCALL;
    events_.erase(found);
    return D3D_OK;
  }
  HRESULT UnkeyAllTrackEvents(UINT track) override {
    if (track >= tracks_.size()) return D3DERR_INVALIDCALL;
    events_.erase(std::remove_if(events_.begin(), events_.end(), [&](const TrackEvent& e) { return e.track == track; }),
                  events_.end());
    return D3D_OK;
  }

  HRESULT CloneAnimationController(UINT outputs, UINT sets, UINT tracks, UINT events,
                                   ID3DXAnimationController** clone) override;

 private:
  // Shared by the track setters: checks the index, then lets the caller's function edit the
  // description in place.
  template <class Edit>
  HRESULT Change(UINT track, Edit&& edit) {
    if (track >= tracks_.size()) return D3DERR_INVALIDCALL;
    edit(tracks_[track].desc);
    return D3D_OK;
  }
  D3DXEVENTHANDLE Key(TrackEvent event) {
    // Returns 0 when refused, so 0 can never be a real handle. Only events still waiting or
    // running count toward the limit.
    if (event.track >= tracks_.size() || events_.size() >= max_events_ || !std::isfinite(event.start)) return 0;
    event.handle = next_handle_++;
    // Skips 0 when the counter wraps round.
    if (next_handle_ == 0) next_handle_ = 1;
    events_.push_back(event);
    return event.handle;
  }
  void RunEvents(double now);
  void MapOutputs(Track& track);
  void WriteOutputs();

  UINT max_outputs_, max_sets_, max_events_;
  std::vector<Track> tracks_;
  std::vector<Output> outputs_;
  // Name to index in outputs_. Outputs are replaced but not removed, so an index stays good once
  // given out.
  std::unordered_map<std::string, std::size_t> output_index_;
  // Goes up with each successful registration and is compared with a track's mapped_for.
  std::uint64_t outputs_version_ = 0;
  // Registered sets in order of registration, one reference each.
  std::vector<ID3DXAnimationSet*> sets_;
  std::vector<TrackEvent> events_;
  // Working space for WriteOutputs, refilled on each call and kept as a member so its storage can
  // be reused.
  std::vector<Blend> blends_;
  double time_ = 0.0;
  D3DXEVENTHANDLE next_handle_ = 1;
};

// Events whose start has come: switches happen, transitions move toward their target.
void Controller::RunEvents(const double now) {
  // Events run in the order they were keyed, not by start time. If two due events set the same
  // value of one track, the one keyed later wins.
  for (std::size_t i = 0; i < events_.size();) {
    TrackEvent& event = events_[i];
    if (now < event.start) {
      ++i;
      continue;
    }
    D3DXTRACK_DESC& desc = tracks_[event.track].desc;
    bool done = true;
    if (event.kind == EventKind::Enable) {
      desc.Enable = event.target != 0.0 ? TRUE : FALSE;
    } else if (event.kind == EventKind::Position) {
      desc.Position = event.target;
    } else {
      float& value = event.kind == EventKind::Weight ? desc.Weight : desc.Speed;
      // The starting value is read when the transition first runs, not when it was keyed, so
      // changes made in the meantime are respected.
      if (!event.began) event.from = value, event.began = true;
      // A duration of 0 or less jumps straight to the target. For start 2, duration 4 and now 3,
      // progress is 0.25, so a linear weight going from 1 to 0 stands at 0.75.
      const double progress = event.duration > 0.0 ? std::min(1.0, (now - event.start) / event.duration) : 1.0;
      value = static_cast<float>(event.from + (event.target - event.from) * Eased(progress, event.transition));
      done = progress >= 1.0;
    }
    if (done) {
      // Erasing moves the next event into slot i, so the index must not advance here.
      events_.erase(events_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

HRESULT Controller::AdvanceTime(const DOUBLE time_delta, ID3DXAnimationCallbackHandler* handler) {
  // An infinite or NaN step would spoil the clock and the positions for good. A step of 0 is
  // accepted and still runs due events and rewrites the outputs.
  if (!std::isfinite(time_delta)) return D3DERR_INVALIDCALL;
  const double now = time_ + time_delta;
  // Events come first, so a change that falls due within this step applies to the whole of it. A
  // track enabled halfway through still moves by the full time_delta.
  RunEvents(now);
  struct Passed {
    UINT track;
    LPVOID datum;
  };
  std::vector<Passed> passed;
  for (UINT t = 0; t < tracks_.size(); ++t) {
    Track& track = tracks_[t];
    // Disabled tracks stand still and pass no callback keys, whatever their speed.
    if (!track.desc.Enable) continue;
    const double from = track.desc.Position;
    // At speed 2 a step of 0.5 moves the track by 1.0; a negative speed plays backwards.
    track.desc.Position += time_delta * track.desc.Speed;
    const AnimationData* const data = DataOf(track.set);
    if (handler && data)
      data->ForEachCallbackPassed(from, track.desc.Position, [&](LPVOID datum, double) { passed.push_back({t, datum}); });
  }
  // Set before the callbacks, so a handler that asks for the time gets the new one.
  time_ = now;
  WriteOutputs();
  // The handler may change tracks and sets: it runs once everything above is done.
  for (const Passed& p : passed) handler->HandleCallback(p.track, p.datum);
  return D3D_OK;
}

void Controller::MapOutputs(Track& track) {
  // Rebuilding costs a name lookup per animation, so it happens only after a registration or a
  // change of set.
  if (track.mapped_for == outputs_version_) return;
  track.output_of.clear();
  if (const AnimationData* const data = DataOf(track.set)) {
    for (const AnimationKeys& keys : data->animations) {
      const auto found = output_index_.find(keys.name);
      // Animations without a matching output still get an entry, -1, because output_of must line
      // up with the set's animations by index.
      track.output_of.push_back(found == output_index_.end() ? -1 : static_cast<int>(found->second));
    }
  }
  track.mapped_for = outputs_version_;
}

void Controller::WriteOutputs() {
  // Each output starts with the identity rotation and no weight, so nothing carries over from the
  // last advance.
  blends_.assign(outputs_.size(), Blend{{0, 0, 0}, {0, 0, 0}, {0, 0, 0, 1}, 0.0f});
  for (Track& track : tracks_) {
    const AnimationData* const data = DataOf(track.set);
    // Written as a negated comparison so that a NaN weight is skipped too.
    if (!track.desc.Enable || !data || !(track.desc.Weight > 0.0f)) continue;
    MapOutputs(track);
    // The track's own position keeps growing past the end of the set; only this sampling position
    // is brought into its period.
    const double periodic = data->PeriodicPosition(track.desc.Position);
    const float w = track.desc.Weight;
    for (std::size_t a = 0; a < data->animations.size() && a < track.output_of.size(); ++a) {
      if (track.output_of[a] < 0) continue;
      D3DXVECTOR3 s, t;
      D3DXQUATERNION r;
      data->Sample(data->animations[a], periodic, &s, &r, &t);
      Blend& blend = blends_[static_cast<std::size_t>(track.output_of[a])];
      blend.weight += w;
      blend.scale += s * w;
      blend.translation += t * w;
      // The weight already includes w, so the first track slerps by w / w = 1 and replaces the
      // identity. A track of weight 1 joining one of weight 3 turns the rotation 1/4 of the way.
      // With three or more tracks the result can depend on their order.
      D3DXQuaternionSlerp(&blend.rotation, &blend.rotation, &r, blend.weight > 0.0f ? w / blend.weight : 1.0f);
    }
  }
  for (std::size_t o = 0; o < outputs_.size(); ++o) {
    const Blend& blend = blends_[o];
    // Outputs that no track reached keep whatever their memory held, and the division below never
    // sees a zero weight.
    if (!(blend.weight > 0.0f)) continue;
    // Weights need not add up to 1: scales 1 and 2 with weights 1 and 3 give 7 / 4 = 1.75.
    const D3DXVECTOR3 s = blend.scale / blend.weight;
    const D3DXVECTOR3 t = blend.translation / blend.weight;
    const Output& output = outputs_[o];
    if (output.scale) *output.scale = s;
    if (output.rotation) *output.rotation = blend.rotation;
    if (output.translation) *output.translation = t;
    if (!output.matrix) continue;
    D3DXMATRIX step;
    // Scale, then rotation, then translation: with row vectors the leftmost matrix applies first,
    // so the translation is neither scaled nor rotated.
    D3DXMatrixScaling(output.matrix, s.x, s.y, s.z);
    D3DXMatrixMultiply(output.matrix, output.matrix, D3DXMatrixRotationQuaternion(&step, &blend.rotation));
    D3DXMatrixMultiply(output.matrix, output.matrix, D3DXMatrixTranslation(&step, t.x, t.y, t.z));
  }
}

HRESULT Controller::CloneAnimationController(UINT outputs, UINT sets, UINT tracks, UINT events,
                                             ID3DXAnimationController** clone) {
  if (!clone) return D3DERR_INVALIDCALL;
  *clone = nullptr;
  // The copy must have room for the present outputs, sets and events. Fewer tracks are allowed,
  // and the surplus ones are left out.
  if (outputs < outputs_.size() || sets < sets_.size() || events < events_.size()) return D3DERR_INVALIDCALL;
  auto* const copy = new (std::nothrow) Controller(outputs, sets, tracks, events);
  if (!copy) return E_OUTOFMEMORY;
  // The output pointers are copied as they are, so both controllers write to the same memory until
  // the names are registered again on one of them.
  copy->outputs_ = outputs_;
  copy->output_index_ = output_index_;
  copy->sets_ = sets_;
  // The copy's destructor releases these sets as well, so it needs references of its own.
  for (ID3DXAnimationSet* const set : sets_) set->AddRef();
  for (UINT t = 0; t < tracks && t < tracks_.size(); ++t) {
    copy->tracks_[t] = tracks_[t];
    // The copy counts its output versions from 0 again, so a copied number could match by chance
    // and must be cleared.
    copy->tracks_[t].mapped_for = ~std::uint64_t{0};
    if (copy->tracks_[t].set) copy->tracks_[t].set->AddRef();
  }
  for (const TrackEvent& event : events_)
    if (event.track < tracks) copy->events_.push_back(event);
  copy->time_ = time_;
  // Copied events keep their handles, so numbering continues from here to keep new handles from
  // colliding with them.
  copy->next_handle_ = next_handle_;
  *clone = copy;
  return D3D_OK;
}

}  // namespace
}  // namespace platform::d3dx

HRESULT D3DXCreateAnimationController(const UINT max_outputs, const UINT max_sets, const UINT max_tracks,
                                      const UINT max_events, ID3DXAnimationController** controller) {
  if (!controller) return D3DERR_INVALIDCALL;
  *controller = nullptr;
  // At least one track is required; the other limits may be 0, which makes the matching
  // registrations or keys fail.
  if (max_tracks == 0) return D3DERR_INVALIDCALL;
  *controller = new (std::nothrow) platform::d3dx::Controller(max_outputs, max_sets, max_tracks, max_events);
  return *controller ? D3D_OK : E_OUTOFMEMORY;
}

HRESULT D3DXFrameRegisterNamedMatrices(D3DXFRAME* root, ID3DXAnimationController* controller) {
  if (!root || !controller) return D3DERR_INVALIDCALL;
  HRESULT hr = D3D_OK;
  // Binds the address of each named frame's matrix, so the frames must outlive their use by the
  // controller. Unnamed frames are passed over and leave hr unchanged. With the controller above,
  // of two frames with the same name the one visited later stays bound.
  platform::d3dx::WalkFrames(root, [&](D3DXFRAME* frame) {
    if (frame->Name) hr = controller->RegisterAnimationOutput(frame->Name, &frame->TransformationMatrix, nullptr,
                                                             nullptr, nullptr);
    return SUCCEEDED(hr);
  });
  return hr;
}
