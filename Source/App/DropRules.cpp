/*
 * Stateless checks behind drag and drop: whether one path lies inside another, whether a list or
 * tree drop may go onto a folder, where a dropped file ends up, and which scroll bands of the tree
 * a pointer is in.
 */
#include "App/DropRules.h"

#include <cstdlib>

#include "App/FavoriteRules.h"
#include "FileSys/FileOpRules.h"
#include "FileSys/FSPaths.h"
#include "Platform/SysUtils.h"

namespace DropRules {

bool PathWithin(const std::string& path, const std::string& folder) {
    std::string p = path, f = folder;
    NormalizePath(p);
    NormalizePath(f);
    if (p.empty() || f.empty()) return false;
    if (FavoriteRules::SameFolder(p, f)) return true;
    // The folder gets one trailing backslash so that only a whole component matches. With folder
    // C:\Pics, the path C:\Pics\a passes the prefix test; C:\Pictures does not, because its first
    // eight characters are C:\Pictu.
    if (f.back() != '\\') f.push_back('\\');
    return p.size() > f.size() && FavoriteRules::SameFolder(p.substr(0, f.size()), f);
}

bool ListDropAllowed(const std::string& target, const std::string& sourceFolder,
                     const std::vector<TDraggedItem>& items) {
    if (target.empty() || FavoriteRules::SameFolder(target, sourceFolder)) return false;
    for (const TDraggedItem& item : items) {
        if (item.isFolder && PathWithin(target, item.path)) return false;
        // A stealth drive's file into a folder of that drive.
        if (!item.isFolder && fileops::IsInsideContainerFile(target, item.path)) return false;
    }
    return true;
}

bool TreeDropAllowed(const std::string& target, const std::string& dragged) {
    if (target.empty() || dragged.empty()) return false;
    if (PathWithin(target, dragged)) return false;
    std::string d = dragged;
    NormalizePath(d);
    return !FavoriteRules::SameFolder(target, ExtractFilePath(d));
}

std::string DestinationOf(const std::string& folder, const std::string& source) {
    std::string s = source;
    NormalizePath(s);
    return IncludeTrailingBackslash(folder) + ExtractFileName(s);
}

TAutoScroll AutoScrollAt(int x, int y, int treeWidth, int treeHeight, int fontHeight, bool hasHorzScroll,
                         bool hasVertScroll) {
    TAutoScroll s;
    if (x < 0 || y < 0 || x >= treeWidth || y >= treeHeight) return s;
    s.inside = true;
    // Each band is half the font height wide. With font height -16 and a 200-pixel tree that has a
    // vertical scroll bar, lineUp holds for y under 18, lineDown for y over 176, and middle
    // strictly between.
    int m = std::abs(fontHeight) / 2;
    int h = hasHorzScroll ? 16 : 0, v = hasVertScroll ? 16 : 0;
    s.middle = m + 10 < y && y < treeHeight - v - m;
    s.lineUp = y < m + 10;
    s.lineDown = y > treeHeight - v - m;
    s.pageLeft = x < m;
    s.pageRight = x > treeWidth - h - m;
    return s;
}

}  // namespace DropRules
