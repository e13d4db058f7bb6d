// TitleScene: the entry popups (updates, notices), sign-in, quit and error popups.
#include "scenes/TitleScene.h"

#include "ui/ImageDownloader.h"
#include "ui/ClickRule.h"
#include "ui/PopLayer.h"
#include "ui/TouchSprite.h"

#include "app/AppManager.h"
#include "app/RoomEvent.h"
#include "app/VarList.h"
#include "app/utils.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"

#include "host/HostBridge.h"

namespace {

constexpr const char* SIGN_IN_KEY = "TitleScene::signIn";
constexpr const char* CROSS_NEXT_KEY = "TitleScene::crossNext";
constexpr float BUTTON_Y = 65.0f;
// Room left between the quit dialog's buttons and beside the outer two.
constexpr float QUIT_BUTTON_GAP = 14.0f;
constexpr float NOTICE_WIDTH = 460.0f;
constexpr float NOTICE_HEIGHT = 700.0f;
// The picture notice leaves this much of the panel below it for the button.
constexpr float NOTICE_BUTTON_SPACE = 89.0f;
constexpr float NOTICE_BORDER = 6.0f;

// Text from the tables and the server marks line breaks with "|", so "a|b" comes out as two lines.
// The argument is a copy, so the caller's string is unchanged.
std::string withLineBreaks(std::string text)
{
    utils::ReplaceString(text, "|", "\n");
    return text;
}

// Without a manager the text is empty, and a popup built from it still opens with its buttons.
std::string tableString(const char* key)
{
    AppManager* manager = AppManager::sharedAppManagerIfExists();
    return manager ? manager->getstringData(key) : "";
}

} // namespace

// Searches from the end of the layer list, so the popup added last is found first. Layers of other
// types are passed over.
PopLayer* TitleScene::getTopPopup() const
{
    for (auto it = m_childLayers.rbegin(); it != m_childLayers.rend(); ++it)
        if (PopLayer* popup = dynamic_cast<PopLayer*>((*it)->layer))
            return popup;
    return nullptr;
}

// The popup has already been added to the scene when it is returned, and callers put their buttons
// on it afterwards. It can be null, so they must test it. With withClose false the back button is
// hidden, so the caller has to supply a button that closes it.
PopLayer* TitleScene::openPopup(const std::string& message, bool withClose)
{
    PopLayer* popup = PopLayer::create();
    if (!popup)
        return nullptr;
    popup->setMessage(message.c_str());
    if (!withClose)
        popup->hide_Back_Btn();
    AppManager::sharedAppManager()->playSoundEffect("POP_WARN");
    addLayer(popup, true, POPUP_Z);
    return popup;
}

// --- Entry popups ---

void TitleScene::checkVarVersion()
{
    VarList* vars = VarList::getInstance();
    // The flag lives in the shared VarList and not in the scene, so the version checks and notices
    // run once, and a later call goes straight to the invitation check.
    if (vars->m_versionCheckDone) {
        checkGoogleInvite();
        return;
    }
    vars->m_versionCheckDone = true;
    vars->checkVarList();

    // A required update ends the chain here: the choices are to update or to leave the
    // application, and neither goes on to the notices.
    if (!vars->m_versionOK) {
        PopLayer* popup = openPopup(withLineBreaks(tableString("versionerror_update")), false);
        if (popup) {
            float w = popup->getPopSize().width;
            popup->addYesBtn("common/small_yes.png", w * 0.75f, BUTTON_Y, this,
                             callfunc_selector(TitleScene::OnClick_Update_End));
            popup->addNoBtn("common/small_no.png", w * 0.25f, BUTTON_Y, this,
                            callfunc_selector(TitleScene::OnClick_AppEnd));
        }
        return;
    }
    if (vars->m_optionUpdate) {
        // Text from the server comes first; the built-in table fills in when it is empty.
        std::string text = vars->getSVR_VAR_Option_Update_VALUE();
        if (text.empty())
            text = tableString("optionupdatecheck");
        PopLayer* popup = openPopup(withLineBreaks(text), true);
        if (popup) {
            float w = popup->getPopSize().width;
            popup->addYesBtn("common/small_yes.png", w * 0.75f, BUTTON_Y, this,
                             callfunc_selector(TitleScene::OnClick_OptionUpdate_End));
            popup->addNoBtn("common/small_no.png", w * 0.25f, BUTTON_Y, this,
                            callfunc_selector(TitleScene::optionUpdateCancel));
        }
        return;
    }
    // With no update to offer, the chain continues exactly as if the player had answered No to
    // one.
    optionUpdateCancel();
}

// An invitation takes precedence: when checkGoogleInvite() returns true, no notice is shown and
// loginInvited keeps its value.
void TitleScene::optionUpdateCancel()
{
    if (checkGoogleInvite())
        return;
    showNotice();
    AppManager::sharedAppManager()->loginInvited = false;
}

// Shows at most one notice. A text notice wins, and the picture is considered only when there is
// no text.
void TitleScene::showNotice()
{
    VarList* vars = VarList::getInstance();
    if (vars->m_textNotice) {
        PopLayer* popup = openPopup(withLineBreaks(vars->getSVR_VAR_Notify_TxtValue()), false);
        if (popup)
            popup->addOkBtn("common/small_ok.png", popup->getPopSize().width / 2, BUTTON_Y, this,
                            callfunc_selector(TitleScene::OnClick_Notice_End));
        return;
    }
    if (!vars->m_imageNotice)
        return;
    PopLayer* popup = nullptr;
    engine::Node* holder = openPicturePopup(popup, false, callfunc_selector(TitleScene::OnClick_Notice_End));
    if (!holder)
        return;

    // The picture is usually there already, fetched when the server answered;
    // otherwise it is placed when its download completes.
    std::string address = vars->getSVR_VAR_Notify_ImgValue();
    // Takes the part after the last slash: "a/b/pic.png" gives "pic.png". Without a slash,
    // find_last_of() returns npos, adding 1 wraps to 0, and the whole string is used.
    std::string file = address.substr(address.find_last_of('/') + 1);
    ImageDownloader::SendHttpRequest(address.c_str(), holder, file.c_str());
}

// Opens a popup with an OK button and an empty sprite as a placeholder for a picture. The popup
// comes back through the reference and the placeholder as the result, because the caller needs the
// first for handlers and the second for the download.
engine::Node* TitleScene::openPicturePopup(PopLayer*& popup, bool withClose, SEL_CallFunc onOk)
{
    popup = openPopup("", withClose);
    if (!popup)
        return nullptr;
    popup->setPopSize(NOTICE_WIDTH, NOTICE_HEIGHT);
    popup->addOkBtn("common/small_ok.png", NOTICE_WIDTH / 2, BUTTON_Y, this, onOk);
    engine::Sprite* holder = engine::Sprite::create();
    if (!holder || !popup->getPanel())
        return nullptr;
    // The placeholder measures 460 - 12 = 448 by 700 - 89 - 6 = 605. With its anchor at the lower
    // left and its position at (6, 89), it ends at y 694, which leaves the 6-unit border at the
    // top and the button space below.
    holder->setContentSize(
        engine::Size(NOTICE_WIDTH - 2 * NOTICE_BORDER, NOTICE_HEIGHT - NOTICE_BUTTON_SPACE - NOTICE_BORDER));
    holder->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
    holder->setPosition(NOTICE_BORDER, NOTICE_BUTTON_SPACE);
    popup->getPanel()->addChild(holder, 5);
    return holder;
}

// --- Cross-promotion popups ---

void TitleScene::showCrossPopup()
{
    CrossPromotion& cross = CrossPromotion::getInstance();
    const std::string& dir = engine::FileUtils::getInstance()->getWritablePath();
    // Takes entries until one can be shown, then returns. The popup's handlers schedule this
    // method again, so promotions appear one after another. When none is left, the loop ends and
    // the ad is shown.
    while (cross.hasNext()) {
        CrossPromotion::Entry entry = cross.next();
        // Entries whose picture did not arrive are skipped.
        if (dir.empty() || !AppManager::isDownloadFileName(entry.fileName) ||
            !engine::FileUtils::getInstance()->isFileExist(dir + entry.fileName))
            continue;
        PopLayer* popup = nullptr;
        engine::Node* holder = openPicturePopup(popup, true, callfunc_selector(TitleScene::OnClick_Cross_Ok));
        if (!holder)
            continue;
        popup->setHideClickFunc(this, callfunc_selector(TitleScene::OnClick_Cross_Close));
        ImageDownloader::SendHttpRequest(entry.url.c_str(), holder, entry.fileName.c_str());
        // Kept in the scene because the OK handler runs long after the local entry is gone and
        // takes no argument.
        m_crossEntry = entry;
        sendTrackerInfo("TITLESCENE", entry.push ? "PUSH_CROSS" : "NOTI_CROSS", "SHOW", "REVIEW", 0);
        return;
    }
    cross.setCdnOn(false);
    showAd(0);
}

void TitleScene::OnClick_Cross_Ok()
{
    sendTrackerInfo("TITLESCENE", m_crossEntry.push ? "PUSH_CROSS" : "NOTI_CROSS", "SELECT", "REVIEW", 0);
    goMarketApp(4, m_crossEntry.storeId);
    // Goes on through the close handler, so accepting a promotion queues the next one just as
    // dismissing it does.
    OnClick_Cross_Close();
}

void TitleScene::OnClick_Cross_Close()
{
    // The next popup opens once this one has gone.
    scheduleOnce([this](float) { showCrossPopup(); }, 0.0f, CROSS_NEXT_KEY);
}

void TitleScene::OnClick_Update_End()
{
    goUpdate(4, VarList::getInstance()->getSVR_VAR_AID());
}

void TitleScene::OnClick_OptionUpdate_End()
{
    goUpdate(4, VarList::getInstance()->getSVR_VAR_Option_Update_AID());
}

void TitleScene::OnClick_Notice_End()
{
    // The popup and its picture holder go away with this button.
    ImageDownloader::setNowArrayNoAvailable();
    std::string link = VarList::getInstance()->getSVR_VAR_Notify_Link();
    // The link is optional; without one the button just closes the notice.
    if (!link.empty())
        openUrl(link);
}

// --- Sign-in, quit and error popups ---

void TitleScene::showSignInPopup()
{
    PopLayer* popup = openPopup(withLineBreaks(tableString("nogooglelogin")), true);
    if (popup)
        popup->addOkBtn("title/sub_signin000.png", popup->getPopSize().width / 2, BUTTON_Y, this,
                        callfunc_selector(TitleScene::OnClick_SignIn_End));
}

void TitleScene::OnClick_SignIn_End()
{
    sendCommand("googlelogin");
    // The popup closes after this and gives touches back to the scene; the
    // wait starts once it has gone.
    scheduleOnce([this](float) { waitForRequest(); }, 0.0f, SIGN_IN_KEY);
}

// Undoes one thing per press: the side panel first, then the options, then the quit dialog is
// offered. It returns false when the press is ignored, as during a slide, before entry has
// finished, or while the quit dialog is open.
bool TitleScene::onBackKey()
{
    if (!isTouchEnabled() || !isEntered() || !m_enterFinished || m_sideBarMoving || m_quitShown)
        return false;
    if (m_sideBarShown) {
        hideGplus();
        return true;
    }
    if (m_optionShown) {
        hideOption();
        return true;
    }
    showQuitDialog();
    return true;
}

void TitleScene::showQuitDialog()
{
    PopLayer* popup = PopLayer::create();
    if (!popup)
        return;
    popup->hide_Back_Btn();
    const engine::Size size = popup->getPopSize();
    // The panel is widened before its width is read again, because the button positions below are
    // computed from the new width.
    popup->setPopSize(size.width + 50.0f, size.height);
    float w = popup->getPopSize().width;
    showMidAd(0);
    hideAd();
    // Stops onBackKey() from opening a second dialog. Both the Yes and the No handler clear it.
    m_quitShown = true;
    popup->setMessage(tableString("quitMessage").c_str());
    popup->setMessagePositionY(0.65f);
    if (popup->getPanel())
        popup->getPanel()->setPosition(240.0f, 200.0f);
    // Three buttons share the panel's width in equal thirds, each narrowed to
    // its third when wider, so none reaches past the frame.
    const float third = w / 3.0f;
    // Narrows a button only when it is wider than its share. For a panel 420 wide, a third is 140
    // and the limit is 126: a button of 168 is scaled to 0.75, while one of 100 keeps its size.
    // The centres are then at 70, 210 and 350.
    auto fit = [third](TouchSprite* button) {
        if (!button)
            return;
        float width = button->getContentSize().width;
        if (width > third - QUIT_BUTTON_GAP)
            button->setScale((third - QUIT_BUTTON_GAP) / width);
    };
    fit(popup->addYesBtn("common/small_yes.png", w - third / 2, BUTTON_Y, this,
                         callfunc_selector(TitleScene::OnClick_Quit_Yes)));
    fit(popup->addNoBtn("common/small_no.png", third / 2, BUTTON_Y, this,
                        callfunc_selector(TitleScene::OnClick_Quit_No)));
    // The back key answers No and then presses a dialog's OK when it has no
    // close button, so more-games is a button of its own here.
    if (popup->getPanel())
        if (TouchSprite* more = TouchSprite::create("title/more.png", nullptr, nullptr, this,
                                                    click_selector(TitleScene::onClick_QuitMore))) {
            more->setSelectedImageAutoCreate();
            more->setPosition(w / 2, BUTTON_Y);
            fit(more);
            popup->getPanel()->addChild(more, PopLayer::Z_OK);
        }
    // Remembered for onClick_QuitMore(), whose arguments don't include the dialog.
    m_quitPopup = popup;
    AppManager::sharedAppManager()->playSoundEffect("POP_WARN");
    addLayer(popup, true, POPUP_Z);
}

bool TitleScene::onClick_QuitMore(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID phase, int, bool inside)
{
    // A local copy is needed because OnClick_Quit_More() clears m_quitPopup through
    // OnClick_Quit_No(), and the dialog must still be closed afterwards.
    PopLayer* popup = m_quitPopup;
    // The button is a plain sprite added to the panel, so it has to check for itself that the
    // dialog is open and accepts touches.
    const ClickRule click(popup && !popup->isClosed() && popup->isTouchEnabled(), phase, inside);
    if (!click.due())
        return click.claims();
    AppManager::sharedAppManager()->playSoundEffect("BTN_CLICK");
    OnClick_Quit_More();
    popup->OnClick_Hide_End();
    return true;
}

void TitleScene::OnClick_Quit_Yes()
{
    m_quitShown = false;
    m_quitPopup = nullptr;
    OnClick_AppEnd();
}

// Reverses showQuitDialog(): clears its two fields, removes the middle ad and brings the normal
// one back.
void TitleScene::OnClick_Quit_No()
{
    m_quitShown = false;
    m_quitPopup = nullptr;
    hideMidAd();
    showAd(0);
}

void TitleScene::OnClick_Quit_More()
{
    // The dialog closes with this button too, so it is taken down as with No.
    OnClick_Quit_No();
    sendTrackerInfo("TITLE", "MAIN", "SELECT", "END_CALLSHOP", 0);
    moreGames();
}

void TitleScene::OnClick_AppEnd()
{
    // Settings are written out before the director is told to end, so that pending values are not
    // lost on exit.
    engine::UserDefault::getInstance()->flush();
    engine::Director::getInstance()->end();
}

void TitleScene::onError(std::string message)
{
    // The service ends a search it cannot serve with an error.
    closeMatchWaiting();
    // Ends the block set by waitForRequest() at once instead of leaving it to the timer.
    setTouchEnabled(true);
    PopLayer* popup = openPopup("\n[" + message + "]", false);
    if (popup)
        popup->addOkBtn("common/small_ok.png", popup->getPopSize().width / 2, BUTTON_Y, nullptr, nullptr);
}

void TitleScene::onSetData(std::string data)
{
    AppManager* manager = AppManager::sharedAppManagerIfExists();
    // Room events count only while the title is showing and on stage; otherwise they are dropped
    // without a popup.
    if (!manager || !manager->titleShowing || !m_onStage)
        return;
    RoomEvent event;
    if (!event.parse(data))
        return;
    // Maps the event to the key of its text: "oppout" uses its own name and "disconroom" uses
    // "roomdisconnected". Other events give null and leave the waiting popup open.
    const char* key = event.is("oppout") ? "oppout" : event.is("disconroom") ? "roomdisconnected" : nullptr;
    if (!key)
        return;
    // The waiting popup is taken down first, so the message does not open on top of a search that
    // has ended.
    closeMatchWaiting();
    if (PopLayer* popup = openPopup(withLineBreaks(tableString(key)), false))
        popup->addOkBtn("common/small_ok.png", popup->getPopSize().width / 2, BUTTON_Y, nullptr, nullptr);
}
