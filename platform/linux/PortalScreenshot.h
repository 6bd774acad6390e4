#pragma once

#include "platform/Screen.h"

#include <chrono>

// Reads the parts through the desktop portal's screenshot service, the one
// way an ordinary program may read the screen on Wayland: one picture of the
// whole desktop, cut into the parts. Events run while the desktop answers,
// for `patience` at the most. The service writes the picture to a file,
// which is deleted the moment it has been read, whatever comes of it; no
// other file is touched.
std::vector<ScreenRead> readScreenThroughPortal(
    const std::vector<ScreenPart>& parts, std::chrono::milliseconds patience = std::chrono::seconds(10));

// The part of a picture of the whole desktop (`desktop`, in logical
// coordinates) that lies under `area`, at the picture's own scale.
QImage cropToArea(const QImage& picture, const QRect& desktop, const QRect& area);
