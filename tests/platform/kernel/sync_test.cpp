// Critical sections, events, threads and waits.
#include "platform/kernel/sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace {
// Exercises critical sections, events, threads and waits, using a second thread where ownership or
// exit state has to be seen from outside. Thread bodies are lambdas without captures, since they
// must convert to plain function pointers, so they share data through statics or the thread
// argument. Waits that should succeed at once use a zero timeout, and waits for a thread to end
// allow five seconds, so a hang becomes a failure. The last test checks that kernel thread ids
// also address message queues.
TEST(Sync, CriticalSectionIsRecursiveAndExclusive) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  EnterCriticalSection(&section);
  EXPECT_EQ(section.RecursionCount, 2);
  static std::atomic<int> other_got_it;
  // A static keeps its value if the test is repeated, so it is set here. -1 means the thread has
  // not reported, which differs from both TRUE and FALSE.
  other_got_it = -1;
  struct Args {
    CRITICAL_SECTION* section;
  } args{&section};
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](LPVOID p) -> DWORD {
        auto* section = static_cast<Args*>(p)->section;
        other_got_it = TryEnterCriticalSection(section);
        if (other_got_it) LeaveCriticalSection(section);
        return 0;
      },
      &args, 0, nullptr);
  // The section is still held during this wait, so the other thread must be refused. The wait also
  // keeps args alive while the thread reads it.
  EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
  EXPECT_EQ(other_got_it, FALSE);
  // Two entries need two leaves before the section is free.
  LeaveCriticalSection(&section);
  LeaveCriticalSection(&section);
  CloseHandle(thread);
  DeleteCriticalSection(&section);
}

TEST(Sync, AutoResetEventReleasesOneWait) {
  // FALSE, TRUE means auto reset and signalled from the start: the first wait uses the signal up
  // and the second times out. The manual event below stays signalled until ResetEvent.
  HANDLE event = CreateEventW(nullptr, FALSE, TRUE, nullptr);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  HANDLE manual = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetEvent(manual);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  ResetEvent(manual);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitForSingleObject(manual, 30), WAIT_TIMEOUT);
  // The bound is a little under the 30 ms asked for, which leaves room for timer rounding.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(25));
  CloseHandle(event);
  CloseHandle(manual);
}

TEST(Sync, WaitForMultipleReportsTheFirstSignalledOrAll) {
  HANDLE events[3] = {CreateEventW(nullptr, TRUE, FALSE, nullptr), CreateEventW(nullptr, TRUE, FALSE, nullptr),
                      CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  SetEvent(events[2]);
  // When waiting for any, the result carries the index of the signalled event, here 2. The next
  // call waits for all and times out, because 0 and 1 are not set yet.
  EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 2);
  EXPECT_EQ(WaitForMultipleObjects(3, events, TRUE, 0), WAIT_TIMEOUT);
  SetEvent(events[0]);
  SetEvent(events[1]);
  EXPECT_EQ(WaitForMultipleObjects(3, events, TRUE, 0), WAIT_OBJECT_0);
  for (HANDLE e : events) CloseHandle(e);
  // The wait comes after the close on purpose: a closed handle must give an error, not a timeout.
  EXPECT_EQ(WaitForSingleObject(events[0], 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Sync, ThreadSignalsOnReturnAndKeepsItsExitCode) {
  HANDLE gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  static HANDLE shared_gate;
  shared_gate = gate;
  static std::atomic<DWORD> seen_id;
  DWORD id = 0;
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](LPVOID) -> DWORD {
        seen_id = GetCurrentThreadId();
        WaitForSingleObject(shared_gate, INFINITE);
        return 7;
      },
      nullptr, 0, &id);
  ASSERT_NE(thread, nullptr);
  // The thread is held at the gate, so this timeout does not depend on how fast it runs.
  EXPECT_EQ(WaitForSingleObject(thread, 10), WAIT_TIMEOUT);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  SetEvent(gate);
  EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 7u);
  // Safe to compare only after the wait, when the thread has stored its id.
  EXPECT_EQ(seen_id.load(), id);
  EXPECT_NE(id, GetCurrentThreadId());
  CloseHandle(thread);
  CloseHandle(gate);
}

TEST(Sync, SuspendedThreadStartsOnResume) {
  static std::atomic<bool> ran;
  ran = false;
  unsigned id = 0;
  const std::uintptr_t thread = _beginthreadex(
      nullptr, 0, [](void*) -> unsigned { ran = true; return 3; }, nullptr, CREATE_SUSPENDED, &id);
  HANDLE handle = reinterpret_cast<HANDLE>(thread);
  EXPECT_EQ(WaitForSingleObject(handle, 20), WAIT_TIMEOUT);
  EXPECT_FALSE(ran);
  // The result is the suspend count before the call: 1 means that this call let the thread start.
  EXPECT_EQ(ResumeThread(handle), 1u);
  EXPECT_EQ(WaitForSingleObject(handle, 5000), WAIT_OBJECT_0);
  EXPECT_TRUE(ran);
  CloseHandle(handle);
}
}  // namespace

#include "platform/windows/messages.h"

// A thread message posted to the id GetCurrentThreadId reports reaches the thread's queue.
TEST(Threads, ThreadMessagesUseTheKernelThreadId) {
  MSG msg{};
  // A thread gets its message queue with its first message call, and a post made before that would
  // fail.
  PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // makes the queue
  ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_APP + 7, 3, 4));
  // Using the same number for both ends of the range picks out this message alone.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_APP + 7, WM_APP + 7, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 3u);
}
