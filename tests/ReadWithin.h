#pragma once

#include "sound/SoundFile.h"

#include <QString>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

// What the sound reader made of a file.
struct Read {
    bool done = false;
    QString problem;
    WaveSamples samples;
};

// Reads `path` on a thread of its own, as the player does, and gives up
// waiting for it after a few seconds: a reader that hangs fails the row
// instead of the whole suite.
inline Read readWithin(const QString& path)
{
    auto promise = std::make_shared<std::promise<Read>>();
    std::future<Read> answer = promise->get_future();
    std::thread([promise, path] {
        Read read { true, {}, {} };
        read.problem = readSoundFile(path, read.samples);
        promise->set_value(std::move(read));
    }).detach();
    if (answer.wait_for(std::chrono::seconds(5)) != std::future_status::ready)
        return {};
    return answer.get();
}
