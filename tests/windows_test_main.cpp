// The entry of every test binary in the Windows builds. GoogleTest starts a
// thread there to watch the test thread; a binary that ends while that thread
// is still starting dies of a segfault under 32-bit wine, after its cases have
// passed. So the binary ends only once every thread it started is running.
#include <gtest/gtest.h>

// windows.h first: the others need its types.
#include <windows.h>

#include <tlhelp32.h>

#include <atomic>

namespace {

// Threads that have started running Windows code and not yet ended.
std::atomic<long> runningThreads{0};

void NTAPI countRunningThreads(PVOID, DWORD reason, PVOID) {
    if (reason == DLL_THREAD_ATTACH)
        runningThreads.fetch_add(1);
    else if (reason == DLL_THREAD_DETACH)
        runningThreads.fetch_sub(1);
}

long otherThreadsOfProcess() {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    const DWORD process = GetCurrentProcessId();
    const DWORD self = GetCurrentThreadId();
    long count = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == process && entry.th32ThreadID != self)
            ++count;
    CloseHandle(snapshot);
    return count;
}

}  // namespace

// The loader calls the callbacks in .CRT$XL* as each thread starts and ends.
extern "C" __attribute__((section(".CRT$XLF"), used)) const PIMAGE_TLS_CALLBACK kestranoCountRunningThreads =
    countRunningThreads;

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    while (runningThreads.load() < otherThreadsOfProcess())
        SwitchToThread();
    return status;
}
