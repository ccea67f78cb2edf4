// The script protocol on small fixture scripts: each script's loop function answers from a
// plan the test sets, and every jump and loop call is written to a journal.
#include "script/protocol/script_stack.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "script/protocol/script_process.h"
#include "script/script_test_fixture.h"
#include "support/test_names.h"

namespace script_stack_test {

using namespace tovrane::script;

namespace {

// Drives the script stack through Enter and RunScript, then compares the journal, the event list,
// the frame names and the number of script processes. A test enters a script, fills plans with the
// answers its loop function hands out in order, and calls RunScript, which may make several loop
// calls in one go. An answer is a code, a script and a label: 'j' jumps, 'c' calls, 'e' replaces,
// 'r' returns, and nil ends the run. The journal and the plans live in the Lua state; events and
// may_resume_answer are C++ globals that SetUp puts back.
constexpr const char* kGlobal = R"(
function reload() end
function init() end
journal = {}
plans = {}
function note(text) journal[#journal + 1] = text end
function take(id)
  local plan = plans[id]
  local answer = plan and table.remove(plan, 1)
  if answer then return answer[1], answer[2], answer[3] end
  return nil
end
)";

// The id becomes part of Lua function names, so it may hold only characters a Lua name allows. The
// first line runs when the file loads, so 'run story' in the journal marks a load and not an
// entry. The exist function answers true for 'known' and the label itself otherwise: a string that
// Lua counts as true in a condition but that must not pass as a yes.
std::string ScriptSource(const std::string& id) {
  return "note('run " + id + "')\n"
         "function _" + id + "_jump_(label) note('" + id + " jump ' .. label) end\n"
         "function _" + id + "_loop_(label) note('" + id + " loop ' .. label) return take('" + id + "') end\n"
         "function _" + id + "_exist_(label) if label == 'known' then return true end return label end\n";
}

std::vector<std::int32_t> events;
std::int32_t may_resume_answer = -1;  // -1: the engine's own answer

// The code is noted before the answer is chosen, so a kEventMayResume question lands in events
// even when the test overrides the reply. Other codes still reach ScriptEventHandler.
std::int32_t RecordEvents(ScriptEngine* engine, std::int32_t code, std::int32_t result, std::uint32_t user) {
  events.push_back(code);
  if (code == kEventMayResume && may_resume_answer >= 0) return may_resume_answer;
  return ScriptEventHandler(engine, code, result, user);
}

class ScriptStackTest : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    events.clear();
    may_resume_answer = -1;
    WriteScript("_global", kGlobal);
    for (const char* id : {"story", "caller", "callee"}) WriteScript(id, ScriptSource(id));
    StartEngine();
    ASSERT_EQ(ScriptErrorCount(), 0);
    // Set after StartEngine, so whatever the engine reports while starting stays out of events.
    GetScriptEngine()->event_handler = RecordEvents;
  }

  // The journal as one text, entries separated by "; ".
  static std::string Journal() { return Evaluate("table.concat(journal, '; ')"); }
  // The note function looks up the global journal on each call, so later entries go into the new
  // table.
  static void ClearJournal() { ASSERT_TRUE(Run("journal = {}")); }
  // Counts by process name, so a menu or battle process on the same stack does not add to the
  // number.
  static std::size_t ScriptProcesses() {
    const auto& stack = tovrane::ProcessStack();
    return std::count_if(stack.begin(), stack.end(), [](const tovrane::CProcess* p) { return p && p->name == "Script"; });
  }
  // Depth 0 is the top frame, so the list runs from the newest frame to the oldest and ends at the
  // first depth without a name.
  static std::vector<std::u16string> Names() {
    std::vector<std::u16string> names;
    for (std::size_t depth = 0; const auto name = ScriptNameAt(depth); ++depth) names.push_back(*name);
    return names;
  }
  static bool Enter(const char16_t* name, const char* label) {
    return CallScript(ScriptPath(name), label, u": CallScript:");
  }
};

TEST_F(ScriptStackTest, CallPushesAFrameWithItsProcessAndTellsTheHandler) {
  ASSERT_TRUE(Enter(u"story", "top"));
  // Entering loads the file and calls the jump function at once; the loop function is first called
  // by RunScript.
  EXPECT_EQ(Journal(), "run story; story jump top");
  EXPECT_EQ(events, (std::vector<std::int32_t>{kEventPushed, kEventCall}));
  EXPECT_EQ(Names(), std::vector<std::u16string>{u"story"});
  EXPECT_EQ(ScriptLabelAt(0), "top");
  EXPECT_FALSE(ScriptNameAt(1));
  EXPECT_EQ(ScriptProcesses(), 1u);
}

TEST_F(ScriptStackTest, EmptyStackRunsAndDoesNothing) { EXPECT_TRUE(RunScript()); }

TEST_F(ScriptStackTest, JumpReplacesTheFrameAndTheNextLoopGetsTheNewLabel) {
  ASSERT_TRUE(Enter(u"story", "top"));
  // The nil in the middle does not hide the label, because take reads the three fields by index.
  // Once this answer is used up the plan is empty, so the second loop call returns nil and
  // RunScript ends.
  ASSERT_TRUE(Run("plans.story = {{'j', nil, 'next'}}"));
  ClearJournal();
  // Drops the kEventPushed and kEventCall that Enter caused, leaving the jump's own events.
  events.clear();
  EXPECT_TRUE(RunScript());
  EXPECT_EQ(Journal(), "story loop top; story jump next; story loop next");
  EXPECT_EQ(events, (std::vector<std::int32_t>{kEventPopped, kEventPushed, kEventJump}));
  EXPECT_EQ(ScriptLabelAt(0), "next");
  EXPECT_EQ(ScriptProcesses(), 1u);
}

TEST_F(ScriptStackTest, CallWithEmptyScriptEntersTheCurrentScriptOnTopOfItself) {
  ASSERT_TRUE(Enter(u"story", "top"));
  // An empty script text stands for the current script. A nil in its place is a result code error,
  // as the case "call without script" below shows.
  ASSERT_TRUE(Run("plans.story = {{'c', '', 'x'}}"));
  EXPECT_TRUE(RunScript());
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"story", u"story"}));
  EXPECT_EQ(ScriptLabelAt(0), "x");
  EXPECT_EQ(ScriptLabelAt(1), "top");
  EXPECT_EQ(ScriptProcesses(), 2u);
}

TEST_F(ScriptStackTest, ReturnReentersTheCallerAtOnceWhenItsProcessIsOnTop) {
  ASSERT_TRUE(Enter(u"caller", "top"));
  // The caller's plan holds a single answer, so its second loop call gets nil. With the same call
  // planned twice it would enter the callee again.
  ASSERT_TRUE(Run("plans.caller = {{'c', 'callee', 'start'}} plans.callee = {{'r'}}"));
  ClearJournal();
  EXPECT_TRUE(RunScript());
  // The return enters the caller through its jump function with the label its frame kept, which is
  // why 'caller jump top' comes before the second loop call.
  EXPECT_EQ(Journal(), "caller loop top; run callee; callee jump start; callee loop start; caller jump top; "
                       "caller loop top");
  EXPECT_EQ(Names(), std::vector<std::u16string>{u"caller"});
  EXPECT_EQ(ScriptProcesses(), 1u);
}

TEST_F(ScriptStackTest, ReturnWaitsForTheNextFrameWhenTheCallerMayNotResume) {
  ASSERT_TRUE(Enter(u"caller", "top"));
  ASSERT_TRUE(Run("plans.caller = {{'c', 'callee', 'start'}} plans.callee = {{'r'}}"));
  // Answers no to kEventMayResume: the callee's frame still goes, but this RunScript stops there.
  may_resume_answer = 0;
  ClearJournal();
  EXPECT_TRUE(RunScript());
  EXPECT_EQ(Journal(), "caller loop top; run callee; callee jump start; callee loop start");
  ClearJournal();
  EXPECT_TRUE(RunScript());
  // No 'caller jump top' this time: the postponed caller goes on with its loop function directly.
  EXPECT_EQ(Journal(), "caller loop top");
}

// A label that opens a menu (a process of its own on top) before it returns: the return releases
// the process its call made, and the menu keeps its count.
TEST_F(ScriptStackTest, ReturnReleasesTheProcessOfItsOwnFrameNotTheTopOne) {
  ASSERT_TRUE(Enter(u"caller", "top"));
  // The empty answer {nil} is a table, so it keeps its place in the plan and makes the callee's
  // first loop call return nil. That ends the first RunScript with the callee still on the stack;
  // 'r' comes in the second.
  ASSERT_TRUE(Run("plans.caller = {{'c', 'callee', 'start'}} plans.callee = {{nil}, {'r'}}"));
  EXPECT_TRUE(RunScript());
  ASSERT_EQ(ScriptProcesses(), 2u);
  // Kept for comparing addresses only; the process is gone after the return, so the pointer must
  // not be followed then.
  const tovrane::CProcess* const callee_process = tovrane::GetTopProcess();
  // A new process puts itself on top of the process stack, so the callee's process is no longer
  // the top one when 'r' arrives.
  auto* const menu = new tovrane::CProcess("SystemMenu");
  EXPECT_TRUE(RunScript());
  EXPECT_EQ(Names(), std::vector<std::u16string>{u"caller"});
  EXPECT_EQ(ScriptProcesses(), 1u);
  const auto& stack = tovrane::ProcessStack();
  EXPECT_EQ(std::find(stack.begin(), stack.end(), callee_process), stack.end()) << "the callee's process went";
  ASSERT_EQ(tovrane::GetTopProcess(), menu);
  EXPECT_EQ(menu->reference_count, 1);
  menu->Release();
}

TEST_F(ScriptStackTest, ReturnFromTheLastFrameEmptiesTheStack) {
  ASSERT_TRUE(Enter(u"story", "top"));
  ASSERT_TRUE(Run("plans.story = {{'r'}}"));
  EXPECT_TRUE(RunScript());
  EXPECT_TRUE(Names().empty());
  EXPECT_EQ(ScriptProcesses(), 0u);
  ClearJournal();
  EXPECT_TRUE(RunScript());
  EXPECT_EQ(Journal(), "");
}

TEST_F(ScriptStackTest, ExecReplacesTheTopFrameByAnotherScript) {
  ASSERT_TRUE(Enter(u"story", "top"));
  // Unlike 'c', this leaves no frame to return to: the story frame is popped before the callee's
  // is pushed.
  ASSERT_TRUE(Run("plans.story = {{'e', 'callee', 'start'}}"));
  events.clear();
  EXPECT_TRUE(RunScript());
  EXPECT_EQ(Names(), std::vector<std::u16string>{u"callee"});
  EXPECT_EQ(events, (std::vector<std::int32_t>{kEventPopped, kEventPushed, kEventExec}));
  EXPECT_EQ(ScriptProcesses(), 1u);
}

TEST_F(ScriptStackTest, CallOfAMissingScriptIsLoggedWithTheStackAndStopsTheStory) {
  ASSERT_TRUE(Enter(u"story", "top"));
  // The failing call uses up the first answer. While the error count is not zero no loop call is
  // made, so the second answer is still there after the reset.
  ASSERT_TRUE(Run("plans.story = {{'c', 'nowhere', 'x'}, {'j', nil, 'later'}}"));
  EXPECT_FALSE(RunScript());
  const std::string log = LogText();
  EXPECT_NE(log.find("error: CallScript: script is not found. "), std::string::npos) << log;
  EXPECT_NE(log.find("nowhere.scb[x]"), std::string::npos) << log;
  EXPECT_NE(log.find("-- Script call stack"), std::string::npos) << log;
  EXPECT_NE(log.find("story.scb[top]:"), std::string::npos) << log;
  EXPECT_NE(ScriptErrorCount(), 0);
  ClearJournal();
  EXPECT_FALSE(RunScript());
  EXPECT_EQ(Journal(), "");  // the story stands still until the count is reset
  ResetScriptErrorCount();
  EXPECT_TRUE(RunScript());
  EXPECT_EQ(Journal(), "story loop top; story jump later; story loop later");
}

// The answer is pasted between the braces of plans.story, so {'z'} becomes the plan {{'z'}} with
// one entry. The logged text is a piece to look for, not a whole line.
struct CodeCase {
  std::string name;
  std::string answer;  // the loop function's three results, as a Lua list
  std::string logged;
};

class ScriptStackCodeTest : public ScriptStackTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(ScriptStackCodeTest, OddAnswersAreResultCodeErrors) {
  ASSERT_TRUE(Enter(u"story", "top"));
  ASSERT_TRUE(Run("plans.story = {" + GetParam().answer + "}"));
  EXPECT_FALSE(RunScript());
  EXPECT_NE(LogText().find(GetParam().logged), std::string::npos) << LogText();
  EXPECT_NE(LogText().find("-- Script call stack"), std::string::npos);
  // A refused answer leaves the stack as it was, with story still entered.
  EXPECT_EQ(Names(), std::vector<std::u16string>{u"story"});
}

// A number is no code even though Lua would turn it into text. The last four cases have a known
// letter but lack a value it needs: 'c' a script, 'e' and 'j' a label, and a table does not count
// as a label.
INSTANTIATE_TEST_SUITE_P(
    Codes, ScriptStackCodeTest,
    ::testing::Values(CodeCase{"unknown letter z", "{'z'}", "error: RunScript: result code error. z"},
                      CodeCase{"whole text follows", "{'zap'}", "\nzap"},
                      CodeCase{"number as code", "{5}", "error: RunScript: result code error. ?"},
                      CodeCase{"call without script", "{'c', nil, 'x'}", "result code error. c"},
                      CodeCase{"exec without label", "{'e', 'story'}", "result code error. e"},
                      CodeCase{"jump without label", "{'j'}", "result code error. j"},
                      CodeCase{"table as label", "{'j', nil, {}}", "result code error. j"}),
    test_support::ByName());

TEST_F(ScriptStackTest, JumpWithAnEmptyStackIsLogged) {
  // JumpScript is given a label only and takes the script from the top frame, so with no frame
  // there is nothing to jump in.
  EXPECT_FALSE(JumpScript("somewhere"));
  EXPECT_NE(LogText().find("error: JumpScript: script is not found. [somewhere]"), std::string::npos);
}

TEST_F(ScriptStackTest, ScriptFileRunsOncePerPathAsWritten) {
  const std::u16string path = ScriptPath(u"story");
  ASSERT_TRUE(LoadScript(path));
  ASSERT_TRUE(LoadScript(path));
  EXPECT_EQ(Journal(), "run story");
  std::u16string other_case = path;
  // Searches from the end so that a folder containing "story" is left alone; 5 is the length of
  // the word. The path differs only in case, yet it counts as a new one and the file runs again.
  other_case.replace(other_case.rfind(u"story"), 5, u"STORY");
  ASSERT_TRUE(LoadScript(other_case));
  EXPECT_EQ(Journal(), "run story; run story");
}

TEST_F(ScriptStackTest, AnErrorInAScriptFileNamesTheFilesTailAndLine) {
  // The file lies more than 200 characters deep, as in a real install.
  const std::string folder = std::string(80, 'a') + "/" + std::string(80, 'b');
  WriteScript(folder + "/broken", "x = 1\nlocal = 2\n");
  // The folder has 80 + 1 + 80 = 161 characters and 20 more are allowed for the rest, so the check
  // needs a program path of at least 20.
  ASSERT_GT(program().string().size() + folder.size() + 20, 200u);
  StartEngine();
  EXPECT_FALSE(LoadScript(ScriptPath(platform::Utf8ToUtf16(folder + "/broken"))));
  const std::string log = LogText();
  // The dots show that the long path is cut at its front, which keeps the file name and the line
  // number readable.
  EXPECT_NE(log.find("SCRIPT SYNTAX ERROR : ..."), std::string::npos) << log;
  EXPECT_NE(log.find("broken.scb:2: "), std::string::npos) << log;
}

TEST_F(ScriptStackTest, ScriptNameWithADashUsesAnUnderscoreInItsFunctions) {
  // A dash cannot stand in a Lua name, so the source defines its functions with my_story while the
  // file and the frame's name keep the dash.
  WriteScript("my-story", ScriptSource("my_story"));
  ASSERT_TRUE(Enter(u"my-story", "top"));
  EXPECT_EQ(Names(), std::vector<std::u16string>{u"my-story"});
  EXPECT_EQ(GetScriptEngine()->stack.back().identifier, u"my_story");
  EXPECT_TRUE(RunScript());
  EXPECT_EQ(Journal(), "run my_story; my_story jump top; my_story loop top");
}

TEST_F(ScriptStackTest, LabelExistsOnlyForABooleanTrueAnswer) {
  // A null path asks about the script on top of the stack.
  EXPECT_FALSE(IsExistLabel(nullptr, "known"));  // no script entered yet
  ASSERT_TRUE(Enter(u"story", "top"));
  EXPECT_TRUE(IsExistLabel(nullptr, "known"));
  EXPECT_FALSE(IsExistLabel(nullptr, "other"));  // a string is not true
  const std::u16string callee = ScriptPath(u"callee");
  // The callee has not been entered here, so the question itself has to bring its file in.
  EXPECT_TRUE(IsExistLabel(&callee, "known"));
  const std::u16string missing = ScriptPath(u"missing");
  EXPECT_FALSE(IsExistLabel(&missing, "known"));
}

TEST_F(ScriptStackTest, EngineHandlerAnswersWhetherAScriptProcessIsOnTop) {
  EXPECT_EQ(ScriptEventHandler(nullptr, kEventMayResume, 0, 0), 0);
  // Each process goes on top when it is made, and the answer follows the top one alone. They are
  // deleted in reverse order, topmost first.
  auto* script = new CScriptProcess();
  EXPECT_EQ(ScriptEventHandler(nullptr, kEventMayResume, 0, 0), 1);
  auto* battle = new tovrane::CProcess("Battle");
  EXPECT_EQ(ScriptEventHandler(nullptr, kEventMayResume, 0, 0), 0);
  delete battle;
  delete script;
}

}  // namespace

}  // namespace script_stack_test
