/*
 * Prepares the files the MQTT broker starts with: a secret that is kept once made, and a
 * configuration built anew on each call. writeBrokerConfig first runs ensureSecret, then collects
 * the configuration in memory and writes it only after the ports and TLS files were checked, so
 * refused settings leave an earlier configuration as it was. Both files are written through
 * writeFile. A failure returns false with the reason in error.
 */
#include "server/service/BrokerConfig.h"

#include <openssl/rand.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace service {

namespace fs = std::filesystem;

namespace {

// Writes `text` to a temporary file with `mode` and renames it into place.
bool writeFile(const std::string& path, const std::string& text, mode_t mode, std::string& error)
{
    // The temporary file lies in the same folder, so the rename replaces the old file in one step
    // and a reader sees either the old text or the new. The mode is set before any text is
    // written, so the secret is never in a file with wider rights.
    std::string temporary = path + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "w");
    if (!file || ::chmod(temporary.c_str(), mode) != 0) {
        if (file)
            std::fclose(file);
        error = "cannot write " + temporary;
        return false;
    }
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // The earlier result stands last so that the flush and sync, and the close below, run even
    // after a short write. Syncing before the rename keeps a crash from leaving an empty file
    // under the final name.
    written = std::fflush(file) == 0 && ::fsync(fileno(file)) == 0 && written;
    written = std::fclose(file) == 0 && written;
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        error = "cannot write " + path;
        return false;
    }
    return true;
}

// Gives an empty string when the user id has no entry in the user database; the configuration then
// gets no user line.
std::string currentUser()
{
    if (passwd* entry = ::getpwuid(::geteuid()))
        return entry->pw_name;
    return "";
}

} // namespace

std::string secretPath(const std::string& dataDir)
{
    return (fs::path(dataDir) / "token.secret").string();
}
std::string brokerConfigPath(const std::string& dataDir)
{
    return (fs::path(dataDir) / "mosquitto.conf").string();
}

bool ensureSecret(const std::string& dataDir, std::string& secret, std::string& error)
{
    std::error_code ignored;
    fs::create_directories(dataDir, ignored);
    std::string path = secretPath(dataDir);
    if (!fs::exists(path)) {
        // 32 random bytes become 64 hexadecimal digits, well above the minimum of 32 characters
        // checked below; the byte 0x3f, for example, becomes "3f".
        unsigned char bytes[32];
        if (RAND_bytes(bytes, sizeof bytes) != 1) {
            error = "no random bytes for the secret";
            return false;
        }
        static const char digits[] = "0123456789abcdef";
        std::string made;
        for (unsigned char b : bytes) {
            made += digits[b >> 4];
            made += digits[b & 15];
        }
        if (!writeFile(path, made + "\n", 0600, error))
            return false;
    }
    // A secret made just now is read back like an old one, so both pass the same length check.
    // Only the first line counts, without its line end.
    std::ifstream in(path);
    std::getline(in, secret);
    if (secret.size() < 32) {
        error = path + " holds no usable secret (32 characters or more)";
        return false;
    }
    return true;
}

bool writeBrokerConfig(const BrokerSettings& settings, std::string& error)
{
    std::string secret;
    if (!ensureSecret(settings.dataDir, secret, error))
        return false;
    // Paths go into the configuration in absolute form, so they do not depend on the folder the
    // broker is started from.
    fs::path data = fs::absolute(settings.dataDir);
    std::error_code ignored;
    fs::create_directories(data / "broker", ignored);

    std::ostringstream conf;
    // With per_listener_settings false, the ban on anonymous clients and the plugin hold for the
    // plain and the TLS listener alike.
    conf << "# Written by pocketpool-service at every start; edit its flags instead.\n"
         << "per_listener_settings false\n"
         << "allow_anonymous false\n"
         << "plugin " << fs::absolute(settings.pluginPath).string() << "\n"
         << "plugin_opt_secret_file " << (data / "token.secret").string() << "\n";
    // Run as the caller: as root the broker would switch to its own user and
    // then fail to open files in the caller's folders.
    std::string user = currentUser();
    if (!user.empty())
        conf << "user " << user << "\n";
    conf << "persistence true\n"
         << "persistence_location " << (data / "broker").string() << "/\n"
         << "autosave_interval 60\n"
         << "set_tcp_nodelay true\n"
         // The default of 1,000 silently drops messages queued for a busy subscriber.
         << "max_queued_messages 100000\n"
         << "max_inflight_messages 0\n"
         << "max_packet_size 65536\n"
         << "log_dest stderr\n"
         << "log_type error\nlog_type warning\nlog_type notice\n";
    if (settings.port > 0)
        conf << "listener " << settings.port << " " << settings.bindAddress << "\n";
    if (settings.tlsPort > 0) {
        if (settings.certFile.empty() || settings.keyFile.empty()) {
            error = "a TLS port needs a certificate and a key file";
            return false;
        }
        conf << "listener " << settings.tlsPort << " " << settings.bindAddress << "\n"
             << "certfile " << fs::absolute(settings.certFile).string() << "\n"
             << "keyfile " << fs::absolute(settings.keyFile).string() << "\n"
             << "tls_version tlsv1.2\n";
        if (!settings.caFile.empty())
            conf << "cafile " << fs::absolute(settings.caFile).string() << "\n";
    }
    if (settings.port <= 0 && settings.tlsPort <= 0) {
        error = "no port to listen on";
        return false;
    }
    return writeFile(brokerConfigPath(settings.dataDir), conf.str(), 0600, error);
}

} // namespace service
