// The face picture of the current message window.
#include "script/scene/text/faces.h"

#include <cmath>
#include <memory>

#include "device/d3d/plane.h"
#include "device/d3d/texture.h"
#include "script/message/message_log.h"
#include "script/message/message_metrics.h"
#include "script/message/message_window.h"
#include "script/message/window_fade.h"
#include "script/state/scene_state.h"
#include "tlib/files/file_names.h"
#include "tlib/releaser.h"

namespace tovrane::script {

namespace {

// Puts a portrait on the current message window and moves it with the window's fade. `set_face`
// loads the picture, stores its side and base line in the window record and hands the plane over
// to that window. From then on `face_slide` works out position and alpha from the record, the
// current metrics and the fade value, so the record must be filled before the first slide.
constexpr int kFacePictureFileKind = 17;

float PictureWidth(const D3DPlane& plane) { return static_cast<float>(plane.content_width); }
float PictureHeight(const D3DPlane& plane) { return static_cast<float>(plane.content_height); }

}  // namespace

void set_face(const std::u16string& name) {
  MessageWindow& w = current_message_window();
  w.face_plane.reset();
  if (name.empty() || name[0] == u'*') return;
  const std::u16string pattern = u"face\\" + name;
  const LPCWSTR path = CreateFileName(ResourceFileNames, kFacePictureFileKind, pattern.c_str());
  if (!path || !*path) return;
  const std::int32_t side = scene_state().flags.FaceRight != 0 ? 1 : 0;
  std::shared_ptr<D3DPlane> plane(new D3DPlane(), smart_ptr::releaser_t{});
  if (FAILED(plane->LoadTexture(path, side ? PlaneLoadMirrorU : 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED)) ||
      !plane->texture)
    return;
  const MessageMetrics m = message_metrics();
  plane->scale[0] = plane->scale[1] = static_cast<float>(m.scale);
  plane->texture_filter = m.scale == 1.0 ? D3DTEXF_POINT : D3DTEXF_LINEAR;
  w.face_side = side;
  // The pivot is the picture's bottom corner on its own side, so the position set below is where
  // that corner meets the edge.
  plane->pivot[0] = side ? PictureWidth(*plane) : 0.0f;
  plane->pivot[1] = PictureHeight(*plane);
  plane->position[0] = static_cast<float>(side ? m.scene.right : m.scene.left);
  // Window 0 stands its face on the bottom of the scene area; any other window uses the upper
  // window's bottom, measured from the scene's top.
  w.face_base_line = current_window_index() == 0 ? m.scene.bottom
                                                 : message_geometry(m.base).upper_window_bottom(m.scene.top);
  plane->position[1] = static_cast<float>(w.face_base_line);
  plane->flags |= PlanePositionsChanged;
  plane->callback = face_slide;
  // A plain pointer to the window that owns the plane: the record has to stay at this address
  // while the plane can call back.
  plane->user_data = &w;
  w.face_plane = std::move(plane);
  // Run once by hand so that a face set in the middle of a fade starts at the right place and
  // alpha.
  face_slide(w.face_plane.get(), 0.0, &w);
  log_set_face(name);
}

int face_slide(D3DPlane* plane, double, void* user) {
  if (!plane || !user) return 1;
  const MessageWindow& w = *static_cast<const MessageWindow*>(user);
  const double p = window_fade_value();
  const MessageMetrics m = message_metrics();
  // A fade value of 0 means in place and opaque, 1 a full scaled width past the edge and
  // invisible. Width 200 at scale 1.5 and p = 0.5 gives an offset of 150 and alpha 255 - 127 =
  // 128.
  const double offset = PictureWidth(*plane) * p * m.scale;
  plane->SetAlpha(static_cast<BYTE>(255 - static_cast<int>(std::trunc(p * 255.0))));
  plane->position[0] = static_cast<float>(w.face_side == 1 ? m.scene.right + offset : m.scene.left - offset);
  plane->position[1] = static_cast<float>(w.face_base_line);
  plane->position[2] = 0.0f;
  plane->flags |= PlanePositionsChanged;
  return 1;
}

}  // namespace tovrane::script
