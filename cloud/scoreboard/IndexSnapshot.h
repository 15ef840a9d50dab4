#pragma once
// One version of the scoreboard in memory. Once published it never changes:
// readers keep it through a shared pointer for as long as they answer from it,
// while the writer builds the next version, which shares every block of rows
// the change did not touch. So a reader never waits for a writer, and never
// sees half of a change.
//
// A row is 24 bytes and each child appears twice (in rank order and in an
// order by key, to find a child's rank from its key), plus its key once in an
// append-only arena: about 80 bytes per child.
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cloud/tree/ValueOrder.h"

namespace cloud {

// Text that never moves once written, so rows can point at it from any
// version: each item is a 4-byte length and then its bytes. Only the writer
// appends; readers only follow pointers found in a published version.
class KeyArena {
public:
    const char* Add(std::string_view s);
    size_t Bytes() const { return bytes_; }

private:
    static constexpr size_t kChunk = 1 << 20;
    std::vector<std::unique_ptr<char[]>> chunks_;
    size_t left_ = 0;
    char* next_ = nullptr;
    size_t bytes_ = 0;
};

inline std::string_view ArenaText(const char* p) {
    uint32_t n;
    std::memcpy(&n, p, sizeof n);
    return {p + sizeof n, n};
}

struct IndexRow {
    const char* key = nullptr;  // arena text: the child's key
    union {
        double num;       // OrderClass::Number
        const char* str;  // OrderClass::String: arena text
    } v{0.0};
    uint8_t cls = 0;       // an OrderClass
    uint32_t keyHash = 0;  // of the key, so the key order mostly compares without reading the arena
};
static_assert(sizeof(IndexRow) == 24);

uint32_t HashKey(std::string_view key);

bool RowOrderLess(const IndexRow& a, const IndexRow& b);
// By key hash, then key: an order only for finding a child by its key.
bool RowKeyLess(const IndexRow& a, const IndexRow& b);

// Rows sorted by `Less`, in blocks of a few hundred shared between versions.
template <bool (*Less)(const IndexRow&, const IndexRow&)>
class RowBlocks {
public:
    size_t Size() const { return size_; }

    void Assign(const std::vector<IndexRow>& sorted);
    // The equal row (same child), or null.
    const IndexRow* Find(const IndexRow& probe) const;
    // Ascending rank of the equal row.
    std::optional<size_t> RankOf(const IndexRow& probe) const;
    // Up to `n` rows from the highest down.
    std::vector<IndexRow> Highest(size_t n) const;

    // Changes, on a version not yet published; Reindex() before publishing.
    void Insert(const IndexRow& r);
    bool Erase(const IndexRow& probe);
    void Replace(const IndexRow& r);  // the equal row becomes `r`
    void Reindex();

    size_t MemoryBytes() const;
    template <class F>
    void ForEach(F f) const {
        for (const auto& b : blocks_)
            for (const auto& r : *b) f(r);
    }

private:
    using Block = std::vector<IndexRow>;
    static constexpr size_t kBlock = 512;
    size_t BlockFor(const IndexRow& probe) const;
    Block& Writable(size_t b);

    std::vector<std::shared_ptr<Block>> blocks_;
    std::vector<size_t> before_;  // rows in the blocks before each block
    size_t size_ = 0;
};

// Where the change log stood when a version was made, to tell cheaply whether
// the store has changes this version lacks.
struct LogMark {
    int64_t maxSeq = 0;
    int64_t horizon = 0;  // replay reads every entry at or past this point
    int64_t window = 0;   // entries at or past `horizon` when the version was made
};

struct IndexSnapshot {
    // The sort value of one child, as the store keeps it.
    struct Entry {
        int cls;
        double num;
        std::string str;
        bool operator==(const Entry&) const = default;
    };

    RowBlocks<RowOrderLess> byOrder;
    RowBlocks<RowKeyLess> byKey;
    std::shared_ptr<KeyArena> arena = std::make_shared<KeyArena>();
    size_t deadBytes = 0;  // arena text no row points at any more
    LogMark mark;
    // The store's notices heard before the replay that made it began: while
    // the count is the same, nothing was committed to the log since.
    std::optional<uint64_t> heard;
    uint64_t replayNo = 0;  // which replay made it; later replays have higher numbers
    // The version this one was replayed from (0 after a load from scratch) and
    // every child the log named in between, whether or not its row moved:
    // what a cache of anything about those children must forget.
    uint64_t basedOn = 0;
    std::vector<std::string> touched;
    std::vector<int64_t> resetsSeen;  // log entries that reset the whole index, already applied

    // Loading a new version: children in any order, each once, then Seal().
    void Append(std::string_view key, const Entry& e);

    // On a version not yet published: `key` gets `e`, or leaves when nullopt.
    void Set(std::string_view key, const std::optional<Entry>& e);
    // Before publishing: sorts what was appended, recounts ranks, and moves
    // to a fresh arena when most of the old one is dead text.
    void Seal();

    size_t Count() const { return byOrder.Size(); }
    // 1 is the highest.
    std::optional<int64_t> PositionOf(std::string_view key) const;
    std::vector<std::string> Top(size_t n) const;
    size_t MemoryBytes() const;

private:
    IndexRow MakeRow(const char* key, const Entry& e);
    void SortAndAssign(std::vector<IndexRow> rows);
    std::vector<IndexRow> appended_;
};

}  // namespace cloud
