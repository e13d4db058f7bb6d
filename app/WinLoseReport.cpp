/*
 * Builds the two record messages and passes them to vxPlayGameMessage. The make methods only build
 * the JSON, so it can be inspected without sending. In both, the inner message travels as text
 * rather than as a nested object, and a receiver has to parse that string a second time.
 */
#include "app/WinLoseReport.h"

#include "app/PeerMessage.h"
#include "app/vxPlayGameMessage.h"
#include "app/SaveData.h"
#include "app/VarList.h"

Json::Value WinLoseReport::makeMyWinLose(const SaveData& data)
{
    Json::Value record(Json::objectValue);
    record["win"] = data.getWin();
    record["lose"] = data.getLose();
    record["qidx"] = data.getQuestIndex();
    record["cqidx"] = data.getClearQuestIndex();
    record["hlcnt"] = data.getHoleInCnt();
    record["shlcnt"] = data.getSpinHoleInCnt();
    record["ahlcnt"] = data.getAngleHoleInCnt();

    Json::Value command(Json::objectValue);
    command["command"] = "changejavadata";
    command["value"] = PeerMessage::write(record);
    return command;
}

void WinLoseReport::setMyWinLose(const SaveData& data)
{
    vxPlayGameMessage(makeMyWinLose(data));
}

Json::Value WinLoseReport::makeSendMyWinLose(int win, int lose, const std::string& country)
{
    Json::Value message = PeerMessage::make("sendsavedata");
    message["win"] = win;
    message["lose"] = lose;
    message["ver"] = PROTOCOL_VERSION;
    message["country"] = country;
    // wrap is given finished text, so every field has to be set before this write.
    return PeerMessage::wrap(PeerMessage::write(message));
}

void WinLoseReport::sendMyWinLose(int win, int lose)
{
    vxPlayGameMessage(makeSendMyWinLose(win, lose, VarList::getInstance()->getSVR_VAR_Country()));
}
