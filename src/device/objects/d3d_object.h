// D3DObject: a model loaded from a .x file (text or binary) from the data archives: a frame
// hierarchy with mesh containers (D3DMesh), per-material textures and names, an optional
// animation controller with events, and the position, scale and rotation its owner sets.
// Objects are reference counted; every live object is in the object list and, under its
// upper-cased name, in the key index (all under the object lock). Device resets do not touch
// objects; D3DApplication::Destroy releases whatever is left (D3DObject::ShutdownAll).
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/d3dx/d3dx9_anim.h"
#include "platform/d3dx/d3dx9_mesh.h"

namespace tovrane {

class D3DMesh;
class D3DObject;
class D3DObjectHandler;
class DSSound;

// Flag bits of a D3DObject.
inline constexpr std::uint32_t D3DObjectWorldChanged = 0x1;       // rebuild the world matrix
inline constexpr std::uint32_t D3DObjectAdvanceAlways = 0x2;      // advance even when no time passed
inline constexpr std::uint32_t D3DObjectFramesChanged = 0x4;      // recompute the frame matrices
inline constexpr std::uint32_t D3DObjectEventsAssigned = 0x1000000;  // sets rebuilt with event keys
inline constexpr std::uint32_t D3DObjectEndBehaviourMask = 0xF0000000;  // without event records
inline constexpr std::uint32_t D3DObjectHoldAtEnd = 0x10000000;          // end behaviour 1
inline constexpr std::uint32_t D3DObjectNewFlags = D3DObjectAdvanceAlways | D3DObjectFramesChanged;

// A frame of an object's hierarchy: the D3DX frame, a reference count (the root's decides when
// the tree goes) and the combined matrix (frame x parent's combined).
struct alignas(16) D3DObjectFrame : D3DXFRAME {
  std::uint32_t reference_count = 1;
  D3DXMATRIX combined;
};

// One event of an animation set as the .x file stores it: a time in the set's ticks, a kind
// (0 sound, anything else a script event) and a value (for a sound, its number).
struct D3DObjectEventEntry {
  std::uint32_t time;
  std::uint32_t kind;
  std::uint32_t value;
};

// What an event key's callback receives: the kind and the value, and for a sound event the
// sound (null when it could not be made).
struct D3DObjectEventDatum {
  std::uint32_t kind;
  std::uint32_t value;
  DSSound* sound;
};

struct D3DObjectEvent {
  std::uint32_t time;
  D3DObjectEventDatum datum;
};

struct D3DObjectEventRecord {
  std::uint32_t playback_type = 0;  // D3DXPLAYBACK_TYPE of the rebuilt set
  std::vector<D3DObjectEvent> events;
};

// The receiver of the controller's callback keys for one object.
class D3DObjectHandler final : public ID3DXAnimationCallbackHandler {
 public:
  explicit D3DObjectHandler(D3DObject* object) : object_(object) {}
  HRESULT HandleCallback(UINT track, LPVOID datum) override;

 private:
  D3DObject* object_;
};

// The owner's event callback: object, set name, the event's datum (null for the end key), user.
using D3DObjectEventCallback = void (*)(D3DObject* object, const char* set_name, const void* datum, void* user);
using D3DObjectDestroyCallback = void (*)(D3DObject* object, void* user);

class alignas(16) D3DObject {
 public:
  // A fresh object: one reference, flags 6, listed.
  D3DObject();
  D3DObject(const D3DObject&) = delete;
  D3DObject& operator=(const D3DObject&) = delete;

  // Allocates, loads and (with a controller) assigns the events; null and the result on failure.
  static HRESULT Create(D3DObject** out, const WCHAR* path, DWORD mesh_options);
  // The object whose key (the upper-cased name) entered the index first; no reference added.
  static D3DObject* Find(const WCHAR* name);
  // The first frame whose name ends with `name`, without case (an unnamed frame has the empty
  // name), visiting a frame, then its next sibling's tree, then its first child's tree.
  static D3DXFRAME* FindFrame(D3DXFRAME* frame, const char* name);
  // Releases every object and container still alive (the application's destruction).
  static void ShutdownAll();

  HRESULT Load(const WCHAR* path, DWORD mesh_options);
  HRESULT SetName(const WCHAR* name);
  // Copies an event record of the .x file, making a sound for every sound event.
  HRESULT AddEventRecord(const std::string& set_name, std::uint32_t playback_type,
                         std::span<const D3DObjectEventEntry> events);

  // Animation (object_animation.cpp, object_events.cpp).
  // Rebuilds the sets with one callback key per event and an end key a thirtieth of a second
  // before each set's end.
  HRESULT AssignEvent();
  // Plays set `index` on the other track, cross-fading over `blend` seconds.
  HRESULT SetAnimation(int index, double blend);
  // The index of the set of that name (without case), or -1; the playing set stays.
  int SetAnimationByName(const char* set_name);
  void ResetAnimation();
  // The period of a set, of the current one for a negative index; -1.0 for no such set.
  double GetAnimationPeriod(int index);
  // Advances in steps of 1/30 s and the rest, so that no callback key is skipped.
  void AdvanceAnimation(double seconds);
  // Animation, world matrix and frame matrices, as the flags ask.
  void Update(double seconds);
  // Makes `root` the matrix the frame matrices hang from (the world matrix) and recomputes them
  // at once. Skinning jobs of this object must not be pending.
  void SetRootTransform(const D3DXMATRIX& root);
  // An event key's callback (the end key has a null datum).
  HRESULT HandleEvent(UINT track, void* datum);

  // Skinning (skinning_pool.cpp): 0 when queued or nothing to do, else the result of skinning
  // at once.
  HRESULT UpdateSkinning(D3DMesh* container);
  // Returns when every queued job is done.
  static void WaitSkinning();

  // Drawing and duplication (object_render.cpp, object_duplicate.cpp).
  HRESULT Render();
  // A copy with its own frames, meshes and controller, sharing textures and sounds, its
  // tracks disabled; one reference, or null.
  D3DObject* Duplicate();
  // Visits the containers depth first until the visitor returns 0; 1 when the walk completed.
  using ContainerVisitor = int (*)(D3DObject* object, D3DXFRAME* frame, D3DMesh* container, void* user);
  int ForEachMeshContainer(D3DXFRAME* frame, ContainerVisitor visit, void* user);

  std::uint32_t AddRef() { return ++reference_count; }
  // The new count; at zero the object is destroyed.
  std::uint32_t Release();

  std::atomic<std::uint32_t> reference_count{1};
  std::uint32_t flags = D3DObjectNewFlags;
  std::u16string name;
  std::u16string key;
  std::u16string path;
  ID3DXAnimationController* controller = nullptr;
  double animation_clock = 0.0;
  std::uint32_t current_track = 0;
  std::unordered_map<std::string, int> set_name_cache;
  std::uint32_t track_active[2] = {0, 0};
  D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 scale{1.0f, 1.0f, 1.0f};
  D3DXVECTOR3 rotation{0.0f, 0.0f, 0.0f};
  std::map<std::string, D3DObjectEventRecord> event_records;
  D3DObjectHandler* handler = nullptr;
  D3DObjectEventCallback event_callback = nullptr;
  void* event_user = nullptr;
  std::int32_t current_set = -1;
  double current_period = 0.0;
  D3DObjectFrame* root = nullptr;
  D3DXMATRIX base_matrix;
  D3DXMATRIX world_matrix;
  std::unique_ptr<std::uint8_t[]> attached_buffer;
  D3DObjectDestroyCallback destroy_callback = nullptr;
  void* destroy_user = nullptr;

 private:
  ~D3DObject();
  HRESULT LoadHierarchy(const BYTE* bytes, DWORD size, DWORD options);
  HRESULT BindBones();
  HRESULT RebuildSets(bool reuse_compressed);
  HRESULT SwitchTracks(double now, double blend, UINT current, UINT next);
  bool HoldsAtEnd(const char* set_name) const;
  void UpdateFrameMatrices();
  HRESULT CopyAnimationTo(D3DObject& copy) const;

  std::list<D3DObject*>::iterator listed_;
};

// The first frame (depth first) whose name ends with `text`, without case; an unnamed frame
// has the empty name.
D3DXFRAME* FindFrameBySuffix(D3DXFRAME* frame, const char* text);

// What FindMaterialByName looks for and finds: the index of the matching material and every
// container holding one.
struct MaterialQuery {
  std::string name;
  int index = -1;
  std::vector<D3DMesh*> containers;
};
// A container visitor (user: a MaterialQuery); always continues.
int FindMaterialByName(D3DObject* object, D3DXFRAME* frame, D3DMesh* container, void* user);

// The byte offset of the first element of that usage and index, or 0xFFFFFFFF.
DWORD GetVertexElementOffset(ID3DXMesh* mesh, BYTE usage, BYTE usage_index);
// Appends the element at the end of stream 0 unless one of its usage and index is there.
void AddVertexElement(D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE], const D3DVERTEXELEMENT9& element);

}  // namespace tovrane
