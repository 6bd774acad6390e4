#pragma once

#include <cstdint>
#include <functional>

// The program's random source: a 32-bit linear congruential generator that
// starts from 0 and is seeded only from the clock, on demand.
namespace Random {

// Milliseconds since midnight, UTC.
using Clock = std::function<std::uint32_t()>;

std::uint32_t seed();
void setSeed(std::uint32_t seed);
// Replaces the time of day the source is reseeded from (tests fix it).
void setClock(Clock clock);
std::uint32_t timeOfDay();

} // namespace Random

// A number in 0 … n − 1 (0 for n = 0); the seed advances in every case.
std::int32_t NextRandom(std::int32_t n);
// Seeds the source from the time of day.
void ReseedRandom();
