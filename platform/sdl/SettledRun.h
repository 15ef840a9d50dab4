#pragma once
// How many calls at the front of this frame's list have looked the same for
// `frames` frames in a row: the part a kept picture may stand for. Only an
// unbroken run from the front counts, since a changed call would be drawn
// over by everything kept after it.
#include <cstddef>
#include <vector>

namespace sdl {

template <class Call>
size_t SettledRun(const std::vector<Call>& now, std::vector<Call>& last, std::vector<int>& sameFor, int frames) {
    sameFor.resize(now.size(), 0);
    size_t settled = 0;
    bool run = true;
    for (size_t i = 0; i < now.size(); ++i) {
        const bool same = i < last.size() && now[i] == last[i];
        sameFor[i] = same ? sameFor[i] + 1 : 0;
        run = run && sameFor[i] >= frames;
        if (run) settled = i + 1;
    }
    last = now;
    return settled;
}

}  // namespace sdl
