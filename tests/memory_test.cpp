// The heap in use stays flat across thousands of frames drawn in a real context.
#include <gtest/gtest.h>

#include <malloc.h>

#include <string>

#include "gl_window.h"
#include "rendering.h"
#include "toolkit.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool heapIsGlibcs = false;  // the sanitizer's allocator stands in for glibc's
#else
constexpr bool heapIsGlibcs = true;
#endif

// Mesa fills its caches over the first thousand frames or so; after that the heap is flat but for
// a 64 KiB buffer that it takes and gives back now and then.
constexpr int warmUpFrames = 2000;
constexpr int measuredFrames = 10000;
// Twice the driver's passing 64 KiB, and well below what a quadric kept every frame adds up to
// (over 300 KiB, less that 64 KiB should the driver give it back meanwhile).
constexpr size_t heapBound = size_t{128} * 1024;

// Read with the driver idle: a frame still being rasterised holds memory it is about to give back.
// Blocks the allocator maps on their own count too: whether one of the driver's large buffers
// is mapped or carved from the heap depends on glibc's moving mmap threshold, so on which large
// blocks happened to be freed first; counting the heap alone made a 1 MiB buffer come and go.
size_t heapInUse()
{
    glFinish();
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
}

template <typename Work> size_t growthOver(int count, Work work)
{
    const size_t before = heapInUse();
    for (int i = 0; i < count; ++i) {
        work();
    }
    const size_t after = heapInUse();
    return after > before ? after - before : 0;
}

class MemoryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { openWindow(32, 32); }

    void SetUp() override
    {
        if (!heapIsGlibcs) {
            GTEST_SKIP() << "heap figures come from glibc's allocator, not used in this build";
        }
        reshape(32, 32);
        for (int i = 0; i < warmUpFrames; ++i) {
            display();
        }
    }
};

TEST_F(MemoryTest, TenThousandFramesLeaveTheHeapFlat)
{
    const size_t growth = growthOver(measuredFrames, [] {
        display();
        runEventLoopOnce();
    });
    RecordProperty("heapGrowthBytes", std::to_string(growth));
    EXPECT_LT(growth, heapBound) << growth << " bytes more in use after " << measuredFrames
                                 << " frames";
}

// The same measure over frames that each keep one quadric: the bound is tight enough to see it.
TEST_F(MemoryTest, OneUnfreedQuadricAFrameShowsAtOnce)
{
    const size_t growth = growthOver(measuredFrames, [] {
        display();
        gluNewQuadric();
    });
    RecordProperty("heapGrowthBytes", std::to_string(growth));
    EXPECT_GT(growth, heapBound) << "a quadric kept every frame went unseen";
}

}  // namespace
