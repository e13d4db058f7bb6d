// The game-service daemon's connection to the broker: subscribes to every
// player's commands and the guests' token requests, hands them to
// GameServiceLogic, and reconnects by itself. Its session outlives a
// restart, so commands sent meanwhile wait in the broker.
#pragma once

#include "host/ServiceAddress.h"
#include "host/ServiceTopics.h"
#include "server/service/GameServiceLogic.h"

#include <atomic>
#include <string>

namespace service {

struct DaemonSettings
{
    ServiceAddress broker;
    std::string caFile;                                   // for mqtts://; empty: the system's CAs
    std::string instance = "1";                           // instances on one broker need different names
    std::string partitions = std::string(ALL_PARTITIONS); // the players' partitions this instance serves
    ServiceOptions options;
};

// Runs until `stop` is set; returns a process exit code.
int runDaemon(const DaemonSettings& settings, Storage& storage, const std::atomic<bool>& stop);

} // namespace service
