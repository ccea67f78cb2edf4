// The message queue: send and post order, fetch order, timers under the hand-driven clock, threads.
#include <atomic>
#include <thread>

#include "platform/kernel/clock.h"
#include "window_log.h"

namespace messages_test {

using namespace window_test;

namespace {
// Runs the calling thread's message queue through its Win32 calls: posting, sending, filtered
// peeks, timers and traffic between threads. A typical test makes a logging window, drains what
// its creation queued, queues messages of its own and compares what the fetch calls hand out with
// what the window procedure wrote to Log(). Tests with a ManualClock create it before setting a
// timer, so time moves by AdvanceMilliseconds; the last test has no such clock and waits for real
// ticks from a second thread.
class MessageQueue : public WindowTest {};

std::vector<UINT> MessageNumbers(const std::vector<MSG>& list) {
  std::vector<UINT> numbers;
  for (const auto& m : list) numbers.push_back(m.message);
  return numbers;
}

// Globals, because a timer procedure is a plain function pointer and has no context argument to
// carry the results out. The test that uses them resets the count first.
int timer_proc_calls = 0;
UINT_PTR timer_proc_id = 0;
void CountingTimerProc(HWND, UINT message, UINT_PTR id, DWORD) {
  EXPECT_EQ(message, WM_TIMER);
  ++timer_proc_calls;
  timer_proc_id = id;
}
}  // namespace

TEST_F(MessageQueue, SendCallsTheProcedureAtOnceAndPostWaitsForTheQueue) {
  HWND window = MakeWindow();
  // Draining and clearing the log removes the traffic of creating and showing the window, which
  // would otherwise upset the exact comparisons below.
  Drain();
  Log().clear();
  PostMessageW(window, WM_USER + 1, 0, 0);
  // No handler is set, so the 0 comes from DefWindowProcW. The procedure has run by the time the
  // call returns, while WM_USER + 1 is still queued.
  EXPECT_EQ(SendMessageW(window, WM_USER + 2, 0, 0), 0);
  EXPECT_EQ(Messages(window), (std::vector<UINT>{WM_USER + 2}));
  Drain();
  EXPECT_EQ(Messages(window), (std::vector<UINT>{WM_USER + 2, WM_USER + 1}));
}

TEST_F(MessageQueue, MessagesSentFromAnotherThreadAreHandledBeforePostedOnes) {
  HWND window = MakeWindow();
  Drain();
  Log().clear();
  PostMessageW(window, WM_USER + 1, 0, 0);
  // Starts at a value the handler does not give, so 77 can only have come back through the send.
  std::atomic<LRESULT> answer{-1};
  // Installed before the sender thread starts. The 77 counts only where handled is set; other
  // messages fall through to DefWindowProcW.
  Handler() = [](HWND, UINT message, WPARAM, LPARAM, bool& handled) -> LRESULT {
    handled = message == WM_USER + 2;
    return 77;
  };
  std::thread sender([&] { answer = SendMessageW(window, WM_USER + 2, 0, 0); });
  while (platform::test::PendingMessageCount() < 2) std::this_thread::yield();
  // The loop above waits for both the posted and the sent message to be pending. Peeking earlier
  // could find the posted one alone and leave the log empty.
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
  EXPECT_EQ(Messages(window), (std::vector<UINT>{WM_USER + 2}));  // handled inside the peek
  // The sender stores the answer only after its SendMessageW returns, so it has to be joined
  // before the value is read.
  sender.join();
  EXPECT_EQ(answer.load(), 77);
}

TEST_F(MessageQueue, FetchOrderIsPostedInputQuitPaintTimer) {
  platform::test::ManualClock clock;
  HWND window = MakeWindow();
  Drain();
  // The five sources are filled in exactly the reverse of the expected order, so a queue that
  // simply kept arrival order would fail.
  SetTimer(window, 5, 10, nullptr);
  clock.AdvanceMilliseconds(10);
  InvalidateRect(window, nullptr, FALSE);
  PostQuitMessage(3);
  platform::test::PushKeyEvent(window, 4 /* A */, true);
  PostMessageW(window, WM_USER, 0, 0);
  // Drain collects WM_QUIT without stopping at it, which is why the paint and the timer behind it
  // are seen too. Index 2 below is that WM_QUIT, with the exit code in wParam.
  const auto taken = Drain();
  ASSERT_EQ(MessageNumbers(taken), (std::vector<UINT>{WM_USER, WM_KEYDOWN, WM_QUIT, WM_PAINT, WM_TIMER}));
  EXPECT_EQ(taken[2].wParam, 3u);
}

TEST_F(MessageQueue, WindowTimersFireWhenDueUnderTheReplaceableClock) {
  platform::test::ManualClock clock;
  HWND window = MakeWindow();
  Drain();
  EXPECT_EQ(SetTimer(window, 7, 100, nullptr), 7u);
  MSG msg;
  // 99 of 100 ms is not yet due; the single millisecond added afterwards makes it due.
  clock.AdvanceMilliseconds(99);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  clock.AdvanceMilliseconds(1);
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, window);
  EXPECT_EQ(msg.wParam, 7u);
  // One WM_TIMER per period however late the queue is read, as on Windows.
  clock.AdvanceMilliseconds(350);
  // 350 ms cover three whole periods, yet only the first of these two peeks finds a message.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  // The timer is due again here but not yet read, so the kill must also keep that WM_TIMER from
  // appearing. The second kill fails because the timer is gone.
  clock.AdvanceMilliseconds(100);
  EXPECT_TRUE(KillTimer(window, 7));
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  EXPECT_FALSE(KillTimer(window, 7));
}

TEST_F(MessageQueue, SettingATimerAgainRestartsIt) {
  platform::test::ManualClock clock;
  HWND window = MakeWindow();
  SetTimer(window, 1, 100, nullptr);
  clock.AdvanceMilliseconds(60);
  // The same window and id replace the running timer. At 120 ms in all the first setting would
  // have been due, but only 60 have passed since this one; 40 more complete its 100.
  SetTimer(window, 1, 100, nullptr);
  clock.AdvanceMilliseconds(60);
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  clock.AdvanceMilliseconds(40);
  EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
}

TEST_F(MessageQueue, ATimerProcedureIsCalledByDispatchInsteadOfTheWindow) {
  platform::test::ManualClock clock;
  timer_proc_calls = 0;
  // Without a window the id passed in is not used: the call makes one and returns it, and that
  // value is needed to kill the timer.
  const UINT_PTR id = SetTimer(nullptr, 0, 50, CountingTimerProc);
  EXPECT_NE(id, 0u);
  clock.AdvanceMilliseconds(50);
  // Drain dispatches what it takes, and that dispatch is what calls CountingTimerProc. The message
  // has no window, so it could not reach a window procedure anyway.
  const auto taken = Drain();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].hwnd, nullptr);
  EXPECT_EQ(timer_proc_calls, 1);
  EXPECT_EQ(timer_proc_id, id);
  EXPECT_TRUE(KillTimer(nullptr, id));
}

TEST_F(MessageQueue, ShortPeriodsAreRaisedToTheTimerMinimum) {
  platform::test::ManualClock clock;
  HWND window = MakeWindow();
  // A period of 0 is treated as 10 ms: nothing after 9, a message after 10. The peeks filter on
  // WM_TIMER, so the creation messages need no draining.
  SetTimer(window, 2, 0, nullptr);
  MSG msg;
  clock.AdvanceMilliseconds(9);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  clock.AdvanceMilliseconds(1);
  EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
}

TEST_F(MessageQueue, FiltersSelectByRangeAndNoRemoveLeavesTheMessage) {
  HWND window = MakeWindow();
  Drain();
  PostMessageW(window, WM_USER + 0x10, 1, 0);
  PostMessageW(window, WM_USER + 0x20, 2, 0);
  MSG msg;
  // The filter passes over the older WM_USER + 0x10 and finds the second message, recognised by
  // its wParam of 2.
  ASSERT_TRUE(PeekMessageW(&msg, window, WM_USER + 0x20, WM_USER + 0x20, PM_NOREMOVE));
  EXPECT_EQ(msg.wParam, 2u);
  EXPECT_FALSE(PeekMessageW(&msg, window, WM_USER + 0x30, WM_USER + 0x40, PM_NOREMOVE));
  // This value selects only messages that have no window, and both queued ones have one.
  EXPECT_FALSE(PeekMessageW(&msg, HWND_THREAD_MESSAGES, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(Drain().size(), 2u);
}

TEST_F(MessageQueue, GetMessageAnswersZeroForQuitAndMinusOneForABadWindow) {
  PostThreadMessageW(platform::MessageThreadId(), WM_APP, 9, 0);
  PostQuitMessage(4);
  MSG msg;
  // The posted message comes out before the quit, in the same order as in the fetch order test.
  EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), TRUE);
  EXPECT_EQ(msg.message, WM_APP);
  EXPECT_EQ(msg.hwnd, nullptr);
  EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), FALSE);
  EXPECT_EQ(msg.wParam, 4u);
  // The -1 counts as true, so a message loop has to compare with > 0, as the worker's loop further
  // down does.
  EXPECT_EQ(GetMessageW(&msg, reinterpret_cast<HWND>(0x1234), 0, 0), -1);
}

TEST_F(MessageQueue, AnotherThreadPostsIntoThisThreadsQueue) {
  const DWORD me = platform::MessageThreadId();
  MSG msg;
  PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // makes the queue
  // The id is captured by value because asking for it inside the lambda would give the new
  // thread's own. Joining first means the message is queued before GetMessageW could block on it.
  std::thread([me] { EXPECT_TRUE(PostThreadMessageW(me, WM_APP + 1, 5, 6)); }).join();
  ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), TRUE);
  EXPECT_EQ(msg.message, WM_APP + 1);
  EXPECT_EQ(msg.lParam, 6);
  EXPECT_FALSE(PostThreadMessageW(0x7FFFFFF0u, WM_APP, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
}

TEST_F(MessageQueue, DestroyingAWindowDropsItsQueuedMessagesAndTimers) {
  platform::test::ManualClock clock;
  HWND window = MakeWindow();
  Drain();
  PostMessageW(window, WM_USER, 0, 0);
  SetTimer(window, 1, 10, nullptr);
  // Destroyed while a message is queued and a timer is running. The 20 ms that follow would make
  // the 10 ms timer due if it had survived.
  DestroyWindow(window);
  clock.AdvanceMilliseconds(20);
  EXPECT_TRUE(Drain().empty());
  EXPECT_FALSE(PostMessageW(window, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(MessageQueue, AThreadWaitingInGetMessageAnswersSentMessagesAndKeepsItsTimers) {
  std::atomic<HWND> worker_window{nullptr};
  std::atomic<DWORD> worker_id{0};
  std::atomic<int> worker_timer_messages{0};
  std::thread worker([&] {
    HWND window = CreateWindowExW(0, kClass, u"worker", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    SetTimer(nullptr, 0, 10, nullptr);
    worker_id = platform::MessageThreadId();
    // Stored last: once the main thread sees a window here, the timer is set and worker_id is
    // filled in as well.
    worker_window = window;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      if (msg.message == WM_TIMER && !msg.hwnd) ++worker_timer_messages;
      DispatchMessageW(&msg);
    }
    DestroyWindow(window);
  });
  while (!worker_window) std::this_thread::yield();
  // Replaced only after the worker's window exists, so its creation messages do not run through
  // the handler while it is being assigned.
  Handler() = [](HWND, UINT message, WPARAM wParam, LPARAM, bool& handled) -> LRESULT {
    handled = message == WM_USER + 4;
    return static_cast<LRESULT>(wParam * 2);
  };
  // The worker answers from inside its GetMessageW wait: 21 * 2 = 42.
  EXPECT_EQ(SendMessageW(worker_window, WM_USER + 4, 21, 0), 42);
  while (worker_timer_messages == 0) std::this_thread::yield();
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));  // the timer is the worker's
  // Ends the worker's loop, so the window is destroyed on the thread that created it. The join
  // keeps the captured locals alive until then.
  PostThreadMessageW(worker_id, WM_QUIT, 0, 0);
  worker.join();
}

}  // namespace messages_test
