#pragma once

// The 3-character key the quest file is scrambled with. The writer tool and
// the loader both read it from here, so the shipped file always matches.
inline constexpr char QUEST_KEY[3] = {'T', 'q', '7'};
