#pragma once

#include <json/json.h>

// Sends one command to the host's game service (written with the styled
// writer) and returns its reply; {"ret_code": "50001"} when the host gives
// no JSON object back. Main thread.
Json::Value vxPlayGameMessage(const Json::Value& command);
