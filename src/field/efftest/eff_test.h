// The effect test scene: one field with one character on it. The player walks the character
// over the field's collision mesh (or freely without one), turns the view, plays the
// character's motions and returns to the script, which reads "Result". It runs as the process
// "EffTest", created and driven by the script functions of efftest_commands. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "field/collision/collision_mesh.h"
#include "field/efftest/game_main.h"
#include "field/objects/field_map_object.h"

namespace tovrane::dunsoke {

class CCameraObj;

// The test scene's field object: every render stage draws.
class CEffFieldObj final : public CFieldObj {
 public:
  bool AcceptRenderStage(std::int32_t stage, std::uint32_t pass_flags, CFieldMap* map) override;
};

// Field object ids the scene gives (the scripts' TAG_Map, TAG_Player and TAG_Camera).
inline constexpr std::int32_t kEffTestFieldId = -1;
inline constexpr std::int32_t kEffTestCharacterId = -10;
inline constexpr std::int32_t kEffTestCameraId = -20;

class CEffTest final : public CGameMain {
 public:
  explicit CEffTest(const std::string& scene_name);
  // Empties the field objects and the timeline, clears the effects and lets go of the mesh,
  // the camera, the character and the field.
  ~CEffTest() override;

  // The field "mesh\<field>.x" with its settings and collision mesh "<field>wayB", the character
  // (a sprite when "sprite\<character>.spr" exists, else a model) and the camera following it,
  // then 30 frames of warm-up. False without a field or a character.
  bool Setup(const char16_t* field, const char16_t* character);
  // One more model of the mesh folder placed by scale, rotation (yaw ry, pitch rx, roll rz) and
  // position; false without a field or when it does not load.
  bool AddObject(const char16_t* name, const D3DXVECTOR3& position, const D3DXVECTOR3& scale, float rx, float ry,
                 float rz);
  void Update(double frame_time) override;
  void Draw() override;
  int OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

  const std::shared_ptr<CEffFieldObj>& field() const { return field_; }
  const std::shared_ptr<CObject>& character() const { return character_; }
  const std::shared_ptr<CCameraObj>& camera() const { return camera_; }
  const CollisionMesh* collision_mesh() const { return mesh_.get(); }
  const CollisionMover& mover() const { return mover_; }
  bool ready() const { return ready_; }
  bool test_mode() const { return test_mode_; }
  double one_shot_time() const { return one_shot_; }

 private:
  void Control(double dt);
  bool IsSprite() const;
  const char* StandMotion() const { return IsSprite() ? "STAND_%d" : "STAND"; }
  bool IdleInput() const;
  void ChooseMotion(bool moving);
  void Walk(const D3DXVECTOR3& movement);

  std::unique_ptr<CollisionMesh> mesh_;
  CollisionMover mover_{};
  bool replace_ = false;
  std::shared_ptr<CEffFieldObj> field_;
  std::shared_ptr<CObject> character_;
  std::shared_ptr<CCameraObj> camera_;
  std::int32_t press_x_ = -1;
  std::int32_t press_y_ = -1;
  bool right_drag_ = false;
  bool ready_ = false;
  bool wait_idle_ = false;
  double one_shot_ = 0.0;
  bool test_mode_ = false;
};

using CEffTestProc = CGameProc<CEffTest>;

// The running scene's process, or null.
CEffTestProc*& CurrentEffTest();
// The motion chosen with Shift and a digit (0 none, 1 to 10) and whether it loops.
std::int32_t& EffTestMotionSlot();
bool& EffTestMotionLoop();
// The motions of the slots 1 to 10 for sprite and model characters (null: none).
extern const std::array<const char*, 10> EffTestSpriteMotions;
extern const std::array<const char*, 10> EffTestModelMotions;

}  // namespace tovrane::dunsoke
