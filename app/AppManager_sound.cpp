// AppManager: sound effects by key, background music and the string tables.
#include "app/AppManager.h"

#include "app/VarList.h"
#include "app/utils.h"

#include "engine/AudioEngine.h"
#include "engine/PlistLoader.h"

#include "host/HostBridge.h"

namespace {

// Preloading, playing and unloading all build their path here, so the same file name gives the
// engine the same string each time.
std::string soundPath(const std::string& file)
{
    // Sound names are formatted into a 100-byte buffer.
    std::string path = std::string(AppManager::SOUND_FOLDER) + file;
    // The folder counts toward the limit: 99 characters and the terminating null make 100 bytes.
    if (path.size() > 99)
        path.resize(99);
    return path;
}

} // namespace

// Fills the key-to-file table from the sound list and preloads each effect. Returns true at once
// when the table is already filled, and false when the list yields no entries.
bool AppManager::soundLoad()
{
    if (m_soundsLoaded && !m_sounds.empty())
        return true;
    engine::ValueMap table = engine::PlistLoader::dictionaryFromFile(SOUND_LIST_FILE);
    // Tested before m_sounds is cleared, so a failed read leaves the earlier table as it was.
    if (table.empty())
        return false;
    m_sounds.clear();
    for (const auto& [key, value] : table) {
        std::string file = value.asString();
        // A key with an empty file name is left out, so playSoundEffect finds no file for it and
        // returns 0.
        if (!file.empty())
            m_sounds[key] = file;
    }
    m_soundsLoaded = true;
    if (!m_soundLoaded.empty())
        return true;
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    for (const auto& [key, file] : m_sounds) {
        audio->preloadEffect(soundPath(file));
        // playSoundEffect refuses a key without this mark, so it is set only after the preload
        // call.
        m_soundLoaded[key] = true;
    }
    return true;
}

// Drops the effects from the engine but keeps the key-to-file table; the marks turn false, so
// playSoundEffect then returns 0 for these keys. Returns false if the sound list was never loaded.
bool AppManager::soundUnLoad()
{
    if (!m_soundsLoaded)
        return false;
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    for (const auto& [key, file] : m_sounds) {
        m_soundLoaded[key] = false;
        audio->unloadEffect(soundPath(file));
    }
    return true;
}

// Returns the engine's id for the started effect, which stopSoundEffect takes. A null key, a key
// not marked as loaded, a key without a file and switched-off sound all give 0.
unsigned int AppManager::playSoundEffect(const char* key)
{
    if (!key)
        return 0;
    auto loaded = m_soundLoaded.find(key);
    if (loaded == m_soundLoaded.end() || !loaded->second)
        return 0;
    auto file = m_sounds.find(key);
    if (file == m_sounds.end())
        return 0;
    // Read on every call, so a changed setting applies to the next effect without loading anything
    // again.
    if (!getSoundOn())
        return 0;
    return engine::AudioEngine::getInstance()->playEffect(soundPath(file->second), false);
}

void AppManager::stopSoundEffect(unsigned int id)
{
    engine::AudioEngine::getInstance()->stopEffect(id);
}

// Takes a bare file name and adds the sound folder; a null name changes nothing. playMenuMusic
// passes its constant on as a whole path instead.
void AppManager::playBackgroundTrack(const char* name)
{
    if (name)
        playTrackFile(soundPath(name));
}

void AppManager::playMenuMusic()
{
    playTrackFile(MENU_MUSIC);
}

// Switches the background music to path. The same track goes on undisturbed when music is on;
// otherwise the current one is stopped before the new one is loaded.
void AppManager::playTrackFile(const std::string& path)
{
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    if (audio->isBackgroundMusicPlaying()) {
        const std::string playing = audio->getBackgroundMusicPath();
        // The engine may report a longer path than the one asked for, so only the endings are
        // compared. With "res/sound/a.mp3" (15 characters) playing and "sound/a.mp3" (11) wanted,
        // the comparison starts at 4 and matches. The size test comes first because the unsigned
        // subtraction would wrap for a shorter playing path.
        const bool same =
            playing.size() >= path.size() && playing.compare(playing.size() - path.size(), path.size(), path) == 0;
        if (same && getMusicOn())
            return;
        audio->stopBackgroundMusic(false);
    }
    // The track is preloaded even with music off; only starting it depends on the setting.
    audio->preloadBackgroundMusic(path);
    if (getMusicOn())
        audio->playBackgroundMusic(path, true);
}

void AppManager::stopBackgroundTrack()
{
    engine::AudioEngine::getInstance()->stopBackgroundMusic(false);
}

void AppManager::soundResume()
{
    engine::AudioEngine::getInstance()->resumeBackgroundMusic();
}

void AppManager::vibrate(int64_t ms)
{
    vibrateJNI(ms);
}

// The first prefix that matches decides, so "pt_BR" gives raw/string_pt.xml, and a language
// without an entry gets raw/string_e.xml. The results are string literals, so callers may keep the
// pointer.
const char* AppManager::stringTableFileForLanguage(const std::string& language)
{
    struct Entry
    {
        const char* prefix;
        const char* file;
    };
    // The null file for "zh" means that the region decides: "zh_CN" gets its own table and other
    // values such as "zh_TW" share raw/string_zh.xml.
    static const Entry table[] = {
        {"ko", "raw/string_k.xml"},  {"ja", "raw/string_j.xml"},  {"zh", nullptr},
        {"es", "raw/string_es.xml"}, {"ru", "raw/string_ru.xml"}, {"pt", "raw/string_pt.xml"},
        {"de", "raw/string_de.xml"}, {"fr", "raw/string_fr.xml"}, {"it", "raw/string_it.xml"},
        {"th", "raw/string_th.xml"}, {"in", "raw/string_in.xml"}, {"vi", "raw/string_vi.xml"},
        {"hi", "raw/string_hi.xml"}, {"tr", "raw/string_tr.xml"},
    };
    for (const Entry& entry : table) {
        if (!utils::istartsWith(language, entry.prefix))
            continue;
        if (entry.file)
            return entry.file;
        return utils::istartsWith(language, "zh_CN") ? "raw/string_zh_cn.xml" : "raw/string_zh.xml";
    }
    return "raw/string_e.xml";
}

// The device language is looked at only when the table is really read; once it is filled, later
// calls return true without touching it.
bool AppManager::stringLoad()
{
    if (m_stringsLoaded && !m_strings.empty())
        return true;
    const char* file = stringTableFileForLanguage(VarList::getInstance()->getSVR_VAR_Language());
    engine::ValueMap table = engine::PlistLoader::dictionaryFromFile(file);
    if (table.empty())
        return false;
    m_strings.clear();
    for (const auto& [key, value] : table)
        m_strings[key] = value.asString();
    m_stringsLoaded = true;
    return true;
}

// The pointer belongs to the entry in m_strings and holds only until that entry changes or the
// table is cleared. An unknown or null key gives "", not null.
const char* AppManager::getstringData(const char* key)
{
    if (!key)
        return "";
    auto found = m_strings.find(key);
    return found == m_strings.end() ? "" : found->second.c_str();
}

// Reads the whole file again on each call. The result lives in m_fileLookup, so the next call with
// valid arguments overwrites it; copy the text to keep it.
const char* AppManager::getstringData(const char* file, const char* key)
{
    if (!file || !key)
        return "";
    engine::ValueMap table = engine::PlistLoader::dictionaryFromFile(file);
    auto found = table.find(key);
    // The table is a local and ends with this call, so the text has to be copied into the member
    // before its pointer is returned.
    m_fileLookup = found == table.end() ? std::string() : found->second.asString();
    return m_fileLookup.c_str();
}
