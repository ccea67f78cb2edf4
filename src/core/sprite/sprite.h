// ISprite: one playing 2D sprite animation. It holds one reference to the shared SpriteData,
// its place on the screen (or in the 3D scene), the animation playing with its clocks, and the
// three callbacks through which its owner hears of time, the end of a pass and events. Every
// sprite is on one global list, which UpdateAllSprites advances once a frame.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/sprite/sprite_data.h"
#include "platform/d3dx/d3dx9_math_types.h"
#include "platform/kernel/types.h"

namespace tovrane {

class ISprite;

// Bit 0 of the flags belongs to the owners (their visible bit); the others are these.
inline constexpr std::uint32_t SPRITE_MIRROR_X = 0x2;
inline constexpr std::uint32_t SPRITE_MIRROR_Y = 0x4;
inline constexpr std::uint32_t SPRITE_PLAYING = 0x8;
inline constexpr std::uint32_t SPRITE_LOOP = 0x10;
inline constexpr std::uint32_t SPRITE_UPRIGHT = 0x400;
inline constexpr std::uint32_t SPRITE_LIT = 0x800;
inline constexpr std::uint32_t SPRITE_MIP_POINT = 0x1000;
inline constexpr std::uint32_t SPRITE_NO_DEPTH_CULL = 0x10000;
inline constexpr std::uint32_t SPRITE_USE_DEPTH = 0x20000;
inline constexpr std::uint32_t SPRITE_PRECISE = 0x40000;

// Each answers 0 to stop: the time and end callbacks end the advance, the event callback's 0
// makes the sprite destroy itself.
using SpriteTimeCallback = int (*)(ISprite* sprite, double step, void* context);
using SpriteEndCallback = int (*)(ISprite* sprite, double overrun, void* context);
using SpriteEventCallback = int (*)(ISprite* sprite, std::uint8_t event, void* context);

// Everything a sprite copies to another (ISprite::copy_to). The fields an advance reads come
// first, so that the once-a-frame walk touches three cache lines of each sprite.
struct SpriteFields {
  SpriteData* data = nullptr;
  std::uint32_t flags = 0;
  std::int32_t cell = -1;
  std::uint32_t frame_ms = 20;
  D3DXVECTOR2 position{};
  D3DXVECTOR3 position_3d{};
  D3DXVECTOR3 step{};
  double elapsed = 0.0;
  double pattern_time = 0.0;
  double pattern_clock = 0.0;
  double frame_clock = 0.0;
  std::uint32_t move_steps = 0;
  std::uint32_t moves_done = 0;
  std::int32_t in_pattern = 0;
  std::int32_t drawn = 0;
  std::int32_t manual = 0;
  float speed = 0.0f;
  const std::uint16_t* commands = nullptr;
  const std::uint16_t* pattern_pos = nullptr;
  const std::uint16_t* command_pos = nullptr;
  SpriteTimeCallback time_callback = nullptr;
  void* time_context = nullptr;
  SpriteEndCallback end_callback = nullptr;
  void* end_context = nullptr;
  SpriteEventCallback event_callback = nullptr;
  void* event_context = nullptr;
  // What the drawing and the owners read.
  float depth = 0.0f;
  float rotation = 0.0f;
  float pivot_y;  // quiet NaN: the middle of the first part drawn
  std::string animation_name;
  RECT bounds{};
  std::int32_t blend = 5;
  D3DXVECTOR2 scale{};
  float camera_offset = 0.0f;
  std::uint32_t colour = 0;
  float light_factor = 1.0f;
  std::int32_t filter = 0;
  float pixels_per_unit = 64.0f;
  std::int32_t layer = 0;  // the frame loop's late draw draws layer 0; owners draw the others
  float part_spacing = 1.0f;
  std::int32_t sound_count = 0;
  std::int32_t id = 0;
  std::uint8_t owner_block[256] = {};
  std::uint32_t owner_words[2] = {};

  SpriteFields();
};

class ISprite : public SpriteFields {
 public:
  ISprite();
  virtual ~ISprite();
  ISprite(const ISprite&) = delete;
  ISprite& operator=(const ISprite&) = delete;

  // A new sprite with the named data (wide name without folder or extension), or null.
  static ISprite* create(const WCHAR* name, UINT mip_levels);
  // Takes the cached data of that name or reads its file; 0 on failure. Once, on a fresh sprite.
  int load(const WCHAR* name, UINT mip_levels);
  // Makes `target` (fresh, without data) play on from this sprite's point.
  void copy_to(ISprite* target) const;

  // The animation's index, or -1. length -1: the name ends at its NUL.
  int find_animation(const char* name, int length) const;
  const SpriteAnimation* find_animation_record(const char* name, int length) const;
  const SpriteAnimation* find_animation_record(const std::string& name) const;
  // set_animation with the named record; 0 (nothing changed) when there is none.
  int play(const char* name, std::uint32_t flags, double start_time);
  int set_animation(const SpriteAnimation* record, std::uint32_t flags, double start_time);
  // One step of the animation: 1, or 0 when a callback stopped it. After an event callback
  // answered 0 the sprite no longer exists.
  int advance(double time_step);

  // The rectangle of the last draw; (0, 0, -1, -1) without data.
  void get_bounds(RECT* out) const;
  bool is_transformed() const;
  // The anchor points of the shown cell, or null when it has none.
  const SpriteAnchorList* shown_anchors() const;
  // Shows the current animation's first cell when no cell is shown, and sets bounds to the
  // shown cell's screen rectangle as the 2D drawing would, drawing nothing.
  void show_first_frame();
  // The screen rectangle the 2D drawing covers with the shown cell: (INT_MAX, INT_MAX,
  // -INT_MAX, -INT_MAX) when no part is shown.
  RECT shown_cell_bounds() const;

  // Draws the shown cell in screen space, part by part; with set_blend each part sets the blend
  // factors of its category. Updates bounds and sets drawn (also without data, drawing nothing).
  void draw(bool set_blend);
  // Draws the shown cell at the 3D position: the parts of blend category `mode` (with 5, every
  // part whose texture's own mode is below 5), projected with the scene camera, sized by
  // perspective, given depths for the depth buffer and lit when SPRITE_LIT is set. The blend
  // states are the caller's. Sets drawn; leaves bounds alone.
  void draw_ex(int mode);
  // Appends the screen rectangle (left, top, right, bottom) the 3D drawing would cover with
  // every part of the shown cell of that blend category whose anchor lies within the depth
  // range; answers the greatest depth among them (0 when none).
  float project_parts(int mode, std::vector<std::array<float, 4>>& rectangles) const;

 private:
  enum class ReadResult { kRead, kStopped, kEnded, kRepeatedEmptyPass };
  int run(double time_step, bool starting);
  int catch_up(double time_step, bool starting, bool& read);
  ReadResult read_commands(bool& ended_before, double& pass_time);
  void read_move(std::uint32_t count);
  bool raise_event(std::uint16_t event);
  bool finish_pattern();
  bool step_frame();
  void play_sound(std::uint16_t slot) const;
  void apply_move_steps(std::uint32_t count);
  void move_once();
  void draw_part_2d(const SpritePart& part, float z, bool first, float& pivot);
};

// Advances every listed sprite that its owner does not advance itself; a step of 0 only clears
// their drawn marks. Sprites destroyed during the walk are passed over.
void UpdateAllSprites(double time_step);
// The frame loop's late draw: every listed sprite of layer 0 with data and its visible bit
// (bit 0) that nobody drew in this frame is drawn with its blend factors, which marks it drawn. A sprite its
// owner advances itself (`manual`) is also drawn by its owner alone: when the owner leaves it
// undrawn, it stays undrawn.
void DrawUndrawnSprites();

namespace core::test {
// The next sprite made gets id 1.
void ResetSpriteIds();
// The global sprite list in construction order, and its length.
std::vector<ISprite*> ListedSprites();
std::size_t ListedSpriteCount();
}  // namespace core::test

}  // namespace tovrane
