/*
 * Keeps settings as text in m_values and mirrors that map to an XML file. getInstance picks the
 * path and reloadFromPath fills the map through load; getters then convert the text on each call
 * without touching the file. Setters turn their value into text and go through set, which updates
 * the map and has write save all of it. A failed save leaves m_dirty on, which is what flush acts
 * on.
 */
#include "engine/UserDefault.h"

#include "engine/FileUtils.h"

#include <pugixml.hpp>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>

#include <sys/stat.h>

namespace engine {

namespace {

// Null until the first getInstance and again after destroyInstance, which makes pointers handed
// out earlier invalid.
UserDefault* s_instance = nullptr;

constexpr const char* ROOT = "userDefaultRoot";
constexpr const char* ITEM = "item";
// Values come back byte for byte: no end-of-line or attribute whitespace rewriting.
constexpr unsigned int LOAD_FLAGS = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_ws_pcdata_single;

// The whole text must be a number: "12" gives 12, while "12px" fails and leaves `out` untouched.
bool parseLong(const std::string& text, long long& out)
{
    if (text.empty())
        return false;
    // strtoll reports overflow through errno but does not clear it on success, so an old error
    // would otherwise be taken for a new one.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0')
        return false;
    out = v;
    return true;
}

// As parseLong, text left over after the number makes it fail, so "1.5x" is rejected.
bool parseDouble(const std::string& text, double& out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (*end != '\0')
        return false;
    out = v;
    return true;
}

// `digits` counts significant digits, not decimals: 9 are enough to read any finite float back
// unchanged, and 17 any finite double.
std::string formatDouble(double value, int digits)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
    return buffer;
}

} // namespace

UserDefault* UserDefault::getInstance()
{
    if (!s_instance) {
        s_instance = new UserDefault();
        const std::string& folder = FileUtils::getInstance()->getWritablePath();
        // An empty folder must give an empty path, since the bare file name would point into the
        // current directory.
        s_instance->reloadFromPath(folder.empty() ? "" : folder + FILE_NAME);
    }
    return s_instance;
}

void UserDefault::destroyInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

void UserDefault::reloadFromPath(const std::string& path)
{
    m_path = path;
    m_values.clear();
    // Cleared along with the values, so that a failed write for the old path does not make flush
    // write to the new one.
    m_dirty = false;
    m_warnedNoPath = false;
    // The result can be ignored: when nothing loads the map stays empty and getters give their
    // defaults.
    load();
}

bool UserDefault::load()
{
    if (m_path.empty())
        return false;
    // Only a regular file is read: a folder or a device in its place would
    // give the parser a nonsense size (or never end).
    struct stat st
    {
    };
    if (::stat(m_path.c_str(), &st) != 0)
        return false;
    if (!S_ISREG(st.st_mode)) {
        std::fprintf(stderr, "UserDefault: ignoring %s, which is not a regular file\n", m_path.c_str());
        return false;
    }
    pugi::xml_document doc;
    pugi::xml_parse_result result = doc.load_file(m_path.c_str(), LOAD_FLAGS);
    // The file can vanish between the stat and this load; that is treated quietly, like a file
    // that was missing from the start.
    if (result.status == pugi::status_file_not_found)
        return false;
    pugi::xml_node root = doc.child(ROOT);
    if (!result || !root) {
        // Defaults apply; the next write replaces the file.
        std::fprintf(stderr, "UserDefault: ignoring unreadable settings file %s (%s)\n", m_path.c_str(),
                     result ? "no settings root" : result.description());
        return false;
    }
    for (pugi::xml_node item : root.children(ITEM)) {
        pugi::xml_attribute key = item.attribute("key");
        if (!key)
            continue;
        // If a key appears twice the later item wins, and an item without text gives an empty
        // string.
        m_values[key.value()] = item.text().get();
    }
    return true;
}

bool UserDefault::write()
{
    if (m_path.empty()) {
        // Every set ends up here, so the message is printed once per reload and not for each
        // change.
        if (!m_warnedNoPath) {
            std::fprintf(stderr, "UserDefault: no writable path; settings are kept in memory only\n");
            m_warnedNoPath = true;
        }
        m_dirty = true;
        return false;
    }
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    pugi::xml_node root = doc.append_child(ROOT);
    // The map is ordered by key, so the same settings are written in the same order each time.
    for (const auto& [key, text] : m_values) {
        pugi::xml_node item = root.append_child(ITEM);
        item.append_attribute("key") = key.c_str();
        item.text().set(text.c_str());
    }
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    // The map already holds the new value even if this fails; only the file is behind.
    m_dirty = !FileUtils::writeStringAtomic(m_path, out.str());
    return !m_dirty;
}

bool UserDefault::flush()
{
    return m_dirty ? write() : true;
}

void UserDefault::set(const std::string& key, std::string text)
{
    m_values[key] = std::move(text);
    write();
}

bool UserDefault::hasKey(const std::string& key) const
{
    return m_values.count(key) != 0;
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) const
{
    auto it = m_values.find(key);
    if (it == m_values.end())
        return defaultValue;
    // Only these exact spellings count, so "1" or "TRUE" gives the default.
    if (it->second == "true")
        return true;
    if (it->second == "false")
        return false;
    return defaultValue;
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) const
{
    auto it = m_values.find(key);
    long long v = 0;
    // Parsing into a wider type lets the range be checked: 3000000000 parses but does not fit a
    // 32-bit int, so the default is returned instead of a wrapped number.
    if (it == m_values.end() || !parseLong(it->second, v) || v < std::numeric_limits<int>::min() ||
        v > std::numeric_limits<int>::max())
        return defaultValue;
    return static_cast<int>(v);
}

float UserDefault::getFloatForKey(const std::string& key, float defaultValue) const
{
    // Widening a float to double is exact, so the default comes back unchanged.
    return static_cast<float>(getDoubleForKey(key, defaultValue));
}

double UserDefault::getDoubleForKey(const std::string& key, double defaultValue) const
{
    auto it = m_values.find(key);
    double v = 0.0;
    if (it == m_values.end() || !parseDouble(it->second, v))
        return defaultValue;
    return v;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) const
{
    auto it = m_values.find(key);
    // A stored empty string is returned as it is; only an absent key gives the default.
    return it == m_values.end() ? defaultValue : it->second;
}

void UserDefault::setBoolForKey(const std::string& key, bool value)
{
    set(key, value ? "true" : "false");
}

void UserDefault::setIntegerForKey(const std::string& key, int value)
{
    set(key, std::to_string(value));
}

// 0.1f is stored as 0.100000001, which reads back as the same float.
void UserDefault::setFloatForKey(const std::string& key, float value)
{
    set(key, formatDouble(value, 9));
}

void UserDefault::setDoubleForKey(const std::string& key, double value)
{
    set(key, formatDouble(value, 17));
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value)
{
    set(key, value);
}

void UserDefault::deleteValueForKey(const std::string& key)
{
    // Deleting an absent key leaves the file alone.
    if (m_values.erase(key) != 0)
        write();
}

} // namespace engine
