// CCutIn: a large picture (or a pair of pictures) drawn in screen pixels over the 3D scene with a
// trail of fading after-images. Picture 10 slides across the screen from the lower left to the
// upper right with two scrolling streak planes and a white flash and ends after 1.8 s; every
// other picture stands at its place until the effect table is cleared. The factory's ids 557,
// 558, 559 and 674 make it. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "device/d3d/texture.h"
#include "effect/easing/effect_easing.h"
#include "effect/factory/effect_makers.h"
#include "effect/runtime/effect.h"
#include "effect/view/resource_list.h"
#include "platform/d3dx/d3dx9_math.h"

namespace tovrane {
class C2DPlane;
}

namespace tovrane::efEffect {

inline constexpr std::int32_t CutInLayer = 8;
// The picture number that slides in and out by itself.
inline constexpr std::int32_t CutInSlidingPicture = 10;
inline constexpr std::size_t CutInTrailCapacity = 16;

class CCutIn final : public CEffect {
 public:
  // Layer 8, group 1 (2 under the create-in-group-2 switch), draw mask 1, clock 0, appended at
  // the end of the table. Loads the picture named by the number and variant (and the second
  // picture when its number is not 0), builds the slide of picture 10 or puts every trail entry
  // at `position` with `scale`, and plays its sounds ("ef70z2", then "ef906" and "ef907" 0.9 s
  // later with `sound_flag`, else "ef720"). `flip` mirrors both pictures left to right.
  CCutIn(std::int32_t picture, std::int32_t variant, std::int32_t second_picture, float opacity,
         const D3DXVECTOR3& position, const D3DXVECTOR2& scale, const void* unused, std::uint8_t flip,
         std::uint8_t sound_flag);
  ~CCutIn() override;

  // The slide (when there is one), the streak planes and the trail; false once the slide's last
  // segment is over.
  bool Update(double dt) override;
  // The streak planes, then the trail from the oldest entry, each second picture before its main
  // picture, with the flash over them; nothing at opacity 0 or without a main picture.
  bool Draw() override;
  // Fills the slide keys, the trail and the streak planes from the entry direction and the exit
  // direction (the entry one when null), both in screen pixels (y down).
  void BuildSlide(const D3DXVECTOR3& entry, const D3DXVECTOR3* exit);
  // The colour a picture of trail entry `entry` is drawn in now: whiter and more opaque the
  // newer it is, entries behind the newest at 40 per cent, all fading out as the flash passes 0.5.
  D3DCOLOR TrailColour(std::int32_t entry) const;

  // One key of the slide: the segment that starts at it and the values it holds.
  struct SlideKey {
    double duration;
    EasingFunction easing;  // null on the last key
    D3DXVECTOR3 main;
    D3DXVECTOR3 second;
    float flash;
  };

  float screen_scale;
  D3DXVECTOR2 main_scale{1.0f, 1.0f};
  D3DXVECTOR2 second_scale{1.0f, 1.0f};
  D3DXVECTOR2 main_offset{0.0f, 0.0f};  // logical pixels
  D3DXVECTOR2 second_offset{0.0f, 0.0f};
  float tint[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float opacity;
  std::uint8_t flip;
  ResourceList resources;
  D3DTexture* main_picture = nullptr;
  D3DTexture* second_picture = nullptr;
  std::array<C2DPlane*, 2> planes{};
  double trail_interval = 0.06666666766007741;
  std::int32_t trail_length = 10;
  // Entry 0 is the newest; positions in back-buffer pixels from the screen centre.
  std::array<D3DXVECTOR3, CutInTrailCapacity> main_trail{};
  std::array<D3DXVECTOR3, CutInTrailCapacity> second_trail{};
  std::array<D3DXVECTOR2, CutInTrailCapacity> main_trail_scale{};
  std::array<D3DXVECTOR2, CutInTrailCapacity> second_trail_scale{};
  float flash = 0.0f;
  float plane_depth = 5.0f;
  std::vector<SlideKey> slide;
};

// The short picture name of a cut-in: "effect\cut010" for a negative variant, "effect\cutin05b"
// for picture 5 with variant 1 (the letter is 'a' + variant).
std::u16string CutInPictureName(std::int32_t picture, std::int32_t variant);
// The "cutin" pattern of a picture number and variant, whatever the variant's sign.
std::u16string CutInLetteredName(std::int32_t picture, std::int32_t variant);

// Adds the maker of ids 557, 558, 559 and 674.
void InstallCutInMakers(const AddEffectMaker& add_maker, const AddEffectComposition& add_composition);

}  // namespace tovrane::efEffect
