/*
 * Makes the object the current host, logs the calls it gets in public lists for a test to read,
 * and at the end puts the earlier host back.
 */
#include "host/RecordingHost.h"

#include "host/GameService.h"

namespace host {

// Reads the earlier host before install() replaces it; nested recorders must therefore end in
// reverse order.
RecordingHost::RecordingHost() : m_previous(&Host::current())
{
    Host::install(this);
}

RecordingHost::~RecordingHost()
{
    Host::install(m_previous);
}

std::vector<std::string> RecordingHost::eventItems() const
{
    std::vector<std::string> items;
    for (const Event& event : events)
        items.push_back(event.item);
    return items;
}

int RecordingHost::showBanner(int mode)
{
    banners.push_back(mode);
    return 0;
}

void RecordingHost::trackEvent(const std::string& screen, const std::string& area, const std::string& action,
                               const std::string& item, int64_t value)
{
    events.push_back({screen, area, action, item, value});
}

std::string RecordingHost::gameServiceMessage(const std::string& command)
{
    // Kept first, so the reply function already finds this command in the list.
    gameCommands.push_back(command);
    return gameServiceReply ? gameServiceReply(command) : NoGameService::NO_SERVICE_REPLY;
}

} // namespace host
