/*
 * Keeps one replaceable scene factory per launch screen in function-local statics, created on
 * first use, and runs them on request.
 */
#include "app/AppScenes.h"

AppScenes::Factory& AppScenes::logo()
{
    static Factory factory;
    return factory;
}

AppScenes::Factory& AppScenes::agree()
{
    static Factory factory;
    return factory;
}

AppScenes::Factory& AppScenes::title()
{
    static Factory factory;
    return factory;
}

engine::Scene* AppScenes::make(const Factory& factory)
{
    // Calling an empty std::function throws, so it is tested first.
    return factory ? factory() : nullptr;
}
