// Keyword check lists: item i of the list is keyword i of a 256-bit keyword set.
#pragma once

#include "FileSys/KVMetaIntf.h"
#include "Platform/Controls.h"

class TCheckListBox;

// The set of the list's checked items; keywords the list has no item for keep their bit of `kept`.
TKeywordSet CheckedKeywords(const TCheckListBox& list, const TKeywordSet& kept);
// Ticks item i when keyword i is in the set.
void CheckKeywords(TCheckListBox& list, const TKeywordSet& set);
// A left press on an item's name (to the right of its check box) toggles it as a press on the
// box does; a press on the box is the list's own.
void ToggleKeywordOnNamePress(TCheckListBox& list, TMouseButton button, int x, int y);
