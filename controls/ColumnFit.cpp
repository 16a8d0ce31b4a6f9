#include "controls/ColumnFit.h"

#include <algorithm>

long long NarrowColumns(std::vector<int>& width, const std::vector<int>& floor, long long excess)
{
    long long room = 0;
    for (size_t c = 0; c < width.size(); ++c)
        room += std::max(0, width[c] - floor[c]);
    if (excess <= 0 || room <= 0)
        return std::max(0LL, excess);
    const long long take = std::min(excess, room);
    long long taken = 0;
    for (size_t c = 0; c < width.size(); ++c) {
        const long long own = std::max(0, width[c] - floor[c]);
        const long long share = own * take / room;
        width[c] -= int(share);
        taken += share;
    }
    // What the shares left by rounding down: one unit each from the columns
    // that still have room (each has, when not all room was taken).
    for (size_t c = 0; c < width.size() && taken < take; ++c)
        if (width[c] > floor[c]) {
            --width[c];
            ++taken;
        }
    return excess - taken;
}
