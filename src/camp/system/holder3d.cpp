// The camp's 3D holder: its set-up, its draw and the background picture.
#include "camp/system/holder3d.h"

#include "camp/facilities/facilitator.h"
#include "camp/menu/adapters.h"
#include "camp/system/system.h"
#include "core/graphic/blend.h"
#include "core/graphic/camera.h"
#include "core/graphic/matrices.h"
#include "core/graphic/saved_states.h"
#include "core/graphic/stage0_texture.h"
#include "core/graphic/world_matrix.h"
#include "core/node/pre_shared.h"
#include "data/config/bt_config.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/texture.h"
#include "gui/menu2/resources/frame_pictures.h"
#include "tlib/files/file_names.h"

namespace tovrane::camp {
namespace {

// Sets up and draws the camp's 3D part. The constructor attaches it to the camp system, loads the
// picture that the facility may name, fills in perspective and camera, and adds the node to the
// draw list. draw hands the base part an adapter around this holder, and draw_layer paints the
// picture from a quad computed once in the constructor. A null texture pointer means that there is
// no picture.
constexpr float kScreenRight = 1279.5f, kScreenBottom = 719.5f, kScreenOrigin = -0.5f;

// A texture's share that the picture covers; 1 when the texture's size is unknown.
float covered(const std::uint32_t image, const std::uint32_t texture) {
  // For example, an image 1280 wide in a texture 2048 wide gives 0.625, which keeps the unused
  // part off the screen.
  return texture == 0 ? 1.0f : static_cast<float>(image) / static_cast<float>(texture);
}

}  // namespace

camp_holder3d_t::camp_holder3d_t(const std::weak_ptr<camp_holder3d_t>& self, system_t& system) {
  set_priority(1.0f, kDrawPriority);
  attach(system);
  // The cast gives null both for a camp without a facility and for a facility without a picture
  // name; the camera is set up all the same.
  if (const auto* const named = dynamic_cast<const has_bg_name_t*>(system.facility_view)) {
    const wstring_t& name = named->bg_name();
    // The name is a picture's, as the story's pictures are named ("camp\\barn" is "bmp\\camp\\barn.png").
    const WCHAR* const path = name.empty() ? nullptr : CreateFileName(ResourceFileNames, menu2::kPictureFileKind, name.c_str());
    D3DTexture* loaded = nullptr;
    if (path != nullptr && SUCCEEDED(D3D_LoadTexture(path, &loaded, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT))) {
      // The holder owns this reference until its destructor releases it. After a failed load the
      // member stays null.
      background_ = loaded;
      const float u = covered(loaded->image_width, loaded->surface_width);
      const float v = covered(loaded->image_height, loaded->surface_height);
      // Direct3D 9 puts pixel centres at whole coordinates, so the corners are moved by half a
      // pixel: -0.5 to 1279.5 spans exactly 1280 pixels. The order runs round the edge from the
      // top left, as the triangle fan needs.
      quad_ = {{{kScreenOrigin, kScreenOrigin, 0.0f, 1.0f, 0xffffffff, 0.0f, 0.0f},
                {kScreenRight, kScreenOrigin, 0.0f, 1.0f, 0xffffffff, u, 0.0f},
                {kScreenRight, kScreenBottom, 0.0f, 1.0f, 0xffffffff, u, v},
                {kScreenOrigin, kScreenBottom, 0.0f, 1.0f, 0xffffffff, 0.0f, v}}};
    }
  }
  has_3d_t::context_t& context = part().context();
  const graphic::_FLDPERS perspective{btconfig_float(78, 0.4363323f), 16.0f / 9.0f, 1.0f, 2000.0f};
  context.perspective = std::make_shared<graphic::_FLDPERS>(perspective);
  // The same values go into the shared object and into `applied`, so the two start out equal.
  context.applied.perspective = {perspective.fov, perspective.aspect, perspective.near_plane, perspective.far_plane};
  const float angle = btconfig_float(79, 0.6981317f);
  const float distance = btconfig_float(80, 70.0f);
  context.camera = std::make_shared<graphic::raw_camera_t>(graphic::raw_camera_t{0.0f, 0.0f, 0.0f, 0.0f, angle, distance});
  context.eye_goal.reset();
  context.applied.camera = {{0.0f, 0.0f, 0.0f}, 0.0f, angle, distance};
  // Done last, so the list receives a holder that is fully set up.
  if (const std::shared_ptr<camp_holder3d_t> made = self.lock()) system.draw_list().add(made);
}

camp_holder3d_t::~camp_holder3d_t() {
  if (background_) background_->Release();
}

void camp_holder3d_t::draw(const draw::state_t& /*state*/) {
  const holder_layer_adapter_t layers{this};
  has_3d_t::draw(layers, layers);
  // Follows the layers, so a world transform set by them does not stay in force.
  set_world_transform(*graphic::shared_view_matrix());
}

void camp_holder3d_t::draw_layer(const core::has_3d_t::LAYER layer) {
  if (layer != 0 || !background_) return;
  IDirect3DDevice9* const device = GetD3DDevice();
  if (!device) return;
  // With depth test and depth writing off, the picture covers the screen yet hides nothing drawn
  // after it.
  const graphic::scoped_states_t states{graphic::render_setting(D3DRS_ZENABLE, FALSE),
                                        graphic::render_setting(D3DRS_ZWRITEENABLE, FALSE),
                                        graphic::render_setting(D3DRS_ALPHABLENDENABLE, TRUE),
                                        graphic::render_setting(D3DRS_ALPHATESTENABLE, FALSE),
                                        graphic::render_setting(D3DRS_LIGHTING, FALSE)};
  const graphic::blend_restorer_t<graphic::raw_blend_t> blend;
  const graphic::scoped_stage0_texture_t texture(background_->texture);
  const graphic::scoped_fvf_t format(kVertexFormat);
  // Applied only after the blend restorer above has been constructed.
  graphic::default_blend()->apply();
  // Two triangles share the first corner: 0, 1, 2 and 0, 2, 3.
  device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad_.data(), sizeof(vertex_t));
}

std::shared_ptr<camp_io_t::holder3d_t> make_camp_io_holder3d(system_t& system) {
  return pre_shared::make<camp_holder3d_t>(system);
}

void install_camp_system() { set_make_camp_io_holder3d(&make_camp_io_holder3d); }

}  // namespace tovrane::camp
