// The lock-free ring between the main loop and the sound card's thread.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/engine/audio/AudioRingBuffer.h"

using engine::AudioRingBuffer;

// Checks the ring from both sides: one test fixes the counts that Write and Read return when space
// or data runs short, and the other passes a long run of numbers from a producer thread to a
// reader and checks that they arrive in order.
TEST(AudioRingBuffer, WritesWhatFitsAndReadsWhatThereIs) {
    AudioRingBuffer ring(6);
    EXPECT_EQ(ring.capacity(), 8u);
    const float in[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    float out[10] = {};
    EXPECT_EQ(ring.Write(in, 5), 5u);
    EXPECT_EQ(ring.Read(out, 3), 3u);
    // Two samples are left after the read, so these five make 7 of 8.
    EXPECT_EQ(ring.Write(in + 5, 5), 5u) << "wraps around the end";
    EXPECT_EQ(ring.Write(in, 5), 1u) << "full: only one more fits";
    EXPECT_EQ(ring.size(), 8u);
    EXPECT_EQ(ring.Read(out, 10), 8u);
    const float expected[8] = {3, 4, 5, 6, 7, 8, 9, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], expected[i]) << i;
    EXPECT_EQ(ring.Read(out, 10), 0u);
}

TEST(AudioRingBuffer, KeepsOrderAcrossThreads) {
    AudioRingBuffer ring(1024);
    // A float holds whole numbers exactly up to 2^24, so values below 2^20 stay distinct.
    constexpr int kTotal = 1 << 20;
    std::thread producer([&] {
        std::vector<float> block(300);
        int next = 0;
        while (next < kTotal) {
            size_t n = 0;
            for (; n < block.size() && next + static_cast<int>(n) < kTotal; ++n)
                block[n] = static_cast<float>(next + static_cast<int>(n));
            size_t written = 0;
            while (written < n) written += ring.Write(block.data() + written, n - written);
            next += static_cast<int>(n);
        }
    });
    // Reads of 257 against writes of 300 keep the two sides from lining up.
    std::vector<float> got(257);
    int expected = 0;
    bool ordered = true;
    while (expected < kTotal) {
        const size_t n = ring.Read(got.data(), got.size());
        for (size_t i = 0; i < n; ++i) ordered = ordered && got[i] == static_cast<float>(expected++);
    }
    producer.join();
    EXPECT_TRUE(ordered);
}
