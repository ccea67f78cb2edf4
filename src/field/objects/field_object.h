// dunsoke::CObject: the base of everything that lives in a 3D field scene (sprite, model and
// camera objects). It holds a descriptor, an id, integer links, flags, the six channels
// (position, offset, scale, pivot, rotation, colour) and a time scale. Live objects are owned by
// the process-wide FieldObjectList; each object's keyframe track runs from its Update.
//
// The virtual operations keep one fixed order, which subclasses follow and extend. The
// three-float setters go through the vector setters, so a subclass that replaces a vector setter
// changes both forms; SetColor's four floats store directly. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "field/objects/field_object_desc.h"
#include "platform/d3dx/d3dx9_math.h"

namespace tovrane {
class D3DTexture;
}

namespace tovrane::dunsoke {

inline constexpr std::uint32_t FOBJ_UPDATE = 0x1;      // Update does its work
inline constexpr std::uint32_t FOBJ_DRAW = 0x2;        // the drawing operations do their work
inline constexpr std::uint32_t FOBJ_USER = 0x4;        // set and cleared by timeline keys only
inline constexpr std::uint32_t FOBJ_SHADOW_REF = 0x8;  // the object holds a reference on FieldShadowTexture

class CObject {
 public:
  CObject();
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;
  // Gives back the shadow texture's reference when the object holds one.
  virtual ~CObject();

  virtual void Release();
  // Logs "%s Loading." with the class name; true.
  virtual bool Load(const char16_t* path);
  // (desc scale x width, desc scale x height + y offset, 0).
  virtual D3DXVECTOR3 GetSize() const;
  virtual void SetPosition(float x, float y, float z);
  virtual void SetPosition(const D3DXVECTOR3& position);
  virtual void SetOffset(float x, float y, float z);
  virtual void SetOffset(const D3DXVECTOR3& offset);
  virtual void SetScale(float x, float y, float z);
  virtual void SetScale(const D3DXVECTOR3& scale);
  virtual void SetPivot(float x, float y, float z);
  virtual void SetPivot(const D3DXVECTOR3& pivot);
  // Yaw first here; the vector is (pitch, yaw, roll).
  virtual void SetRotation(float yaw, float pitch, float roll);
  virtual void SetRotation(const D3DXVECTOR3& rotation);
  virtual void SetColor(float r, float g, float b, float a);
  virtual void SetColor(const D3DXCOLOR& color);
  virtual const D3DXVECTOR3& GetPosition() const;
  virtual const D3DXVECTOR3& GetOffset() const;
  virtual const D3DXVECTOR3& GetScale() const;
  virtual const D3DXVECTOR3& GetPivot() const;
  virtual const D3DXVECTOR3& GetRotation() const;
  virtual const D3DXCOLOR& GetColor() const;
  // The heading (yaw), keeping pitch and roll.
  virtual void SetAngle(float yaw);
  // The heading of direction k (eighths of a turn), k taken modulo 8 into 0..7.
  virtual void SetDirection(int k);
  virtual float GetAngle() const;
  // AngleToDirection of the heading.
  virtual int GetDirection() const;
  virtual void ClearMotion();
  virtual void SetMotion(const char* name, bool loop, double start_time);
  virtual double GetMotionLength(const char* name);
  virtual bool HasMotion(const char* name);
  virtual void SetSpeed(double speed);
  virtual double GetSpeed() const;
  // With FOBJ_UPDATE: the object's track runs by speed x dt when that is positive.
  virtual void Update(double dt);
  virtual void Draw(int pass, int layer);
  // A flat textured square on the ground under the object, in screen space.
  virtual void DrawShadow();
  virtual void SaveState();
  virtual void RestoreState();

  // Grows the links with zeros to reach the index, then sets it.
  void SetLink(std::size_t index, std::int32_t value);

  FieldObjectDesc desc{};
  std::int32_t id = 0;
  std::vector<std::int32_t> links;
  std::uint32_t flags = FOBJ_UPDATE | FOBJ_DRAW;

 protected:
  // The class name the load line gives.
  explicit CObject(const char* class_name);
  // The first step of every Update: the track by speed x dt when that is positive.
  void RunTrack(double step);

  D3DXVECTOR3 position_{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 offset_{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 scale_{1.0f, 1.0f, 1.0f};
  D3DXVECTOR3 pivot_{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 rotation_{0.0f, 0.0f, 0.0f};  // pitch, yaw, roll
  D3DXCOLOR color_{1.0f, 1.0f, 1.0f, 1.0f};
  double speed_ = 1.0;

 private:
  const char* class_name_;
};

// The live field objects in creation order; the list owns them.
std::vector<std::shared_ptr<CObject>>& FieldObjectList();
// The texture of the ground shadows (one reference held here), or null.
D3DTexture*& FieldShadowTexture();

// The first listed object with the id, or empty.
std::shared_ptr<CObject> FindFieldObjectById(std::int32_t id);
// The listed object at that address, or empty.
std::shared_ptr<CObject> FindFieldObject(const CObject* object);

// The nearest of the eight directions (eighths of a turn from 0) to a heading in radians;
// 337.5 degrees and above give 0. A heading that is not finite gives 0.
int AngleToDirection(float yaw);

// The four corners of the ground shadow in screen space (x, y, z, rhw, white, u, v), or false
// when one lies outside the viewport's depth range.
struct ShadowVertex {
  float x, y, z, rhw;
  std::uint32_t color;
  float u, v;
};
static_assert(sizeof(ShadowVertex) == 28);
bool BuildShadowQuad(const D3DXMATRIX& world_to_screen, float min_z, float max_z, float fx, float fz, float radius,
                     float height, ShadowVertex out[4]);

}  // namespace tovrane::dunsoke
