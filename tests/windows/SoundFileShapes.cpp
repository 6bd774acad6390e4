#include "tests/SoundFileShapes.h"

// Windows has neither FIFOs nor links to devices in a folder, and a file
// that forbids reading is still read by its owner. Its own shapes, devices
// and pipes reached by name and files held by another program, are
// tst_opened_file's.
bool SoundFileShapes::makeOfThisSystem(const QString&, Made)
{
    return false;
}

void SoundFileShapes::addRowsOfThisSystem() { }
