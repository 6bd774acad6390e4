#pragma once

// What a minimal program takes to read the whole screen, the floor that the
// desktop copy is measured against.
namespace ScreenCopyFloor {

// How it is read, for the report.
extern const char* const Name;
// Reads the screen once; milliseconds.
double milliseconds();

} // namespace ScreenCopyFloor
