// processBlock must not allocate or lock. This executable replaces the global
// operator new and delete (and, outside sanitizer builds, malloc and the
// pthread mutex lock) with versions that count every call made on a thread
// while it is inside processBlock.

#include "PluginProcessor.h"
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#if ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
#define LUMENO_COUNT_MALLOC_AND_LOCKS 1
#include <dlfcn.h>
#include <pthread.h>
#endif

namespace
{
thread_local bool insideProcessBlock = false;
std::atomic<int> allocationsInside { 0 };
std::atomic<int> locksInside { 0 };

void noteAllocation() noexcept
{
    if (insideProcessBlock)
        allocationsInside.fetch_add (1);
}

void* allocate (std::size_t size)
{
    noteAllocation();

    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return std::malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return std::malloc (size == 0 ? 1 : size);
}
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

#if LUMENO_COUNT_MALLOC_AND_LOCKS
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);

    void* malloc (std::size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, std::size_t size)
    {
        noteAllocation();
        return __libc_realloc (p, size);
    }

    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        using Lock = int (*) (pthread_mutex_t*);
        static const auto next = reinterpret_cast<Lock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));

        if (insideProcessBlock)
            locksInside.fetch_add (1);

        return next (mutex);
    }
}
#endif

using namespace testsupport;

namespace
{
// Runs blocks on this thread with the counters armed; hostBypassed sends
// them to processBlockBypassed.
void processCounted (ProcessorRig& rig, int numSamples, int times = 1, bool hostBypassed = false)
{
    for (int i = 0; i < times; ++i)
    {
        rig.buffer.setSize (6, numSamples, false, false, true);

        for (int ch = 0; ch < 2; ++ch)
            for (int s = 0; s < numSamples; ++s)
                rig.buffer.setSample (ch, s, 0.25f * std::sin ((float) s * 0.05f + (float) ch));

        insideProcessBlock = true;

        if (hostBypassed)
            rig.processor.processBlockBypassed (rig.buffer, rig.midi);
        else
            rig.processor.processBlock (rig.buffer, rig.midi);

        insideProcessBlock = false;
        rig.playHead.timeInSamples += numSamples;
    }
}
} // namespace

TEST (AudioThread, ProcessBlockNeitherAllocatesNorLocks)
{
    // Reserve the largest block used below, so that the test's own buffer
    // never grows inside the counted region.
    ProcessorRig rig (48000.0, 4096);
    rig.buffer.setSize (6, 4096);
    rig.prepare();

    allocationsInside = 0;
    locksInside = 0;

    // Steady processing across many model frames, in several block sizes.
    processCounted (rig, 512, 40);
    rig.prepare();
    processCounted (rig, 4096, 10);
    rig.prepare();
    processCounted (rig, 1000, 1);

    // Parameter changes between blocks: gains ramp, solos, mutes, "Bypass".
    for (const auto* id : { "Lf Gain", "L In Gain", "C Solo", "Rs Mute", "Bypass" })
    {
        setParameter (rig.processor, id, 1.0f);
        processCounted (rig, 1000, 5);
    }

    // Transport jumps: clear, fade in, empty block.
    rig.playHead.timeInSamples = 0;
    processCounted (rig, 1000, 3);
    rig.playHead.timeInSamples += 12345;
    processCounted (rig, 0);
    processCounted (rig, 1000, 3);
    rig.processor.setPlayHead (nullptr);
    processCounted (rig, 1000, 3);

    EXPECT_EQ (allocationsInside.load(), 0);
    EXPECT_EQ (locksInside.load(), 0);
}

TEST (AudioThread, UnusualHostCallsNeitherAllocateNorLock)
{
    ProcessorRig rig (48000.0, 512);
    rig.buffer.setSize (6, 8192);

    allocationsInside = 0;
    locksInside = 0;

    // Before activation, then blocks longer than prepared, the host's own
    // bypass switched both ways, odd and empty blocks, and after release.
    processCounted (rig, 512, 2);
    rig.prepare();
    processCounted (rig, 8192, 2);
    processCounted (rig, 3000, 3, true);
    processCounted (rig, 5000, 2);
    processCounted (rig, 512, 10, true);
    processCounted (rig, 512, 10);
    processCounted (rig, 0);
    processCounted (rig, 1);
    setParameter (rig.processor, "Bypass", 1.0f);
    processCounted (rig, 4097, 2);
    rig.processor.releaseResources();
    processCounted (rig, 512, 2, true);

    EXPECT_EQ (allocationsInside.load(), 0);
    EXPECT_EQ (locksInside.load(), 0);
}

TEST (AudioThread, TheCountersWork)
{
    // Guards against a test that passes because nothing is being counted.
    insideProcessBlock = true;
    auto* p = new int (3);
    insideProcessBlock = false;
    delete p;
    EXPECT_GE (allocationsInside.exchange (0), 1);

#if LUMENO_COUNT_MALLOC_AND_LOCKS
    insideProcessBlock = true;
    void* raw = std::malloc (16);
    juce::CriticalSection section;
    {
        const juce::ScopedLock lock (section);
    }
    insideProcessBlock = false;
    std::free (raw);
    EXPECT_GE (allocationsInside.exchange (0), 1);
    EXPECT_GE (locksInside.exchange (0), 1);
#endif
}
