#include "scenes/PlayScene.h"

void PlayScene::sendSingleAchievement() {}
void PlayScene::sendLeaderBoardScore() {}
void PlayScene::sendMultiAchievement() {}
void PlayScene::sendMultiWinProgressAchievement(int) {}
void PlayScene::sendMultiHoleInProgressAchievement(int) {}
void PlayScene::sendMultiSpinHoleInProgressAchievement(int) {}
void PlayScene::sendMultiAngleHoleInPorgressAchievement(int) {}
void PlayScene::savePocketCounts(int, bool, bool) {}
