// The D3DX animation interfaces: animation sets of scale, rotation and translation keys per
// named output (keyframed, or compressed: our compressed form keeps the keys exactly) with
// callback keys, and the animation controller that plays sets on tracks, blends the tracks by
// weight into its registered outputs, runs keyed track events and calls back for every
// callback key a track passes. Positions and periods are in seconds; keys in source ticks.
#pragma once

#include "platform/d3dx/d3dx9_mesh.h"

using DOUBLE = double;

enum D3DXPLAYBACK_TYPE { D3DXPLAY_LOOP = 0, D3DXPLAY_ONCE = 1, D3DXPLAY_PINGPONG = 2 };
enum D3DXTRANSITION_TYPE { D3DXTRANSITION_LINEAR = 0, D3DXTRANSITION_EASEINEASEOUT = 1 };
enum D3DXPRIORITY_TYPE { D3DXPRIORITY_LOW = 0, D3DXPRIORITY_HIGH = 1 };
enum D3DXCOMPRESSION_FLAGS { D3DXCOMPRESS_DEFAULT = 0 };

// Flags of ID3DXAnimationSet::GetCallback.
constexpr DWORD D3DXCALLBACK_SEARCH_EXCLUDING_INITIAL_POSITION = 0x01;
constexpr DWORD D3DXCALLBACK_SEARCH_BEHIND_INITIAL_POSITION = 0x02;

inline constexpr IID IID_ID3DXAnimationSet = {0x698CFB3F, 0x9289, 0x4D95, {0x9A, 0x57, 0x33, 0xA9, 0x4B, 0x5A, 0x65, 0xF9}};
inline constexpr IID IID_ID3DXKeyframedAnimationSet = {
    0xFA4E8E3A, 0x9786, 0x407D, {0x8B, 0x4C, 0x59, 0x95, 0x89, 0x37, 0x64, 0xAF}};
inline constexpr IID IID_ID3DXCompressedAnimationSet = {
    0x6CC2480D, 0x3808, 0x4739, {0x9F, 0x88, 0xDE, 0x49, 0xFA, 0xCD, 0x8D, 0x4C}};
inline constexpr IID IID_ID3DXAnimationController = {
    0x3A714D34, 0xFF61, 0x421E, {0x90, 0x9F, 0x63, 0x9F, 0x38, 0x35, 0x67, 0x08}};

struct D3DXKEY_VECTOR3 {
  FLOAT Time;
  D3DXVECTOR3 Value;
};

struct D3DXKEY_QUATERNION {
  FLOAT Time;
  D3DXQUATERNION Value;
};

struct D3DXKEY_CALLBACK {
  FLOAT Time;
  LPVOID pCallbackData;
};

struct D3DXTRACK_DESC {
  D3DXPRIORITY_TYPE Priority;
  FLOAT Weight;
  FLOAT Speed;
  DOUBLE Position;
  BOOL Enable;
};

// A keyed track event; 0 means none could be keyed.
using D3DXEVENTHANDLE = DWORD;

// The receiver of callback keys (no IUnknown, as documented).
struct ID3DXAnimationCallbackHandler {
  virtual HRESULT HandleCallback(UINT track, LPVOID callback_data) = 0;

 protected:
  ~ID3DXAnimationCallbackHandler() = default;
};

struct ID3DXAnimationSet : IUnknown {
  virtual LPCSTR GetName() = 0;
  virtual DOUBLE GetPeriod() = 0;
  // A track position mapped into the period by the playback type.
  virtual DOUBLE GetPeriodicPosition(DOUBLE position) = 0;
  virtual UINT GetNumAnimations() = 0;
  virtual HRESULT GetAnimationNameByIndex(UINT index, LPCSTR* name) = 0;
  virtual HRESULT GetAnimationIndexByName(LPCSTR name, UINT* index) = 0;
  // Scale and translation interpolated linearly, rotation spherically; a kind without keys
  // gives no scaling, no rotation or no translation.
  virtual HRESULT GetSRT(DOUBLE periodic_position, UINT animation, D3DXVECTOR3* scale, D3DXQUATERNION* rotation,
                         D3DXVECTOR3* translation) = 0;
  // The first callback key after (or at, unless excluded) the position, in track position.
  virtual HRESULT GetCallback(DOUBLE position, DWORD flags, DOUBLE* callback_position, LPVOID* callback_data) = 0;
};

struct ID3DXKeyframedAnimationSet : ID3DXAnimationSet {
  virtual D3DXPLAYBACK_TYPE GetPlaybackType() = 0;
  virtual DOUBLE GetSourceTicksPerSecond() = 0;
  virtual UINT GetNumScaleKeys(UINT animation) = 0;
  virtual HRESULT GetScaleKeys(UINT animation, D3DXKEY_VECTOR3* keys) = 0;
  virtual UINT GetNumRotationKeys(UINT animation) = 0;
  virtual HRESULT GetRotationKeys(UINT animation, D3DXKEY_QUATERNION* keys) = 0;
  virtual UINT GetNumTranslationKeys(UINT animation) = 0;
  virtual HRESULT GetTranslationKeys(UINT animation, D3DXKEY_VECTOR3* keys) = 0;
  virtual UINT GetNumCallbackKeys() = 0;
  virtual HRESULT GetCallbackKeys(D3DXKEY_CALLBACK* keys) = 0;
  // Adds one output's keys (any of them may be absent); returns its index.
  virtual HRESULT RegisterAnimationSRTKeys(LPCSTR name, UINT scale_count, UINT rotation_count,
                                           UINT translation_count, const D3DXKEY_VECTOR3* scale_keys,
                                           const D3DXKEY_QUATERNION* rotation_keys,
                                           const D3DXKEY_VECTOR3* translation_keys, DWORD* index) = 0;
  // The keys in our compressed form (every key kept exactly); the callback keys are not in it.
  virtual HRESULT Compress(DWORD flags, FLOAT lossiness, D3DXFRAME* hierarchy, ID3DXBuffer** compressed) = 0;
};

struct ID3DXCompressedAnimationSet : ID3DXAnimationSet {
  virtual D3DXPLAYBACK_TYPE GetPlaybackType() = 0;
  virtual DOUBLE GetSourceTicksPerSecond() = 0;
  virtual HRESULT GetCompressedData(ID3DXBuffer** compressed) = 0;
  virtual UINT GetNumCallbackKeys() = 0;
  virtual HRESULT GetCallbackKeys(D3DXKEY_CALLBACK* keys) = 0;
};

struct ID3DXAnimationController : IUnknown {
  virtual UINT GetMaxNumAnimationOutputs() = 0;
  virtual UINT GetMaxNumAnimationSets() = 0;
  virtual UINT GetMaxNumTracks() = 0;
  virtual UINT GetMaxNumEvents() = 0;
  // An output of that name gets the new targets; any target may be null.
  virtual HRESULT RegisterAnimationOutput(LPCSTR name, D3DXMATRIX* matrix, D3DXVECTOR3* scale,
                                          D3DXQUATERNION* rotation, D3DXVECTOR3* translation) = 0;
  // Sets keep the order they were registered in.
  virtual HRESULT RegisterAnimationSet(ID3DXAnimationSet* set) = 0;
  // A track playing the set is left without one.
  virtual HRESULT UnregisterAnimationSet(ID3DXAnimationSet* set) = 0;
  virtual UINT GetNumAnimationSets() = 0;
  virtual HRESULT GetAnimationSet(UINT index, ID3DXAnimationSet** set) = 0;
  virtual HRESULT GetAnimationSetByName(LPCSTR name, ID3DXAnimationSet** set) = 0;
  // Moves the global time and the enabled tracks, runs the track events that are due, calls
  // the handler for every callback key a track passes (also across a loop) and writes the
  // outputs of the enabled tracks blended by weight.
  virtual HRESULT AdvanceTime(DOUBLE time_delta, ID3DXAnimationCallbackHandler* handler) = 0;
  // Global time 0; keyed events keep their place relative to the present, positions stay.
  virtual HRESULT ResetTime() = 0;
  virtual DOUBLE GetTime() = 0;
  virtual HRESULT SetTrackAnimationSet(UINT track, ID3DXAnimationSet* set) = 0;
  virtual HRESULT GetTrackAnimationSet(UINT track, ID3DXAnimationSet** set) = 0;
  virtual HRESULT SetTrackPriority(UINT track, D3DXPRIORITY_TYPE priority) = 0;
  virtual HRESULT SetTrackSpeed(UINT track, FLOAT speed) = 0;
  virtual HRESULT SetTrackWeight(UINT track, FLOAT weight) = 0;
  virtual HRESULT SetTrackPosition(UINT track, DOUBLE position) = 0;
  virtual HRESULT SetTrackEnable(UINT track, BOOL enable) = 0;
  virtual HRESULT SetTrackDesc(UINT track, D3DXTRACK_DESC* desc) = 0;
  virtual HRESULT GetTrackDesc(UINT track, D3DXTRACK_DESC* desc) = 0;
  virtual D3DXEVENTHANDLE KeyTrackSpeed(UINT track, FLOAT new_speed, DOUBLE start_time, DOUBLE duration,
                                        D3DXTRANSITION_TYPE transition) = 0;
  virtual D3DXEVENTHANDLE KeyTrackWeight(UINT track, FLOAT new_weight, DOUBLE start_time, DOUBLE duration,
                                         D3DXTRANSITION_TYPE transition) = 0;
  virtual D3DXEVENTHANDLE KeyTrackPosition(UINT track, DOUBLE new_position, DOUBLE start_time) = 0;
  virtual D3DXEVENTHANDLE KeyTrackEnable(UINT track, BOOL new_enable, DOUBLE start_time) = 0;
  virtual HRESULT UnkeyEvent(D3DXEVENTHANDLE event) = 0;
  virtual HRESULT UnkeyAllTrackEvents(UINT track) = 0;
  // A copy with its own tracks, time and events, sharing the sets and outputs.
  virtual HRESULT CloneAnimationController(UINT max_outputs, UINT max_sets, UINT max_tracks, UINT max_events,
                                           ID3DXAnimationController** clone) = 0;
};

HRESULT D3DXCreateAnimationController(UINT max_outputs, UINT max_sets, UINT max_tracks, UINT max_events,
                                      ID3DXAnimationController** controller);
HRESULT D3DXCreateKeyframedAnimationSet(LPCSTR name, DOUBLE ticks_per_second, D3DXPLAYBACK_TYPE playback,
                                        UINT animation_count, UINT callback_count, const D3DXKEY_CALLBACK* callbacks,
                                        ID3DXKeyframedAnimationSet** set);
// D3DXERR_INVALIDDATA for data that is not our compressed form.
HRESULT D3DXCreateCompressedAnimationSet(LPCSTR name, DOUBLE ticks_per_second, D3DXPLAYBACK_TYPE playback,
                                         ID3DXBuffer* compressed, UINT callback_count,
                                         const D3DXKEY_CALLBACK* callbacks, ID3DXCompressedAnimationSet** set);
// Registers the transformation matrix of every named frame as the output of that name.
HRESULT D3DXFrameRegisterNamedMatrices(D3DXFRAME* root, ID3DXAnimationController* controller);
