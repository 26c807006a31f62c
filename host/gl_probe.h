// Whether OpenGL on this display would be drawn by the processor (Mesa's
// llvmpipe and the like, as on a virtual frame buffer), learnt without
// loading the driver into this process: a copy of the program opens a GL
// context on the same display and names its renderer. A software driver,
// once loaded, keeps its threads and some 70 MB for the life of the process
// even after its renderer is dropped.
#pragma once

namespace host {

enum class GlDrawer { Unknown, Chip, Software };

// Starts the look on the display of SDL's current video driver; it runs
// beside the caller until glDrawer() asks for its answer.
void startGlProbe();
// The answer, waited for (a few seconds at most; Unknown when the copy could
// not tell). The same answer for the rest of the process.
GlDrawer glDrawer();
// Whether a GL renderer's name is one of a driver that draws in software.
bool isSoftwareGlRenderer(const char* name);

}  // namespace host
