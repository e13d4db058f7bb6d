// pocketpool-questfile: turns the plain-text stage source into the scrambled
// quest file. Every entry must parse as a stage, or nothing is written.

#include "quest/QuestData.h"
#include "quest/QuestFile.h"
#include "tools/quest/StageSource.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
int usage()
{
	std::fprintf(stderr, "usage: pocketpool-questfile SOURCE OUTPUT\n"
	                     "Writes the scrambled quest file OUTPUT from the stage source SOURCE\n"
	                     "(one entry per line; blank lines and \"//\" lines are skipped).\n");
	return 2;
}
}  // namespace

int main(int argc, char** argv)
{
	if (argc == 2 && std::strcmp(argv[1], "--help") == 0)
	{
		usage();
		return 0;
	}
	if (argc != 3)
		return usage();
	std::vector<std::string> entries;
	if (!StageSource::read(argv[1], entries))
	{
		std::fprintf(stderr, "pocketpool-questfile: cannot read %s\n", argv[1]);
		return 1;
	}
	if (entries.empty())
	{
		std::fprintf(stderr, "pocketpool-questfile: %s holds no stage\n", argv[1]);
		return 1;
	}
	std::string text;
	for (size_t i = 0; i < entries.size(); ++i)
	{
		const std::string& e = entries[i];
		QuestData q;
		// The separators of the file may not appear inside one entry.
		if (e.find_first_of(",\"#") != std::string::npos || !q.setData(e))
		{
			std::fprintf(stderr, "pocketpool-questfile: stage %zu is malformed: %s\n", i + 1, e.c_str());
			return 1;
		}
		// A line break after the last separator would read as one more (empty) stage.
		text += e;
		text += i + 1 < entries.size() ? ",\n" : ",";
	}
	if (!StageSource::writeFile(argv[2], QuestFile::encode(text)))
	{
		std::fprintf(stderr, "pocketpool-questfile: cannot write %s\n", argv[2]);
		return 1;
	}
	return 0;
}
