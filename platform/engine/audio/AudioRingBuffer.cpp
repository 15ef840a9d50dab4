/*
 * Copies samples through a power-of-two buffer with two counters that only grow and are masked
 * into an index. Each side copies first and then publishes its own counter with release; the other
 * side loads it with acquire, so neither touches samples still in use.
 */
#include "platform/engine/audio/AudioRingBuffer.h"

#include <algorithm>
#include <cstring>

namespace engine {
namespace {
size_t RoundUpPow2(size_t n) {
    size_t p = 1;
    while (p < n) p <<= 1;
    return p;
}
}  // namespace

AudioRingBuffer::AudioRingBuffer(size_t capacity) : data_(RoundUpPow2(std::max<size_t>(capacity, 2))) {
    mask_ = data_.size() - 1;
}

size_t AudioRingBuffer::size() const {
    return head_.load(std::memory_order_acquire) - tail_.load(std::memory_order_acquire);
}

size_t AudioRingBuffer::Write(const float* samples, size_t count) {
    const size_t head = head_.load(std::memory_order_relaxed);
    const size_t tail = tail_.load(std::memory_order_acquire);
    const size_t n = std::min(count, data_.size() - (head - tail));
    if (n == 0) return 0;
    const size_t at = head & mask_;
    // The copy splits at the end of the buffer. With capacity 8, head 14, tail 12 and 5 samples,
    // two go to slots 6 and 7 and three to slots 0 to 2.
    const size_t first = std::min(n, data_.size() - at);
    std::memcpy(data_.data() + at, samples, first * sizeof(float));
    std::memcpy(data_.data(), samples + first, (n - first) * sizeof(float));
    head_.store(head + n, std::memory_order_release);
    return n;
}

size_t AudioRingBuffer::Read(float* out, size_t count) {
    const size_t tail = tail_.load(std::memory_order_relaxed);
    const size_t head = head_.load(std::memory_order_acquire);
    const size_t n = std::min(count, head - tail);
    if (n == 0) return 0;
    const size_t at = tail & mask_;
    const size_t first = std::min(n, data_.size() - at);
    std::memcpy(out, data_.data() + at, first * sizeof(float));
    std::memcpy(out + first, data_.data(), (n - first) * sizeof(float));
    tail_.store(tail + n, std::memory_order_release);
    return n;
}

}  // namespace engine
