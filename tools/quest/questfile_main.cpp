// pocketpool-questfile: turns the plain-text stage source into the scrambled
// quest file. Every entry must parse as a stage, or nothing is written.

#include "tools/quest/QuestFileWriter.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {
int usage()
{
    std::fprintf(stderr, "usage: pocketpool-questfile SOURCE OUTPUT\n"
                         "Writes the scrambled quest file OUTPUT from the stage source SOURCE\n"
                         "(one entry per line; blank lines and \"//\" lines are skipped).\n");
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        usage();
        return 0;
    }
    if (argc != 3)
        return usage();
    std::string error;
    if (!QuestFileWriter::writeFromSource(argv[1], argv[2], error)) {
        std::fprintf(stderr, "pocketpool-questfile: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
