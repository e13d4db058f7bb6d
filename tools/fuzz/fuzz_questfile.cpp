// The quest data file: its entries parsed into stages, and a parsed stage laid
// out on a table as the game lays it out. The first byte says whether the rest
// is the file's scrambled bytes or plain text to scramble first.
#include "FuzzTarget.h"

#include "quest/QuestData.h"
#include "quest/QuestFile.h"
#include "quest/QuestTable.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    std::string rest = fuzz::text(data + 1, size - 1);
    const std::string bytes = data[0] & 1 ? QuestFile::encode(rest) : rest;
    const int count = QuestFile::stageCount(bytes);
    fuzz::require(count >= 0, "a stage count is never negative");
    // The first stages, and the last (the game asks for any index it is given).
    for (int index : {0, 1, 2, count - 1, count, -1}) {
        QuestData stage;
        if (!QuestFile::loadStage(bytes, index, stage))
            continue;
        fuzz::require(stage.ballCount >= 0 && stage.ballCount <= QuestData::MAX_BALLS, "ball count in range");
        fuzz::require(stage.boxCount >= 0 && stage.boxCount <= QuestData::MAX_BLOCKS, "box count in range");
        if (index == 0) {
            QuestTable table(stage);
            (void)table.refusedBalls();
        }
    }
    return 0;
}
