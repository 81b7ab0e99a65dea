#pragma once

#include <QtGlobal>

#include <functional>
#include <utility>
#include <vector>

// Runs work(i) for every i in [0, count) on up to `threads` threads of its own and take(i)
// on the calling thread in the order of i, each as soon as work(i) and every take before it
// are done: reading many files' headers waits mostly for the kernel, so several readers
// finish sooner than one, while the results still come out in the order given. At most
// `ahead` items are done and not yet taken, so a slow taker holds the workers back instead
// of piling up results; item i may keep its result in slot i % ahead. Once proceed() (asked
// on the calling thread before each take) is false, nothing more is started or taken; the
// work under way is waited for.
void RunInOrder(int count, int threads, int ahead, const std::function<void(int)> &work,
                const std::function<void(int)> &take, const std::function<bool()> &proceed = {});

// RunInOrder for work that gives a result: take(i, result) gets what work(i) returned, kept
// in one of `ahead` slots in between.
template <typename Result>
void MapInOrder(int count, int threads, int ahead, const std::function<Result(int)> &work,
                const std::function<void(int, Result &&)> &take,
                const std::function<bool()> &proceed = {}) {
    ahead = qMax(1, ahead);
    std::vector<Result> slots(size_t(qBound(0, count, ahead)));
    RunInOrder(
        count, threads, ahead, [&](int i) { slots[size_t(i % ahead)] = work(i); },
        [&](int i) { take(i, std::move(slots[size_t(i % ahead)])); }, proceed);
}

// The threads that reading file headers side by side is worth: the processors there are,
// at most four (more only wait for the same disk).
int HeaderReadingThreads();
