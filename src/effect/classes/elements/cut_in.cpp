// The cut-in's pictures, slide, streak planes, trail and drawing.
#include "effect/classes/elements/cut_in.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "device/d3d/d3d_application.h"
#include "device/d3d/scoped_states.h"
#include "effect/channels/channels.h"
#include "effect/particles/particle_kinds.h"
#include "effect/particles/vertex_manager.h"
#include "effect/sound/effect_sound.h"
#include "effect/view/effect_resources.h"
#include "effect/view/effect_view.h"
#include "platform/files/paths.h"
#include "tlib/files/file_names.h"
#include "tlib/rounding.h"

namespace tovrane::efEffect {
namespace {

constexpr std::uint32_t kCutInGroup = 1;
constexpr std::uint32_t kCutInDrawMask = 1;
constexpr std::int32_t kCutInRegisterAppend = 3;
constexpr int kCutInPictureKind = 17;        // "bmp\%s", ".png", falling back to ".jpg"
constexpr int kCutInEffectPictureKind = 19;  // "bmp\effect\%s", ".png"
constexpr std::int32_t kCutInVolume = 100;
constexpr double kCutInFlashSoundDelay = 0.9;
constexpr std::int32_t kCutInPlaneLayer = 5;
constexpr float kCutInQuarterTurn = 1.5707964f;
// Half the height of a picture at scale 1, in pixels.
constexpr float kCutInHalfHeight = 512.0f;
constexpr float kCutInOlderAlpha = 0.4f;

// Widens byte by byte, which is right only for 7-bit text; the names built here are fixed letters,
// a backslash and digits.
std::u16string WidenedAscii(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

// The picture's own reference: loaded in the effect picture format of its file into the
// resource list, then taken once more for the slot; null when the file does not load.
D3DTexture* LoadCutInPicture(ResourceList& resources, const std::u16string& name) {
  std::u16string path = CreateFileName(ResourceFileNames, kCutInPictureKind, name.c_str());
  // A result that is still relative goes through the second pattern as its name; an absolute path
  // is loaded as it stands.
  if (PathIsRelativeW(path.c_str())) path = CreateFileName(ResourceFileNames, kCutInEffectPictureKind, path.c_str());
  D3DTexture* loaded = nullptr;
  const HRESULT hr =
      D3D_LoadTexture(path.c_str(), &loaded, 0, 0, GetEffectTextureFormat(path.c_str()), D3DPOOL_DEFAULT);
  if (FAILED(hr) || loaded == nullptr) return nullptr;
  resources.textures.push_back(loaded);
  // The slot's own reference to the same texture, as a load of that full path from the
  // device layer's cache would give it (a program folder may start with '/', which the effect
  // texture load would take for a short name).
  ++loaded->reference_count;
  return loaded;
}

// A colour channel of 0 to 1 as a byte, rounded.
std::uint32_t CutInChannelByte(const float value) {
  // The clamp keeps a channel from spilling into its neighbour when the bytes are shifted
  // together. 0.5 gives 127.5 + 0.5 = 128, and 1 gives 255.5, cut to 255.
  return static_cast<std::uint32_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

D3DXVECTOR3 CutInNormalised(const D3DXVECTOR3& v) {
  D3DXVECTOR3 out;
  D3DXVec3Normalize(&out, &v);
  return out;
}

D3DVIEWPORT9 CutInViewport() {
  D3DVIEWPORT9 viewport{};
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  // Without a device, or when the query fails, the application's own viewport stands in; with
  // neither, the result stays all zero.
  if (device == nullptr || FAILED(device->GetViewport(&viewport))) {
    if (const D3DApplication* const app = GetD3DApplication()) viewport = app->viewport;
  }
  return viewport;
}

// floor(x) as a count of whole intervals; nothing before the start.
double CutInWholeIntervals(const double x) { return x > 0.0 ? std::floor(x) : 0.0; }

// A screen coordinate truncated, then moved by the truncated offset; a size or position of no
// number or beyond the screen's range saturates instead of wrapping.
LONG CutInPixel(const float at, const float move) {
  // The two parts are truncated separately: -614.4 moved by 500.7 gives -614 + 500 = -114, where
  // truncating the sum would give -113. Adding in double keeps two saturated values from
  // overflowing before the final clamp.
  return saturate_to_int32(static_cast<double>(saturate_to_int32(at)) + static_cast<double>(saturate_to_int32(move)));
}

// The trail entries in use, within the arrays.
std::int32_t CutInUsedTrail(const std::int32_t length) {
  // At least 1, so that TrailColour never divides by zero and entry 0 is always drawn: 0 gives 1,
  // and 20 gives 16.
  return std::clamp(length, 1, static_cast<std::int32_t>(CutInTrailCapacity));
}

// Takes the slot by reference and nulls it, so a second call on the same slot releases nothing.
void DropCutInPicture(D3DTexture*& picture) {
  if (picture != nullptr) picture->Release();
  picture = nullptr;
}

}  // namespace

std::u16string CutInLetteredName(const std::int32_t picture, const std::int32_t variant) {
  char text[32];
  // The number is padded to at least two digits: 5 gives "05", while 120 and 1234 keep their own
  // digits.
  const char* const pattern = picture < 100 ? "effect\\cutin%02d" : picture < 1000 ? "effect\\cutin%03d" : "effect\\cutin%04d";
  std::snprintf(text, sizeof text, pattern, picture);
  // The letter as the character code 'a' + variant, wrapping like the 16-bit text it is.
  const auto letter = static_cast<char16_t>(static_cast<std::uint32_t>(u'a') + static_cast<std::uint32_t>(variant));
  return WidenedAscii(text) + letter;
}

std::u16string CutInPictureName(const std::int32_t picture, const std::int32_t variant) {
  if (variant >= 0) return CutInLetteredName(picture, variant);
  char text[32];
  std::snprintf(text, sizeof text, picture < 1000 ? "effect\\cut%03d" : "effect\\cut%04d", picture);
  return WidenedAscii(text);
}

// Loads the pictures, then fills the trail in one of two ways: BuildSlide for the sliding picture,
// or the fixed place for the others. Update and Draw tell the two apart only by whether slide
// holds keys.
CCutIn::CCutIn(const std::int32_t picture, const std::int32_t variant, const std::int32_t second_picture_number,
               const float opacity, const D3DXVECTOR3& position, const D3DXVECTOR2& scale, const void* /*unused*/,
               const std::uint8_t flip, const std::uint8_t sound_flag)
    : CEffect(CutInLayer, kCutInGroup, kCutInDrawMask, 0.0, kCutInRegisterAppend), opacity(opacity), flip(flip) {
  const D3DApplication* const app = GetD3DApplication();
  screen_scale = app != nullptr ? static_cast<float>(app->Draw2DScale) : 1.0f;
  main_picture = LoadCutInPicture(resources, CutInPictureName(picture, variant));
  main_scale = D3DXVECTOR2(1.0f, 1.0f);
  if (second_picture_number != 0) {
    second_picture = LoadCutInPicture(resources, CutInLetteredName(second_picture_number, variant));
    second_scale = D3DXVECTOR2(1.0f, 1.0f);
  }
  if (picture == CutInSlidingPicture) {
    // The offset is in logical pixels and Draw multiplies it by the picture's full scale: at
    // screen scale 1 and picture scale 1.2 it moves the picture by (-60, 252) pixels.
    main_offset = D3DXVECTOR2(-50.0f, 210.0f);
    main_scale = D3DXVECTOR2(1.2f, 1.2f);
    // With y pointing down this runs right and slightly up, about (0.98, -0.20) once normalised.
    // Entry and exit are the same, so the path is a straight line.
    const D3DXVECTOR3 direction(5.0f, -1.0f, 0.0f);
    BuildSlide(direction, &direction);
  }
  // A slide has already filled the trail with its off-screen start, so `position` and `scale`
  // count only for standing pictures. The ten entries match the default trail_length; a longer
  // default needs a wider fill here and in BuildSlide.
  if (slide.empty()) {
    for (std::size_t i = 0; i < 10; ++i) {
      main_trail[i] = second_trail[i] = position;
      main_trail_scale[i] = second_trail_scale[i] = scale;
    }
  }
  // MakeCutIn passes 0 for all its ids, so they take the single-sound branch.
  if (sound_flag != 0) {
    PlayEffectSound(u"ef70z2", kCutInVolume, 0.0);
    PlayEffectSound(u"ef906", kCutInVolume, kCutInFlashSoundDelay);
    PlayEffectSound(u"ef907", kCutInVolume, kCutInFlashSoundDelay);
  } else {
    PlayEffectSound(u"ef720", kCutInVolume, 0.0);
  }
}

CCutIn::~CCutIn() {
  // Only the two streak planes belong to this object, and Update may already have deleted and
  // nulled either. The third band was handed to the vertex manager and must not be deleted here.
  for (C2DPlane*& plane : planes) {
    delete plane;
    plane = nullptr;
  }
  slide.clear();
  // Each slot gives back the extra reference LoadCutInPicture took; the list then gives up the one
  // from the load itself.
  DropCutInPicture(second_picture);
  DropCutInPicture(main_picture);
  resources.Clear();
}

void CCutIn::BuildSlide(const D3DXVECTOR3& entry, const D3DXVECTOR3* exit) {
  const D3DVIEWPORT9 viewport = CutInViewport();
  const auto width = static_cast<float>(viewport.Width), height = static_cast<float>(viewport.Height);
  const float diag = std::sqrt(width * width + height * height);
  const D3DXVECTOR3 d = CutInNormalised(entry);
  const D3DXVECTOR3 d_out = exit != nullptr ? CutInNormalised(*exit) : d;
  // Twice the screen diagonal puts the start and end of the path well outside the view. For 1280
  // by 720 the diagonal is about 1469 pixels and the reach about 2937.
  const float reach = 2.0f * diag;
  const double trail_time = trail_length * trail_interval;
  // The main picture rushes in to 40 pixels before the centre, drifts 80 pixels across it, then
  // speeds away; the second picture runs the opposite way. Flash rises only in the third segment.
  // The last key holds for 10 * 0.0667 = 0.667 s, which brings the total to 1.8 s.
  slide = {{0.26666666666666666, EaseSquareRoot, -reach * d, reach * d_out, 0.0f},
           {0.6, EaseLinear, -40.0f * d, 40.0f * d, 0.0f},
           {0.26666666666666666, EaseSquare, 40.0f * d, -40.0f * d, 0.0f},
           {trail_time, nullptr, reach * d_out, -reach * d, 1.0f}};
  // All entries start at the first key, off the screen; otherwise the after-images would show at
  // the centre until the shifts had replaced them.
  for (std::size_t i = 0; i < 10; ++i) {
    main_trail[i] = slide[0].main;
    second_trail[i] = slide[0].second;
    main_trail_scale[i] = second_trail_scale[i] = D3DXVECTOR2(1.0f, 1.0f);
  }

  // The streak planes cover the screen while the picture moves, turned across its path.
  const D3DXVECTOR2 centre(width / 2.0f + static_cast<float>(viewport.X), height / 2.0f + static_cast<float>(viewport.Y));
  // Draw coordinates have y down, and so does this angle: the default direction gives about -0.197
  // + 1.571 = 1.373 radians.
  const float angle = std::atan2(d_out.y, d_out.x) + kCutInQuarterTurn;
  // Only the three moving segments count, about 1.13 s; the hold on the last key is left out.
  const double life = slide[0].duration + slide[1].duration + slide[2].duration;
  // A square with half side 0.6 of the diagonal contains a circle wider than the screen's half
  // diagonal, so it covers the viewport at any angle.
  const D3DXVECTOR2 half_size(0.6f * diag, 0.6f * diag);
  struct Streak {
    D3DCOLOR colour;
    float right;
    float fade_in;
    float scroll;
    double clock;
  };
  // The second streak is fainter, scrolls faster and starts 0.1 s into its animation, so the two
  // do not move in step.
  constexpr Streak kStreaks[2] = {{0xC8FFFFFFu, 2.0f, 0.25f, 1.0f, 0.0}, {0x64FFFFFFu, 1.5f, 0.5f, 1.5f, 0.1}};
  for (std::size_t i = 0; i < planes.size(); ++i) {
    const Streak& streak = kStreaks[i];
    // Frees the plane of an earlier call, so the slide can be built again without losing it.
    delete planes[i];
    const float uv[4] = {0.0f, 0.0f, streak.right, 1.0f};
    BillboardDesc desc;
    InitBillboardDesc(&desc, D3DXVECTOR3(centre.x, centre.y, plane_depth), half_size, streak.colour, uv, angle);
    auto* const plane = new C2DPlane(desc, kCutInPlaneLayer, life);
    LoadEffectTexture(&plane->texture, u"cutin");
    plane->alpha_channel = {ChannelEnvelope, EaseLinear, {streak.fade_in}, {0.75f}};
    plane->texture_rect_channel = {ChannelRate4, EaseSquare, {0.0f, streak.scroll, 0.0f, streak.scroll}, {}};
    plane->clock = streak.clock;
    planes[i] = plane;
  }

  // A third, fainter band that the layer's manager draws on its own.
  const float band_uv[4] = {0.1f, 0.6f, 0.4f, 1.4f};
  // Half opaque, in the tint held at this moment. A later change of tint reaches the trail, which
  // reads it at each draw, but not this band.
  const D3DCOLOR band_colour = 128u << 24 | CutInChannelByte(tint[0]) << 16 | CutInChannelByte(tint[1]) << 8 | CutInChannelByte(tint[2]);
  BillboardDesc band_desc;
  InitBillboardDesc(&band_desc, D3DXVECTOR3(centre.x, centre.y, 0.0f), half_size, band_colour, band_uv,
                    angle + kCutInQuarterTurn);
  auto* const band = new C2DPlane(band_desc, kCutInPlaneLayer, life);
  if (CVertexMgr::AddTextured(u"effect06", band) == nullptr) {
    delete band;  // refused: nobody else would ever free it
    return;
  }
  band->alpha_channel = {ChannelEnvelope, EaseLinear, {0.25f}, {0.75f}};
}

// The clock must already include dt, since the trail step below takes clock - dt as the previous
// time. Entry 0 is set from the slide before the shifts, so these copy the current position.
// Without a slide the first loop does nothing and the result is always true.
bool CCutIn::Update(const double dt) {
  double segment_start = 0.0;
  for (std::size_t k = 0; k < slide.size(); ++k) {
    const SlideKey& key = slide[k];
    const double segment_end = segment_start + key.duration;
    // The last key has no successor to blend towards, so it only holds its values; testing the
    // index as well keeps slide[k + 1] within the vector.
    if (key.easing == nullptr || k + 1 == slide.size()) {
      if (clock >= segment_end) return false;
      main_trail[0] = key.main;
      second_trail[0] = key.second;
      flash = key.flash;
      break;
    }
    if (clock < segment_end) {
      const SlideKey& next = slide[k + 1];
      // Runs from 0 up to but not including 1. At clock 0.5667 the second segment gives 0.3 / 0.6
      // = 0.5, which puts the main picture exactly at the centre.
      const double p = (clock - segment_start) / key.duration;
      const float eased = key.easing(p);
      main_trail[0] = key.main + (next.main - key.main) * eased;
      second_trail[0] = key.second + (next.second - key.second) * eased;
      // Flash follows the plain progress, not the eased one, so it reaches 0.5 halfway through the
      // third segment, at about 1.0 s.
      flash = key.flash + (next.flash - key.flash) * static_cast<float>(p);
      break;
    }
    segment_start = segment_end;
  }

  for (C2DPlane*& plane : planes) {
    if (plane == nullptr) continue;
    plane->clock += dt;
    // A plane with a negative clock waits until it reaches 0; one whose Update returns false is
    // deleted and its slot nulled, which Draw and the destructor rely on.
    if (plane->clock >= 0.0 && !plane->Update(dt)) {
      delete plane;
      plane = nullptr;
    }
  }

  // One shift per interval mark passed; more shifts than entries change nothing further.
  const double marks = CutInWholeIntervals(clock / trail_interval) - CutInWholeIntervals((clock - dt) / trail_interval);
  const auto used = static_cast<std::size_t>(CutInUsedTrail(trail_length));
  const auto shifts = static_cast<std::size_t>(std::clamp(marks, 0.0, static_cast<double>(used)));
  for (std::size_t n = 0; n < shifts; ++n) {
    // Runs from the oldest entry down to the newest; the other order would copy entry 0 over the
    // whole trail. With one entry in use it does nothing.
    for (std::size_t j = used - 1; j-- > 0;) {
      main_trail[j + 1] = main_trail[j];
      second_trail[j + 1] = second_trail[j];
      main_trail_scale[j + 1] = main_trail_scale[j];
      second_trail_scale[j + 1] = second_trail_scale[j];
    }
  }
  return true;
}

D3DCOLOR CCutIn::TrailColour(const std::int32_t entry) const {
  const std::int32_t used = CutInUsedTrail(trail_length);
  // Falls from 1 at entry 0 to 0.1 at entry 9 of ten. The newest entry is therefore pure white
  // whatever the tint, and the tint shows more with age.
  const float f = static_cast<float>(used - entry) / static_cast<float>(used);
  const std::uint32_t rgb = CutInChannelByte(tint[0] + f * (1.0f - tint[0])) << 16 |
                            CutInChannelByte(tint[1] + f * (1.0f - tint[1])) << 8 | CutInChannelByte(tint[2] + f * (1.0f - tint[2]));
  // Full up to a flash of 0.5, then down to 0 at 1: a flash of 0.75 gives 0.5. During the hold on
  // the last key the pictures are thus fully transparent.
  const float fade = flash < 0.5f ? 1.0f : 2.0f - 2.0f * flash;
  const float age = entry == 0 ? 1.0f : kCutInOlderAlpha;
  // At opacity 1 and no flash, entry 0 gets 255, entry 5 of ten 255 * 0.5 * 0.4 = 51, and entry 9
  // gets 10. Only the low byte is kept, so opacity has to stay within 0 to 1.
  const auto alpha = static_cast<std::uint32_t>(saturate_to_int32(255.0f * f * fade * opacity * age)) & 0xFFu;
  return alpha << 24 | rgb;
}

bool CCutIn::Draw() {
  if (opacity == 0.0f || main_picture == nullptr) return true;
  // The 2D depth is shared state outside this object, so it is put back after the drawing. In
  // between it is the projected depth of a point at plane_depth; without an application the
  // current value is used.
  const float saved_depth = GetDraw2DDepth();
  if (const D3DApplication* const app = GetD3DApplication()) {
    const D3DXVECTOR3 at(app->look_at.x, app->look_at.y, plane_depth);
    D3DXVECTOR3 on_screen;
    D3DXVec3TransformCoord(&on_screen, &at, &app->view_projection_screen);
    SetDraw2DDepth(on_screen.z);
  }
  const D3DVIEWPORT9 viewport = CutInViewport();
  {
    const scoped_texture_stage_state_t colour_op(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    const scoped_render_state_t source_blend(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    const scoped_render_state_t destination_blend(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    const scoped_render_state_t depth_test(D3DRS_ZENABLE, D3DZB_FALSE);
    const scoped_render_state_t depth_writes(D3DRS_ZWRITEENABLE, FALSE);

    for (C2DPlane* const plane : planes) {
      if (plane == nullptr) continue;
      // The streaks' texture coordinates reach up to 2 and scroll on from there, so the texture
      // has to repeat.
      const scoped_sampler_state_t wrap_u(D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
      const scoped_sampler_state_t wrap_v(D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
      const scoped_render_state_t additive(D3DRS_DESTBLEND, D3DBLEND_ONE);
      plane->current.position.z = GetDraw2DDepth();
      plane->Draw();
    }

    const EffectView& view = EffectView::Instance();
    struct Picture {
      D3DTexture* texture;
      const std::array<D3DXVECTOR3, CutInTrailCapacity>& trail;
      const std::array<D3DXVECTOR2, CutInTrailCapacity>& trail_scale;
      D3DXVECTOR2 scale;
      D3DXVECTOR2 offset;
    };
    // The second picture comes first, so the main one covers it within the same trail entry.
    const Picture pictures[2] = {{second_picture, second_trail, second_trail_scale, second_scale, second_offset},
                                 {main_picture, main_trail, main_trail_scale, main_scale, main_offset}};
    // Oldest first: with the depth test off, the drawing order alone puts the newest image on top.
    for (std::int32_t i = CutInUsedTrail(trail_length) - 1; i >= 0; --i) {
      const D3DCOLOR colour = TrailColour(i);
      for (const Picture& picture : pictures) {
        // A zero height would divide by zero in the aspect below.
        if (picture.texture == nullptr || picture.texture->image_height == 0) continue;
        const auto w = static_cast<LONG>(picture.texture->image_width);
        const auto h = static_cast<LONG>(picture.texture->image_height);
        const float aspect = static_cast<float>(w) / static_cast<float>(h);
        const auto entry = static_cast<std::size_t>(i);
        const float sx = picture.trail_scale[entry].x * picture.scale.x * screen_scale;
        const float sy = picture.trail_scale[entry].y * picture.scale.y * screen_scale;
        const D3DXVECTOR3& p = picture.trail[entry];
        // Trail positions count from the screen centre, so half the view and the viewport's corner
        // turn them into back-buffer pixels. The height is 1024 pixels at scale 1 whatever the
        // texture's size, and the width follows its aspect.
        const float move_x = sx * picture.offset.x + view.half_width + static_cast<float>(viewport.X);
        const float move_y = sy * picture.offset.y + view.half_height + static_cast<float>(viewport.Y);
        const RECT destination{CutInPixel(p.x - kCutInHalfHeight * sx * aspect, move_x),
                               CutInPixel(p.y - kCutInHalfHeight * sy, move_y),
                               CutInPixel(p.x + kCutInHalfHeight * sx * aspect, move_x),
                               CutInPixel(p.y + kCutInHalfHeight * sy, move_y)};
        // Mirrored: the source runs from the right edge to the left.
        const RECT source = flip != 0 ? RECT{w, 0, 0, h} : RECT{0, 0, w, h};
        D3D_SetTextureRect(picture.texture, &destination, &source, colour, 0.0f);
        // A second pass adds the picture again, brightened, under the same alpha, so the glow
        // fades with the picture and adds nothing at a flash of 1. The scoped states end here,
        // before the next picture is drawn normally.
        if (flash > 0.0f) {
          const scoped_texture_stage_state_t brighten(0, D3DTSS_COLOROP, D3DTOP_MODULATE4X);
          const scoped_render_state_t additive(D3DRS_DESTBLEND, D3DBLEND_ONE);
          const auto white = static_cast<std::uint32_t>(255.0f * std::min(flash, 1.0f));
          D3D_SetTextureRect(picture.texture, &destination, &source, (colour & 0xFF000000u) | white << 16 | white << 8 | white,
                             0.0f);
        }
      }
    }
  }
  SetDraw2DDepth(saved_depth);
  return true;
}

namespace {

// Ids 557 (picture 10, sliding), 558 (picture 20), 559 (the value's integer), and 674 (the
// value's and the extra value's pictures with the variant "a", scaled and mirrored by the
// parameter's sign; the factory builds it under the create-in-group-2 switch). The table keeps it.
CEffect* MakeCutIn(const EffectRequest& request, const FactoryArgs& args) {
  const D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
  const D3DXVECTOR2 unit(1.0f, 1.0f);
  switch (request.id) {
    case 557: new CCutIn(CutInSlidingPicture, -1, 0, 1.0f, origin, unit, nullptr, 0, 0); break;
    case 558: new CCutIn(20, -1, 0, 1.0f, origin, unit, nullptr, 0, 0); break;
    case 559: new CCutIn(request.ValueAsInt(), -1, 0, 1.0f, origin, unit, nullptr, 0, 0); break;
    default: {
      const D3DXVECTOR2 scale(args.scale, args.scale);
      // The parameter is truncated first, so -0.5 counts as 0 and does not mirror, while -1 does.
      const std::uint8_t mirrored = saturate_to_int32(args.numbers[2]) < 0 ? 1 : 0;
      // Variant 0 selects the letter "a", and a second number that truncates to 0 means no second
      // picture. The constructor tests the picture number, not the id, so number 10 slides here
      // too and ignores the scale.
      new CCutIn(saturate_to_int32(args.numbers[0]), 0, saturate_to_int32(args.numbers[1]), 1.0f, origin, scale, nullptr,
                 mirrored, 0);
      break;
    }
  }
  return nullptr;
}

}  // namespace

void InstallCutInMakers(const AddEffectMaker& add_maker, const AddEffectComposition& /*add_composition*/) {
  // One maker serves several ids under this name and tells them apart by request.id.
  add_maker("efEffect::CCutIn", MakeCutIn);
}

}  // namespace tovrane::efEffect
