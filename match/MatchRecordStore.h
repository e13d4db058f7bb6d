#pragma once

#include "replay/MatchRecord.h"

#include <string>
#include <vector>

// The folder of saved match records: one file per game, rewritten whole
// after every shot through a temporary file and a rename, so a crash leaves
// the last complete version. Only the newest KEEP records are kept.
class MatchRecordStore
{
public:
    static constexpr int KEEP = 50;

    // The folder is made when the first record is saved.
    explicit MatchRecordStore(std::string folder);

    // A file name for a game starting now, "match-YYYYMMDD-HHMMSS-NNN.json"
    // (UTC; NNN makes it unique in the folder). Names sort oldest first.
    std::string newName() const;
    // Writes the record under name, then removes the oldest records beyond
    // KEEP. False when the record could not be written (the old file stays).
    bool save(const std::string& name, const MatchRecord& record) const;
    // The record files, oldest first.
    std::vector<std::string> list() const;
    std::string pathOf(const std::string& name) const;
    const std::string& folder() const { return dir; }

private:
    void trim() const;

    std::string dir;
};
