#pragma once

#include "app/UVarEncrypt.h"

#include <string>

// The process-wide store of server variables: the device values from the host
// and what the door server sends (versions, store ids, notices, gifts, the
// heart recharge period, cross-promotion switches), with the flags the title
// scene's entry popups use. Main thread only.
class VarList : public UVarEncrypt
{
public:
    static constexpr const char* DEFAULT_AID = "com.velkora.baizeline";
    static constexpr int DEFAULT_QUEST_CNT = 700;
    static constexpr int DEFAULT_CHARGE_TIME_S = 900;
    // Cross-promotion entries kept from the game variables.
    static constexpr int MAX_CROSS_ENTRIES = 10;

    // Created and initialised on first use; the same object until purgeSharedVarLIst.
    static VarList* getInstance();
    static void purgeSharedVarLIst();

    // Flags and variables back to their creation values, then checkVarList.
    void init();
    // Stores the four device values from the host.
    void setInitVar();
    // Version OK and optional update from the stored versions.
    void checkVarList();
    // Stores the market section of "SVR_GAME_VAR" chosen by the country.
    void parseGameVar();
    // Store the device language's entry of a notice text / picture address JSON.
    void parseNotifyTxt(const std::string& text);
    void parseNotifyUrl(const std::string& text);
    // Sets the notice flags and starts fetching the picture notice.
    void checkNotify();
    // Asks the door server for a waiting gift.
    void checkGift();

    std::string getSVR_VAR_DeviceId() const { return GetVarString("SVR_DEVIDEID"); }
    void setSVR_VAR_DeviceId(const std::string& v) { SetVarString("SVR_DEVIDEID", v.c_str()); }
    std::string getSVR_VAR_PhoneNo() const { return GetVarString("SVR_PHONENO"); }
    void setSVR_VAR_PhoneNo(const std::string& v) { SetVarString("SVR_PHONENO", v.c_str()); }
    std::string getSVR_VAR_Country() const { return GetVarString("SVR_COUNTRY"); }
    void setSVR_VAR_Country(const std::string& v) { SetVarString("SVR_COUNTRY", v.c_str()); }
    std::string getSVR_VAR_Language() const { return GetVarString("SVR_LANGUAGE"); }
    void setSVR_VAR_Language(const std::string& v) { SetVarString("SVR_LANGUAGE", v.c_str()); }
    // Build number the server requires.
    int getSVR_VAR_Version() const { return GetVarInt32("SVR_VERSION"); }
    void setSVR_VAR_Version(int v) { SetVarInt32("SVR_VERSION", v); }
    // Store id for a forced update; "OA" is stored as "00".
    std::string getSVR_VAR_AID() const { return GetVarString("SVR_AID"); }
    void setSVR_VAR_AID(const std::string& v);
    std::string getSVR_VAR_Notify_TxtValue() const { return GetVarString("SVR_NTFY_TXTVLU"); }
    void setSVR_VAR_Notify_TxtValue(const std::string& v) { SetVarString("SVR_NTFY_TXTVLU", v.c_str()); }
    std::string getSVR_VAR_Notify_ImgValue() const { return GetVarString("SVR_NTFY_IMGVLU"); }
    void setSVR_VAR_Notify_ImgValue(const std::string& v) { SetVarString("SVR_NTFY_IMGVLU", v.c_str()); }
    std::string getSVR_VAR_Notify_Link() const { return GetVarString("SVR_NTFY_LNK"); }
    void setSVR_VAR_Notify_Link(const std::string& v) { SetVarString("SVR_NTFY_LNK", v.c_str()); }
    std::string getSVR_VAR_Game_Var() const { return GetVarString("SVR_GAME_VAR"); }
    void setSVR_VAR_Game_Var(const std::string& v) { SetVarString("SVR_GAME_VAR", v.c_str()); }
    // Gift number from the door server; 0 for none.
    int getSVR_Gift_Kind() const { return GetVarInt32("SVR_GIFT_KND"); }
    void setSVR_Gift_Kind(int v) { SetVarInt32("SVR_GIFT_KND", v); }
    std::string getSVR_Gift_Value() const { return GetVarString("SVR_GIFT_VALUE"); }
    void setSVR_Gift_Value(const std::string& v) { SetVarString("SVR_GIFT_VALUE", v.c_str()); }
    int getSVR_Quest_Cnt() const { return GetVarInt32("SVR_QST_CNT"); }
    void setSVR_Quest_Cnt(int v) { SetVarInt32("SVR_QST_CNT", v); }
    bool getCrossOn() const { return GetVarInt32("SVR_CRSS_LINK_ON") == 1; }
    void setCrossOn(bool on) { SetVarInt32("SVR_CRSS_LINK_ON", on ? 1 : 0); }
    int getCross_Svr_OK() const { return GetVarInt32("SVR_CRSS_SVR_OK"); }
    void setCross_Svr_OK(int v) { SetVarInt32("SVR_CRSS_SVR_OK", v); }
    std::string getCross_ImgUrl(int index) const;
    void setCross_ImgUrl(const std::string& v, int index);
    // Cross-promotion link; "OA" is stored as "00".
    std::string getCross_Link(int index) const;
    void setCross_Link(const std::string& v, int index);
    // "push" or "noti": how the title's popup of the entry is reported.
    std::string getCross_Kind(int index) const;
    void setCross_Kind(const std::string& v, int index);
    int getCross_Cnt() const { return GetVarInt32("SVR_CROSS_CNT"); }
    void setCross_Cnt(int v) { SetVarInt32("SVR_CROSS_CNT", v); }
    int getSVR_VAR_Option_Update_Version() const { return GetVarInt32("SVR_OPTN_UPDTVERSION"); }
    void setSVR_VAR_Option_Update_Version(int v) { SetVarInt32("SVR_OPTN_UPDTVERSION", v); }
    // Store id for the optional update; "OA" is stored as "00".
    std::string getSVR_VAR_Option_Update_AID() const { return GetVarString("SVR_OPTN_UPDT_AID"); }
    void setSVR_VAR_Option_Update_AID(const std::string& v);
    std::string getSVR_VAR_Option_Update_VALUE() const { return GetVarString("SVR_OPTN_UPDT_VALUE"); }
    void setSVR_VAR_Option_Update_VALUE(const std::string& v) { SetVarString("SVR_OPTN_UPDT_VALUE", v.c_str()); }
    // Heart recharge period in seconds.
    int getChargeTime() const { return GetVarInt32("SVR_CHRGTM"); }
    void setChargeTime(int seconds) { SetVarInt32("SVR_CHRGTM", seconds); }

    bool m_versionCheckDone = false; // the title scene has run its version check
    bool m_versionOK = true;         // the required version is not newer than this build
    bool m_optionUpdate = false;     // an optional update is offered
    bool m_textNotice = false;       // a text notice is waiting
    bool m_imageNotice = false;      // a picture notice is waiting

private:
    VarList() = default;
};
