// The broker's files in the service's data folder: the token secret (made
// once, readable by its owner alone) and mosquitto.conf (written at every
// start from the settings below).
#pragma once

#include <string>

namespace service {

struct BrokerSettings
{
    std::string dataDir;
    std::string pluginPath; // the authentication plugin (.so)
    std::string bindAddress = "127.0.0.1";
    int port = 18830;              // plain MQTT; 0: none
    int tlsPort = 0;               // MQTT over TLS; 0: none
    std::string certFile, keyFile; // for tlsPort
    std::string caFile;            // optional, for tlsPort
};

std::string secretPath(const std::string& dataDir);
std::string brokerConfigPath(const std::string& dataDir);

// Makes the secret file when it is missing; reads it into `secret`.
bool ensureSecret(const std::string& dataDir, std::string& secret, std::string& error);
// Writes mosquitto.conf (and the secret when missing); the broker runs as
// the user who calls this, with its persistence under dataDir/broker.
bool writeBrokerConfig(const BrokerSettings& settings, std::string& error);

} // namespace service
