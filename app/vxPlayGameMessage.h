#pragma once

#include <json/json.h>

// The one way commands reach the host's game service: sends one command
// (written with the styled writer) and returns its reply; {"ret_code": "50001"} when the host gives
// no JSON object back. Main thread.
Json::Value vxPlayGameMessage(const Json::Value& command);
