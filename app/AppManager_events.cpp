// AppManager: the game-service event queue, its delivery on the main thread,
// and the listener list.
#include "app/AppManager.h"

#include "app/AppScenes.h"
#include "app/PeerMessage.h"
#include "app/PlayerDataInfo.h"
#include "app/utils.h"

#include "engine/Director.h"
#include "engine/JsonText.h"
#include "engine/TransitionSlideIn.h"

#include <json/json.h>

#include <algorithm>
#include <limits>

// Both are static, so another thread can queue an event without touching the manager, even before
// one exists. Each access to the deque holds s_queueMutex.
std::deque<std::string> AppManager::s_vxPlayGameMessageArr;
std::mutex AppManager::s_queueMutex;

namespace {

std::string stringField(const Json::Value& event, const char* name)
{
    const Json::Value& field = event[name];
    return field.isString() ? field.asString() : std::string();
}

} // namespace

void AppManager::queueGameMessage(const std::string& event)
{
    std::lock_guard<std::mutex> lock(s_queueMutex);
    s_vxPlayGameMessageArr.push_back(event);
}

std::size_t AppManager::queuedGameMessageCount()
{
    std::lock_guard<std::mutex> lock(s_queueMutex);
    return s_vxPlayGameMessageArr.size();
}

// Takes at most one event per call, in order of arrival. While playPaused is set, events stay
// queued and none is lost.
void AppManager::gameMessageTimer(float)
{
    if (playPaused)
        return;
    std::string event;
    {
        std::lock_guard<std::mutex> lock(s_queueMutex);
        if (s_vxPlayGameMessageArr.empty())
            return;
        // The event is moved out and the lock released before delivery. A listener that calls
        // queueGameMessage would otherwise lock the same non-recursive mutex twice on one thread.
        event = std::move(s_vxPlayGameMessageArr.front());
        s_vxPlayGameMessageArr.pop_front();
    }
    VxPlayGameMessageEnd(std::move(event));
}

// Null is ignored, but duplicates are kept: a listener added twice is called twice for each event.
void AppManager::addVxPlayGameListener(VxPlayGameListener* listener)
{
    if (listener)
        m_listeners.push_back(listener);
}

void AppManager::removeVxPlayGameListener(VxPlayGameListener* listener)
{
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

void AppManager::dispatch(void (*call)(VxPlayGameListener*, const std::string&), const std::string& argument)
{
    // A listener may add or remove listeners (a scene leaving the stage): walk
    // a copy and skip those removed meanwhile.
    std::vector<VxPlayGameListener*> listeners = m_listeners;
    for (VxPlayGameListener* listener : listeners) {
        // Only the pointer is compared, so a listener destroyed after its removal is not touched.
        // With A, B and C listed, if A removes B, C is called next. A listener added during the
        // walk first hears the next event.
        if (std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
            continue;
        call(listener, argument);
    }
}

void AppManager::VxPlayGameMessageEnd(std::string event)
{
    Json::Value root;
    if (!engine::JsonText::parseObject(event, root))
        return;
    std::string command = stringField(root, "command");
    std::string code = stringField(root, "ret_code");
    std::string message = stringField(root, "ret_msg");

    // Commands and codes match only whole, ignoring case: an empty or cut-off
    // text matches nothing.
    auto is = [](const std::string& received, const char* keyword) { return utils::iequals(received, keyword); };
    // A login or logout event with a code other than these changes nothing and reaches no
    // listener. The commands after those two ignore the code.
    bool success = is(code, "0");
    bool failure = is(code, "1") || is(code, "50001");

    if (is(command, "googlelogin")) {
        if (success) {
            // Here and below, signedIn is set before the dispatch, so listeners already see the
            // new state.
            signedIn = true;
            dispatch([](VxPlayGameListener* l, const std::string&) { l->onLoginSuccess(); }, message);
        } else if (failure) {
            signedIn = false;
            dispatch([](VxPlayGameListener* l, const std::string&) { l->onLoginFail(); }, message);
        }
    } else if (is(command, "googlelogout")) {
        if (success) {
            signedIn = false;
            dispatch([](VxPlayGameListener* l, const std::string&) { l->onLogoutSuccess(); }, message);
        } else if (failure) {
            // A failed logout leaves the player signed in.
            signedIn = true;
            dispatch([](VxPlayGameListener* l, const std::string&) { l->onLogoutFail(); }, message);
        }
    } else if (is(command, "onerror")) {
        dispatch([](VxPlayGameListener* l, const std::string& m) { l->onError(m); }, message);
    } else if (is(command, "gcminviteed")) {
        dispatch([](VxPlayGameListener* l, const std::string&) { l->onLoginInvited(); }, message);
    } else if (is(command, "googleinviteed")) {
        dispatch([](VxPlayGameListener* l, const std::string&) { l->onInvited(); }, message);
    } else if (is(command, "onmessage")) {
        dispatch([](VxPlayGameListener* l, const std::string& m) { l->onMessage(m); }, message);
    } else if (is(command, "onsetdata")) {
        dispatch([](VxPlayGameListener* l, const std::string& m) { l->onSetData(m); }, message);
    }
}

void AppManager::onLoginInvited()
{
    loginInvited = true;
}

// The flag is set even when no scene change follows. The title is opened only when neither it nor
// the play scene is showing.
void AppManager::onInvited()
{
    invited = true;
    if (titleShowing || playShowing)
        return;
    engine::Scene* title = AppScenes::make(AppScenes::title());
    if (!title)
        return;
    // A transition needs a scene to leave, so without a running one the title starts directly.
    engine::Director* director = engine::Director::getInstance();
    if (!director->getRunningScene()) {
        director->runWithScene(title);
        return;
    }
    if (engine::Scene* slide = engine::TransitionSlideIn::create(0.5f, title, engine::TransitionSlideIn::From::RIGHT))
        director->replaceScene(slide);
}

void AppManager::onMessage(std::string text)
{
    Json::Value message;
    if (!m_oppInfo || !PeerMessage::parse(text, message))
        return;
    PeerFields fields(message);
    if (PeerMessage::is(message, "sendmydata")) {
        std::string realName, id;
        // Both fields are read into locals before either is stored, so a message with one bad
        // field leaves the opponent's record unchanged. The wins and losses below follow the same
        // rule, and negative counts are refused.
        if (fields.readString("realname", realName) && fields.readString("id", id)) {
            m_oppInfo->realName = realName;
            m_oppInfo->playerId = id;
        }
    } else if (PeerMessage::is(message, "sendsavedata")) {
        int win = 0, lose = 0;
        const int most = std::numeric_limits<int>::max();
        if (fields.readInt("win", win, 0, most) && fields.readInt("lose", lose, 0, most)) {
            m_oppInfo->winCount = win;
            m_oppInfo->loseCount = lose;
        }
    } else {
        // Other messages are ignored without a log entry; only a known one with a bad field is
        // logged as dropped.
        return;
    }
    if (!fields.ok())
        PeerMessage::logDropped(message, fields.problem());
}
