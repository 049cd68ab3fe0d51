#include "frontend.h"

#include "scripted.h"

namespace {
FrontEnd Active{};
bool Attached = false;
}  // namespace

void AttachFrontEnd(const FrontEnd& frontEnd) {
    Active = frontEnd;
    Attached = true;
}

const FrontEnd& ActiveFrontEnd() {
    // Code run before any power-on (a unit test that forgot it) still gets a
    // front end that cannot hang: the scripted one.
    if (!Attached) ScriptedPowerOn();
    return Active;
}

bool InRetrace(int64_t now) {
    int64_t phase = now % RetracePeriodNs;
    if (phase < 0) phase += RetracePeriodNs;
    return phase < RetraceLengthNs;
}

int64_t RetraceStartAfter(int64_t now) {
    int64_t frame = now / RetracePeriodNs;
    return (frame + 1) * RetracePeriodNs;
}

int64_t NextRetraceEdge(int64_t now) {
    int64_t frameStart = (now / RetracePeriodNs) * RetracePeriodNs;
    if (now - frameStart < RetraceLengthNs) return frameStart + RetraceLengthNs;
    return frameStart + RetracePeriodNs;
}
