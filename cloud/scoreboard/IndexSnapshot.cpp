/*
 * Holds the rows of a scoreboard index in two sorted orders, by value for ranks and by key hash
 * for lookups, with both orders pointing at texts in one arena. A full load goes through Append
 * and is sorted in Seal; later changes go through Set, which finds the old row by key and then
 * updates both orders. Rows live in shared blocks, so a new version copies only the blocks it
 * changes. Seal must follow a batch of changes, because ranks rely on the running counts it
 * rebuilds.
 */
#include "cloud/scoreboard/IndexSnapshot.h"

#include <algorithm>
#include <thread>

namespace cloud {

// Stores a 4-byte length and then the bytes, and returns the address of the length: `abc` takes 7
// bytes. The next text follows without padding, so lengths are copied with memcpy because they may
// be unaligned. A text that does not fit leaves the rest of the current chunk unused.
const char* KeyArena::Add(std::string_view s) {
    const size_t need = sizeof(uint32_t) + s.size();
    if (need > left_) {
        // A text bigger than a chunk gets a chunk of its own.
        const size_t size = std::max(kChunk, need);
        chunks_.push_back(std::make_unique<char[]>(size));
        next_ = chunks_.back().get();
        left_ = size;
        bytes_ += size;
    }
    char* at = next_;
    const auto n = static_cast<uint32_t>(s.size());
    std::memcpy(at, &n, sizeof n);
    if (!s.empty()) std::memcpy(at + sizeof n, s.data(), s.size());
    next_ += need;
    left_ -= need;
    return at;
}

// Compares class, then value, then key, so rows of equal value still have a definite place. An
// exact search therefore needs the row's stored value, not just its key.
bool RowOrderLess(const IndexRow& a, const IndexRow& b) {
    if (a.cls != b.cls) return a.cls < b.cls;
    if (a.cls == static_cast<uint8_t>(OrderClass::Number) && a.v.num != b.v.num) return a.v.num < b.v.num;
    if (a.cls == static_cast<uint8_t>(OrderClass::String)) {
        auto sa = ArenaText(a.v.str), sb = ArenaText(b.v.str);
        if (sa != sb) return sa < sb;
    }
    return KeyLess(ArenaText(a.key), ArenaText(b.key));
}

uint32_t HashKey(std::string_view key) {
    uint32_t h = 2166136261u;  // FNV-1a
    for (unsigned char c : key) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// Two integers settle the comparison unless the hashes are equal; the order is thus not
// alphabetical and serves to find a key, not to list keys.
bool RowKeyLess(const IndexRow& a, const IndexRow& b) {
    if (a.keyHash != b.keyHash) return a.keyHash < b.keyHash;
    return ArenaText(a.key) < ArenaText(b.key);
}

// ---- RowBlocks

template <bool (*Less)(const IndexRow&, const IndexRow&)>
void RowBlocks<Less>::Assign(const std::vector<IndexRow>& sorted) {
    blocks_.clear();
    for (size_t i = 0; i < sorted.size(); i += kBlock) {
        const size_t end = std::min(sorted.size(), i + kBlock);
        blocks_.push_back(std::make_shared<Block>(sorted.begin() + static_cast<ptrdiff_t>(i),
                                                  sorted.begin() + static_cast<ptrdiff_t>(end)));
    }
    Reindex();
}

template <bool (*Less)(const IndexRow&, const IndexRow&)>
size_t RowBlocks<Less>::BlockFor(const IndexRow& probe) const {
    // The first block whose last row is not below the probe; the last block
    // when the probe is above them all.
    size_t lo = 0, hi = blocks_.size();
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        // Calls back() on each block it probes, so no block may be empty; Erase removes one that
        // loses its last row.
        if (Less(blocks_[mid]->back(), probe)) lo = mid + 1;
        else hi = mid;
    }
    return std::min(lo, blocks_.empty() ? 0 : blocks_.size() - 1);
}

template <bool (*Less)(const IndexRow&, const IndexRow&)>
const IndexRow* RowBlocks<Less>::Find(const IndexRow& probe) const {
    if (blocks_.empty()) return nullptr;
    const Block& b = *blocks_[BlockFor(probe)];
    auto it = std::lower_bound(b.begin(), b.end(), probe, Less);
    if (it == b.end() || Less(probe, *it)) return nullptr;
    return &*it;
}

template <bool (*Less)(const IndexRow&, const IndexRow&)>
std::optional<size_t> RowBlocks<Less>::RankOf(const IndexRow& probe) const {
    if (blocks_.empty()) return std::nullopt;
    const size_t bi = BlockFor(probe);
    const Block& b = *blocks_[bi];
    auto it = std::lower_bound(b.begin(), b.end(), probe, Less);
    if (it == b.end() || Less(probe, *it)) return std::nullopt;
    // Valid only after Reindex: with blocks of 3 and 2 rows, the second row of the second block
    // has rank 3 + 1 = 4.
    return before_[bi] + static_cast<size_t>(it - b.begin());
}

template <bool (*Less)(const IndexRow&, const IndexRow&)>
std::vector<IndexRow> RowBlocks<Less>::Highest(size_t n) const {
    std::vector<IndexRow> out;
    out.reserve(std::min(n, size_));
    for (size_t bi = blocks_.size(); bi-- > 0 && out.size() < n;) {
        const Block& b = *blocks_[bi];
        for (size_t i = b.size(); i-- > 0 && out.size() < n;) out.push_back(b[i]);
    }
    return out;
}

template <bool (*Less)(const IndexRow&, const IndexRow&)>
typename RowBlocks<Less>::Block& RowBlocks<Less>::Writable(size_t bi) {
    // A block only this unpublished version holds can change in place; one a
    // published version shares is copied first.
    auto& p = blocks_[bi];
    if (p.use_count() != 1) p = std::make_shared<Block>(*p);
    return *p;
}

template <bool (*Less)(const IndexRow&, const IndexRow&)>
void RowBlocks<Less>::Insert(const IndexRow& r) {
    ++size_;
    if (blocks_.empty()) {
        blocks_.push_back(std::make_shared<Block>(1, r));
        return;
    }
    const size_t bi = BlockFor(r);
    Block& b = Writable(bi);
    b.insert(std::upper_bound(b.begin(), b.end(), r, Less), r);
    // Splits into two halves of kBlock rows, so inserts around one spot do not make a block, and
    // with it the cost of copying it, grow without end.
    if (b.size() >= 2 * kBlock) {
        auto upper = std::make_shared<Block>(b.begin() + static_cast<ptrdiff_t>(kBlock), b.end());
        b.resize(kBlock);
        b.shrink_to_fit();
        blocks_.insert(blocks_.begin() + static_cast<ptrdiff_t>(bi) + 1, std::move(upper));
    }
}

template <bool (*Less)(const IndexRow&, const IndexRow&)>
bool RowBlocks<Less>::Erase(const IndexRow& probe) {
    if (blocks_.empty()) return false;
    const size_t bi = BlockFor(probe);
    {
        // Looks before Writable, so a miss copies no block; afterwards the row is searched again,
        // because a copied block has other iterators.
        const Block& b = *blocks_[bi];
        auto it = std::lower_bound(b.begin(), b.end(), probe, Less);
        if (it == b.end() || Less(probe, *it)) return false;
    }
    Block& b = Writable(bi);
    b.erase(std::lower_bound(b.begin(), b.end(), probe, Less));
    if (b.empty()) blocks_.erase(blocks_.begin() + static_cast<ptrdiff_t>(bi));
    --size_;
    return true;
}

// Overwrites the row that compares equal, which must exist. In key order this holds when only the
// value changed.
template <bool (*Less)(const IndexRow&, const IndexRow&)>
void RowBlocks<Less>::Replace(const IndexRow& r) {
    const size_t bi = BlockFor(r);
    Block& b = Writable(bi);
    *std::lower_bound(b.begin(), b.end(), r, Less) = r;
}

template <bool (*Less)(const IndexRow&, const IndexRow&)>
void RowBlocks<Less>::Reindex() {
    // Blocks of 3, 2 and 4 rows give before_ 0, 3, 5 and size_ 9.
    before_.resize(blocks_.size());
    size_t n = 0;
    for (size_t i = 0; i < blocks_.size(); ++i) {
        before_[i] = n;
        n += blocks_[i]->size();
    }
    size_ = n;
}

template <bool (*Less)(const IndexRow&, const IndexRow&)>
size_t RowBlocks<Less>::MemoryBytes() const {
    size_t n = blocks_.capacity() * sizeof(blocks_[0]) + before_.capacity() * sizeof(size_t);
    for (const auto& b : blocks_) n += b->capacity() * sizeof(IndexRow) + sizeof(Block) + 16;
    return n;
}

// The member bodies are defined in this source file, so a further order needs its own line here.
template class RowBlocks<RowOrderLess>;
template class RowBlocks<RowKeyLess>;

// ---- IndexSnapshot

namespace {

// A row to search with: its key text laid out as the arena lays it out.
struct Probe {
    // row.key points into this text, so a Probe must stay where it was made: a copied or moved one
    // could still point into the other's buffer. Just the key and its hash are set, which suits a
    // search in byKey and not in byOrder.
    std::string text;
    IndexRow row;
    explicit Probe(std::string_view key) {
        const auto n = static_cast<uint32_t>(key.size());
        text.assign(reinterpret_cast<const char*>(&n), sizeof n);
        text.append(key);
        row.key = text.data();
        row.keyHash = HashKey(key);
    }
};

size_t TextBytes(const char* p) { return sizeof(uint32_t) + ArenaText(p).size(); }

}  // namespace

IndexRow IndexSnapshot::MakeRow(const char* key, const Entry& e) {
    IndexRow r;
    r.key = key;
    r.keyHash = HashKey(ArenaText(key));
    r.cls = static_cast<uint8_t>(e.cls);
    if (e.cls == static_cast<int>(OrderClass::Number)) r.v.num = e.num;
    else if (e.cls == static_cast<int>(OrderClass::String)) r.v.str = arena->Add(e.str);
    return r;
}

// Leaves both orders untouched until Seal, and does not look for an earlier row of the same key,
// so each key must come once.
void IndexSnapshot::Append(std::string_view key, const Entry& e) {
    appended_.push_back(MakeRow(arena->Add(key), e));
}

namespace {

// Sorts `rows` in `parts` slices at once and merges them pairwise, the
// merges of one round at once too.
void ParallelSort(std::vector<IndexRow>& rows, bool (*less)(const IndexRow&, const IndexRow&), size_t parts) {
    if (parts < 2 || rows.size() < 65536) {
        std::sort(rows.begin(), rows.end(), less);
        return;
    }
    std::vector<ptrdiff_t> at(parts + 1);
    for (size_t i = 0; i <= parts; ++i) at[i] = static_cast<ptrdiff_t>(rows.size() * i / parts);
    const auto begin = rows.begin();
    std::vector<std::thread> work;
    for (size_t i = 0; i < parts; ++i)
        work.emplace_back([&, i] { std::sort(begin + at[i], begin + at[i + 1], less); });
    for (auto& t : work) t.join();
    // With 100000 rows in 3 parts the bounds are 0, 33333, 66666 and 100000. Round one merges
    // slices 0 and 1 and leaves slice 2 alone; round two, at width 2, merges that pair with slice
    // 2.
    for (size_t width = 1; width < parts; width *= 2) {
        work.clear();
        for (size_t i = 0; i + width < parts; i += 2 * width) {
            const size_t end = std::min(parts, i + 2 * width);
            work.emplace_back([&, i, width, end] { std::inplace_merge(begin + at[i], begin + at[i + width], begin + at[end], less); });
        }
        for (auto& t : work) t.join();
    }
}

}  // namespace

void IndexSnapshot::SortAndAssign(std::vector<IndexRow> rows) {
    // The two orders sort apart and each in slices at once: a million
    // children sort in a fraction of the time of one sort after the other.
    const size_t parts = std::clamp<size_t>(std::thread::hardware_concurrency() / 4, 1, 4);
    std::vector<IndexRow> byKeyRows = rows;
    std::thread keys([&] { ParallelSort(byKeyRows, RowKeyLess, parts); });
    ParallelSort(rows, RowOrderLess, parts);
    keys.join();
    std::thread keyBlocks([&] { byKey.Assign(byKeyRows); });
    byOrder.Assign(rows);
    keyBlocks.join();
}

void IndexSnapshot::Set(std::string_view key, const std::optional<Entry>& e) {
    Probe probe(key);
    const IndexRow* found = byKey.Find(probe.row);
    std::optional<IndexRow> old;
    // Copied out, because Erase and Replace below may change or free what `found` points to.
    if (found) old = *found;
    // Replays read some entries again (and a log names a child however little
    // changed): an unchanged row costs no copied block.
    if (old && e && old->cls == e->cls) {
        const auto cls = static_cast<OrderClass>(e->cls);
        // For the remaining classes the row holds no value, so the same class already means no
        // change.
        if ((cls == OrderClass::Number && old->v.num == e->num) ||
            (cls == OrderClass::String && ArenaText(old->v.str) == e->str) ||
            (cls != OrderClass::Number && cls != OrderClass::String))
            return;
    }
    if (old) {
        // Erased by the old value, which decides where the row stands in this order; the key order
        // does not depend on the value, so its row is overwritten in place below.
        byOrder.Erase(*old);
        if (old->cls == static_cast<uint8_t>(OrderClass::String)) deadBytes += TextBytes(old->v.str);
    }
    if (!e) {
        if (old) {
            byKey.Erase(*old);
            deadBytes += TextBytes(old->key);
        }
        return;
    }
    IndexRow row = MakeRow(old ? old->key : arena->Add(key), *e);
    byOrder.Insert(row);
    if (old) byKey.Replace(row);
    else byKey.Insert(row);
}

void IndexSnapshot::Seal() {
    if (!appended_.empty()) {
        // Appended rows become the whole content, since Assign replaces the blocks: load first,
        // and use Set after Seal.
        SortAndAssign(std::move(appended_));
        appended_.clear();
    }
    byOrder.Reindex();
    byKey.Reindex();
    // Keys of children that left and old string values stay in the arena
    // until there is more of them than of live text.
    if (deadBytes > (16u << 20) && deadBytes > arena->Bytes() / 2) {
        // An arena of 40 MiB with 17 MiB dead is left alone, as half of it is 20; one of 30 MiB
        // with 17 dead is rebuilt. The old arena is held until the texts are copied, because the
        // rows point into it.
        auto fresh = std::make_shared<KeyArena>();
        std::vector<IndexRow> rows;
        rows.reserve(byOrder.Size());
        byOrder.ForEach([&](const IndexRow& r) {
            IndexRow copy = r;
            copy.key = fresh->Add(ArenaText(r.key));
            if (r.cls == static_cast<uint8_t>(OrderClass::String)) copy.v.str = fresh->Add(ArenaText(r.v.str));
            rows.push_back(copy);
        });
        arena = std::move(fresh);
        deadBytes = 0;
        // Already in rank order: only the key order needs sorting.
        byOrder.Assign(rows);
        std::sort(rows.begin(), rows.end(), RowKeyLess);
        byKey.Assign(rows);
    }
}

std::optional<int64_t> IndexSnapshot::PositionOf(std::string_view key) const {
    Probe probe(key);
    const IndexRow* row = byKey.Find(probe.row);
    if (!row) return std::nullopt;
    auto rank = byOrder.RankOf(*row);
    if (!rank) return std::nullopt;
    // The top row has rank size - 1 and so position 1: of 5 rows, rank 4 gives 1 and rank 0 gives
    // 5.
    return static_cast<int64_t>(byOrder.Size() - *rank);
}

std::vector<std::string> IndexSnapshot::Top(size_t n) const {
    std::vector<std::string> keys;
    for (const auto& r : byOrder.Highest(n)) keys.emplace_back(ArenaText(r.key));
    return keys;
}

size_t IndexSnapshot::MemoryBytes() const {
    return byOrder.MemoryBytes() + byKey.MemoryBytes() + arena->Bytes() + sizeof(*this);
}

}  // namespace cloud
