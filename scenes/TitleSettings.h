// Addresses the title screen opens that the build fixes beside the host's
// (host/HostSettings.h: store, share, maker and video pages): the help page
// in Korean, Japanese and every other language, and the maker's social page.
// Each can be set with a CMake cache variable of the same name (scenes/CMakeLists.txt).
#pragma once

#ifndef POCKETPOOL_HELP_URL_KO
#define POCKETPOOL_HELP_URL_KO "https://help.example.org/pocketpool/ko"
#endif
#ifndef POCKETPOOL_HELP_URL_JA
#define POCKETPOOL_HELP_URL_JA "https://help.example.org/pocketpool/ja"
#endif
#ifndef POCKETPOOL_HELP_URL
#define POCKETPOOL_HELP_URL "https://help.example.org/pocketpool/en"
#endif
#ifndef POCKETPOOL_SOCIAL_PAGE_URL
#define POCKETPOOL_SOCIAL_PAGE_URL "https://social.example.org/velkora"
#endif

struct TitleSettings
{
    static constexpr const char* HELP_URL_KO = POCKETPOOL_HELP_URL_KO;
    static constexpr const char* HELP_URL_JA = POCKETPOOL_HELP_URL_JA;
    static constexpr const char* HELP_URL = POCKETPOOL_HELP_URL;
    static constexpr const char* SOCIAL_PAGE_URL = POCKETPOOL_SOCIAL_PAGE_URL;
};
