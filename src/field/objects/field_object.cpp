// The field object base: defaults, the channel setters and getters, heading and direction, the
// object list and its look-ups, the links and the base Update.
#include "field/objects/field_object.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "device/d3d/texture.h"
#include "field/timeline/field_timeline.h"
#include "tlib/sys/log.h"

namespace tovrane::dunsoke {
namespace {

// Headings of the eight directions, k x pi/4.
constexpr float kDirectionHeadings[8] = {0.0f, 0.7853982f, 1.5707964f, 2.3561945f,
                                         3.1415927f, 3.9269907f, 4.712389f, 5.497787f};
// Links are small indices chosen by timeline keys; one far beyond this is refused rather than
// grown to.
constexpr std::size_t kLinkLimit = 4096;

}  // namespace

// Clears the whole descriptor, name and extra bytes included, so anything set before the call is
// lost. The scale must then go back to 1, since GetSize, the shadow radius and a model's world
// matrix all multiply by it and a zero would collapse them.
void FieldObjectDesc::Init(const std::int32_t new_kind) {
  std::memset(this, 0, sizeof *this);
  kind = new_kind;
  scale = 1.0f;
}

CObject::CObject() : CObject("dunsoke::CObject") {}

CObject::CObject(const char* class_name) : class_name_(class_name) { desc.Init(FOBJ_KIND_BASE); }

CObject::~CObject() {
  D3DTexture*& shadow = FieldShadowTexture();
  // Bound by reference, so that the assignment of null below clears the shared pointer itself.
  // When the last reference goes, later DrawShadow calls find null and draw nothing instead of
  // using a freed texture.
  if (shadow && (flags & FOBJ_SHADOW_REF) && shadow->Release() <= 0) shadow = nullptr;
}

void CObject::Release() {}

bool CObject::Load(const char16_t*) {
  LogPrintfA("%s Loading.", class_name_);
  return true;
}

// The y offset is added after scaling and is not scaled itself: with scale 2, height 3 and y
// offset 0.5 the result's y is 6.5. The scale channel has no part in it.
D3DXVECTOR3 CObject::GetSize() const {
  return {desc.scale * desc.width, desc.scale * desc.height + desc.y_offset, 0.0f};
}

void CObject::SetPosition(const float x, const float y, const float z) { SetPosition(D3DXVECTOR3(x, y, z)); }
void CObject::SetPosition(const D3DXVECTOR3& position) { position_ = position; }
void CObject::SetOffset(const float x, const float y, const float z) { SetOffset(D3DXVECTOR3(x, y, z)); }
void CObject::SetOffset(const D3DXVECTOR3& offset) { offset_ = offset; }
void CObject::SetScale(const float x, const float y, const float z) { SetScale(D3DXVECTOR3(x, y, z)); }
void CObject::SetScale(const D3DXVECTOR3& scale) { scale_ = scale; }
void CObject::SetPivot(const float x, const float y, const float z) { SetPivot(D3DXVECTOR3(x, y, z)); }
void CObject::SetPivot(const D3DXVECTOR3& pivot) { pivot_ = pivot; }
void CObject::SetRotation(const float yaw, const float pitch, const float roll) {
  SetRotation(D3DXVECTOR3(pitch, yaw, roll));
}
void CObject::SetRotation(const D3DXVECTOR3& rotation) { rotation_ = rotation; }
void CObject::SetColor(const float r, const float g, const float b, const float a) { color_ = D3DXCOLOR(r, g, b, a); }
void CObject::SetColor(const D3DXCOLOR& color) { color_ = color; }

const D3DXVECTOR3& CObject::GetPosition() const { return position_; }
const D3DXVECTOR3& CObject::GetOffset() const { return offset_; }
const D3DXVECTOR3& CObject::GetScale() const { return scale_; }
const D3DXVECTOR3& CObject::GetPivot() const { return pivot_; }
const D3DXVECTOR3& CObject::GetRotation() const { return rotation_; }
const D3DXCOLOR& CObject::GetColor() const { return color_; }

// Goes through the virtual three-float SetRotation, so a subclass that replaces the vector setter
// sees heading changes as well.
void CObject::SetAngle(const float yaw) { SetRotation(yaw, rotation_.x, rotation_.z); }

// The remainder of a negative k is negative in C++, so 8 is added before the second modulo. For k
// = -1 that is -1 + 8 = 7, the heading 5.497787; for k = -8 it is 8, which wraps to 0.
void CObject::SetDirection(const int k) { SetAngle(kDirectionHeadings[((k % 8) + 8) % 8]); }

float CObject::GetAngle() const { return GetRotation().y; }

int CObject::GetDirection() const { return AngleToDirection(GetAngle()); }

void CObject::ClearMotion() {}
void CObject::SetMotion(const char*, bool, double) {}
double CObject::GetMotionLength(const char*) { return 0.0; }
bool CObject::HasMotion(const char*) { return false; }
void CObject::SetSpeed(const double speed) { speed_ = speed; }
double CObject::GetSpeed() const { return speed_; }

void CObject::Update(const double dt) {
  if (!(flags & FOBJ_UPDATE)) return;
  RunTrack(GetSpeed() * dt);
}

void CObject::RunTrack(const double step) {
  // Written as a negated comparison so that a NaN step is refused along with zero and negative
  // ones. An object that is not in the field object list runs no track either, because the look-up
  // below comes back empty.
  if (!(step > 0.0)) return;
  // Held by the list's pointer, so that a key that drops the object from the list cannot end it
  // while its track runs.
  if (const std::shared_ptr<CObject> self = FindFieldObject(this)) FieldTimeline::Step(self, step);
}

void CObject::Draw(int, int) {}
void CObject::SaveState() {}
void CObject::RestoreState() {}

void CObject::SetLink(const std::size_t index, const std::int32_t value) {
  if (index >= kLinkLimit) return;
  // Setting index 5 on an empty vector makes six links, 0 to 4 of them zero. Links beyond the
  // index are kept.
  if (index >= links.size()) links.resize(index + 1, 0);
  links[index] = value;
}

std::vector<std::shared_ptr<CObject>>& FieldObjectList() {
  // Created at the first call, so code that runs during static initialisation can use the list
  // too.
  static std::vector<std::shared_ptr<CObject>> list;
  return list;
}

D3DTexture*& FieldShadowTexture() {
  static D3DTexture* texture = nullptr;
  return texture;
}

std::shared_ptr<CObject> FindFieldObjectById(const std::int32_t id) {
  for (const std::shared_ptr<CObject>& object : FieldObjectList())
    if (object && object->id == id) return object;
  return {};
}

// The pointer is only compared, not dereferenced. The result shares ownership, so the object stays
// alive while the caller holds it, even if it leaves the list meanwhile. Asking for null gives
// empty, even when the list has an empty entry.
std::shared_ptr<CObject> FindFieldObject(const CObject* object) {
  for (const std::shared_ptr<CObject>& listed : FieldObjectList())
    if (listed.get() == object && object) return listed;
  return {};
}

int AngleToDirection(const float yaw) {
  float degrees = yaw * 57.29578f;
  // Tested after the conversion, which also catches a finite yaw that overflows when turned into
  // degrees. Converting a NaN or infinity to int below would be undefined.
  if (!std::isfinite(degrees)) return 0;
  // Adds enough whole turns to make the angle positive. For -810 degrees the quotient truncates to
  // -2, so three turns (1080) are added and 270 remains.
  if (degrees < 0.0f) degrees += (1.0f - std::trunc(degrees / 360.0f)) * 360.0f;
  degrees = std::fmod(degrees, 360.0f);
  // Far-off headings lose the turn's precision; keep the result within the circle.
  if (degrees < 0.0f) degrees += 360.0f;
  // Adding half a sector makes the truncation round to the nearest direction: 270 gives 292.5 / 45
  // = 6.5, so 6. The modulo folds the last half sector back to 0, as 350 gives 372.5 / 45 = 8.27,
  // so 8, then 0.
  return static_cast<int>(std::trunc((degrees + 22.5f) / 45.0f)) % 8;
}

}  // namespace tovrane::dunsoke
