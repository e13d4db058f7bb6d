// A fresh folder under the system's temporary folder for one test, deleted
// with everything in it when the object goes away.
#pragma once

#include <string>

class TempFolder
{
public:
    // `prefix` names the folder (prefix-XXXXXX) so a leftover one says whose it is.
    explicit TempFolder(const std::string& prefix = "pocketpool-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder, ending in '/'.
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + name; }

    // Writes `bytes` to `name` (folders created as needed); returns the full path.
    std::string write(const std::string& name, const std::string& bytes) const;
    // The bytes of `name`, empty when it cannot be read.
    std::string read(const std::string& name) const;

private:
    std::string m_path;
};
