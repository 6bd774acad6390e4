#include "PulseLibrary.h"

#include <dlfcn.h>

namespace {

struct Opened {
    PulseLibrary functions;
    QString problem;
};

Opened open()
{
    Opened opened;
    // The library's major version, as every distribution installs it.
    void* const library = dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        opened.problem = QString::fromLocal8Bit(dlerror());
        return opened;
    }
    PulseLibrary& functions = opened.functions;
#define GUSHARIN_PULSE_FIND(name) \
    functions.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name)); \
    if (!functions.name) { \
        opened.problem = QStringLiteral("libpulse.so.0 has no " #name); \
        return opened; \
    }
    GUSHARIN_PULSE_FUNCTIONS(GUSHARIN_PULSE_FIND)
#undef GUSHARIN_PULSE_FIND
    // Kept open for the rest of the run: its threads may outlive any output.
    return opened;
}

} // namespace

const PulseLibrary* pulseLibrary(QString& problem)
{
    static const Opened opened = open();
    problem = opened.problem;
    return opened.problem.isEmpty() ? &opened.functions : nullptr;
}
