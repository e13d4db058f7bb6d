// Reference counting for engine objects.
//
// An object starts with one reference owned by its creator. `create` functions
// hand out objects that are autoreleased: the current pool drops that first
// reference at the end of the frame unless somebody retained the object.
#pragma once

#include <cstdint>

namespace engine {

class Ref
{
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    // Adds one reference.
    void retain();
    // Drops one reference; the object deletes itself when none is left.
    void release();
    // Queues one release for the end of the current frame; returns this.
    Ref* autorelease();

    // Number of references held now (autoreleases not yet drained included).
    uint32_t getReferenceCount() const { return m_referenceCount; }

protected:
    Ref() = default;
    virtual ~Ref();

private:
    uint32_t m_referenceCount = 1;
};

// Retains `next`, releases the old value and stores `next` in `slot`.
template <typename T> void assignRetained(T*& slot, T* next)
{
    if (slot == next)
        return;
    if (next)
        next->retain();
    if (slot)
        slot->release();
    slot = next;
}

// Ends a `create`: `object` (new, one reference) autoreleased when
// `initialised`, else released; the object or null.
template <typename T> T* autoreleaseIf(T* object, bool initialised)
{
    if (initialised) {
        object->autorelease();
        return object;
    }
    object->release();
    return nullptr;
}

// autoreleaseIf for the common case of a plain init().
template <typename T> T* autoreleaseIfInit(T* object)
{
    return autoreleaseIf(object, object->init());
}

// Releases `slot` and sets it to null.
template <typename T> void releaseAndClear(T*& slot)
{
    if (slot) {
        slot->release();
        slot = nullptr;
    }
}

} // namespace engine
