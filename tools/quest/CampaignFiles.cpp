/*
 * Converts the campaign's solutions to text and back, and formats the stage list. Solutions are
 * numbered from 1 by position, and readSolutions checks that numbering. Both texts open with "//"
 * lines, which StageSource::read skips, so they never reach the parser here.
 */
#include "tools/quest/CampaignFiles.h"

#include "tools/quest/StageSource.h"

#include <cstdlib>

bool CampaignFiles::readSolutions(const std::string& path, std::vector<std::vector<QuestShot>>& out, std::string& error)
{
    std::vector<std::string> lines;
    if (!StageSource::read(path, lines)) {
        error = "cannot read " + path;
        return false;
    }
    out.clear();
    for (const std::string& line : lines) {
        char* end = nullptr;
        const long number = std::strtol(line.c_str(), &end, 10);
        std::vector<QuestShot> shots;
        // The number must be one more than the solutions stored so far, so a gap, repeat or
        // swapped line fails: with two stored, only 3 passes. On failure out keeps the lines read
        // before the bad one.
        if (number != long(out.size()) + 1 || !QuestShot::parseList(end, shots) || shots.empty()) {
            error = "bad solution line: " + line;
            return false;
        }
        out.push_back(std::move(shots));
    }
    return true;
}

std::string CampaignFiles::solutionsText(const std::vector<std::vector<QuestShot>>& solutions)
{
    std::string s = "// Winning shots of each stage, in order: stage number, then per shot\n"
                    "// \"dirX dirY power spinX spinY\" separated by \";\". Written by pocketpool-questgen.\n";
    for (size_t i = 0; i < solutions.size(); ++i)
        s += std::to_string(i + 1) + " " + QuestShot::formatList(solutions[i]) + "\n";
    return s;
}

std::string CampaignFiles::stagesText(const std::vector<std::string>& entries)
{
    std::string s = "// Quest stages, one entry per line (stage 1 first), positions in file units.\n"
                    "// Written by pocketpool-questgen; the build turns this into raw/tarsel_data.dat.\n";
    for (const std::string& e : entries)
        s += e + "\n";
    return s;
}
