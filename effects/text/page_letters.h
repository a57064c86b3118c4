// The letters of the pager's current page (pager.h): each flies from its
// start state to its place at its own start time, and, when the page
// leaves, to its out-target while it spins, until it is removed. Every
// property approaches its target at a constant speed, clamped there.
#pragma once

#include <cstdint>

// Empties the letter list and builds the letters of `page`; returns their
// number.
int BuildPageLetters(int page);

// Gives every letter its out-targets and its out start time.
void StartPageOut();

// Moves the page's letters, appends them to the letter batch, and moves
// the pager on from "in" to "shown" and from "out" to "gap".
void UpdatePageLetters(uint32_t now_ms, float speed_factor);
