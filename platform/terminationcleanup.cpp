#include "platform/terminationcleanup.h"

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#ifdef Q_OS_UNIX
#include <pthread.h>
#include <signal.h>
#endif

namespace tlm {

namespace {

struct Cleanups {
    std::mutex lock;
    std::vector<std::pair<int, std::function<void()>>> list;
    int next = 0;
};

// Set once a signal's clean-ups start: the program then ends by the signal,
// and a thread that would end it otherwise meanwhile waits for that.
std::atomic<bool> g_ending{false};
// Set once a thread waits for the signals (they are blocked everywhere else).
std::atomic<bool> g_watching{false};

Cleanups& cleanups()
{
    static Cleanups* all = new Cleanups; // never destroyed: the waiting thread outlives exit
    return *all;
}

#ifdef Q_OS_UNIX
sigset_t endingSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

[[noreturn]] void cleanUpAndEnd(int signal)
{
    Cleanups& all = cleanups();
    std::vector<std::pair<int, std::function<void()>>> list;
    {
        const std::lock_guard<std::mutex> guard(all.lock);
        g_ending = true;
        list = all.list;
    }
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        try {
            it->second();
        } catch (...) {
            // A clean-up that fails must not keep the others from running.
        }
    }
    ::signal(signal, SIG_DFL);
    const sigset_t set = endingSignals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal);
    // Not reached: the signal ends the process by its default action.
    std::_Exit(128 + signal);
}
#endif

} // namespace

void endBySignalAfterCleanup()
{
#ifdef Q_OS_UNIX
    static std::once_flag once;
    std::call_once(once, [] {
        const sigset_t set = endingSignals();
        pthread_sigmask(SIG_BLOCK, &set, nullptr);
        g_watching = true;
        // A build that fails because its files were just removed must not
        // end with its own status before the signal ends it.
        std::atexit([] {
            while (g_ending)
                std::this_thread::sleep_for(std::chrono::seconds(1));
        });
        std::thread([set] {
            int signal = 0;
            while (sigwait(&set, &signal) != 0) {
            }
            cleanUpAndEnd(signal);
        }).detach();
    });
#endif
}

EndingSignalsUnblocked::EndingSignalsUnblocked()
{
#ifdef Q_OS_UNIX
    const sigset_t set = endingSignals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
#endif
}

EndingSignalsUnblocked::~EndingSignalsUnblocked()
{
#ifdef Q_OS_UNIX
    if (g_watching) {
        const sigset_t set = endingSignals();
        pthread_sigmask(SIG_BLOCK, &set, nullptr);
    }
#endif
}

TerminationCleanup::TerminationCleanup(std::function<void()> cleanup)
{
    Cleanups& all = cleanups();
    const std::lock_guard<std::mutex> guard(all.lock);
    m_id = ++all.next;
    all.list.emplace_back(m_id, std::move(cleanup));
}

TerminationCleanup::~TerminationCleanup()
{
    Cleanups& all = cleanups();
    const std::lock_guard<std::mutex> guard(all.lock);
    all.list.erase(std::remove_if(all.list.begin(), all.list.end(),
                                  [this](const auto& entry) { return entry.first == m_id; }),
                   all.list.end());
}

} // namespace tlm
