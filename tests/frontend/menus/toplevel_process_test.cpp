// The "SystemMenu" process: its handlers and their walk, advance and messages, and what it
// freezes below it and puts back.
#include "frontend/menus/toplevel_process.h"

#include <algorithm>
#include <memory>

#include "core/sprite/sprite.h"
#include "device/ui/balloon.h"
#include "frontend/menus/toplevel_calls.h"
#include "frontend/menus/toplevel_fixture.h"
#include "gui/framed/framed_menu.h"
#include "gui/menu2/widgets/widgets.h"
#include "platform/d3d9/d3d9.h"
#include "platform/windows/messages.h"
#include "script/system_menus/system_menu_calls.h"
#include "support/golden_picture.h"

namespace toplevel_test {
namespace {

using namespace tovrane::frontend;

// The callback that custom text boxes need here; it answers 0 to every event.
int NoBalloonEvents(CBalloon*, int, const POINT*, void*) { return 0; }

class ToplevelProcessTest : public ToplevelTest {
 protected:
  void SetUp() override {
    // The base goes first because it makes the program folder that the frame picture is written
    // into.
    ToplevelTest::SetUp();
    test_support::Picture frame{64, 64, std::vector<std::uint32_t>(64 * 64, 0xFF808080)};
    const std::string path = (program() / "balloon.png").string();
    ASSERT_TRUE(test_support::SavePicturePng(path, frame));
    // The path is shared by all balloons, so TearDown empties it again.
    CBalloon::SetFramePicturePath(Wide(path));
  }
  void TearDown() override {
    // The sprites are destroyed before the base class closes any menu still open, so a process
    // that ends there finds them already gone, as in the test that removes one while a menu is
    // open.
    sprites_.clear();
    CBalloon::SetFramePicturePath(u"");
    ToplevelTest::TearDown();
  }

  // A framed menu with two items, the second coloured.
  static CMenu* OpenFramedMenu(const std::uint32_t flags = framed_menu::kNoKeyWait) {
    // The raw pointer stays valid until the test deletes the menu or the fixture's TearDown
    // empties the list of open menus.
    CMenu* const menu = CMenu::Open(new CMenu, 200, 30, nullptr, nullptr, flags);
    CMenu::ItemDesc desc;
    desc.text = u"one";
    menu->AddItem(desc);
    desc.text = u"two";
    // The item's value is signed, so the colour goes in by a cast and Colour casts it back; the
    // bits stay the same. The first item keeps the default value, which a later test reads as
    // opaque white.
    desc.value = static_cast<std::int32_t>(0xFF4080C0u);
    menu->AddItem(desc);
    return menu;
  }
  static std::uint32_t Colour(CMenu* menu, int index) { return static_cast<std::uint32_t>(menu->GetItem(index).value); }

  // Closes the test's menu and lets it go.
  static void Close(std::shared_ptr<test_menu_t>& menu) {
    menu->close(false);
    menu.reset();
  }
  tovrane::ISprite* MakeSprite(const std::uint32_t flags) {
    // Each sprite is its own heap object, so the returned pointers stay valid when the vector
    // grows or an earlier entry is erased.
    sprites_.push_back(std::make_unique<tovrane::ISprite>());
    sprites_.back()->flags = flags;
    return sprites_.back().get();
  }
  static CBalloon* MakeBox(const std::uint32_t flags) {
    return CBalloon::CreateCustom(100, 100, 40, 20, NoBalloonEvents, nullptr, flags);
  }

  // In the order of making, which the test that erases the third sprite by its index relies on.
  std::vector<std::unique_ptr<tovrane::ISprite>> sprites_;
};

// Keys count down from -1. An empty function gets key 0, is not stored and uses up no number, so
// the next real handler gets -2 and the map holds two entries.
TEST_F(ToplevelProcessTest, HandlersGetKeysMinusOneMinusTwoAndAnEmptyOneGetsZero) {
  const auto process = get_toplevel();
  EXPECT_EQ(process->name, "SystemMenu");
  EXPECT_EQ(add_message_handler(process, [](HWND, UINT, WPARAM, LPARAM) { return true; })->key, -1);
  EXPECT_EQ(add_message_handler(process, {})->key, 0);
  EXPECT_EQ(add_message_handler(process, [](HWND, UINT, WPARAM, LPARAM) { return true; })->key, -2);
  EXPECT_EQ(process->handlers.size(), 2u);
}

TEST_F(ToplevelProcessTest, AHandlerForAProcessThatIsGoneIsRefused) {
  // The only shared pointer is a temporary, so the process ends with this statement and the weak
  // pointer is already expired.
  std::weak_ptr<toplevel_t> gone = get_toplevel();
  ASSERT_TRUE(gone.expired());
  EXPECT_THROW(add_message_handler(gone, [](HWND, UINT, WPARAM, LPARAM) { return true; }), std::bad_weak_ptr);
}

TEST_F(ToplevelProcessTest, ARemovedHandlerLeavesAnEmptyEntryThatTheWalkSkipsAndItsKeyIsNotReused) {
  const auto process = get_toplevel();
  std::vector<int> called;
  // Makes a handler that notes its own number and passes the message on. The number is copied into
  // each handler, while the list is shared by reference.
  const auto handler = [&called](int id) {
    return [&called, id](HWND, UINT, WPARAM, LPARAM) {
      called.push_back(id);
      return true;
    };
  };
  auto first = add_message_handler(process, handler(1));
  auto second = add_message_handler(process, handler(2));
  remove_message_handler(std::move(second));
  // Removing a null handle is allowed and does nothing.
  remove_message_handler(nullptr);
  auto third = add_message_handler(process, handler(3));
  // The key -2 was freed by the removal, yet counting goes on to -3.
  EXPECT_EQ(third->key, -3);
  EXPECT_TRUE(process->dispatch_message(window_, WM_USER, 0, 0));
  // The walk goes from the newest handler to the oldest: 3, then the empty entry of 2 is skipped,
  // then 1.
  EXPECT_EQ(called, (std::vector<int>{3, 1}));
  EXPECT_EQ(process->handlers.count(-2), 1u);
}

TEST_F(ToplevelProcessTest, AFalseAnswerEndsTheWalkAndConsumesTheMessage) {
  const auto older = OpenTestMenu(false, "older");
  const auto newer = OpenTestMenu(false, "newer");
  // Only the key press is refused. For it the process answers 0 and the older menu hears nothing;
  // the key release is passed on, reaches both menus and gives 1.
  newer->answer = [](test_menu_t&, UINT message) { return message != WM_KEYDOWN; };
  EXPECT_EQ(Process()->message(window_, WM_KEYDOWN, 0, 0), 0);
  EXPECT_EQ(Process()->message(window_, WM_KEYUP, 0, 0), 1);
  EXPECT_EQ(newer->messages, (std::vector<UINT>{WM_KEYDOWN, WM_KEYUP}));
  EXPECT_EQ(older->messages, (std::vector<UINT>{WM_KEYUP}));
}

TEST_F(ToplevelProcessTest, TheMenusAnswerToTheAdvanceLetsTheProcessBelowAdvance) {
  const auto menu = OpenTestMenu();
  bool pass_on = false;
  // The flag is captured by reference, so changing it below changes the menu's answer without
  // setting a new function.
  menu->answer = [&pass_on](test_menu_t&, UINT) { return pass_on; };
  // 0 holds back the processes below and 1 lets them advance; the menu's answer decides which it
  // is.
  EXPECT_EQ(Process()->advance(0.25), 0);
  pass_on = true;
  EXPECT_EQ(Process()->advance(0.25), 1);
  EXPECT_EQ(menu->messages, (std::vector<UINT>{kToplevelAdvanceMessage, kToplevelAdvanceMessage}));
}

TEST_F(ToplevelProcessTest, AdvanceMessagesPointAtTheFrameTime) {
  const auto process = get_toplevel();
  double seen = 0.0;
  const auto handle = add_message_handler(process, [&seen](HWND, const UINT message, WPARAM, const LPARAM lparam) {
    // LPARAM carries the address of a double, not the value itself, so it is read through a
    // pointer. 0.125 is exact in binary, so the plain comparison below is sound.
    if (message == kToplevelAdvanceMessage) seen = *reinterpret_cast<const double*>(lparam);
    return true;
  });
  EXPECT_EQ(process->advance(0.125), 1);
  EXPECT_EQ(seen, 0.125);
}

TEST_F(ToplevelProcessTest, TheToggleMessageDuringTheMenusIsPostedAgainAfterThem) {
  auto menu = OpenTestMenu();
  // Answering false ends the walk at this menu, and the toggle message must still come back later.
  menu->answer = [](test_menu_t&, UINT) { return false; };
  EXPECT_EQ(Process()->message(window_, kToggleRepostMessage, 0, 0), 0);
  EXPECT_EQ(menu->messages, std::vector<UINT>{kToggleRepostMessage});
  MSG msg{};
  // While the menu is open the message is not in the queue; it shows up there only after the last
  // menu has closed.
  EXPECT_FALSE(PeekMessageW(&msg, window_, kToggleRepostMessage, kToggleRepostMessage, PM_NOREMOVE));
  Close(menu);
  EXPECT_TRUE(PeekMessageW(&msg, window_, kToggleRepostMessage, kToggleRepostMessage, PM_REMOVE));
}

TEST_F(ToplevelProcessTest, TheLastMenuClosedInsideADispatchEndsTheProcessAfterTheWalk) {
  auto older = OpenTestMenu(false, "older");
  auto newer = OpenTestMenu(false, "newer");
  // The older menu is captured weakly, because a shared pointer here would keep it alive after its
  // closing. The stack still owns it at this point, so lock() succeeds.
  newer->answer = [older = std::weak_ptr<test_menu_t>(older)](test_menu_t& self, UINT) {
    older.lock()->close(true);
    self.close(true);
    return true;
  };
  older->answer = [](test_menu_t&, UINT) {
    Events().push_back("older called");
    return true;
  };
  // With both local pointers dropped the stack owns the menus, so closing them inside the dispatch
  // can really end them.
  older.reset();
  newer.reset();
  // The process is ended by its own handler, yet the call must finish its walk and return 1. Only
  // then is the process gone.
  EXPECT_EQ(Process()->message(window_, WM_USER, 0, 0), 1);
  EXPECT_EQ(Process(), nullptr);
  // The older menu closed before its turn: its handler is not called.
  EXPECT_EQ(Events(), (std::vector<std::string>{"opened:0:-", "made older", "made newer", "gone older", "gone newer",
                                                "closed:1:-"}));
}

TEST_F(ToplevelProcessTest, AReleaseFromOutsideNeverDeletesTheProcess) {
  OpenTestMenu();
  // The story reset ends every process once, with the menus already closed or not.
  Process()->Release();
  ASSERT_NE(Process(), nullptr);
  // Closing the last menu is what ends the process.
  close_all_toplevel_menus();
  EXPECT_EQ(Process(), nullptr);
  EXPECT_EQ(Events().back(), "closed:1:-");
}

TEST_F(ToplevelProcessTest, AStoryResetWithMenusOpenLeavesNoMenuAndNoProcess) {
  install_toplevel_menu_calls();
  // A new process puts itself on the stack and is ended by Release, so no variable is needed here.
  new tovrane::CProcess("Script");
  OpenTestMenu(false, "script's menu");
  OpenTestMenu(true, "system menu");
  tovrane::script::close_standalone_save_load_menus();
  tovrane::script::close_all_top_menus();
  // Every process is ended once, topmost first, from a copy of the stack.
  const std::vector<tovrane::CProcess*> stack = tovrane::ProcessStack();
  for (auto at = stack.rbegin(); at != stack.rend(); ++at) {
    (*at)->hook();
    (*at)->Release();
  }
  // Covers both the script's process and the one of the menus.
  EXPECT_TRUE(tovrane::ProcessStack().empty());
  EXPECT_FALSE(toplevel_menu_open());
  EXPECT_EQ(Events().back(), "closed:1:-");
  tovrane::script::system_menu_calls() = {};
}

// A load answered inside a menu's handler resets the story while the dispatch still holds the
// process: at its end hook the process leaves the stack at once, and the notice opened after the
// load gets a process of its own on top of the loaded scene.
TEST_F(ToplevelProcessTest, AResetInsideADispatchEndsTheProcessAndTheNextMenuGetsANewOne) {
  install_toplevel_menu_calls();
  new tovrane::CProcess("Script");
  tovrane::CProcess* loaded = nullptr;
  toplevel_t* before = nullptr;
  toplevel_t* after = nullptr;
  auto question = OpenTestMenu(false, "load question");
  // Kept as a raw pointer, to call the old process and to compare it with the new one afterwards.
  before = Process();
  // The captures are references to locals of this test, which outlive the dispatch that calls this
  // function.
  question->answer = [&](test_menu_t&, UINT) {
    // The menus close here, but the running dispatch still holds their process, so it is still on
    // the stack copied next.
    tovrane::script::close_all_top_menus();
    const std::vector<tovrane::CProcess*> stack = tovrane::ProcessStack();
    for (auto at = stack.rbegin(); at != stack.rend(); ++at) {
      (*at)->hook();
      // The hook may take its process off the stack at once, so the stack is read again and only a
      // process still on it is released.
      const auto& now = tovrane::ProcessStack();
      if (std::find(now.begin(), now.end(), *at) != now.end()) (*at)->Release();
    }
    EXPECT_TRUE(tovrane::ProcessStack().empty()) << "no process of the old scene stays";
    loaded = new tovrane::CProcess("Script");
    OpenTestMenu(false, "notice");
    after = Process();
    return true;
  };
  // Leaves the stack as the question's only owner, so the close inside its handler is the one that
  // counts.
  question.reset();
  EXPECT_EQ(before->message(window_, WM_USER, 0, 0), 1);
  ASSERT_NE(after, nullptr);
  // The old process was still held by the dispatch when the new one was made, so the two cannot
  // share an address, and different pointers really mean different objects.
  EXPECT_NE(after, before);
  // The bottom of the stack comes first: the loaded scene, then the process of the notice on top
  // of it.
  EXPECT_EQ(tovrane::ProcessStack(), (std::vector<tovrane::CProcess*>{loaded, after}));
  close_all_toplevel_menus();
  EXPECT_EQ(tovrane::ProcessStack(), std::vector<tovrane::CProcess*>{loaded});
  loaded->Release();  // the loaded scene ends with the test
  tovrane::script::system_menu_calls() = {};
}

TEST_F(ToplevelProcessTest, FramedMenusAreDimmedAndLockedAndComeBack) {
  StartDevice();
  CMenu* const plain = OpenFramedMenu();
  // This menu is inactive from the start and must stay so after the top-level menu closes.
  // Clearing the lock bits on every framed menu would not be enough; each needs its own earlier
  // flags.
  CMenu* const locked = OpenFramedMenu(framed_menu::kNoKeyWait | framed_menu::kInactive);
  plain->Activate();
  // Read after Activate, so that the comparison includes whatever activation did to the flags.
  const std::uint32_t plain_flags = plain->flags, locked_flags = locked->flags;
  auto menu = OpenTestMenu();
  EXPECT_EQ(plain->flags & 0x8002u, 0x8002u);
  EXPECT_EQ(Colour(plain, 0), 0xFF7F7F7Fu);
  // Each colour channel is halved and the alpha stays: 40 becomes 20, 80 becomes 40 and C0 becomes
  // 60. White goes from FF to 7F, the half being rounded down.
  EXPECT_EQ(Colour(plain, 1), 0xFF204060u);
  // Opened after the others were dimmed, so the closing must leave its flags and colours alone.
  CMenu* const opened_meanwhile = OpenFramedMenu();
  const std::uint32_t meanwhile_flags = opened_meanwhile->flags;
  Close(menu);
  EXPECT_EQ(plain->flags, plain_flags);
  EXPECT_EQ(locked->flags, locked_flags);
  // Doubling the dimmed 7F would give only FE, so full white shows that the first value was kept
  // and not worked out backwards.
  EXPECT_EQ(Colour(plain, 0), 0xFFFFFFFFu);
  EXPECT_EQ(Colour(plain, 1), 0xFF4080C0u);
  EXPECT_EQ(opened_meanwhile->flags, meanwhile_flags);
  EXPECT_EQ(Colour(opened_meanwhile, 1), 0xFF4080C0u);
  EXPECT_EQ(CMenu::Current(), plain);
}

TEST_F(ToplevelProcessTest, TheCurrentFramedMenuClosedMeanwhileHandsTheRoleToTheLastDimmedMenu) {
  StartDevice();
  CMenu* const first = OpenFramedMenu();
  CMenu* const second = OpenFramedMenu();
  CMenu* const current = OpenFramedMenu();
  current->Activate();
  auto menu = OpenTestMenu();
  CMenu* const opened_meanwhile = OpenFramedMenu();
  // Being current while the top-level menu is open does not win the role: it goes to a menu that
  // was dimmed at the opening.
  opened_meanwhile->Activate();
  // The process dimmed this menu, and by closing time it no longer exists, so the closing must not
  // touch it.
  delete current;
  Close(menu);
  // Of the dimmed menus still alive, the second was opened last.
  EXPECT_EQ(CMenu::Current(), second);
  EXPECT_EQ(first->flags & 0x8002u, 0u);
}

TEST_F(ToplevelProcessTest, TextBoxesAndSpritesAreHiddenAndStoppedAndComeBack) {
  StartDevice();
  CBalloon* const shown = MakeBox(0);
  // Already has the flag that hides the others, and must still have it after the closing.
  CBalloon* const hidden = MakeBox(kBalloonOwnerDrawn);
  CBalloon* const gone = MakeBox(0);
  ASSERT_TRUE(shown && hidden && gone);
  tovrane::ISprite* const playing = MakeSprite(0x1 | tovrane::SPRITE_PLAYING | tovrane::SPRITE_LOOP);
  tovrane::ISprite* const stopped = MakeSprite(0x1);
  tovrane::ISprite* const removed = MakeSprite(0x1 | tovrane::SPRITE_PLAYING);
  auto menu = OpenTestMenu();
  EXPECT_NE(shown->flags & kBalloonOwnerDrawn, 0u);
  // Both 0x1 and the playing flag are cleared and the loop flag stays.
  EXPECT_EQ(playing->flags, tovrane::SPRITE_LOOP);
  CBalloon* const made_meanwhile = MakeBox(0);
  tovrane::ISprite* const new_sprite = MakeSprite(tovrane::SPRITE_PLAYING);
  // The box and the third sprite are destroyed while the menu is open, so putting things back must
  // pass over them.
  delete gone;
  sprites_.erase(sprites_.begin() + 2);
  (void)removed;
  Close(menu);
  EXPECT_EQ(shown->flags & kBalloonOwnerDrawn, 0u);
  EXPECT_NE(hidden->flags & kBalloonOwnerDrawn, 0u);
  EXPECT_EQ(made_meanwhile->flags & kBalloonOwnerDrawn, 0u);
  EXPECT_EQ(playing->flags, 0x1 | tovrane::SPRITE_PLAYING | tovrane::SPRITE_LOOP);
  // Gets 0x1 back but not the playing flag, which it did not have before.
  EXPECT_EQ(stopped->flags, 0x1u);
  EXPECT_EQ(new_sprite->flags, tovrane::SPRITE_PLAYING);
}

TEST_F(ToplevelProcessTest, TheFocusHolderKeepsTheWidgetsBelowOutUntilTheLastMenuCloses) {
  menu2::CWidgets& registry = menu2::CWidgets::instance();
  // Made before the menu, so its automatic group is lower than those of the focus holder and the
  // menu.
  const menu2::menu2_ptr below = menu2::make_menu2_ptr(menu2::kAutoPair, menu2::kAutoPair);
  auto menu = OpenTestMenu();
  ASSERT_TRUE(Process()->focus_holder);
  // The floor is the holder's own group, which puts the three in order: the widget below, the
  // holder, the menu. The holder itself stays invisible.
  EXPECT_EQ(registry.draw_floor_group, Process()->focus_holder->group);
  EXPECT_GT(registry.draw_floor_group, below->group);
  EXPECT_GT(menu->menu->group, registry.draw_floor_group);
  EXPECT_FALSE(Process()->focus_holder->IsVisible());
  Close(menu);
  EXPECT_EQ(registry.draw_floor_group, 0u);
}

// A checkered 1280 x 720 frame: 40-pixel squares, light and dark.
void DrawCheckers(IDirect3DDevice9Ex* device) {
  for (LONG y = 0; y < 720; y += 40)
    for (LONG x = 0; x < 1280; x += 40) {
      const D3DRECT square{x, y, x + 40, y + 40};
      // Counts squares across and down: x = 40, y = 0 gives 1, a dark square, and x = 40, y = 40
      // gives 2, a light one.
      const bool light = ((x + y) / 40) % 2 == 0;
      device->Clear(1, &square, D3DCLEAR_TARGET, light ? 0xFFF0E0C0 : 0xFF203050, 1.0f, 0);
    }
}

TEST_F(ToplevelProcessTest, TheBackdropIsTheLastFrameBlurredAndDarkened) {
  StartDevice();
  IDirect3DDevice9Ex* const device = tovrane::GetD3DDevice();
  // Drawn before the menu opens, because the opening is when the process takes the picture that it
  // blurs.
  DrawCheckers(device);
  auto menu = OpenTestMenu();
  ASSERT_NE(Process()->backdrop, nullptr);
  // Direct3D 9 wants drawing between BeginScene and EndScene, and the process opens no scene of
  // its own when called directly like this.
  device->BeginScene();
  EXPECT_EQ(Process()->draw(), 1);
  device->EndScene();
  EXPECT_TRUE(test_support::MatchesGolden(Frame(), "system_menu_backdrop.png", 2, 0.001));
}

// The blur is drawn once into a texture and copied after: every frame shows the same pixels as
// the blur drawn straight onto the screen (what a frame shows when that texture cannot be made).
TEST_F(ToplevelProcessTest, TheCopiedBackdropMatchesTheBlurDrawnStraight) {
  StartDevice();
  IDirect3DDevice9Ex* const device = tovrane::GetD3DDevice();
  DrawCheckers(device);
  auto menu = OpenTestMenu();
  ASSERT_NE(Process()->backdrop, nullptr);
  const auto frame = [&] {
    device->BeginScene();
    Process()->draw();
    device->EndScene();
    return Frame();
  };
  // Set after the menu has opened, so the backdrop itself was made and it is the blurred copy's
  // texture that fails. Just one creation fails, so the next frame can make it.
  platform::test::FailDefaultPoolCreations(1);
  const test_support::Picture straight = frame();
  EXPECT_EQ(Process()->composed_backdrop, nullptr);
  // The first round makes the texture and copies it; the second copies the one already there. Both
  // must match the straight drawing pixel for pixel.
  for (int i = 0; i < 2; ++i) {
    const test_support::Picture copied = frame();
    EXPECT_NE(Process()->composed_backdrop, nullptr);
    EXPECT_TRUE(copied.pixels == straight.pixels) << "frame " << i;
  }
}

TEST_F(ToplevelProcessTest, AfterADeviceResetTheNextFrameMakesTheBlurredBackdropAgain) {
  StartDevice();
  IDirect3DDevice9Ex* const device = tovrane::GetD3DDevice();
  DrawCheckers(device);
  auto menu = OpenTestMenu();
  const auto draw = [&] {
    device->BeginScene();
    Process()->draw();
    device->EndScene();
  };
  draw();
  ASSERT_NE(Process()->composed_backdrop, nullptr);
  // Reset takes a pointer it may write through, so it gets a copy of the application's parameters.
  D3DPRESENT_PARAMETERS p = tovrane::GetD3DApplication()->present_parameters;
  ASSERT_EQ(tovrane::D3DApplication::Reset(&p), D3D_OK);
  // Direct3D 9 asks for default-pool resources to be released before a reset, so the blurred copy
  // has to be gone by now.
  EXPECT_EQ(Process()->composed_backdrop, nullptr);
  // The same menu stays open: drawing alone must bring the texture back.
  draw();
  EXPECT_NE(Process()->composed_backdrop, nullptr);
}

TEST_F(ToplevelProcessTest, AFailingRenderTargetGivesPlainBlack) {
  StartDevice();
  IDirect3DDevice9Ex* const device = tovrane::GetD3DDevice();
  DrawCheckers(device);
  // Set before the menu opens, so this time the failure hits the backdrop itself and not the
  // blurred copy.
  platform::test::FailDefaultPoolCreations(1);
  auto menu = OpenTestMenu();
  EXPECT_EQ(Process()->backdrop, nullptr);
  device->BeginScene();
  Process()->draw();
  device->EndScene();
  const test_support::Picture frame = Frame();
  // The checkers were still on the back buffer, so a frame of opaque black shows that the draw
  // covers the whole screen even without a backdrop.
  EXPECT_TRUE(std::all_of(frame.pixels.begin(), frame.pixels.end(), [](std::uint32_t p) { return p == 0xFF000000u; }));
}

}  // namespace
}  // namespace toplevel_test
