/*
 * Holds the installed host as a borrowed pointer and falls back to a lazily built DesktopHost
 * while it is null.
 */
#include "host/Host.h"

#include "host/DesktopHost.h"

namespace host {

namespace {

Host* installed = nullptr;

} // namespace

Host& Host::current()
{
    static DesktopHost fallback;
    return installed ? *installed : fallback;
}

void Host::install(Host* host)
{
    installed = host;
}

} // namespace host
