#pragma once
// Narrowing columns to fit a width: the one rule the printed table and the
// report panel share. What is too wide is taken from the columns in
// proportion to the room each has above its floor, never below it.

#include <vector>

// Takes up to excess from the widths, from each in proportion to its room
// above its floor (a width already at or below its floor gives nothing);
// returns what could not be taken.
long long NarrowColumns(std::vector<int>& width, const std::vector<int>& floor, long long excess);
