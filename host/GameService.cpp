/*
 * Keeps one process-wide game service in a function-local static, made as a NoGameService on first
 * use; setting null puts that default back, so current() has an object to return.
 */
#include "host/GameService.h"

namespace host {

namespace {

std::unique_ptr<GameService>& slot()
{
    static std::unique_ptr<GameService> service = std::make_unique<NoGameService>();
    return service;
}

} // namespace

GameService& GameService::current()
{
    return *slot();
}

void GameService::setCurrent(std::unique_ptr<GameService> service)
{
    slot() = service ? std::move(service) : std::make_unique<NoGameService>();
}

std::string NoGameService::vxPlayGameMessage(const std::string&)
{
    return "{\"ret_code\": \"50001\"}";
}

} // namespace host
