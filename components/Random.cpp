/*
 * Draws share one state: NextRandom steps it and scales the result, while ReseedRandom overwrites
 * it from a replaceable clock.
 */
#include "Random.h"

#include <QDateTime>
#include <QTime>

namespace Random {

namespace {

std::uint32_t state = 0;

std::uint32_t millisecondsOfDayUtc()
{
    return std::uint32_t(QDateTime::currentDateTimeUtc().time().msecsSinceStartOfDay());
}

Clock clock = millisecondsOfDayUtc;

} // namespace

std::uint32_t seed()
{
    return state;
}

void setSeed(std::uint32_t seed)
{
    state = seed;
}

void setClock(Clock replacement)
{
    // An empty replacement brings back the real clock.
    clock = replacement ? std::move(replacement) : Clock(millisecondsOfDayUtc);
}

std::uint32_t timeOfDay()
{
    return clock();
}

} // namespace Random

std::int32_t NextRandom(std::int32_t n)
{
    const std::uint32_t next = Random::seed() * 134775813u + 1u;
    Random::setSeed(next);
    // The product's high half falls in the range: next = 0x80000000 with n = 10 gives 5.
    return std::int32_t((std::uint64_t(next) * std::uint32_t(n)) >> 32);
}

void ReseedRandom()
{
    Random::setSeed(Random::timeOfDay());
}
