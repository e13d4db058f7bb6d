/*
 * Runs one match without a display: the constructor seeds the random generator, builds the manager
 * on three bare nodes and seats two computers. play() repeats frame() until the match is decided
 * or enough shots are recorded, then reads the totals from the recorder. The match pointer is set
 * and cleared through attachManager() and detachManager().
 */
#include "computer/HeadlessMatch.h"

#include "match/GameManager.h"
#include "match/MatchRecorder.h"

#include "app/utils.h"
#include "engine/Node.h"

HeadlessMatch::HeadlessMatch(int gameKind, uint32_t seed, const ComputerPlayer::Settings& seat0,
                             const ComputerPlayer::Settings& seat1)
{
    for (engine::Node*& layer : layers) {
        layer = engine::Node::create();
        layer->retain();
    }
    utils::srand(seed);
    // The manager tells this host of itself (attachManager) as it is built.
    new GameManager(this, MODE_TWO_PLAYER, gameKind);
    match->onEnter();
    players[0] = std::make_unique<ComputerPlayer>(*match, 0, seat0);
    players[1] = std::make_unique<ComputerPlayer>(*match, 1, seat1);
    match->initGame();
}

HeadlessMatch::~HeadlessMatch()
{
    // The players were built on *match, so they go before the manager does.
    players[0].reset();
    players[1].reset();
    // The local copy stays usable if detachManager() clears match during onExit() or release().
    if (GameManager* m = match) {
        if (m->isRunning())
            m->onExit();
        m->release();
    }
    for (engine::Node*& layer : layers)
        engine::releaseAndClear(layer);
}

void HeadlessMatch::frame(float dt)
{
    match->update(dt);
    switch (match->state) {
    case GST_READY:
        match->startBannerShown();
        match->bannerFinished();
        break;
    case GST_START_SHOWN:
    case GST_FOUL_SHOWN:
        match->bannerFinished();
        break;
    default:
        break;
    }
    for (auto& p : players)
        p->update(dt);
}

HeadlessMatch::Result HeadlessMatch::play(int maxShots)
{
    Result r;
    const float dt = 1.0f / 60.0f;
    while (match->state != GST_MATCH_OVER && match->state != GST_RESULT) {
        // A match cut off here keeps finished false and winner -1.
        if (int(match->getRecorder().record().shots.size()) >= maxShots)
            break;
        frame(dt);
        ++r.frames;
    }
    const MatchRecord& rec = match->getRecorder().record();
    r.shots = int(rec.shots.size());
    for (const RecordShot& s : rec.shots)
        if (s.result == -1 || s.result == -2)
            ++r.fouls[s.shooter == 1 ? 1 : 0];
    if (match->state == GST_MATCH_OVER || match->state == GST_RESULT) {
        r.finished = true;
        r.winner = match->localWon ? 0 : 1;
    }
    return r;
}
