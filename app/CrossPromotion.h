// The other titles the title scene promotes in popups once their pictures are
// in the writable path: filled when the door server's answer names them,
// taken one by one. Main thread only.
#pragma once

#include <deque>
#include <string>

class CrossPromotion
{
public:
    struct Entry
    {
        std::string url;      // where the picture comes from
        std::string fileName; // the picture in the writable path
        std::string storeId;  // the promoted app's store id
        bool push = false;    // reported as "PUSH_CROSS", else "NOTI_CROSS"
    };

    static CrossPromotion& getInstance();

    void add(const Entry& entry) { m_entries.push_back(entry); }
    bool hasNext() const { return !m_entries.empty(); }
    // The oldest entry not yet taken; call only when hasNext().
    Entry next();
    // Whether pictures still come from the operator's servers; the title
    // switches it off once every popup has been shown.
    bool cdnOn() const { return m_cdnOn; }
    void setCdnOn(bool on) { m_cdnOn = on; }
    // No entries, CDN on (tests, a new launch).
    void reset();

private:
    std::deque<Entry> m_entries;
    bool m_cdnOn = true;
};
