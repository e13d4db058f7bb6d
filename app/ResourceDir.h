#pragma once

// One resource directory: the screen size it serves (design units) and its
// path relative to the resource root.
struct ResourceDir
{
    struct
    {
        float width;
        float height;
    } size;
    char directory[100];
};

// The resolution records and the default record; every size is 480 x 800.
extern const ResourceDir smallResource;
extern const ResourceDir mediumResource;
extern const ResourceDir largeResource;
extern const ResourceDir defaultResource;
