#pragma once

#include "components/Random.h"

#include <cstdint>

// A fixed time of day that counts how often it is asked.
struct FixedClock {
    explicit FixedClock(std::uint32_t time)
    {
        Random::setClock([this, time] {
            ++reads;
            return time;
        });
    }
    ~FixedClock() { Random::setClock(nullptr); }

    int reads = 0;
};
