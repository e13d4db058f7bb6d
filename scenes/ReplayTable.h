// A recorded game struck again on a table of its own: the ball nodes of a
// second match match, moved by the replay instead of the turn flow, so the
// table of the game being played is never touched. The watch-again view and
// the match playback screen show it. Main thread only.
#pragma once

#include "match/MatchHost.h"
#include "replay/MatchRecord.h"
#include "replay/MatchReplay.h"

#include "engine/Node.h"

#include <map>
#include <memory>
#include <string>

class GameManager;
class TiledSprite;
class b2Body;

class ReplayTable : public engine::Node, public MatchHost
{
public:
    // Autoreleased; null when the table cannot be built.
    static ReplayTable* create(const MatchRecord& record);

    // Racks as the game began; false with the reason when the rack differs.
    bool rack(std::string& reason);
    // Strikes every shot before `shot` at once; the balls stand where it found them.
    void skipTo(int shot);
    // Starts the next shot, its balls rolling at speed x real time (1, or 0.25
    // slowed down). False when no shot is left.
    bool startShot(float speed);
    bool isRolling() const { return rolling; }
    // One frame of dt seconds; the shot ends once every ball has stopped.
    void advance(float dt);
    // How the last finished shot compared with the record.
    const ShotCheck& lastCheck() const { return check; }
    // The group (0 solids, 1 stripes) of player 0 or 1 on this table, -1 while open.
    int groupOf(int player) const;

    MatchReplay& replay() { return *play; }
    const MatchRecord& record() const { return rec; }
    GameManager* getManager() const { return match; }

    // --- Match host ---
    engine::Node* getCueLayer() override { return cueLayer; }
    engine::Node* getShadowLayer() override { return shadowLayer; }
    engine::Node* getBallLayer() override { return ballLayer; }
    void playSound(const char* key) override;
    std::string getString(const char* key) override;
    MatchBall* createBall(GameManager& owner, int index) override;

protected:
    ReplayTable() = default;
    ~ReplayTable() override;
    bool initWith(const MatchRecord& record);

private:
    // Ball nodes back on their layers for the balls in play, and on their bodies.
    void settleNodes();
    // A quest stage's blocks as they stand: a picture per block, its hits left shown.
    void showBlocks();

    MatchRecord rec;
    GameManager* match = nullptr; // one reference
    std::unique_ptr<MatchReplay> play;
    engine::Node* shadowLayer = nullptr;
    engine::Node* ballLayer = nullptr;
    engine::Node* cueLayer = nullptr;
    engine::Node* blockLayer = nullptr;
    std::map<b2Body*, TiledSprite*> blockPictures; // children of blockLayer
    bool rolling = false;
    float speed = 1.0f;
    int frames = 0;
    ShotCheck check;
};
