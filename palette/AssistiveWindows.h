#pragma once

// Tells assistive technology that the palette and the surface are windows
// (frames on AT-SPI): Qt tells a plain widget as a filler even where it is a
// window of its own. Once, before either is first asked for.
void tellPaletteAndSurfaceAsWindows();
