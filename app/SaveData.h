#pragma once

#include "app/UVarEncrypt.h"

#include <cstdint>
#include <string>

// The player's progress: online wins and losses, quest stages, the pocketing
// counters, move items and hearts. Values live in an encoded value store.
// Setters change memory only; the heart rules save through SaveDataFile.
// "Now" for the heart rules is ServiceHooks::appTimeMs. Main thread only.
class SaveData
{
public:
    // Hearts recharge up to this count; more can be held.
    static constexpr int HEART_FULL = 10;

    // A new record: 2 move items, 30 hearts, clear quest index -1, the rest 0.
    SaveData();

    int getWin() const { return m_store.GetVarInt32("SVDT_WIN"); }
    void setWin(int v) { m_store.SetVarInt32("SVDT_WIN", v); }
    int getLose() const { return m_store.GetVarInt32("SVDT_LOSE"); }
    void setLose(int v) { m_store.SetVarInt32("SVDT_LOSE", v); }
    // Highest open quest stage, 0-based.
    int getQuestIndex() const { return m_store.GetVarInt32("SVDT_QSTIDX"); }
    void setQuestIndex(int v) { m_store.SetVarInt32("SVDT_QSTIDX", v); }
    // Highest cleared quest stage; -1 for none.
    int getClearQuestIndex() const { return m_store.GetVarInt32("SVDT_CLRQSTIDX"); }
    void setClearQuestIndex(int v) { m_store.SetVarInt32("SVDT_CLRQSTIDX", v); }
    int getHoleInCnt() const { return m_store.GetVarInt32("SVDT_HLINCNT"); }
    void setHoleInCnt(int v) { m_store.SetVarInt32("SVDT_HLINCNT", v); }
    int getSpinHoleInCnt() const { return m_store.GetVarInt32("SVDT_SPNHLINCNT"); }
    void setSpinHoleInCnt(int v) { m_store.SetVarInt32("SVDT_SPNHLINCNT", v); }
    int getAngleHoleInCnt() const { return m_store.GetVarInt32("SVDT_ANGHLINCNT"); }
    void setAngleHoleInCnt(int v) { m_store.SetVarInt32("SVDT_ANGHLINCNT", v); }
    int getMoveItemCnt() const { return m_store.GetVarInt32("SVDT_MVITMCNT"); }
    void setMoveItemCnt(int v) { m_store.SetVarInt32("SVDT_MVITMCNT", v); }
    int getHeartCnt() const { return m_store.GetVarInt32("SVDT_HARTCNT"); }
    void setHeartCnt(int v) { m_store.SetVarInt32("SVDT_HARTCNT", v); }
    // Application-clock ms at which the next heart arrives; 0 when none is recharging.
    int64_t getChargeTime() const { return m_store.GetVarInt64("SVDT_CHRGTM"); }
    void setChargeTime(int64_t v) { m_store.SetVarInt64("SVDT_CHRGTM", v); }

    // The ten values as a styled JSON object, in a fixed key order.
    std::string toJsonStr() const;
    // Sets all ten values from a JSON form (a missing or mistyped key reads as 0);
    // false, with nothing changed, when the text is not a JSON object.
    bool setfromJsonString(const std::string& text);
    bool setData(const std::string& text) { return setfromJsonString(text); }
    void setData(const SaveData* other);

    // Milliseconds until the next heart, after adding any that are due; 0 when
    // none is recharging (ten hearts or more).
    int64_t checkChargeTime();
    // Adds the hearts that have arrived and saves; returns the ms since the last
    // one arrived, or the ms still to wait (nothing changed), or 0.
    int64_t checkHeartCharge();
    // Spends a heart and starts the recharge below HEART_FULL; false (nothing
    // changed) without a heart.
    bool useHeart();

private:
    // The recharge period in ms.
    static int64_t periodMs();
    static int64_t now();
    void save() const;
    // Below ten hearts with none on its way: starts the recharge; the ms to wait, or 0.
    int64_t restartStalledCharge();

    UVarEncrypt m_store;
};
