/*
 * Leads from the raw bytes of the quest file to a stage record. loadStage and stageCount share the
 * same steps, decode and then entries, so an index below the count is one loadStage can find,
 * though its entry may still fail to parse.
 */
#include "quest/QuestFile.h"

std::vector<std::string> QuestFile::split(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    // "a,,b," gives "a", "" and "b": the last separator moves start to the end of the text, and
    // the loop stops.
    while (start < text.size()) {
        const size_t end = text.find(separator, start);
        if (end == std::string::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

std::string QuestFile::strip(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '"' && c != '#')
            out.push_back(c);
    return out;
}

std::string QuestFile::decode(const std::string& fileBytes)
{
    std::string text = fileBytes;
    QuestData::decBytes(text.data(), int(text.size()));
    // Searched only after the XOR, since a character equal to its key character is stored as a
    // zero byte.
    const size_t zero = text.find('\0');
    if (zero != std::string::npos)
        text.resize(zero);
    return text;
}

std::string QuestFile::encode(const std::string& text)
{
    std::string bytes = text;
    QuestData::encBytes(bytes.data(), int(bytes.size()));
    return bytes;
}

std::vector<std::string> QuestFile::entries(const std::string& text)
{
    return split(strip(text), ',');
}

bool QuestFile::loadStage(const std::string& fileBytes, int index, QuestData& out)
{
    if (index < 0)
        return false;
    const std::vector<std::string> list = entries(decode(fileBytes));
    if (size_t(index) >= list.size())
        return false;
    return out.setData(list[size_t(index)]);
}

int QuestFile::stageCount(const std::string& fileBytes)
{
    return int(entries(decode(fileBytes)).size());
}
