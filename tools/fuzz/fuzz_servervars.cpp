// The door server's game variables and notices as the server variables read
// them. The first byte picks the device market and language, the rest is the
// server's text.
#include "FuzzTarget.h"

#include "app/VarList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const char* const MARKETS[][2] = {{"KR", "ko"}, {"JP", "ja"}, {"US", "en"}, {"", ""}};
    const auto& market = MARKETS[data[0] % 4];
    const std::string text = fuzz::text(data + 1, size - 1);

    VarList* vars = VarList::getInstance();
    vars->setSVR_VAR_Country(market[0]);
    vars->setSVR_VAR_Language(market[1]);
    vars->setSVR_VAR_Game_Var(text);
    vars->parseGameVar();
    vars->checkVarList();
    vars->parseNotifyTxt(text);
    vars->parseNotifyUrl(text);
    vars->checkNotify();
    fuzz::require(vars->getChargeTime() > 0, "the heart period stays positive");
    VarList::purgeSharedVarLIst();
    return 0;
}
