// The process stack: lookups by name, removal, rotation to the top and reference counting.
#include "app/process/process.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using tovrane::CProcess;

// Exercises the process stack that CProcess objects join on construction and leave on destruction.
// The stack is shared by the whole program and holds pointers, so the fixture demands that it is
// empty at the start, and each test relies on its objects going away at the end. Stack copies it
// from bottom to top, which lets a test compare the complete order after a lookup, a removal or a
// rotation.
std::vector<const CProcess*> Stack() { return {tovrane::ProcessStack().begin(), tovrane::ProcessStack().end()}; }

class ProcessStack : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(tovrane::ProcessStack().empty()); }
};

TEST_F(ProcessStack, ANewProcessStandsOnTopWithCountAndFlagsSet) {
  const CProcess script("Script");
  EXPECT_EQ(tovrane::GetTopProcess(), &script);
  EXPECT_EQ(script.reference_count, 1);
  EXPECT_EQ(script.alive, 1);
  EXPECT_EQ(script.draw_flag, 1);
  {
    const CProcess menu("SystemMenu");
    EXPECT_EQ(Stack(), (std::vector<const CProcess*>{&script, &menu}));
    EXPECT_TRUE(tovrane::IsTopProcess("SystemMenu"));
  }
  EXPECT_EQ(Stack(), (std::vector<const CProcess*>{&script}));
}

TEST_F(ProcessStack, TheUpperOfTwoProcessesWithOneNameIsFoundUntilItGoes) {
  const CProcess lower("Camp");
  auto upper = std::make_unique<CProcess>("Camp");
  const CProcess other("Script");
  // Both processes named "Camp" are on the stack and the search runs from the top, so the upper
  // one hides the lower until it is destroyed.
  EXPECT_EQ(tovrane::FindProcess("Camp"), upper.get());
  upper.reset();
  EXPECT_EQ(tovrane::FindProcess("Camp"), &lower);
  EXPECT_EQ(tovrane::FindProcess("camp"), nullptr);  // byte for byte
  EXPECT_EQ(tovrane::FindProcess("Battle"), nullptr);
}

TEST_F(ProcessStack, IsTopProcessComparesOnlyTheTop) {
  // The stack is empty here, so even an empty name must give false and there is no top process to
  // read.
  EXPECT_FALSE(tovrane::IsTopProcess(""));
  const CProcess title("Title");
  const CProcess script("Script");
  EXPECT_TRUE(tovrane::IsTopProcess("Script"));
  EXPECT_FALSE(tovrane::IsTopProcess("Title"));
  EXPECT_FALSE(tovrane::IsTopProcess("Scrip"));
}

TEST_F(ProcessStack, RemovingAProcessInTheMiddleKeepsTheOrderOfTheOthers) {
  const CProcess a("A");
  auto b = std::make_unique<CProcess>("B");
  const CProcess c("C");
  const CProcess d("D");
  // B leaves from between A and C. The gap closes without reordering: A, B, C, D becomes A, C, D.
  b.reset();
  EXPECT_EQ(Stack(), (std::vector<const CProcess*>{&a, &c, &d}));
}

TEST_F(ProcessStack, BringingAProcessToTheTopRotatesTheOnesAboveItDown) {
  CProcess a("A"), b("B"), c("C"), d("D");
  // Only the processes above B move, each one place down: A, B, C, D becomes A, C, D, B.
  EXPECT_EQ(tovrane::BringProcessToTop(&b), &b);
  EXPECT_EQ(Stack(), (std::vector<const CProcess*>{&a, &c, &d, &b}));
  // The camp's sequence: the script to the top, then the former top back.
  EXPECT_EQ(tovrane::BringProcessToTop(&a), &a);
  // Two rotations in a row: A, C, D, B becomes C, D, B, A and then C, D, A, B. The former top is
  // back on top with A directly below it.
  EXPECT_EQ(tovrane::BringProcessToTop(&b), &b);
  EXPECT_EQ(Stack(), (std::vector<const CProcess*>{&c, &d, &a, &b}));
}

TEST_F(ProcessStack, BringingTheTopOrAStrangerChangesNothing) {
  CProcess a("A"), b("B");
  EXPECT_EQ(tovrane::BringProcessToTop(&b), &b);
  auto stranger = std::make_unique<CProcess>("X");
  // Only the address is kept. The object is gone when it is passed on, so the function may compare
  // the pointer with the stack's entries but must not read through it.
  CProcess* const gone = stranger.get();
  stranger.reset();
  EXPECT_EQ(tovrane::BringProcessToTop(gone), nullptr);
  EXPECT_EQ(tovrane::BringProcessToTop(nullptr), nullptr);
  EXPECT_EQ(Stack(), (std::vector<const CProcess*>{&a, &b}));
}

// Reports its own destruction through a flag owned by the test, which can still be read after the
// object is gone.
class CountedProcess : public CProcess {
 public:
  CountedProcess(bool* destroyed) : CProcess("Camp"), destroyed_(destroyed) {}
  ~CountedProcess() override { *destroyed_ = true; }

 private:
  bool* destroyed_;
};

TEST_F(ProcessStack, WhoeverDropsTheLastReferenceDestroysTheProcess) {
  bool destroyed = false;
  CProcess* camp = new CountedProcess(&destroyed);
  // A process starts with a count of 1, so this makes 2. The first Release leaves 1 and the object
  // lives; the second reaches 0 and deletes it, which also empties the stack. The object must
  // therefore come from new.
  camp->AddRef();
  camp->Release();
  EXPECT_FALSE(destroyed);
  camp->Release();
  EXPECT_TRUE(destroyed);
  EXPECT_TRUE(tovrane::ProcessStack().empty());
}

}  // namespace
