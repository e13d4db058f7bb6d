// Checks the quest progress in a data folder's save file after a scripted
// run of the game: quest-progress-check DATA_DIR QUEST_INDEX CLEAR_INDEX HEARTS.
// Exit 0 when all three match, 1 otherwise (what was found is printed).
#include "app/SaveData.h"
#include "app/SaveDataFile.h"

#include "engine/FileUtils.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s DATA_DIR QUEST_INDEX CLEAR_INDEX HEARTS\n", argv[0]);
        return 2;
    }
    if (!engine::FileUtils::getInstance()->setWritablePath(argv[1])) {
        std::fprintf(stderr, "quest-progress-check: no data folder %s\n", argv[1]);
        return 1;
    }
    SaveData save;
    if (!SaveDataFile::load(save)) {
        std::fprintf(stderr, "quest-progress-check: no readable save file in %s\n", argv[1]);
        return 1;
    }
    const int quest = std::atoi(argv[2]), cleared = std::atoi(argv[3]), hearts = std::atoi(argv[4]);
    if (save.getQuestIndex() != quest || save.getClearQuestIndex() != cleared || save.getHeartCnt() != hearts) {
        std::fprintf(stderr, "quest-progress-check: quest index %d, clear index %d, hearts %d; wanted %d, %d, %d\n",
                     save.getQuestIndex(), save.getClearQuestIndex(), save.getHeartCnt(), quest, cleared, hearts);
        return 1;
    }
    return 0;
}
