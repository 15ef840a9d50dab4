#pragma once
// A single-producer, single-consumer ring of float samples, free of locks: the
// main loop writes mixed frames, the sound card's thread reads them. Neither
// side ever waits for the other; a reader that finds too little gets what there
// is (the device fills the rest with silence).
#include <atomic>
#include <cstddef>
#include <vector>

namespace engine {

class AudioRingBuffer {
public:
    // Holds at least `capacity` samples (rounded up to a power of two).
    explicit AudioRingBuffer(size_t capacity);

    // Producer side. Writes up to `count` samples; returns how many fit.
    size_t Write(const float* samples, size_t count);
    // Consumer side. Reads up to `count` samples into `out`; returns how many there were.
    size_t Read(float* out, size_t count);

    // Either side: a snapshot, exact for the side that calls it in the direction it cares about.
    size_t size() const;
    size_t capacity() const { return data_.size(); }

private:
    std::vector<float> data_;
    size_t mask_;
    std::atomic<size_t> head_{0};  // next write, advanced by the producer
    std::atomic<size_t> tail_{0};  // next read, advanced by the consumer
};

}  // namespace engine
