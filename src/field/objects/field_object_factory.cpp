// The factory of the field's sprite and model objects.
#include "field/model/model.h"
#include "field/objects/model_object.h"
#include "field/objects/sprite_object.h"

namespace tovrane::dunsoke {

std::shared_ptr<CObject> CreateFieldObject(const std::int32_t kind, const char16_t* path) {
  std::shared_ptr<CObject> object;
  if (kind == FOBJ_KIND_SPRITE) {
    object = std::make_shared<CSpriteObj>();
  } else if (kind == FOBJ_KIND_MODEL) {
    object = std::make_shared<CModelObj>();
  } else {
    return {};
  }
  // Must come before Load and before any caller fills in sizes, because it wipes the descriptor.
  object->desc.Init(kind);
  if (!object->Load(path)) return {};
  if (kind == FOBJ_KIND_MODEL) {
    if (CModel* const model = static_cast<CModelObj&>(*object).model())
      model->flags &= static_cast<std::uint8_t>(~CMODEL_CLOCK);
  }
  // Listed only once loaded, so a failed load leaves no entry behind. The list and the caller then
  // share ownership, and dropping one reference does not end the object.
  FieldObjectList().push_back(object);
  return object;
}

}  // namespace tovrane::dunsoke
