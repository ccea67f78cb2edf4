// floorgen: builds one dungeon floor the way the game does and prints it.
//   floorgen --key K --seed X,Y,Z,W [--mode M] [--radar FILE] [--overlays FILE] [--field FILE [--stage NAME]]
//            [--route X1,Y1,X2,Y2]
// --radar builds the floor on the software device (no window) and writes its RadarMap as a PNG
// with its alpha; --overlays looks straight down on the whole floor on the software device at
// 1280 x 720 and writes a PNG of its grid lines, yellow marks on every room exit and the
// pointer's frame around the first room's first cell; --field dresses the floor with the stage's
// models (default "grotto\grotto") and writes a PNG of the field renderer's frame at 1280 x 720,
// seen from above at the stage's camera angles with the whole floor in view; --route prints the
// waypoints of a route between two cells.
// The room table is read from data\btRoom.dat beside the program, as the game reads it; without
// one the default layout applies. The output depends only on the arguments and that table.
// Exit codes: 0 built (or --help), 1 the build failed ("rouge map error." on stderr), 2 bad
// arguments (the bad one is named, then the usage line).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "number_arguments.h"
#include "app/shell_state.h"
#include "battle/stratum/field_stage_scene.h"
#include "battle/stratum/floor_generator.h"
#include "battle/stratum/grid.h"
#include "battle/stratum/overlays/grid_overlays.h"
#include "battle/stratum/route_graph.h"
#include "core/draw/scene_draw.h"
#include "core/graphic/scoped_3d_state.h"
#include "core/scene3d/render_state.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "device/d3d/texture.h"
#include "field/render/render_field.h"
#include "fieldbase/field_camera.h"
#include "platform/d3dx/d3dx9.h"
#include "data/stratum/room_records.h"
#include "tlib/files/file_names.h"
#include "tlib/sys/log.h"

namespace {

struct arguments {
  std::int32_t key = 0;
  std::int32_t mode = 0;
  xorshift128_t seed{};
  std::string radar;              // empty: no radar picture
  std::string overlays;           // empty: no overlay picture
  std::string field;              // empty: no field picture
  std::string stage = "grotto\\grotto";
  std::vector<std::int32_t> route;  // X1, Y1, X2, Y2, or empty
};

using number_arguments::parse_number;
using number_arguments::parse_seed;

bool parse_route(std::string_view text, std::vector<std::int32_t>& route) {
  return number_arguments::parse_list(text, route, 4);
}

constexpr const char* usage =
    "usage: floorgen --key K --seed X,Y,Z,W [--mode M] [--radar FILE] [--overlays FILE] [--field FILE [--stage NAME]]\n"
    "                [--route X1,Y1,X2,Y2]\n";

enum class parsed { ok, help, bad };

// Reads the options; a bad one is named on stderr.
parsed parse_arguments(int argc, char** argv, arguments& args) {
  bool have_key = false, have_seed = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--help" || option == "-h") return parsed::help;
    if (option != "--key" && option != "--seed" && option != "--mode" && option != "--radar" && option != "--overlays" &&
        option != "--field" && option != "--stage" && option != "--route") {
      std::fprintf(stderr, "floorgen: unknown argument \"%s\"\n", argv[i]);
      return parsed::bad;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "floorgen: %s needs a value\n", argv[i]);
      return parsed::bad;
    }
    const std::string_view value = argv[++i];
    const bool read = option == "--key"    ? (have_key = parse_number(value, args.key))
                      : option == "--seed"  ? (have_seed = parse_seed(value, args.seed))
                      : option == "--radar" ? (args.radar = value, !value.empty())
                      : option == "--overlays" ? (args.overlays = value, !value.empty())
                      : option == "--field" ? (args.field = value, !value.empty())
                      : option == "--stage" ? (args.stage = value, !value.empty())
                      : option == "--route" ? parse_route(value, args.route)
                                            : parse_number(value, args.mode);
    if (!read) {
      std::fprintf(stderr, "floorgen: bad value \"%s\" for %s\n", argv[i], argv[i - 1]);
      return parsed::bad;
    }
  }
  if (!have_key || !have_seed) {
    std::fprintf(stderr, "floorgen: %s is missing\n", have_key ? "--seed" : "--key");
    return parsed::bad;
  }
  return parsed::ok;
}

void print_lines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
}

void print_rooms(const ROGUE::CRogueMap& map) {
  for (std::int32_t room = 1; room <= static_cast<std::int32_t>(map.tipRooms.size()); ++room) {
    const ROGUE::SRect& r = map.tipRooms[static_cast<std::size_t>(room - 1)];
    std::string line = "room " + std::to_string(room) + ": cells (" + std::to_string(r.x) + "," + std::to_string(r.y) +
                       "," + std::to_string(r.w) + "," + std::to_string(r.h) + ") exits";
    std::vector<ROGUE::SPoint> exits;
    map.GetRoomExit(room, exits);
    for (const ROGUE::SPoint& exit : exits) line += " (" + std::to_string(exit.x) + "," + std::to_string(exit.y) + ")";
    std::printf("%s\n", line.c_str());
  }
}

constexpr UINT overlay_width = 1280, overlay_height = 720;

// The software device on a window handle that is never shown; the radar textures need one, the
// overlay picture a back buffer of the logical screen's size with a depth buffer.
bool start_device(const bool for_overlays) {
  tovrane::ShellGlobals().MainWindow = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x1234));
  if (!tovrane::D3DApplication::CreateDirect3D(false)) return false;
  D3DPRESENT_PARAMETERS p{};
  p.BackBufferWidth = for_overlays ? overlay_width : 64;
  p.BackBufferHeight = for_overlays ? overlay_height : 64;
  p.EnableAutoDepthStencil = for_overlays ? TRUE : FALSE;
  p.AutoDepthStencilFormat = D3DFMT_D24S8;
  p.BackBufferFormat = D3DFMT_X8R8G8B8;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.hDeviceWindow = tovrane::ShellGlobals().MainWindow;
  p.Windowed = TRUE;
  return tovrane::D3DApp::SetDevice(&p, D3DDEVTYPE_HAL) == D3D_OK;
}

bool save_radar(const ROGUE::CRogueMap& map, const std::string& path) {
  if (!map.radarMap || !map.radarMap->Plain()) return false;
  IDirect3DSurface9* level = nullptr;
  if (FAILED(map.radarMap->Plain()->GetSurfaceLevel(0, &level))) return false;
  const HRESULT saved = D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_PNG, level, nullptr, nullptr);
  level->Release();
  return SUCCEEDED(saved);
}

// Looks straight down on the floor's middle from high enough to see all of it (with a margin),
// row 0 at the top, and draws the floor's draw list as the 3D part draws it around its layers.
void draw_from_above(tovrane::stratum::floor_t& floor, tovrane::draw::container_t& list) {
  IDirect3DDevice9Ex* const device = tovrane::GetD3DDevice();
  const D3DVIEWPORT9 viewport{0, 0, overlay_width, overlay_height, 0.0f, 1.0f};
  tovrane::D3D_SetViewport(&viewport);
  constexpr float fov = 0.8f, aspect = static_cast<float>(overlay_width) / overlay_height;
  const float half_width = static_cast<float>(floor.tipW) * 2.5f, half_depth = static_cast<float>(floor.tipH) * 2.5f;
  const float height = std::max(half_depth, half_width / aspect) * 1.05f / std::tan(fov / 2.0f);
  tovrane::D3D_SetPerspective(fov, aspect, 1.0f, height * 2.0f);
  // The cells' middle: world X and Z of the grid's centre (cells are 5 units, rows flipped).
  const float x = tovrane::stratum::grid_axis_to_world((static_cast<float>(floor.tipW) - 1.0f) * 0.5f, floor.tipW, false);
  const float z = tovrane::stratum::grid_axis_to_world((static_cast<float>(floor.tipH) - 1.0f) * 0.5f, floor.tipH, true);
  const D3DXVECTOR3 eye(x, height, z), look_at(x, 0.0f, z), up(0.0f, 0.0f, 1.0f);
  tovrane::D3D_SetCamera(&eye, &look_at, &up);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  tovrane::D3D_SetTransform(D3DTS_WORLD, &identity);
  tovrane::core::refresh_view_record();
  tovrane::core::prepare_before_3d(list);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF181C24, 1.0f, 0);
  device->BeginScene();
  {
    const tovrane::graphic::scoped_3d_state_t scope_3d;
    tovrane::core::draw_after_3d_layer(list, tovrane::core::has_3d_t::LAYER{0});
    tovrane::core::draw_after_3d_layer(list, tovrane::core::has_3d_t::LAYER{1});
  }
  device->EndScene();
}

// The overlay picture: the grid lines, marks on every room's exits and the frame around the
// first room's first cell, held while the floor is drawn.
bool save_overlays(tovrane::stratum::floor_t& floor, tovrane::draw::container_t& list, const std::string& path) {
  std::vector<tovrane::horizontal_t<int>> exits;
  for (const std::vector<tovrane::stratum::grid_no>& room : floor.exitCells) {
    for (const tovrane::stratum::grid_no cell : room) exits.push_back(tovrane::stratum::grid_cell_from_index(cell));
  }
  const tovrane::h_rect_t<int> first_room = floor.roomRects.empty() ? tovrane::stratum::unset_rect : floor.roomRects[0];
  const auto lines = tovrane::stratum::grid_lines(floor);
  const auto marks = tovrane::stratum::point_marks(floor, exits, 0xFFFFFF00);
  const auto frame = tovrane::stratum::grid_enclosed_get(
      floor, {first_room.left, first_room.top, first_room.left + 1, first_room.top + 1});
  draw_from_above(floor, list);
  IDirect3DSurface9* back_buffer = nullptr;
  if (FAILED(tovrane::GetD3DDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back_buffer))) return false;
  const HRESULT saved = D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_PNG, back_buffer, nullptr, nullptr);
  back_buffer->Release();
  return SUCCEEDED(saved);
}

// The floor dressed with the stage's models and drawn by the field renderer from above: the
// camera aims at the origin (the floor's centre) at the stage's angles, from far enough to see
// the floor's whole diagonal; no fog; the stage's lights and ambient.
bool save_field(tovrane::stratum::floor_t& floor, const xorshift128_t& seed, const std::string& stage_name,
                const std::string& path) {
  tovrane::stratum::field_stage_scene_t stage;
  if (!tovrane::stratum::stage_files(floor, stage, &seed, 0, stage_name)) return false;
  tovrane::SFieldSetting settings = stage.settings;
  const float half_diagonal = std::hypot(static_cast<float>(floor.tipW) * 2.5f, static_cast<float>(floor.tipH) * 2.5f);
  tovrane::SFieldPerspective& perspective = settings.perspective;
  perspective.aspect = static_cast<float>(overlay_width) / overlay_height;
  settings.camera.target = {0.0f, 0.0f, 0.0f};
  settings.camera.zoom = half_diagonal / std::tan(perspective.fov / 2.0f);
  perspective.far_plane = 2.0f * settings.camera.zoom + 2.0f * half_diagonal;
  settings.camera_offset = {0.0f, 0.0f, 0.0f};
  settings.shake = 0.0f;
  settings.fog = 0;
  const D3DVIEWPORT9 viewport{0, 0, overlay_width, overlay_height, 0.0f, 1.0f};
  tovrane::D3D_SetViewport(&viewport);
  tovrane::D3D_SetPerspective(perspective.fov, perspective.aspect, perspective.near_plane, perspective.far_plane);
  tovrane::ApplyFieldCamera(settings);
  tovrane::UpdateDerivedCamera();
  tovrane::ApplyFieldLights(settings);
  tovrane::ApplyFieldAmbient(settings);
  tovrane::ApplyFieldFog(settings);
  IDirect3DDevice9Ex* const device = tovrane::GetD3DDevice();
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 0);
  device->BeginScene();
  tovrane::RenderField(nullptr, &settings, nullptr, nullptr);
  device->EndScene();
  IDirect3DSurface9* back_buffer = nullptr;
  if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back_buffer))) return false;
  const HRESULT saved = D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_PNG, back_buffer, nullptr, nullptr);
  back_buffer->Release();
  return SUCCEEDED(saved);
}

void print_route(const tovrane::stratum::floor_t& floor, const std::vector<std::int32_t>& route) {
  const tovrane::stratum::grid_no from = tovrane::stratum::grid_index({route[0], route[1]});
  const tovrane::stratum::grid_no to = tovrane::stratum::grid_index({route[2], route[3]});
  std::string line = "route (" + std::to_string(route[0]) + "," + std::to_string(route[1]) + ") to (" +
                     std::to_string(route[2]) + "," + std::to_string(route[3]) + "):";
  const std::vector<std::int32_t> cells =
      from == tovrane::stratum::grid_no_none || to == tovrane::stratum::grid_no_none
          ? std::vector<std::int32_t>{}
          : tovrane::stratum::route_cells(floor, from, to, {});
  for (const std::int32_t cell : cells) {
    const tovrane::horizontal_t<int> point = tovrane::stratum::grid_cell_from_index(cell);
    line += " (" + std::to_string(point.x) + "," + std::to_string(point.y) + ")";
  }
  std::printf("%s\n", cells.empty() ? (line + " none").c_str() : line.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  arguments args;
  switch (parse_arguments(argc, argv, args)) {
    case parsed::help:
      std::printf("%s", usage);
      return 0;
    case parsed::bad:
      std::fprintf(stderr, "%s", usage);
      return 2;
    case parsed::ok:
      break;
  }
  SetLogSwitch(0);  // nothing goes to a log
  InitFileSystem(u"HalvicorWorks\\zerin_1", u"");

  xorshift128_t selection = args.seed;  // the header's record, on a copy of the seed
  const tovrane::stratum::roominf_t* const record = tovrane::stratum::select_roominf(args.key, selection);
  const bool on_device = !args.radar.empty() || !args.overlays.empty() || !args.field.empty();
  if (on_device && !start_device(!args.overlays.empty() || !args.field.empty())) {
    std::fprintf(stderr, "floorgen: no software device for the %s\n",
                 !args.radar.empty() ? "radar" : !args.overlays.empty() ? "overlays" : "field");
    return 1;
  }
  // The overlays cull against the logical screen and draw their lines at its scale.
  if (!args.overlays.empty()) tovrane::SetClientSize(static_cast<int>(overlay_width), static_cast<int>(overlay_height));
  tovrane::draw::container_t draw_nodes;
  tovrane::stratum::floor_holder_t holder;
  if (!tovrane::stratum::make_rogue_generator(holder, &args.seed, &draw_nodes, nullptr, args.mode, args.key, nullptr)) {
    std::fprintf(stderr, "rouge map error.\n");
    return 1;
  }
  tovrane::stratum::floor_t& floor = *holder.floor;
  ROGUE::CRogueMap& map = *floor.mapRef;
  std::printf("floor key %d seed %u,%u,%u,%u mode %d room %s size %dx%d\n", args.key, args.seed.x, args.seed.y,
              args.seed.z, args.seed.w, args.mode, record ? std::to_string(record->key()).c_str() : "default",
              map.tipW, map.tipH);
  if (args.mode == 0) print_lines(map.dump_lines());
  print_lines(tovrane::stratum::grid_dump_lines(floor));
  print_rooms(map);
  if (!args.route.empty()) print_route(floor, args.route);
  const bool radar_saved = args.radar.empty() || save_radar(map, args.radar);
  const bool overlays_saved = args.overlays.empty() || save_overlays(floor, draw_nodes, args.overlays);
  const bool field_saved = args.field.empty() || save_field(floor, args.seed, args.stage, args.field);
  if (on_device) {
    holder.floor.reset();
    tovrane::D3DApplication::Destroy();
  }
  if (!radar_saved) std::fprintf(stderr, "floorgen: the radar could not be written to \"%s\"\n", args.radar.c_str());
  if (!overlays_saved) {
    std::fprintf(stderr, "floorgen: the overlays could not be written to \"%s\"\n", args.overlays.c_str());
  }
  if (!field_saved) std::fprintf(stderr, "floorgen: the field could not be written to \"%s\"\n", args.field.c_str());
  return radar_saved && overlays_saved && field_saved ? 0 : 1;
}
