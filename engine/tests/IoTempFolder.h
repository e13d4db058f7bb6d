// A fresh folder under the system's temporary folder, deleted with everything
// in it when the object goes away.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace engine::test {

class IoTempFolder {
public:
    IoTempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "pocketpool-io-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        m_path = pattern + "/";
    }
    ~IoTempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    IoTempFolder(const IoTempFolder&) = delete;
    IoTempFolder& operator=(const IoTempFolder&) = delete;

    // The folder, ending in '/'.
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + name; }

    // Writes `bytes` to `name` (folders created as needed); returns the full path.
    std::string write(const std::string& name, const std::string& bytes) const
    {
        std::filesystem::path full = m_path + name;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream out(full, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return full.string();
    }

    std::string read(const std::string& name) const
    {
        std::ifstream in(m_path + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string m_path;
};

} // namespace engine::test
