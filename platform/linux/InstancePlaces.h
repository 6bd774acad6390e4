#pragma once

#include "platform/SingleInstance.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The two ways a first start holds its place on Linux, each behind the same
// promise: this start's outcome, and the place it holds when it is the first.
using ForwardAsked = std::function<void(const WindowManager::UserStart&)>;

struct Claim {
    SingleInstance::Start start;
    std::unique_ptr<SingleInstance::Place> place;
};

// A name on the session bus for the program `name` on the display `key`.
// Nothing when there is no session bus or it gives no names.
std::optional<Claim> claimOnSessionBus(const QString& name, const QString& key,
    const WindowManager::UserStart& start, ForwardAsked forwardAsked);

// A lock and a socket named `key` in the program's folder of the runtime
// folder. Nothing when there is no runtime folder of the user's own.
std::optional<Claim> claimInRuntimeFolder(const QString& folderName, const QString& key,
    const WindowManager::UserStart& start, ForwardAsked forwardAsked);

// What a later start handed on, as far as it can be taken: longer tokens
// than any desktop makes are left out.
WindowManager::UserStart handedOn(const QByteArray& startupId, const QByteArray& activationToken);
