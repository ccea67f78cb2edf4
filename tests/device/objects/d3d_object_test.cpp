/*
 * Checks how 3D objects are registered under their names, how they are cleaned up with the
 * application, and how event records in a model file become event data with sounds attached.
 * Creating an object enters an upper-case key that lookups use without taking a reference;
 * renaming or releasing the object updates that index. The sound tests first open DirectSound on a
 * window of their own and write one effect file, because sounds are attached while the model
 * loads. An object's event records own their sounds, so objects must be gone before DirectSound is
 * shut down.
 */
#include <gtest/gtest.h>

#include <string>

#include "device/d3d/texture.h"
#include "device/objects/object_fixture.h"
#include "device/sound/direct_sound.h"
#include "platform/windows/windows.h"
#include "support/sound_fixtures.h"

namespace {

using object_test::Fixture;
using object_test::ObjectTest;
using tovrane::D3DObject;

TEST_F(ObjectTest, FindIgnoresCaseAndAddsNoReference) {
  D3DObject* const object = Create(Model("Cube.x", Fixture("cube.x")));
  ASSERT_EQ(result_, S_OK);
  EXPECT_EQ(D3DObject::Find(u"cube.X"), object);
  // The extension is part of the key, so the bare stem finds nothing.
  EXPECT_EQ(D3DObject::Find(u"cube"), nullptr);
  // Find adds no reference, so its result must not be released by the caller.
  EXPECT_EQ(object->reference_count, 1u);
  object->Release();
  EXPECT_EQ(D3DObject::Find(u"CUBE.X"), nullptr);
}

TEST_F(ObjectTest, DestroyingAnObjectRemovesItsKeyEntryWhileAnotherHasTheSameKey) {
  const std::u16string path = Model("cube.x", Fixture("cube.x"));
  D3DObject* const first = Create(path);
  D3DObject* const second = Create(path);
  ASSERT_NE(second, nullptr);
  // Both objects stay registered under one key and the older one is found. Releasing it has to
  // remove its own entry and uncover the second, not drop the key altogether.
  EXPECT_EQ(D3DObject::Find(u"CUBE.X"), first);
  first->Release();
  EXPECT_EQ(D3DObject::Find(u"CUBE.X"), second);
  second->Release();
  EXPECT_EQ(D3DObject::Find(u"CUBE.X"), nullptr);
}

TEST_F(ObjectTest, RenamingMovesTheKeyAndAnEmptyNameLeavesTheIndex) {
  D3DObject* const object = Create(Model("cube.x", Fixture("cube.x")));
  ASSERT_EQ(object->SetName(u"Hero"), S_OK);
  EXPECT_EQ(object->key, u"HERO");
  EXPECT_EQ(D3DObject::Find(u"cube.x"), nullptr);
  EXPECT_EQ(D3DObject::Find(u"hero"), object);
  ASSERT_EQ(object->SetName(u""), S_OK);
  // An empty name takes the object out of the index instead of filing it under an empty key.
  EXPECT_EQ(D3DObject::Find(u""), nullptr);
  object->Release();
}

TEST_F(ObjectTest, ObjectsLeftAliveAreReleasedWhenTheApplicationIsDestroyed) {
  test_support::WriteBytes(program() / "mesh" / "wall.bmp", test_support::MakeBmp(4, 4, test_support::Gradient));
  // The material names wall#stone.bmp while the picture on disk is wall.bmp: the part from the #
  // up to the extension does not belong to the file name.
  D3DObject* const object =
      Create(Model("cube.x", object_test::Replace(Fixture("cube.x"), "wall#stone.png", "wall#stone.bmp")));
  ASSERT_NE(object, nullptr);
  // With two references, a single Release during the shutdown would not be enough to destroy the
  // object.
  object->AddRef();
  bool destroyed = false;
  object->destroy_callback = [](D3DObject*, void* user) { *static_cast<bool*>(user) = true; };
  object->destroy_user = &destroyed;
  Create(Model("two.x", Fixture("two_frames.x")));
  tovrane::D3DApplication::Destroy();
  EXPECT_TRUE(destroyed);
  EXPECT_TRUE(tovrane::ObjectList().empty());
  EXPECT_TRUE(tovrane::ContainerList().empty());
  // The texture must go with the objects that held it.
  EXPECT_EQ(tovrane::D3D_FindTexture(platform::Utf8ToUtf16((program() / "mesh" / "wall.bmp").string()).c_str(), 1,
                                     D3DFMT_UNKNOWN),
            nullptr);
}

// Events of "Bend": a sound (se003), a sound without a file (se004) and a script event.
std::string WithEvents() {
  // Each event is a triple of time, kind and value: 10, 0, 3 is kind 0 (a sound) with number 3 at
  // tick 10. The second record repeats the name with other settings, to show which one is kept.
  return object_test::WithRecords("two_frames.x",
                                  "AnimationEvents { \"Bend\"; 1; 3; 10, 0, 3, 20, 0, 4, 30, 7, 99;; }\n"
                                  "AnimationEvents { \"Bend\"; 0; 0; }\n");
}

class EventRecordTest : public ObjectTest {
 protected:
  void TearDown() override {
    // The base class goes first because it destroys the objects, which still hold sounds. The
    // window must be destroyed before its class can be unregistered; window_ stays null in tests
    // that never call StartSound.
    ObjectTest::TearDown();
    tovrane::DirectSound::Shutdown();
    tovrane::ShellGlobals().MainWindow = nullptr;
    if (window_) DestroyWindow(window_);
    UnregisterClassW(u"ObjectSounds", nullptr);
  }

  void StartSound() {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.lpszClassName = u"ObjectSounds";
    RegisterClassExW(&window_class);
    window_ = CreateWindowExW(0, u"ObjectSounds", u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    // Replaces the made-up handle that ObjectTest::SetUp stores, which belongs to no window. It
    // has to be in place before Initialize.
    tovrane::ShellGlobals().MainWindow = window_;  // the sound device's window
    ASSERT_EQ(tovrane::DirectSound::Initialize(), DS_OK);
    std::filesystem::create_directories(program() / "sound");
    const std::vector<std::uint8_t> silence(400, 0);
    test_support::WriteBytes(program() / "sound" / "se003.wav", test_support::MakeWave(1, 22050, 16, silence));
  }

  HWND window_ = nullptr;
};

TEST_F(EventRecordTest, SoundEventsGetTheirSoundWhenTheFileAndDirectSoundExist) {
  StartSound();
  D3DObject* const object = Create(Model("events.x", WithEvents()));
  ASSERT_EQ(result_, S_OK);
  ASSERT_EQ(object->event_records.size(), 1u);
  const tovrane::D3DObjectEventRecord& record = object->event_records.at("Bend");
  EXPECT_EQ(record.playback_type, 1u);  // the first record of a name wins
  ASSERT_EQ(record.events.size(), 3u);
  EXPECT_EQ(record.events[0].time, 10u);
  ASSERT_NE(record.events[0].datum.sound, nullptr);
  // One reference: the event record is the sole owner.
  EXPECT_EQ(record.events[0].datum.sound->references(), 1);
  EXPECT_EQ(record.events[1].datum.sound, nullptr);
  EXPECT_EQ(record.events[2].datum.kind, 7u);
  EXPECT_EQ(record.events[2].datum.value, 99u);
  EXPECT_EQ(record.events[2].datum.sound, nullptr);
  const std::size_t sounds = tovrane::DirectSound::Get()->sounds().size();
  object->Release();
  // Releasing the object drops that reference, so exactly one sound leaves the device's list.
  EXPECT_EQ(tovrane::DirectSound::Get()->sounds().size(), sounds - 1);
}

TEST_F(EventRecordTest, WithoutDirectSoundSoundEventsHaveNoSound) {
  D3DObject* const object = Create(Model("events.x", WithEvents()));
  ASSERT_EQ(result_, S_OK);
  const tovrane::D3DObjectEventRecord& record = object->event_records.at("Bend");
  EXPECT_EQ(record.events[0].datum.sound, nullptr);
  // The record is still read in full without a device; just the sound pointer stays null.
  EXPECT_EQ(record.events[0].datum.value, 3u);
  object->Release();
}

}  // namespace
