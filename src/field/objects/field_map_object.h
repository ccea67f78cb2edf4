// dunsoke::CFieldObj: the field object that stands for the field itself. It owns the field maps
// of a scene, renders them into a viewport with the view, lights and fog of the current field
// settings, draws every other field object and the effect layers at the renderer's stages
// through its render hook, advances the field's models and the effects each frame, and can lay
// a zoomed, translucent copy of the previous frame over the picture. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "field/objects/field_object.h"
#include "platform/d3d9/d3d9.h"

namespace tovrane {
class CFieldMap;
}

namespace tovrane::dunsoke {

inline constexpr std::uint32_t FIELD_OVERLAY_PENDING = 0x1;  // a captured frame waits to be drawn
inline constexpr std::uint32_t FIELD_SKIP_VIEW = 0x2;
inline constexpr std::uint32_t FIELD_SKIP_PERSPECTIVE = 0x4;
inline constexpr std::uint32_t FIELD_SKIP_LIGHTS = 0x8;
inline constexpr std::uint32_t FIELD_SKIP_AMBIENT = 0x10;
inline constexpr std::uint32_t FIELD_SKIP_SPECULAR = 0x20;
inline constexpr std::uint32_t FIELD_SKIP_FOG = 0x40;

class CFieldObj : public CObject {
 public:
  CFieldObj();
  // Releases the overlay and the maps; a render hook that still names this object is removed.
  ~CFieldObj() override;

  // Every map and the overlay texture.
  void Release() override;
  // Replaces the maps with the one of the .x file (relative paths in the mesh folder), with its
  // material extension; its first animation set starts.
  bool Load(const char16_t* path) override;
  // With FOBJ_UPDATE and a map: the track, the models, the effect view, lights and effects, and
  // the overlay's capture of the previous frame.
  void Update(double dt) override;

  // Whether the objects and effects of a stage are drawn; true here.
  virtual bool AcceptRenderStage(std::int32_t stage, std::uint32_t pass_flags, CFieldMap* map);
  // Draws the field into the viewport (null: the whole back buffer) of the target (null: the
  // back buffer), then the overlay.
  virtual void Render(const RECT* viewport, D3DTexture* target);

  // One more map of the .x file, placed by the matrix; empty when it does not load.
  std::shared_ptr<CFieldMap> AddMap(const char16_t* path, const D3DXMATRIX* placement);
  // The render hook's work at one stage; always true.
  bool OnRenderStage(std::int32_t stage, std::uint32_t pass_flags, CFieldMap* map);

  const std::vector<std::shared_ptr<CFieldMap>>& maps() const { return maps_; }

  std::uint32_t render_options = 0;
  float overlay_zoom = 1.02f;
  float overlay_alpha = 0.0f;  // 0: no overlay
  float overlay_centre_x = 0.5f;
  float overlay_centre_y = 0.5f;
  float run_time_value = 0.0f;  // copied into the field settings every update

 private:
  std::shared_ptr<CFieldMap> LoadMap(const char16_t* path, bool with_extension, const D3DXMATRIX* placement);
  void CaptureOverlay(double step);
  void DrawOverlay();

  std::vector<std::shared_ptr<CFieldMap>> maps_;
  std::shared_ptr<D3DTexture> overlay_;
};

// Seconds advanced by every field object that captures an overlay; 0 at start.
double& FieldOverlayClock();

// Resets the current field settings and reads the settings text beside the model: its folder,
// its file name with "_env" and the extension "txt". False (settings at their defaults) when it
// does not load.
bool LoadFieldSettings(const char16_t* path);
std::u16string MakeFieldSettingsPath(const std::u16string& path);

}  // namespace tovrane::dunsoke
