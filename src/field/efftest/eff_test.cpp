// The effect test scene main: its set-up on a field with a character and a camera, the frame's
// update with the player's control (walking, facing, view, motions, leaving), and its drawing.
#include "field/efftest/eff_test.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "app/shell_calls.h"
#include "app/typed_text.h"
#include "core/scene3d/effect_runtime.h"
#include "core/sound/sound_effect.h"
#include "device/d3d/d3d_application.h"
#include "device/input/input_state.h"
#include "field/objects/camera_object.h"
#include "field/objects/current_field_setting.h"
#include "field/objects/model_object.h"
#include "field/timeline/field_timeline.h"
#include "platform/input/keyboard.h"
#include "platform/windows/cursor.h"
#include "platform/windows/window.h"
#include "script/state/mouse_mode.h"
#include "script/variables/script_variables.h"
#include "tlib/files/file_load.h"
#include "tlib/files/file_names.h"
#include "tlib/sys/log.h"

namespace tovrane::dunsoke {
namespace {

// Runs a playable test scene. Setup loads the field, the collision mesh, the character and the
// camera, then steps the scene through a warm-up. Update lets Control read the input while the
// scene's process is on top, then advances the field objects and settles the camera on the moved
// character. Control turns input into a movement and a facing, Walk applies the movement, and
// ChooseMotion picks the animation; a running one_shot_ holds walking, turning and motion choice
// back. The field object list, the timeline and the motion slot live outside the scene object.
constexpr int kMeshFileKind = 20;
constexpr int kSpriteFileKind = 5;
constexpr float kCameraLift = 2.6666667f;
constexpr double kWarmUpStep = 0.03333333333333333;
// The cap applies after the fast-forward in Update: a frame of 1/60 s times 4 is about 0.067 and
// passes, while 1/30 s times 4 is about 0.133 and is cut to about 0.083.
constexpr double kLongestStep = 0.08333333333333333;
constexpr float kWalkSpeed = 24.0f;  // units a second
// An axis at 499 either way still counts as rest; 500 is input.
constexpr std::int32_t kStickRest = 499;
constexpr std::int32_t kLeaveSlack = 2;  // pixels the cursor may move in a click that leaves

// Keys whose holding keeps the scene from taking input again after it comes back.
constexpr int kIdleKeys[] = {38, 40, 37, 39, 13, 27, 8, 32, 9, 34, 33, 36, 35, 97, 98, 99, 100, 101, 102, 103, 104, 105, 195};

enum MouseButton { kLeft = 0, kRight = 1 };

bool Held(const BYTE state) { return (state & 0x80) != 0; }

const DIApplication* Input() { return DIApplication::Instance(); }

bool KeyHeld(const int code) {
  const DIApplication* const in = Input();
  return in && Held(in->keys[code]);
}
bool KeyPressed(const int code) {
  const DIApplication* const in = Input();
  return in && in->key_pressed(code);
}
bool PadHeld(const int button) {
  const DIApplication* const in = Input();
  return in && Held(in->pad.joy.rgbButtons[button]);
}
bool PadPressed(const int button) {
  const DIApplication* const in = Input();
  return in && in->pad_pressed(button);
}
bool ButtonHeld(const int button) {
  const DIApplication* const in = Input();
  return in && Held(in->mouse_state.buttons[button]);
}
bool ButtonWasHeld(const int button) {
  const DIApplication* const in = Input();
  return in && Held(in->previous_mouse.buttons[button]);
}
bool ShiftHeld() { return KeyHeld(VK_LSHIFT) || KeyHeld(VK_RSHIFT) || KeyHeld(VK_SHIFT); }
bool CtrlHeld() { return KeyHeld(VK_LCONTROL) || KeyHeld(VK_RCONTROL) || KeyHeld(VK_CONTROL); }

// The name with a trailing "%d" read as direction 1.
std::string Tested(const std::string& name) {
  // "ATTACK0_%d" becomes "ATTACK0_1" and "STAND" stays as it is. Motion queries get this concrete
  // name, while SetMotion is given the pattern.
  if (name.size() >= 2 && name.compare(name.size() - 2, 2, "%d") == 0) return name.substr(0, name.size() - 2) + "1";
  return name;
}

}  // namespace

const std::array<const char*, 10> EffTestSpriteMotions = {"ATTACK0_%d", "ATTACK10_%d", "CAST0_%d", "CAST1_%d",
                                                          "DAMAGE_%d",  "DEFENSE_%d",  "JUMP0_%d", "JUMP1_%d",
                                                          "FAINT_%d",   "BASIC_%d"};
// Slot n is entry n - 1. The nulls pad the table to the size of the sprite table, so that
// ChooseMotion can pick either in one expression; slots 9 and 10 name no model motion.
const std::array<const char*, 10> EffTestModelMotions = {"ATTACK01", "ATTACK02", "ATTACK03", "ATTACK04", "CAST",
                                                         "DAMAGE",   "DEATH",    "THROW",    nullptr,    nullptr};

CEffTestProc*& CurrentEffTest() {
  // Handed out by reference because CGameProc keeps the address of this slot and nulls it in its
  // destructor.
  static CEffTestProc* current = nullptr;
  return current;
}
std::int32_t& EffTestMotionSlot() {
  static std::int32_t slot = 0;
  return slot;
}
bool& EffTestMotionLoop() {
  static bool loop = false;
  return loop;
}

bool CEffFieldObj::AcceptRenderStage(std::int32_t, std::uint32_t, CFieldMap*) { return true; }

CEffTest::CEffTest(const std::string& scene_name) : CGameMain(scene_name) {}

CEffTest::~CEffTest() {
  // The members still hold the field, the character and the camera while the shared list, the
  // timeline and the effects are emptied; their references are dropped only afterwards.
  FieldObjectList().clear();
  FieldTimeline::Tracks().clear();
  core::clear_all_effects();
  mesh_.reset();
  camera_.reset();
  character_.reset();
  field_.reset();
}

bool CEffTest::IsSprite() const { return character_ && character_->desc.kind == FOBJ_KIND_SPRITE; }

bool CEffTest::Setup(const char16_t* field, const char16_t* character) {
  const std::u16string field_name = field ? field : u"";
  const std::u16string character_name = character ? character : u"";
  auto field_object = std::make_shared<CEffFieldObj>();
  const char16_t* const resolved = CreateFileName(ResourceFileNames, kMeshFileKind, field_name.c_str());
  const std::u16string field_path = resolved ? resolved : u"";
  LoadFieldSettings(field_path.c_str());
  // The field joins the object list only once it has loaded. Otherwise field_ stays null, the rest
  // is still built, and Setup reports false at its end.
  if (!field_name.empty() && field_object->Load(field_path.c_str())) {
    FieldObjectList().push_back(field_object);
    field_object->id = kEffTestFieldId;
    field_ = field_object;
  }
  const std::u16string way_name = field_name + u"wayB";
  const char16_t* const way = CreateFileName(ResourceFileNames, kMeshFileKind, way_name.c_str());
  // The collision mesh is optional: when no file name resolves, mesh_ stays null, the character
  // starts at the origin and Walk moves it freely.
  if (!field_name.empty() && way && SUCCEEDED(Collision_Load(mesh_, way))) {
    InitCollisionMover(mover_, D3DXVECTOR3(0.0f, 0.0f, 0.0f), 0.1f, 4.0f);
    Collision_Place(*mesh_, mover_, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
  }
  const char16_t* const sprite_path = CreateFileName(ResourceFileNames, kSpriteFileKind, character_name.c_str());
  const bool sprite = !character_name.empty() && sprite_path && FindFileInfo(sprite_path, nullptr, nullptr);
  if (!character_name.empty())
    character_ = CreateFieldObject(sprite ? FOBJ_KIND_SPRITE : FOBJ_KIND_MODEL, character_name.c_str());
  if (character_) {
    character_->id = kEffTestCharacterId;
    character_->desc.directions = sprite ? 4 : 0;
    character_->desc.width = sprite ? 2.0f : 1.0f;
    character_->desc.height = 8.0f;
    // The start is read back from the mover after its placement, so that character and mover agree
    // before the first Walk.
    character_->SetPosition(mesh_ ? mover_.position : D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    character_->SetScale(1.0f, 1.0f, 1.0f);
    character_->SetDirection(4);
    character_->SetMotion(StandMotion(), true, 0.0);
  }
  camera_ = CreateCameraObject();
  camera_->id = kEffTestCameraId;
  // Update looks this link up each frame to decide whom the view follows; a link to another object
  // makes it leave the field's camera target alone.
  camera_->SetFirstLink(kEffTestCharacterId);
  // While ready_ is false, Update skips the player's control, the fast-forward and the one-shot
  // countdown. The 30 steps of 1/30 s therefore advance the objects by one second whatever keys
  // are held.
  ready_ = false;
  for (int i = 0; i < 30; ++i) Update(kWarmUpStep);
  ready_ = true;
  if (character_ && field_) return true;
  LogPrintfA("error: is not 3d-data. %p %p", static_cast<void*>(character_.get()), static_cast<void*>(field_.get()));
  return false;
}

bool CEffTest::AddObject(const char16_t* name, const D3DXVECTOR3& position, const D3DXVECTOR3& scale, const float rx,
                         const float ry, const float rz) {
  if (!field_) return false;
  D3DXQUATERNION rotation;
  // The D3DX call takes yaw, pitch and roll in that order, hence ry before rx, in radians. The
  // matrix built next scales first, then rotates, then moves to the position.
  D3DXQuaternionRotationYawPitchRoll(&rotation, ry, rx, rz);
  D3DXMATRIX placement;
  D3DXMatrixTransformation(&placement, nullptr, nullptr, &scale, nullptr, &rotation, &position);
  const char16_t* const path = CreateFileName(ResourceFileNames, kMeshFileKind, name ? name : u"");
  const std::u16string full = path ? path : u"";
  return field_->AddMap(full.c_str(), &placement) != nullptr;
}

void CEffTest::Update(double dt) {
  // Taken before Control runs, because Control can bring the script to the top; the comparison
  // further down detects that change.
  const bool on_top = IsTopProcess(name.c_str());
  if (ready_ && (CtrlHeld() || PadHeld(2))) dt *= 4.0;
  dt = std::min(dt, kLongestStep);
  if (on_top && ready_) Control(dt);
  // A copy: an update may change the list.
  const std::vector<std::shared_ptr<CObject>> objects = FieldObjectList();
  // The camera is left out here and handled after the loop, so that it aims at the position the
  // character has reached in this frame.
  for (const std::shared_ptr<CObject>& object : objects)
    if (object->desc.kind != FOBJ_KIND_CAMERA) object->Update(dt);
  // A timeline track on the camera takes precedence: the camera then updates itself. Without one,
  // the view target is set straight from the character's position.
  if (camera_ && FieldTimeline::Find(camera_.get())) {
    camera_->SetTargetOffset(0.0f, kCameraLift, 0.0f);
    camera_->Update(dt);
  } else {
    const std::shared_ptr<CObject> followed = camera_ ? FindFieldObjectById(camera_->GetFirstLink()) : character_;
    if (followed && followed == character_) {
      CurrentFieldSetting().camera.target = character_->GetPosition() + D3DXVECTOR3(0.0f, kCameraLift, 0.0f);
      if (camera_) camera_->AdoptFieldView();
    }
  }
  // Clamping gives an exact 0.0 at the end, which Control relies on when it compares one_shot_
  // with 0.0.
  if (ready_ && one_shot_ > 0.0) one_shot_ = std::max(0.0, one_shot_ - dt);
  // The scene lost the top during this very update. Forgetting the press point and waiting for
  // idle input keeps the key or click that left from acting again on return.
  if (on_top && !IsTopProcess(name.c_str())) {
    press_x_ = press_y_ = -1;
    wait_idle_ = true;
  }
  std::vector<std::shared_ptr<CObject>>& list = FieldObjectList();
  // Flagged objects leave the live list only after the updates, so each one still gets its update
  // in the frame that flags it, if it was in the copy.
  list.erase(std::remove_if(list.begin(), list.end(),
                            [](const std::shared_ptr<CObject>& object) { return (object->flags & FOBJ_USER) != 0; }),
             list.end());
}

bool CEffTest::IdleInput() const {
  if (!IsMouseIdle()) return false;
  for (const int key : kIdleKeys)
    if (KeyHeld(key)) return false;
  const DIApplication* const in = Input();
  // The pad state counts only when a pad is present through either interface.
  if (in && (in->pad_device || in->xinput)) {
    if (std::abs(in->pad.joy.lX) > kStickRest || std::abs(in->pad.joy.lY) > kStickRest) return false;
    for (const BYTE button : in->pad.joy.rgbButtons)
      if (Held(button)) return false;
  }
  return true;
}

void CEffTest::Control(const double dt) {
  const std::int32_t mouse_mode = script::MouseMode();
  int cursor = mouse_mode;
  if (mouse_mode != 0 && IsMouseIdle()) cursor = 1;
  if (wait_idle_) {
    // One idle frame ends the wait. Until then nothing below runs, so neither the cursor shape nor
    // the button press point changes.
    if (!IdleInput()) return;
    wait_idle_ = false;
  }
  const bool shift = ShiftHeld();
  const bool ctrl = CtrlHeld();
  POINT at{};
  GetCursorPos(&at);
  const bool right_pressed = ButtonHeld(kRight) && !ButtonWasHeld(kRight);
  const bool right_released = !ButtonHeld(kRight) && ButtonWasHeld(kRight);
  const bool leave_key = KeyPressed(VK_ESCAPE) || PadPressed(1);
  // A leave key records the current cursor position as the press point, so the distance test below
  // sees 0 and passes at once.
  if (right_pressed || leave_key) {
    press_x_ = at.x;
    press_y_ = at.y;
  }
  if (right_released || leave_key) {
    // Only a click that stayed in place leaves: pressed at (100, 100), a release at (102, 99)
    // leaves, one at (103, 100) ends a drag. A held left button also prevents leaving.
    if (!ButtonHeld(kLeft) && std::abs(at.x - press_x_) <= kLeaveSlack && std::abs(at.y - press_y_) <= kLeaveSlack) {
      BringProcessToTop(FindProcess("Script"));
      script::set_script_var("Result", 1);
      core::play_effect_sound(u"se001", 100, 0.0);
    }
    // Reached after a drag as well: the character stands, and the rest of the control is skipped
    // for this frame.
    if (character_) character_->SetMotion(StandMotion(), true, 0.0);
    return;
  }
  if (mouse_mode != 0 && mouse_mode != 2) cursor = 1;
  D3DXVECTOR3 movement(0.0f, 0.0f, 0.0f);
  D3DXVECTOR3 facing(0.0f, 0.0f, 0.0f);
  if (!shift && character_) {
    // Once the right button has been down, right_drag_ stays set until both buttons are up.
    // Letting go of the right button first therefore doesn't make the still held left button start
    // a walk.
    if (ButtonHeld(kRight)) {
      right_drag_ = true;
    } else if (!ButtonHeld(kLeft)) {
      right_drag_ = false;
    }
    if (ButtonHeld(kLeft) && !right_drag_) {
      GetCursorGroundDirection(&movement, character_->GetPosition());
      facing = movement;
    } else if (!ButtonHeld(kLeft)) {
      MoveInput pair;
      D3DXVECTOR3 direction;
      // Keys or stick give both movement and facing. Without them, a moving mouse sets only the
      // facing, so the character turns on the spot.
      if (ReadMoveInput(&pair) && MoveInputToGround(&direction, pair.x, pair.y)) {
        movement = facing = direction;
        cursor = 0;
      } else if (cursor != 0 && MouseMovedBothAxes()) {
        GetCursorGroundDirection(&facing, character_->GetPosition());
      }
    }
  }
  if (!ctrl) {
    const bool mouse = UpdateMouseOrbit(orbit, dt);
    const bool keys = UpdateKeyOrbit(dt, shift, shift);
    // Turning the view cancels the walk for this frame but keeps the facing.
    if (mouse || keys) movement = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    if (keys) cursor = 0;
  }
  if (shift) {
    for (int digit = 0; digit <= 9; ++digit) {
      if (!KeyPressed('0' + digit)) continue;
      // Digit 0 stands for slot 10. Shift and 3 gives slot 3, entry 2 of the tables: "CAST0_%d"
      // for a sprite, "ATTACK03" for a model.
      EffTestMotionSlot() = digit == 0 ? 10 : digit;
      EffTestMotionLoop() = KeyHeld('Z');
    }
  }
  const bool moving = movement.x != 0.0f || movement.z != 0.0f;
  if (moving && EffTestMotionLoop()) EffTestMotionSlot() = 0;
  // While a one-shot plays, a newly chosen slot isn't consumed, because ChooseMotion isn't called;
  // it can start once the countdown reaches 0.
  if (one_shot_ == 0.0 && character_) {
    // For a direction of length 1, a frame of 1/60 s moves the character 0.4 units.
    if (moving) Walk(movement * (kWalkSpeed * static_cast<float>(dt)));
    // With x as the first argument the angle is measured from +z: facing +z gives 0, facing +x
    // gives a quarter turn.
    if (facing.x != 0.0f || facing.z != 0.0f) character_->SetAngle(std::atan2(facing.x, facing.z));
    ChooseMotion(moving);
  }
  SetCursorShape(cursor);
  if (TypedTextEndsWith("testmode")) {
    // Without clearing, the text would still end with the word in the next frame and toggle the
    // mode again.
    ClearTypedText();
    test_mode_ = !test_mode_;
    PlaySoundEffect(test_mode_ ? u"se001" : u"se002");
  }
}

void CEffTest::Walk(const D3DXVECTOR3& movement) {
  if (mesh_ && !KeyHeld('C')) {
    // A free walk moves the character without the mover. The mover must be placed at the
    // character's position first, or the character would jump back to where the mover was left.
    if (replace_) {
      Collision_Place(*mesh_, mover_, character_->GetPosition());
      replace_ = false;
    }
    Collision_Move(*mesh_, mover_, movement);
    character_->SetPosition(mover_.position);
    return;
  }
  character_->SetPosition(character_->GetPosition() + movement);
  if (mesh_) replace_ = true;
}

void CEffTest::ChooseMotion(const bool moving) {
  std::int32_t& slot = EffTestMotionSlot();
  std::string motion;
  if (slot >= 1 && slot <= 10) {
    const char* const named = (IsSprite() ? EffTestSpriteMotions : EffTestModelMotions)[slot - 1];
    // An empty slot is dropped and the current motion goes on for this frame.
    if (!named) {
      slot = 0;
      return;
    }
    motion = named;
  } else {
    slot = 0;
    motion = moving ? (IsSprite() ? "RUN_%d" : "MOVE") : StandMotion();
  }
  const std::string tested = Tested(motion);
  if (character_->HasMotion(tested.c_str())) {
    const bool once = slot != 0 && !EffTestMotionLoop();
    if (slot != 0) character_->ClearMotion();
    character_->SetMotion(motion.c_str(), !once, 0.0);
    if (once) {
      // The motion's length becomes the time during which Control neither walks, turns nor picks
      // another motion.
      one_shot_ = character_->GetMotionLength(tested.c_str());
      LogPrintfA("Animation : %s : %f", tested.c_str(), one_shot_);
    }
  }
  // The slot is used up even when the character lacks the motion, so one key press starts a
  // one-shot once.
  slot = 0;
}

void CEffTest::Draw() {
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  D3DApplication* const app = GetD3DApplication();
  if (!device || !app) return;
  D3D_SetRenderTarget(nullptr);
  const D3DVIEWPORT9 scene = app->viewport;
  // The whole target is cleared, whatever the viewport.
  const D3DVIEWPORT9 whole{0, 0, app->present_parameters.BackBufferWidth, app->present_parameters.BackBufferHeight,
                           0.0f, 1.0f};
  device->SetViewport(&whole);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
  device->SetViewport(&scene);
  // Without a field the frame stays cleared to opaque black.
  if (!field_) return;
  // A viewport holds a size, a RECT its far edges: X 160 with width 960 becomes left 160 and right
  // 1120.
  const RECT area{static_cast<LONG>(scene.X), static_cast<LONG>(scene.Y), static_cast<LONG>(scene.X + scene.Width),
                  static_cast<LONG>(scene.Y + scene.Height)};
  field_->Render(&area, nullptr);
}

int CEffTest::OnMessage(HWND, const UINT message, WPARAM, LPARAM) {
  // 0x200 is WM_MOUSEMOVE: moving the mouse over the top scene switches mouse mode 0 to 1 and
  // leaves other modes alone.
  if (message == 0x200 && IsTopProcess(name.c_str()) && script::MouseMode() == 0) script::MouseMode() = 1;
  return 1;
}

}  // namespace tovrane::dunsoke
