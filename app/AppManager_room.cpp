// AppManager: the room events of the game service (the local and the
// opponent's records as a room forms, and the copy of the saved record that
// the service kept).
#include "app/AppManager.h"

#include "app/PlayerDataInfo.h"
#include "app/RoomEvent.h"
#include "app/SaveData.h"
#include "app/VarList.h"
#include "app/vxPlayGameMessage.h"

#include "engine/JsonText.h"

#include <json/json.h>

namespace {

// The record's counter under key; 0 when missing or not an int.
int counterOf(const Json::Value& record, const char* key)
{
    const Json::Value& value = record[key];
    return value.isInt() ? value.asInt() : 0;
}

} // namespace

void AppManager::onSetData(std::string data)
{
    RoomEvent event;
    if (!event.parse(data))
        return;
    if (event.is("setmy")) {
        m_myInfo->realName = event.stringField("realname");
        m_myInfo->name = event.stringField("name");
        m_myInfo->playerId = event.stringField("id");
        m_myInfo->country = VarList::getInstance()->getSVR_VAR_Country();
    } else if (event.is("setopp")) {
        // Only the title starts a match. A room that forms once the player
        // has gone elsewhere is left at once, so the opponent hears of it
        // instead of waiting for a record that never comes.
        if (!titleShowing) {
            Json::Value leave(Json::objectValue);
            leave["command"] = "leavematch";
            vxPlayGameMessage(leave);
            return;
        }
        // A new opponent: nothing of the last one's record may stay. Its id
        // comes with the room here, and the start handshake needs it to
        // break ties between equal records.
        m_oppInfo->reset();
        m_oppInfo->name = event.stringField("name");
        m_oppInfo->playerId = event.stringField("id");
        roomPending = true;
        sendMyWinLose();
    } else if (event.is("oppout") || event.is("disconroom")) {
        roomPending = false;
    } else if (event.is("checksavedata")) {
        mergeSavedRecord(event.stringField("value"));
    }
}

bool AppManager::mergeSavedRecord(const std::string& value)
{
    Json::Value record;
    if (!engine::JsonText::parseObject(value, record))
        return false;
    if (!getCloudRest()) {
        struct Counter
        {
            const char* key;
            int (SaveData::*get)() const;
            void (SaveData::*set)(int);
        };
        static const Counter counters[] = {
            {"win", &SaveData::getWin, &SaveData::setWin},
            {"lose", &SaveData::getLose, &SaveData::setLose},
            {"qidx", &SaveData::getQuestIndex, &SaveData::setQuestIndex},
            {"cqidx", &SaveData::getClearQuestIndex, &SaveData::setClearQuestIndex},
            {"hlcnt", &SaveData::getHoleInCnt, &SaveData::setHoleInCnt},
            {"shlcnt", &SaveData::getSpinHoleInCnt, &SaveData::setSpinHoleInCnt},
            {"ahlcnt", &SaveData::getAngleHoleInCnt, &SaveData::setAngleHoleInCnt},
        };
        bool raised = false;
        for (const Counter& counter : counters) {
            const int received = counterOf(record, counter.key);
            if (received > (m_saveData->*counter.get)()) {
                (m_saveData->*counter.set)(received);
                raised = true;
            }
        }
        if (raised) {
            saveSaveData();
            m_myInfo->winCount = m_saveData->getWin();
            m_myInfo->loseCount = m_saveData->getLose();
        }
    }
    // The service keeps the merged record (or, after a cloud reset, this one).
    setMyWinLose();
    return true;
}
