// The screens the play scene shows over the table: the first argument of
// PlayScene::showEffectLayer, and the second argument's values for the banner
// and the player result. Callers outside the scene pass the plain numbers, so
// the values stay as they are.
#pragma once

enum EffectKind : int
{
    EFFECT_BANNER = 0,        // the start or foul banner
    EFFECT_GAME_OVER = 1,     // a quest stage failed
    EFFECT_STAGE_CLEAR = 2,   // a quest stage cleared
    EFFECT_PLAYER_RESULT = 3, // who won a two-player or online game
};

// Banner variants; any other shows only the dimmer.
enum BannerVariant : int
{
    BANNER_START = 0,
    BANNER_FOUL = 1,
};

// Player result variants.
enum ResultVariant : int
{
    RESULT_1P_WINS = 0,
    RESULT_2P_WINS = 1,
    RESULT_YOU_WIN = 2,
    RESULT_YOU_LOSE = 3,
};
