// Memory running out in the front end or the libraries it draws with ends
// in the error stop with 203, the terminal back, rather than in an
// exception or a trap.
#include <glib.h>

#include <cstring>

#include "pc/runtime/runtime.h"
#include "session.h"

namespace {

// GLib reports an allocation it cannot make as a fatal error of its own
// domain, and then traps. A handler that does not return ends the process
// first.
void OnGLibError(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer data) {
    if (message != nullptr && std::strstr(message, "failed to allocate") != nullptr)
        RunError(HeapOverflow, "out of memory in the graphics library");
    g_log_default_handler(domain, level, message, data);
}

}  // namespace

void InstallMemoryStops() {
    StopWhenMemoryRunsOut();
    g_log_set_handler("GLib", static_cast<GLogLevelFlags>(G_LOG_LEVEL_ERROR | G_LOG_FLAG_FATAL), OnGLibError, nullptr);
}
