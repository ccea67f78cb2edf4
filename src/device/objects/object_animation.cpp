// Playing animation sets on a 3D object: the cross-fade from the current track to the other,
// set lookup by name, stopping, periods, advancing in thirtieths of a second, and the per-frame
// update of the world matrix and the frame matrices.
#include <cctype>
#include <cmath>
#include <limits>

#include "device/objects/d3d_object.h"
#include "tlib/sys/log.h"
#include "tlib/sys/result_codes.h"

namespace tovrane {
namespace {

// The longest single advance AdvanceAnimation makes. It equals the gap AssignEvent leaves between
// a set's end key and its period, so a change here has to be matched there.
constexpr double kStep = 0.03333333333333333;  // 1/30 s

// A null text becomes the empty string. The cast to unsigned char is needed because std::tolower
// is undefined for the negative values a plain char can hold.
std::string LowerCase(const char* text) {
  std::string lower = text ? text : "";
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

}  // namespace

// Tracks 0 and 1 take turns: the set goes on the track that is not current. The members change
// only after SwitchTracks succeeds, so a failed call leaves current_set, current_period and
// current_track as they were.
HRESULT D3DObject::SetAnimation(const int index, double blend) {
  HRESULT hr = controller ? D3D_OK : E_FAIL;
  ID3DXAnimationSet* set = nullptr;
  const char* set_name = nullptr;
  if (SUCCEEDED(hr)) {
    const double now = controller->GetTime();
    const UINT current = current_track;
    const UINT next = current_track ^ 1;
    hr = controller->GetAnimationSet(static_cast<UINT>(index), &set);
    if (SUCCEEDED(hr)) hr = controller->SetTrackAnimationSet(next, set);
    if (SUCCEEDED(hr)) {
      set_name = set->GetName();
      const double period = set->GetPeriod();
      // The first set played has nothing to fade from and starts at once. Otherwise the fade may
      // not outlast the new set: a blend of 0.5 onto a set of 0.2 seconds becomes 0.2.
      blend = current_set == -1 ? 0.0 : std::min(blend, period);
      hr = SwitchTracks(now, blend, current, next);
      if (SUCCEEDED(hr)) {
        current_set = index;
        current_period = period;
        animation_clock = 0.0;
        // HandleEvent ignores keys from a track marked 0, so the set fading out triggers no more
        // sounds or callbacks.
        track_active[current] = 0;
        track_active[next] = 1;
        // Makes the next Update advance even by zero seconds, so that the new set's first pose
        // reaches the frames.
        flags |= D3DObjectAdvanceAlways;
        current_track = next;
      }
    }
  }
  if (FAILED(hr)) {
    LogPrintfW(u"%S: %S \"%s:%d:%S\"", "D3DObject::SetAnimation", GetHResultText(hr),
               name.empty() ? u"(no name)" : name.c_str(), index, set_name ? set_name : "(no anime)");
  }
  // set_name points into the set, so the reference is given up only after the message is written.
  if (set) set->Release();
  return hr;
}

// The new set starts on the next track; with a blend the current pose freezes and both
// weights are keyed to cross over linearly.
HRESULT D3DObject::SwitchTracks(const double now, const double blend, const UINT current,
                                const UINT next) {
  ID3DXAnimationController* const c = controller;
  // Keys left from an earlier fade would still fire: after a switch from track 0 to 1 with a blend
  // of 1 second, and a like switch back 0.5 seconds later, the old key would disable track 0
  // halfway through its new fade.
  c->UnkeyAllTrackEvents(current);
  c->UnkeyAllTrackEvents(next);
  if (!(blend > 0.0)) {
    c->SetTrackEnable(current, FALSE);
    c->SetTrackSpeed(current, 0.0f);
    c->SetTrackWeight(current, 0.0f);
    c->SetTrackEnable(next, TRUE);
    c->SetTrackPosition(next, 0.0);
    c->SetTrackSpeed(next, 1.0f);
    c->SetTrackWeight(next, 1.0f);
    return D3D_OK;
  }
  D3DXTRACK_DESC desc{};
  HRESULT hr = c->GetTrackDesc(current, &desc);
  if (FAILED(hr)) return hr;
  ID3DXAnimationSet* playing = nullptr;
  // current_period still belongs to the outgoing set here, since SetAnimation replaces it only
  // after this call.
  const double period = SUCCEEDED(c->GetTrackAnimationSet(current, &playing)) ? playing->GetPeriod() : current_period;
  if (playing) playing->Release();
  // A pose at the period would wrap to the start of a looping set.
  if (desc.Position >= period) c->SetTrackPosition(current, std::max(0.0, std::nextafter(period, 0.0)));
  // ResetAnimation may have disabled the track, and its frozen pose counts in the mix only while
  // it is enabled.
  if (!desc.Enable) c->SetTrackEnable(current, TRUE);
  c->SetTrackSpeed(current, 0.0f);
  // Key times are on the controller's clock: with now 2.0 and blend 0.25 the old track goes off at
  // 2.25, just as its weight reaches 0.
  const D3DXEVENTHANDLE off = c->KeyTrackEnable(current, FALSE, now + blend);
  const D3DXEVENTHANDLE fade_out = c->KeyTrackWeight(current, 0.0f, now, blend, D3DXTRANSITION_LINEAR);
  c->SetTrackEnable(next, TRUE);
  c->SetTrackPosition(next, 0.0);
  c->SetTrackSpeed(next, 1.0f);
  const D3DXEVENTHANDLE fade_in = c->KeyTrackWeight(next, 1.0f, now, blend, D3DXTRANSITION_LINEAR);
  return off && fade_out && fade_in ? D3D_OK : E_FAIL;
}

// Only looks the index up, for a later SetAnimation. The cache fills on the first call, and
// AssignEvent empties it when it replaces the sets.
int D3DObject::SetAnimationByName(const char* set_name) {
  if (!controller) return -1;
  if (set_name_cache.empty()) {
    const UINT count = controller->GetNumAnimationSets();
    for (UINT i = 0; i < count; ++i) {
      ID3DXAnimationSet* set = nullptr;
      if (FAILED(controller->GetAnimationSet(i, &set))) continue;
      set_name_cache.emplace(LowerCase(set->GetName()), static_cast<int>(i));  // the first of a name wins
      set->Release();
    }
  }
  const auto found = set_name_cache.find(LowerCase(set_name));
  return found == set_name_cache.end() ? -1 : found->second;
}

// current_track and current_set stay, so a later SetAnimation with a blend can still fade from the
// pose where the track stopped.
void D3DObject::ResetAnimation() {
  if (!controller) return;
  const HRESULT hr = controller->SetTrackEnable(current_track, FALSE);
  if (FAILED(hr)) LogPrintfA("%s: %s", "D3DObject::ResetAnimation", GetHResultText(hr));
  track_active[current_track] = 0;
}

double D3DObject::GetAnimationPeriod(const int index) {
  if (index < 0) return current_period;
  ID3DXAnimationSet* set = nullptr;
  if (!controller || FAILED(controller->GetAnimationSet(static_cast<UINT>(index), &set))) return -1.0;
  const double period = set->GetPeriod();
  set->Release();
  return period;
}

void D3DObject::AdvanceAnimation(const double seconds) {
  if (!controller || !std::isfinite(seconds) || seconds < 0.0) return;
  animation_clock += seconds;
  // The rest is the part below one step: 0.05 seconds makes one step of 1/30 and a rest of about
  // 0.0167.
  const double rest = std::fmod(seconds, kStep);
  const double steps = std::trunc((seconds - rest) / kStep);
  for (double i = 0; i < steps; ++i) controller->AdvanceTime(kStep, handler);
  // Runs for a rest of zero too, which is how an Update of zero seconds still gets its pose.
  controller->AdvanceTime(rest, handler);
}

// The order matters: the animation and the world matrix both feed the frame matrices, so each of
// those steps sets D3DObjectFramesChanged for the last one to use up.
void D3DObject::Update(const double seconds) {
  if (controller && (seconds > 0.0 || (flags & D3DObjectAdvanceAlways))) {
    AdvanceAnimation(seconds);
    flags = (flags & ~D3DObjectAdvanceAlways) | D3DObjectFramesChanged;
  }
  if (flags & D3DObjectWorldChanged) {
    D3DXMATRIX step;
    // Vectors are rows, so the leftmost factor acts first: base, scale, turns about Y, X and Z,
    // then the move. Moving any earlier would scale or turn the position as well.
    world_matrix = base_matrix;
    D3DXMatrixMultiply(&world_matrix, &world_matrix, D3DXMatrixScaling(&step, scale.x, scale.y, scale.z));
    D3DXMatrixMultiply(&world_matrix, &world_matrix, D3DXMatrixRotationY(&step, rotation.y));
    D3DXMatrixMultiply(&world_matrix, &world_matrix, D3DXMatrixRotationX(&step, rotation.x));
    D3DXMatrixMultiply(&world_matrix, &world_matrix, D3DXMatrixRotationZ(&step, rotation.z));
    D3DXMatrixMultiply(&world_matrix, &world_matrix, D3DXMatrixTranslation(&step, position.x, position.y, position.z));
    flags = (flags & ~D3DObjectWorldChanged) | D3DObjectFramesChanged;
  }
  if (flags & D3DObjectFramesChanged) {
    UpdateFrameMatrices();
    flags &= ~D3DObjectFramesChanged;
  }
}

// The matrix given here lasts until an Update finds D3DObjectWorldChanged set and rebuilds
// world_matrix from the position, scale and rotation.
void D3DObject::SetRootTransform(const D3DXMATRIX& root) {
  world_matrix = root;
  UpdateFrameMatrices();
  flags &= ~D3DObjectFramesChanged;
}

// Combined = frame x parent's combined, the root's parent being the world matrix; depth first.
void D3DObject::UpdateFrameMatrices() {
  // Kept from call to call: every model of a floor walks its frames every frame.
  thread_local std::vector<std::pair<D3DObjectFrame*, const D3DXMATRIX*>> stack;
  stack.clear();
  if (root) stack.push_back({root, &world_matrix});
  while (!stack.empty()) {
    const auto [frame, parent] = stack.back();
    stack.pop_back();
    D3DXMatrixMultiply(&frame->combined, &frame->TransformationMatrix, parent);
    if (frame->pFrameSibling) stack.push_back({static_cast<D3DObjectFrame*>(frame->pFrameSibling), parent});
    // The pointer leads into the frame, not into the stack, so it stays valid when the stack
    // grows. The child is popped after its parent's combined matrix has been computed above.
    if (frame->pFrameFirstChild) stack.push_back({static_cast<D3DObjectFrame*>(frame->pFrameFirstChild), &frame->combined});
  }
}

}  // namespace tovrane
