// The main window's rules for drags and drops: where a drag may be dropped, where dropped files
// go, and the tree's automatic scrolling and opening bands.
#pragma once

#include <string>
#include <vector>

namespace DropRules {

// Whether `path` is `folder` or lies below it: letter case ignored, and only at a "\" boundary
// (C:\Pics does not hold C:\Pictures).
bool PathWithin(const std::string& path, const std::string& folder);

struct TDraggedItem {
    std::string path;
    bool isFolder = false;
};
// Dropping the list's selection on a folder: refused onto the folder the items come from, and
// refused when a dragged folder would go into itself or below itself.
bool ListDropAllowed(const std::string& target, const std::string& sourceFolder,
                     const std::vector<TDraggedItem>& items);
// Dropping a dragged tree folder on a folder: refused onto itself, onto the folder it already
// sits in, and below itself.
bool TreeDropAllowed(const std::string& target, const std::string& dragged);
// Where a dropped file goes in a folder: the folder, one "\", the file's name part.
std::string DestinationOf(const std::string& folder, const std::string& source);

// One tick of the tree's automatic scrolling, the point in the tree's own client coordinates.
struct TAutoScroll {
    bool inside = false;    // the point lies in the tree
    bool middle = false;    // in the middle band: the opening timer runs, a node may open
    bool lineUp = false, lineDown = false, pageLeft = false, pageRight = false;
};
TAutoScroll AutoScrollAt(int x, int y, int treeWidth, int treeHeight, int fontHeight, bool hasHorzScroll,
                         bool hasVertScroll);

}  // namespace DropRules
