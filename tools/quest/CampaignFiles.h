#pragma once

#include "quest/QuestShot.h"

#include <string>
#include <vector>

// The committed campaign: the stage source (one entry per line) and the
// solutions file ("<stage number> <shots>" per line, stage numbers from 1).
class CampaignFiles
{
public:
    static bool readSolutions(const std::string& path, std::vector<std::vector<QuestShot>>& out, std::string& error);
    static std::string solutionsText(const std::vector<std::vector<QuestShot>>& solutions);
    static std::string stagesText(const std::vector<std::string>& entries);
};
