// pocketpool-door's HTTP(S) face: POST on the exchange's path answers
// envelopes, GET /pictures/NAME serves the notice pictures. Runs until
// SIGINT or SIGTERM.
#pragma once

#include <string>

class DoorService;
class DoorStore;

struct DoorHttpOptions
{
    std::string host = "127.0.0.1";
    int port = 18480;     // 0: any free port
    std::string certFile; // with keyFile: HTTPS
    std::string keyFile;
    std::string publicUrl; // picture addresses start with this; "" : from the request's Host
    int threads = 64;      // connections served at once
    std::string portFile;  // written with the bound port once listening
};

// 0 after a clean stop; 1 with a message on stderr when it cannot start.
int runDoorHttp(DoorService& service, DoorStore& store, const DoorHttpOptions& options);
