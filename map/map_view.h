// The map window's record: the map as read at the last look at the document (or the message shown
// instead), the view onto it, and what its drawing keeps between paints.
#pragma once

#include <windows.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "lumps.h"
#include "ui/entry_ref.h"
#include "ui/memory_bitmap.h"

// The three kinds of line, in the order they are drawn (fainter ones first, under the others).
enum LineKind : uint8_t { kTwoSided, kOneSided, kSpecial, kLineKinds };
constexpr int kThingKinds = 6;  // LumpsThingKind's values

// A rectangle of the map in map units (y grows upwards).
struct Extent {
    double minX, minY, maxX, maxY;
};

// A map point as a pixel of the plan, in real numbers.
struct PlanPoint {
    double x, y;
};

// What the kept picture shows: a paint draws the client area again only when this changed.
struct DrawnView {
    bool valid;  // false until the first drawing, and when the bitmap is made anew
    double centreX, centreY, scale;
    RECT plan;
    SIZE client;
    uint32_t mapVersion;
};

struct MapWindow {
    EntryRef entry;  // the map's marker

    // What was read at the last look at the document: the map (drawn) or a message instead.
    bool drawn;
    std::string message;
    LumpsMap map;
    std::vector<uint8_t> lineKinds;   // per line of map
    std::vector<uint8_t> thingKinds;  // per thing of map
    std::vector<int32_t> thingRadii;  // per thing of map, in map units
    uint32_t mapVersion;              // counts the readings that changed what is drawn
    Extent extent;                    // of the vertices (of the things when there are none)

    // The view: the map point at the plan's centre, pixels per map unit, and whether it is the
    // fit (which a new size or a new reading then fits again).
    double centreX, centreY, scale;
    bool fitted;
    int wheelRest;  // wheel turns of less than a notch, kept for the next
    bool dragging;
    POINT dragFrom;
    double dragCentreX, dragCentreY;

    // Layout, from the window's own text metrics.
    HFONT font;
    HWND info;
    int rowHeight;
    int charWidth;
    int infoHeight;
    int legendWidth;
    POINT minTrackSize;
    RECT plan;
    POINT legendAt;

    // The memory bitmap that every paint draws into before one blit, and the drawing tools.
    MemoryBitmap picture;
    HPEN linePens[kLineKinds];
    HBRUSH thingBrushes[kThingKinds];
    HBRUSH planBrush;

    DrawnView drawnView;

    // Kept between paints so that a paint allocates nothing once they have grown.
    std::vector<PlanPoint> planVertices;  // the vertices in the plan, once per drawing
    std::vector<POINT> segments[kLineKinds];
    std::vector<DWORD> twos;
};

inline LONG Round(double value)
{
    return static_cast<LONG>(std::floor(value + 0.5));
}

inline double PlanWidth(const MapWindow& view)
{
    return view.plan.right - view.plan.left;
}

inline double PlanHeight(const MapWindow& view)
{
    return view.plan.bottom - view.plan.top;
}

// The plan's pixel (as a real number) of map point x, y: y grows upwards on the map.
inline double PlanX(const MapWindow& view, double x)
{
    return view.plan.left + PlanWidth(view) / 2 + (x - view.centreX) * view.scale;
}

inline double PlanY(const MapWindow& view, double y)
{
    return view.plan.top + PlanHeight(view) / 2 - (y - view.centreY) * view.scale;
}
