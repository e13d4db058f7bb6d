/*
 * Joins stage entries into one comma-separated text, encodes it and saves the bytes. Every entry
 * is checked before anything is encoded, and the output is opened last, so a bad stage leaves an
 * existing file as it was.
 */
#include "tools/quest/QuestFileWriter.h"

#include "quest/QuestData.h"
#include "quest/QuestFile.h"
#include "tools/quest/StageSource.h"

bool QuestFileWriter::build(const std::vector<std::string>& entries, std::string& bytes, std::string& error)
{
    if (entries.empty()) {
        error = "the source holds no stage";
        return false;
    }
    std::string text;
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string& e = entries[i];
        QuestData q;
        // q is thrown away: setData serves as the syntax check, while the entry's own text is
        // stored.
        if (e.find_first_of(",\"#") != std::string::npos || !q.setData(e)) {
            error = "stage " + std::to_string(i + 1) + " is malformed: " + e;
            return false;
        }
        // A line break after the last separator would read as one more (empty) stage.
        text += e;
        // Entries A and B give "A,", a line break, then "B,": the last keeps its separator without
        // the break.
        text += i + 1 < entries.size() ? ",\n" : ",";
    }
    bytes = QuestFile::encode(text);
    return true;
}

bool QuestFileWriter::writeFromSource(const std::string& sourcePath, const std::string& outPath, std::string& error)
{
    std::vector<std::string> entries;
    if (!StageSource::read(sourcePath, entries)) {
        error = "cannot read " + sourcePath;
        return false;
    }
    std::string bytes;
    if (!build(entries, bytes, error))
        return false;
    if (!StageSource::writeFile(outPath, bytes)) {
        error = "cannot write " + outPath;
        return false;
    }
    return true;
}
