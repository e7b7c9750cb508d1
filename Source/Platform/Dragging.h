// Drags between the controls of the program itself (no OLE): a control starts one from its
// mouse-down handler with BeginDrag; the drag begins once the mouse has moved a threshold away
// from the press (or at once), follows the mouse with the capture held, asks the control under
// the cursor (window-less controls included) whether it takes the drop, shows the source's drag
// cursor or the no-drop cursor, and ends with a drop on the button's release, or without one on
// Esc, another button, or the loss of the capture.
#pragma once

#include <windows.h>

#include <functional>

#include "Platform/Controls.h"

enum class TDragState { dsDragEnter, dsDragLeave, dsDragMove };

// The drag in progress.
struct TDragObject {
    TControl* source = nullptr;
    TMouseButton button = TMouseButton::mbLeft;
    TShiftState shift = 0;  // keys and buttons held at the last mouse or key message
    bool started = false;   // past the threshold
};

using TStartDragEvent = std::function<void(TObject* sender, TDragObject& drag)>;
using TDragOverEvent =
    std::function<void(TObject* sender, TObject* source, int x, int y, TDragState state, bool& accept)>;
using TDragDropEvent = std::function<void(TObject* sender, TObject* source, int x, int y)>;
// target: the control dropped on, null when the drag was refused or cancelled.
using TEndDragEvent = std::function<void(TObject* sender, TObject* target, int x, int y)>;

// What one control does in drags, as source and as target. Sites are found by their control;
// the one who makes a site keeps it as long as the control takes part in drags.
class TDragSite {
public:
    explicit TDragSite(TControl* control);
    ~TDragSite();
    TDragSite(const TDragSite&) = delete;
    TDragSite& operator=(const TDragSite&) = delete;

    TControl* Control() const { return control_; }
    static TDragSite* Of(const TControl* control);

    TCursor DragCursor = crDrag;  // shown while a drag from this control is accepted
    TStartDragEvent OnStartDrag;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    TEndDragEvent OnEndDrag;

private:
    TControl* control_;
};

// Runs a drag of `site`'s control pressed with `button` at `start` (the control's client
// coordinates) and returns when it is over: true when it was dropped on a control that took it.
// Nothing happens when the button is no longer held by then (the thread's key state).
// Without `immediate` the drag begins once the mouse is `threshold` pixels away in either
// direction; a release before that is handed on to the control as the end of a click.
bool BeginDrag(TDragSite& site, TMouseButton button, POINT start, bool immediate, int threshold = 5);
// Ends the drag in progress at the next message: with a drop (when the target takes it) or not.
void EndDrag(bool drop);
// The drag in progress, or null.
const TDragObject* CurrentDrag();

namespace dragrules {

// Whether the mouse at `now` is far enough from the press at `start` to begin a drag.
bool ThresholdPassed(POINT start, POINT now, int threshold);
// The MK_ flag of a button in mouse messages, and its virtual key.
WPARAM ButtonFlag(TMouseButton button);
int ButtonKey(TMouseButton button);

}  // namespace dragrules

// The control under a screen point among the program's own windows (by their Z order; windows of
// other programs are not considered): the window's control, or its window-less child under the
// point; null where none of ours lies.
TControl* DragTargetAt(POINT screen);
