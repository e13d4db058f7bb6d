#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One quest stage as read from one entry of the quest file. Positions are
// table px (converted from file units while parsing).
class QuestData
{
public:
    // Limits of what a stage may hold; an entry beyond them is rejected.
    static constexpr int32_t MAX_BALLS = 15;        // object balls; 14 in mission 1 (8 is skipped)
    static constexpr int32_t MAX_BLOCKS = 36;       // square and round together: as many as fit the table
    static constexpr float BOX_SIZE = 74.25f;       // table px, side of a square block
    static constexpr float CIRCLE_RADIUS = 37.125f; // table px

    QuestData();

    // Sets every scalar (counts, positions, mission, shots, key ball, pocket flags) to 0.
    void init();
    // Empties the eight lists; the scalars keep their values.
    void clearData();
    // Parses one entry ("|"-separated fields). An entry whose counts are
    // negative or too large, whose fields run out before its counts are met,
    // or that holds a position that is not a finite number is rejected:
    // false, and the record is left as it was.
    bool setData(const std::string& entry);

    // XOR with the repeating key, in place; the two are the same operation.
    static void decBytes(char* buffer, int length);
    static void encBytes(char* buffer, int length);

    // File units to table px: double precision, then rounded to float.
    static float fileToX(double v);
    static float fileToY(double v);
    // The C library's atoi, without its undefined behaviour on overflow
    // (clamped to the int range); strtod for reals.
    static int32_t readInt(const std::string& field);
    static double readReal(const std::string& field);

    int32_t missionKind = 0; // 0 clear the table, 1 the black ball alone, 2 in number order
    int32_t shotsLeft = 0;   // counts down during an attempt
    float cueX = 0.0f;
    float cueY = 0.0f;
    int32_t keyBall = 0; // mission 1: the ball placed on its own
    float keyBallX = 0.0f;
    float keyBallY = 0.0f;
    int32_t ballCount = 0;
    std::vector<float> ballX;
    std::vector<float> ballY;
    int32_t pocketOpen[6] = {}; // pocket order 0-5; 1 open, anything else covered
    int32_t boxCount = 0;
    std::vector<float> boxX;
    std::vector<float> boxY;
    std::vector<int32_t> boxHits;
    int32_t circleCount = 0;
    std::vector<float> circleX;
    std::vector<float> circleY;
    std::vector<int32_t> circleHits;
};
