// Translation of the device's stored state into the rasteriser's pipeline state, and of a
// vertex format or declaration into a vertex layout.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d9/device_state.h"
#include "platform/d3d9/raster/state.h"
#include "platform/d3d9/surface_view.h"

namespace platform::d3d9 {

// Views the rasteriser draws into: 32-bit and 16-bit colour targets in place; targets in layouts
// the rasteriser does not draw directly are copied to 32-bit scratch buffers and written back
// by Finish.
class DrawTargets {
 public:
  // False when there is no render target to draw into.
  bool Bind(const DeviceState& state, raster::PipelineState& pipeline);
  // Whether the draw goes through scratch copies that Finish writes back.
  bool Copied() const { return !colorCopy_.empty() || !depthCopy_.empty(); }
  void Finish();

 private:
  SurfaceView color_, depth_;
  std::vector<std::uint32_t> colorCopy_, depthCopy_;
};

// The rasteriser's in-place view of a colour target or depth buffer; false for layouts it
// draws through copies.
bool DirectColorTarget(const SurfaceView& view, raster::ColorTarget& out);
bool DirectDepthTarget(const SurfaceView& view, raster::DepthTarget& out);

// Fills everything but the targets; texture views are kept in views (one per stage).
void TranslateState(const DeviceState& state, raster::PipelineState& pipeline, raster::TextureView views[]);

// False when the format or declaration has no usable position.
bool LayoutFromFvf(DWORD fvf, raster::VertexLayout& layout);
bool LayoutFromDeclaration(const std::vector<D3DVERTEXELEMENT9>& elements, UINT stride, raster::VertexLayout& layout);

}  // namespace platform::d3d9
