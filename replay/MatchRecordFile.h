#pragma once

#include "replay/MatchRecord.h"

#include <cstddef>
#include <string>

// The saved form of a match record: JSON with the format name, a version, the
// physics fingerprint of the build that played it and a checksum of the match
// body, so a damaged, cut or edited file is told apart from a good one.
namespace MatchRecordFile {
inline constexpr const char* FORMAT = "pocketpool-match";
inline constexpr int VERSION = 1;
inline constexpr std::size_t MAX_BYTES = 4u << 20; // a record of MAX_SHOTS shots fits easily

// What reading a record found. reason is one line for the player or the
// command line; empty on success.
struct ReadResult
{
    bool ok = false;
    bool otherBuild = false; // well formed, but from a build whose physics differ
    std::string fingerprint; // the record's physics fingerprint
    std::string reason;
    MatchRecord record;
};

// The record as the file holds it, marked with this build's physics
// fingerprint (another one only to test how a foreign record is met).
std::string toText(const MatchRecord& record);
std::string toText(const MatchRecord& record, const std::string& fingerprint);
// Checks everything before handing out anything: size, JSON, format and
// version, checksum, every field's type and range. A record from another
// build is refused with otherBuild set and the record filled in, so a
// caller may still show what it holds.
ReadResult fromText(const std::string& text);
// Reads at most MAX_BYTES + 1 bytes of the file, then fromText.
ReadResult read(const std::string& path);
} // namespace MatchRecordFile
