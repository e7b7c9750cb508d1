// What the drag-and-drop units share inside: the object count, the reference-counted base of
// their COM objects, the face of an interfaced component and the format enumerator.
#pragma once

#include <windows.h>
#include <ole2.h>

#include <string>
#include <vector>

namespace DragDrop {
void CountObject(long delta);
std::string HResultText(HRESULT hr);
// RegisterDragDrop and RevokeDragDrop, or what replaced them (SetSystemCalls).
HRESULT RegisterWindow(HWND wnd, IDropTarget* target);
HRESULT RevokeWindow(HWND wnd);
}  // namespace DragDrop

// The reference count every COM object of this unit keeps: 32 bits, changed with interlocked
// increment and decrement, 1 at creation. The release that brings it to zero frees the object.
class TCountedCom {
public:
    TCountedCom(const TCountedCom&) = delete;
    TCountedCom& operator=(const TCountedCom&) = delete;
    virtual ~TCountedCom() { DragDrop::CountObject(-1); }

    ULONG AddReference() { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    ULONG ReleaseReference() {
        const LONG left = InterlockedDecrement(&refs_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }
    ULONG References() const { return static_cast<ULONG>(refs_); }

protected:
    TCountedCom() { DragDrop::CountObject(1); }

private:
    volatile LONG refs_ = 1;
};

// What the system holds of an interfaced component: the object that serves its interfaces.
// Once the component has gone (Forget) it answers every call with a polite failure.
class TComponentFace : public TCountedCom {
public:
    virtual IUnknown* Unknown() = 0;
    virtual void Forget() = 0;
};

class TEnumFormatEtc final : public IEnumFORMATETC, public TCountedCom {
public:
    TEnumFormatEtc(std::vector<FORMATETC> formats, size_t position);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return AddReference(); }
    ULONG STDMETHODCALLTYPE Release() override { return ReleaseReference(); }
    HRESULT STDMETHODCALLTYPE Next(ULONG count, FORMATETC* out, ULONG* fetched) override;
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override;
    HRESULT STDMETHODCALLTYPE Reset() override;
    HRESULT STDMETHODCALLTYPE Clone(IEnumFORMATETC** out) override;

private:
    std::vector<FORMATETC> formats_;
    size_t position_;
};
