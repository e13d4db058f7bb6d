// The key-value settings store. Values are kept as text under their key in an
// XML file ("UserDefault.xml" in the writable path unless set otherwise).
// Every setter rewrites the file at once through a temporary file and a
// rename, so a crash leaves either the old or the new contents. A file that
// does not parse is ignored (defaults apply) and replaced by the next write.
// Main thread only.
#pragma once

#include <map>
#include <string>

namespace engine {

class UserDefault
{
public:
    // Name of the file in the writable path.
    static constexpr const char* FILE_NAME = "UserDefault.xml";

    // Loads the file from the writable path on the first call.
    static UserDefault* getInstance();
    // Deletes the instance; the next getInstance loads the file again.
    static void destroyInstance();

    // Getters give `defaultValue` when the key is absent or its text does not
    // convert ("true"/"false" for bools, decimal text for numbers).
    bool getBoolForKey(const std::string& key, bool defaultValue = false) const;
    int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
    float getFloatForKey(const std::string& key, float defaultValue = 0.0f) const;
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0) const;
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "") const;
    bool hasKey(const std::string& key) const;

    // Setters store the value and write the file before returning.
    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value);
    void deleteValueForKey(const std::string& key);

    // Writes the file if an earlier write failed; true when the file is current.
    bool flush();

    // Drops every value in memory and loads `path` instead (tests, or a
    // writable path set after the first use). "" keeps values in memory only.
    void reloadFromPath(const std::string& path);
    const std::string& getFilePath() const { return m_path; }

private:
    UserDefault() = default;

    void set(const std::string& key, std::string text);
    bool load();
    bool write();

    std::string m_path;
    std::map<std::string, std::string> m_values;
    bool m_dirty = false;
    bool m_warnedNoPath = false;
};

} // namespace engine
