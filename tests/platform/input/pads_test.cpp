// XInput and DirectInput read the pads a test connects: button bits, stick and trigger
// conventions, connection changes, acquisition rules and axis properties.
#include <gtest/gtest.h>

#include <vector>

#include "platform/input/dinput.h"
#include "platform/input/game_pads.h"
#include "platform/input/xinput.h"
#include "platform/windows/windows.h"

namespace {
// Connected pads live outside the fixture, so they are reset on both sides of a test. The tests
// below count on this when they expect the first connected pad to take slot 0.
class Pads : public ::testing::Test {
 protected:
  void SetUp() override { platform::test::ResetPads(); }
  void TearDown() override { platform::test::ResetPads(); }
};

// A failed read is reported by EXPECT yet still returns, normally with the zeroed state. An
// expectation of neutral values would then pass, so the status failure is the one to look at.
XINPUT_STATE Read(DWORD user) {
  XINPUT_STATE state{};
  EXPECT_EQ(XInputGetState(user, &state), ERROR_SUCCESS);
  return state;
}
}  // namespace

TEST_F(Pads, XInputAnswersNotConnectedWithoutAPadAndRefusesBadUsers) {
  XINPUT_STATE state{};
  EXPECT_EQ(XInputGetState(0, &state), ERROR_DEVICE_NOT_CONNECTED);
  // User indices run from 0 to 3. Index 4 is therefore a bad argument, while index 0 is a valid
  // user that has no pad at the moment.
  EXPECT_EQ(XInputGetState(4, &state), ERROR_BAD_ARGUMENTS);
  XINPUT_CAPABILITIES caps{};
  EXPECT_EQ(XInputGetCapabilities(0, XINPUT_FLAG_GAMEPAD, &caps), ERROR_DEVICE_NOT_CONNECTED);
}

TEST_F(Pads, XInputShowsButtonsTriggersAndSticksTheXInputWay) {
  const int slot = platform::test::ConnectPad();
  ASSERT_EQ(slot, 0);
  // Taken before any input changes, so that the later inequality shows that new input also gives a
  // new packet number.
  const DWORD before = Read(0).dwPacketNumber;
  platform::test::SetPadButton(slot, PadButton::A, true);
  platform::test::SetPadButton(slot, PadButton::DPadLeft, true);
  platform::test::SetPadButton(slot, PadButton::LeftShoulder, true);
  platform::test::SetPadAxis(slot, PadAxis::LeftY, -32768);  // pushed up
  platform::test::SetPadAxis(slot, PadAxis::RightX, 1234);
  platform::test::SetPadAxis(slot, PadAxis::LeftTrigger, 32767);
  const XINPUT_STATE state = Read(0);
  EXPECT_NE(state.dwPacketNumber, before);
  EXPECT_EQ(state.Gamepad.wButtons, XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_DPAD_LEFT | XINPUT_GAMEPAD_LEFT_SHOULDER);
  // The pad feed counts up as negative, while XInput counts up as positive. Plain negation of
  // -32768 gives 32768, which does not fit a SHORT, so the expected value is held at 32767. The
  // horizontal axis needs no flip: 1234 arrives unchanged.
  EXPECT_EQ(state.Gamepad.sThumbLY, 32767);
  EXPECT_EQ(state.Gamepad.sThumbRX, 1234);
  // The trigger's travel of 0 to 32767 is reduced to one byte, so a full pull reads 255 and the
  // untouched right trigger reads 0.
  EXPECT_EQ(state.Gamepad.bLeftTrigger, 255);
  EXPECT_EQ(state.Gamepad.bRightTrigger, 0);
  XINPUT_CAPABILITIES caps{};
  ASSERT_EQ(XInputGetCapabilities(0, XINPUT_FLAG_GAMEPAD, &caps), ERROR_SUCCESS);
  EXPECT_EQ(caps.Type, XINPUT_DEVTYPE_GAMEPAD);
}

TEST_F(Pads, DisabledXInputReadsNeutralAndStopsRumble) {
  const int slot = platform::test::ConnectPad();
  XINPUT_VIBRATION vibration{1000, 2000};
  ASSERT_EQ(XInputSetState(0, &vibration), ERROR_SUCCESS);
  WORD low = 0, high = 0;
  platform::test::LastPadRumble(slot, &low, &high);
  EXPECT_EQ(low, 1000);
  EXPECT_EQ(high, 2000);
  // Pressed before XInput is disabled and held throughout. The zero read next can then come only
  // from the disabled state, and the button must show again after enabling without a second press.
  platform::test::SetPadButton(slot, PadButton::B, true);
  XInputEnable(FALSE);
  EXPECT_EQ(Read(0).Gamepad.wButtons, 0);
  // The low motor goes from 1000 to 0 without another XInputSetState call, so disabling must
  // itself reach the pad.
  platform::test::LastPadRumble(slot, &low, &high);
  EXPECT_EQ(low, 0);
  XInputEnable(TRUE);
  EXPECT_EQ(Read(0).Gamepad.wButtons, XINPUT_GAMEPAD_B);
}

// User numbers are not packed when a pad leaves: the second pad stays user 1 while user 0 becomes
// empty. The next pad then fills the free place 0 instead of being added as user 2.
TEST_F(Pads, ADisconnectedPadFreesItsUser) {
  const int first = platform::test::ConnectPad("One");
  const int second = platform::test::ConnectPad("Two");
  EXPECT_EQ(second, 1);
  platform::test::DisconnectPad(first);
  XINPUT_STATE state{};
  EXPECT_EQ(XInputGetState(0, &state), ERROR_DEVICE_NOT_CONNECTED);
  EXPECT_EQ(XInputGetState(1, &state), ERROR_SUCCESS);
  EXPECT_EQ(platform::test::ConnectPad("Three"), 0);
}

namespace {
// Adds a DirectInput object to the pad reset. The device starts out null and is created by Open or
// by the test itself, so teardown checks it before releasing. The device goes first, then the
// interface that made it, and the pads are reset last.
class DirectInputPads : public Pads {
 protected:
  void SetUp() override {
    Pads::SetUp();
    void* object = nullptr;
    ASSERT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &object, nullptr), DI_OK);
    input_ = static_cast<IDirectInput8A*>(object);
  }
  void TearDown() override {
    if (device_) device_->Release();
    input_->Release();
    Pads::TearDown();
  }
  std::vector<DIDEVICEINSTANCEA> List() {
    std::vector<DIDEVICEINSTANCEA> list;
    // A lambda without captures converts to the plain callback pointer that EnumDevices takes, so
    // the target vector travels through the context argument. Each instance is copied during the
    // callback, and the list can be used after the enumeration has ended.
    input_->EnumDevices(
        DI8DEVCLASS_GAMECTRL,
        [](const DIDEVICEINSTANCEA* instance, void* context) -> BOOL {
          static_cast<std::vector<DIDEVICEINSTANCEA>*>(context)->push_back(*instance);
          return DIENUM_CONTINUE;
        },
        &list, DIEDFL_ATTACHEDONLY);
    return list;
  }
  // Opens the only pad, background cooperation, acquired.
  void Open() {
    const auto list = List();
    ASSERT_EQ(list.size(), 1u);
    ASSERT_EQ(input_->CreateDevice(list[0].guidInstance, &device_, nullptr), DI_OK);
    // The order matters: Acquire is refused until a data format is set, and the format can no
    // longer be changed once the device is acquired.
    ASSERT_EQ(device_->SetDataFormat(&c_dfDIJoystick2), DI_OK);
    // Background cooperation works with a null window, which spares these tests from creating one.
    ASSERT_EQ(device_->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND), DI_OK);
    ASSERT_EQ(device_->Acquire(), DI_OK);
  }
  // Reads without calling Poll first. The dead zone test depends on this, because it moves an axis
  // and expects the very next State to show it.
  DIJOYSTATE2 State() {
    DIJOYSTATE2 state{};
    EXPECT_EQ(device_->GetDeviceState(sizeof state, &state), DI_OK);
    return state;
  }
  IDirectInput8A* input_ = nullptr;
  IDirectInputDevice8A* device_ = nullptr;
};
}  // namespace

TEST_F(DirectInputPads, OnlyTheJoystickInterfaceAtVersion8IsOffered) {
  void* object = nullptr;
  EXPECT_EQ(DirectInput8Create(nullptr, 0x0700, IID_IDirectInput8A, &object, nullptr), DIERR_OLDDIRECTINPUTVERSION);
  // The factory hands out the DirectInput interface itself; a device interface comes from
  // CreateDevice, so asking for one here is refused.
  EXPECT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInputDevice8A, &object, nullptr),
            DIERR_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
}

TEST_F(DirectInputPads, ConnectedPadsAreListedAsStandardGamePads) {
  EXPECT_TRUE(List().empty());
  platform::test::ConnectPad("Left Pad", 0x1234, 0x5678);
  const auto list = List();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_STREQ(list[0].tszProductName, "Left Pad");
  // The low byte 0x15 is the gamepad type and the next byte, 0x02, its standard subtype. The mask
  // drops the higher bits, which the test leaves open.
  EXPECT_EQ(list[0].dwDevType & 0xFFFF, 0x215u);
  // The product id fills the high half and the vendor id the low half: 0x5678 shifted left by 16,
  // joined with 0x1234, gives 0x56781234.
  EXPECT_EQ(list[0].guidProduct.Data1, 0x56781234u);
  EXPECT_EQ(input_->GetDeviceStatus(list[0].guidInstance), DI_OK);
  EXPECT_EQ(input_->CreateDevice(GUID{}, &device_, nullptr), DIERR_DEVICENOTREG);
}

TEST_F(DirectInputPads, TheStateFollowsThePadWithinTheSetRanges) {
  const int slot = platform::test::ConnectPad();
  Open();
  // DIPH_DEVICE with object 0 addresses the whole device, so this one call sets the range that lX,
  // lY and lZ are checked against below.
  DIPROPRANGE range{{sizeof range, sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, -1000, 1000};
  ASSERT_EQ(device_->SetProperty(DIPROP_RANGE, &range.diph), DI_OK);
  platform::test::SetPadAxis(slot, PadAxis::LeftX, 32767);
  platform::test::SetPadAxis(slot, PadAxis::LeftY, -32768);
  platform::test::SetPadAxis(slot, PadAxis::RightTrigger, 32767);
  platform::test::SetPadButton(slot, PadButton::Start, true);
  platform::test::SetPadButton(slot, PadButton::DPadDown, true);
  platform::test::SetPadButton(slot, PadButton::DPadLeft, true);
  ASSERT_EQ(device_->Poll(), DI_OK);
  const DIJOYSTATE2 state = State();
  EXPECT_EQ(state.lX, 1000);
  EXPECT_EQ(state.lY, -1000);
  // A full pull of the right trigger takes lZ to the low end of the range, not the high end.
  EXPECT_EQ(state.lZ, -1000);
  EXPECT_EQ(state.lRx, 0);
  // A hat reports hundredths of a degree clockwise from up. Down is 18000 and left is 27000, so
  // both together give the midpoint, 22500. A hat with no direction reads as all bits set, as the
  // second one does.
  EXPECT_EQ(state.rgdwPOV[0], 22500u);
  EXPECT_EQ(state.rgdwPOV[1], 0xFFFFFFFFu);
  // DirectInput marks a pressed button with the high bit of its byte. Start is button index 7.
  EXPECT_EQ(state.rgbButtons[7], 0x80);
  EXPECT_EQ(state.rgbButtons[0], 0);
}

TEST_F(DirectInputPads, DeadZoneAndAxisPropertiesByIdAndRangeChecks) {
  const int slot = platform::test::ConnectPad();
  Open();
  DWORD x_axis = 0;
  device_->EnumObjects(
      [](const DIDEVICEOBJECTINSTANCEA* object, void* context) -> BOOL {
        *static_cast<DWORD*>(context) = object->dwType;
        // Stopping at once keeps the first axis. The rest of the test moves LeftX and reads lX, so
        // it needs the X axis to be listed first.
        return DIENUM_STOP;
      },
      &x_axis, DIDFT_AXIS);
  DIPROPRANGE range{{sizeof range, sizeof(DIPROPHEADER), x_axis, DIPH_BYID}, -100, 100};
  ASSERT_EQ(device_->SetProperty(DIPROP_RANGE, &range.diph), DI_OK);
  // The dead zone is given in ten-thousandths of the travel, so 5000 is half, about 16383 of
  // 32767. An input of 16000 therefore reads as the centre, 0, while full travel still reaches
  // 100.
  DIPROPDWORD dead{{sizeof dead, sizeof(DIPROPHEADER), x_axis, DIPH_BYID}, 5000};
  ASSERT_EQ(device_->SetProperty(DIPROP_DEADZONE, &dead.diph), DI_OK);
  platform::test::SetPadAxis(slot, PadAxis::LeftX, 16000);  // inside half the travel
  EXPECT_EQ(State().lX, 0);
  platform::test::SetPadAxis(slot, PadAxis::LeftX, 32767);
  EXPECT_EQ(State().lX, 100);
  // Equal ends leave no span to scale into, so such a range is refused.
  range.lMin = 5, range.lMax = 5;
  EXPECT_EQ(device_->SetProperty(DIPROP_RANGE, &range.diph), DIERR_INVALIDPARAM);
  // The 99 is a marker that the call must overwrite with 0, so an untouched result cannot pass.
  DIPROPDWORD id{{sizeof id, sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, 99};
  ASSERT_EQ(device_->GetProperty(DIPROP_JOYSTICKID, &id.diph), DI_OK);
  EXPECT_EQ(id.dwData, 0u);
}

TEST_F(DirectInputPads, AnUnpluggedPadLosesTheDeviceAndCannotBeAcquired) {
  const int slot = platform::test::ConnectPad();
  Open();
  // Acquiring twice is not an error: DI_NOEFFECT is a success code.
  EXPECT_EQ(device_->Acquire(), DI_NOEFFECT);
  EXPECT_EQ(device_->SetDataFormat(&c_dfDIJoystick), DIERR_ACQUIRED);
  platform::test::DisconnectPad(slot);
  // The first Poll after unplugging reports the loss and also ends the acquisition, which is why
  // an identical second call gives a different error.
  EXPECT_EQ(device_->Poll(), DIERR_INPUTLOST);
  EXPECT_EQ(device_->Poll(), DIERR_NOTACQUIRED);
  EXPECT_EQ(device_->Acquire(), DIERR_UNPLUGGED);
}

TEST_F(DirectInputPads, AForegroundDeviceNeedsItsWindowInFront) {
  // Windows left from elsewhere could hold the foreground, which this test needs to control.
  platform::test::DestroyAllWindows();
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"PadWindow";
  ASSERT_NE(RegisterClassExW(&wc), 0);
  HWND front = CreateWindowExW(0, u"PadWindow", u"Front", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                               nullptr, nullptr);
  HWND other = CreateWindowExW(0, u"PadWindow", u"Other", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                               nullptr, nullptr);
  ShowWindow(front, SW_SHOW);
  platform::test::ConnectPad();
  const auto list = List();
  ASSERT_EQ(input_->CreateDevice(list[0].guidInstance, &device_, nullptr), DI_OK);
  EXPECT_EQ(device_->Acquire(), DIERR_INVALIDPARAM);  // no data format yet
  ASSERT_EQ(device_->SetDataFormat(&c_dfDIJoystick2), DI_OK);
  ASSERT_EQ(device_->SetCooperativeLevel(front, DISCL_EXCLUSIVE | DISCL_FOREGROUND), DI_OK);
  ASSERT_EQ(device_->Acquire(), DI_OK);
  ShowWindow(other, SW_SHOW);
  // Moving the other window to the front takes the device away. The next Poll reports the loss,
  // and Acquire stays refused while the cooperating window is behind.
  SetForegroundWindow(other);
  EXPECT_EQ(device_->Poll(), DIERR_INPUTLOST);
  EXPECT_EQ(device_->Acquire(), DIERR_OTHERAPPHASPRIO);
  platform::test::DestroyAllWindows();
}
