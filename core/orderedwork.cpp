#include "core/orderedwork.h"

#include <QThreadPool>
#include <QtGlobal>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Threads of their own, kept between runs: starting and ending threads for every folder
// that is read costs more than it saves on small ones. Several runs at once share them and
// take turns.
QThreadPool &headerReaders() {
    static QThreadPool pool;
    return pool;
}

} // namespace

void RunInOrder(int count, int threads, int ahead, const std::function<void(int)> &work,
                const std::function<void(int)> &take, const std::function<bool()> &proceed) {
    threads = qMin(threads, count);
    ahead = qMax(1, ahead);
    if (threads <= 1) {
        for (int i = 0; i < count && (!proceed || proceed()); ++i) {
            work(i);
            take(i);
        }
        return;
    }

    std::mutex mutex;
    std::condition_variable changed;
    int next = 0;  // the next item to hand out
    int taken = 0; // items taken so far
    bool stop = false;
    std::vector<bool> done(size_t(ahead), false); // by slot i % ahead

    const auto worker = [&] {
        for (;;) {
            int i = 0;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return stop || next >= count || next < taken + ahead; });
                if (stop || next >= count)
                    return;
                i = next++;
            }
            work(i);
            {
                std::lock_guard lock(mutex);
                done[size_t(i % ahead)] = true;
            }
            changed.notify_all();
        }
    };
    int running = threads; // workers not yet returned
    for (int t = 0; t < threads; ++t) {
        headerReaders().start([&] {
            worker();
            // Notified under the lock: once it is released the caller may return and end
            // the mutex and the condition.
            std::lock_guard lock(mutex);
            --running;
            changed.notify_all();
        });
    }

    for (int i = 0; i < count && (!proceed || proceed()); ++i) {
        {
            std::unique_lock lock(mutex);
            const size_t slot = size_t(i % ahead);
            changed.wait(lock, [&] { return bool(done[slot]); });
            done[slot] = false;
        }
        take(i);
        {
            std::lock_guard lock(mutex);
            taken = i + 1;
        }
        changed.notify_all();
    }
    {
        std::lock_guard lock(mutex);
        stop = true;
    }
    changed.notify_all();
    // The work under way is waited for; nothing new starts after the stop.
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return running == 0; });
}

int HeaderReadingThreads() {
    return qBound(1, int(std::thread::hardware_concurrency()), 4);
}
