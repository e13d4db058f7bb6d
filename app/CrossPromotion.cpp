/*
 * Hands out promotion entries in the order they were added, from one queue shared by the whole
 * program.
 */
#include "app/CrossPromotion.h"

CrossPromotion& CrossPromotion::getInstance()
{
    static CrossPromotion instance;
    return instance;
}

CrossPromotion::Entry CrossPromotion::next()
{
    // Copied before pop_front destroys it; front() on an empty deque is undefined.
    Entry entry = m_entries.front();
    m_entries.pop_front();
    return entry;
}

void CrossPromotion::reset()
{
    m_entries.clear();
    m_cdnOn = true;
}
