// dunsoke::CSpriteObj: a 2D sprite animation standing in the 3D field at the object's place. For
// a motion whose name ends in a "%d" pattern it picks the drawn direction variant (and the
// mirror) from the angle between the object's heading and the field camera's axis; a side
// once taken is kept near the view line and in the diagonal bands, so a facing there does not
// flicker. The object advances its sprite itself and draws it in the field's layer 1.
#pragma once

#include <memory>
#include <string>

#include "field/objects/field_object.h"

namespace tovrane {
class ISprite;
}

namespace tovrane::dunsoke {

class CSpriteObj : public CObject {
 public:
  CSpriteObj();
  ~CSpriteObj() override;

  void Release() override;
  // The sprite of that name, sized down by the "CharReduce" setting; false when it does not load.
  bool Load(const char16_t* path) override;
  void ClearMotion() override;
  // Plays the motion from `start_time` at the next Update (which runs at once, advancing nothing).
  void SetMotion(const char* name, bool loop, double start_time) override;
  // Seconds of the named animation, of the current one for null; 0 when there is none.
  double GetMotionLength(const char* name) override;
  bool HasMotion(const char* name) override;
  // A negative dt starts the motion at |dt| and advances nothing.
  void Update(double dt) override;
  // Draws the sprite when its layer is `layer`; a translucent sprite draws both of its
  // sub-passes in pass 1 and nothing in pass 0.
  void Draw(int pass, int layer) override;

  ISprite* sprite() const { return sprite_.get(); }
  // The relative angle the last direction variant was picked by (radians).
  float view_angle() const { return view_angle_; }
  const std::string& current_motion() const { return current_motion_; }

 private:
  // The played name and the mirror for the relative angle `rel`; `suffix` is the length of the
  // variant part of the name.
  std::string PickVariant(float rel, bool& mirror, std::size_t& suffix);
  void PlayRequested(const std::string& name, std::size_t suffix, double start);
  void Place();

  std::shared_ptr<ISprite> sprite_;
  float view_angle_ = 0.0f;
  std::string current_motion_;
  std::string requested_motion_;
};

// The direction variant of a sprite drawn in `directions` directions at `degrees` (0..360) of
// the relative angle, and whether it is drawn mirrored.
int SpriteDirectionVariant(int directions, float degrees, bool& mirror);
// The relative angle snapped by the last one (both radians): near the view line and in the
// diagonal bands the side of the previous angle is kept.
float SnapSpriteViewAngle(float rel, float previous);

}  // namespace tovrane::dunsoke
