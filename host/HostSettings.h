// Settings of the desktop host that the build fixes: where store, update,
// share and maker pages live, this app's own store id and the program that
// opens addresses. Each can be set with a CMake cache variable of the same name.
#pragma once

#ifndef POCKETPOOL_STORE_PAGE_URL
// An app's store page: this address followed by the app id.
#define POCKETPOOL_STORE_PAGE_URL "https://apps.example.org/details?id="
#endif
#ifndef POCKETPOOL_OWN_STORE_ID
#define POCKETPOOL_OWN_STORE_ID "com.velkora.baizeline"
#endif
#ifndef POCKETPOOL_SHARE_URL
#define POCKETPOOL_SHARE_URL "https://apps.example.org/share?id=com.velkora.baizeline"
#endif
#ifndef POCKETPOOL_MAKER_PAGE_URL
#define POCKETPOOL_MAKER_PAGE_URL "https://apps.example.org/developer?id=velkora"
#endif
#ifndef POCKETPOOL_MAKER_VIDEO_URL
#define POCKETPOOL_MAKER_VIDEO_URL "https://video.example.org/velkora"
#endif
#ifndef POCKETPOOL_OPENER_PROGRAM
// Looked up on PATH; gets the address as its only argument.
#define POCKETPOOL_OPENER_PROGRAM "xdg-open"
#endif

namespace host {

struct HostSettings
{
    static constexpr const char* STORE_PAGE_URL = POCKETPOOL_STORE_PAGE_URL;
    static constexpr const char* OWN_STORE_ID = POCKETPOOL_OWN_STORE_ID;
    static constexpr const char* SHARE_URL = POCKETPOOL_SHARE_URL;
    static constexpr const char* MAKER_PAGE_URL = POCKETPOOL_MAKER_PAGE_URL;
    static constexpr const char* MAKER_VIDEO_URL = POCKETPOOL_MAKER_VIDEO_URL;
    static constexpr const char* OPENER_PROGRAM = POCKETPOOL_OPENER_PROGRAM;
};

} // namespace host
