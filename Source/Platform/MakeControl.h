// Building forms in code: a control placed on its parent in one call, and the usual Cancel button.
#pragma once

#include <string>

#include "Platform/Forms.h"
#include "Platform/StdCtrls.h"

// A new T owned by `owner`, on `parent`, with its caption (when given) and bounds.
template <class T>
T* MakeControl(TComponent* owner, TWinControl* parent, const std::string& caption, int left, int top, int width,
               int height) {
    T* control = new T(owner);
    control->SetParent(parent);
    if (!caption.empty()) control->SetCaption(caption);
    control->SetBounds(left, top, width, height);
    return control;
}

// A button with a name and the modal result it closes its form with (0: none), 75 x 25 unless
// given.
inline TButton* MakeNamedButton(TForm* form, const std::string& name, const std::string& caption, int result, int left,
                                int top, int width = 75, int height = 25) {
    TButton* b = MakeControl<TButton>(form, form, caption, left, top, width, height);
    b->SetName(name);
    b->SetModalResult(result);
    return b;
}

// "Cancel" (75 x 25): the Escape key's button, closing the form with mrCancel.
inline TButton* MakeCancelButton(TForm* form, int left, int top) {
    TButton* b = MakeControl<TButton>(form, form, "Cancel", left, top, 75, 25);
    b->SetCancel(true);
    b->SetModalResult(mrCancel);
    return b;
}
