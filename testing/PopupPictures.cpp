/*
 * Walks a fixed table of names and sizes and writes a header-only PNG for each, replacing one
 * already there.
 */
#include "testing/PopupPictures.h"

#include "testing/PngHeader.h"

#include <filesystem>
#include <fstream>

void writePopupPictures(const std::string& resFolder)
{
    struct Picture
    {
        const char* name;
        uint32_t w, h;
    };
    static const Picture PICTURES[] = {
        {"common/popup.png", 48, 48},      {"common/popup_close.png", 44, 44}, {"common/small_ok.png", 150, 58},
        {"common/small_yes.png", 150, 58}, {"common/small_no.png", 150, 58},
    };
    for (const Picture& p : PICTURES) {
        // The two strings are simply joined, so without its final '/' a folder "res" would give
        // "rescommon/popup.png".
        const std::filesystem::path full = resFolder + p.name;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream out(full, std::ios::binary | std::ios::trunc);
        out << testPngHeader(p.w, p.h);
    }
}
