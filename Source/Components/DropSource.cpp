/*
 * Implements the data object and drop source that a TDropSource hands to DoDragDrop. The inner
 * TCom serves both interfaces from one reference-counted object. It reads the owner's list of
 * formats and forwards GetData to the owner's GetData. GiveFeedback records the effect the target
 * last reported, and once the buttons are released QueryContinueDrag uses it to decide whether to
 * drop and which drag type OnDrop sees. Forget clears the owner, so later calls fail instead of
 * reaching the component.
 */
#include <new>

#include "Components/DragDrop.h"
#include "Components/DragDropCom.h"
#include "Platform/Barrier.h"

// The face a source shows to the system. It lives as long as anyone holds a reference; once
// its component has gone it answers every request with a failure.
class TDropSource::TCom final : public IDataObject, public IDropSource, public TComponentFace {
public:
    explicit TCom(TDropSource* owner) : owner_(owner) {}

    IUnknown* Unknown() override { return static_cast<IDataObject*>(this); }
    void Forget() override { owner_ = nullptr; }

    // IUnknown resolves to the IDataObject base, so both identity queries give the same pointer.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (riid == IID_IUnknown || riid == IID_IDataObject)
            *out = static_cast<IDataObject*>(this);
        else if (riid == IID_IDropSource)
            *out = static_cast<IDropSource*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return AddReference(); }
    ULONG STDMETHODCALLTYPE Release() override { return ReleaseReference(); }

    // IDataObject
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (format == nullptr || medium == nullptr) return E_INVALIDARG;
        if (owner_ == nullptr) return E_UNEXPECTED;
        return Guarded(E_UNEXPECTED, [&] { return owner_->GetData(*format, *medium); });
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
        if (format == nullptr) return E_INVALIDARG;
        // A format matches on clipboard format and aspect with at least one medium bit in common;
        // target device and index are not compared.
        if (owner_ == nullptr || owner_->formats_.empty()) return E_FAIL;
        for (const FORMATETC& f : owner_->formats_)
            if (f.cfFormat == format->cfFormat && f.dwAspect == format->dwAspect && (f.tymed & format->tymed) != 0)
                return S_OK;
        return E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        if (out != nullptr) out->ptd = nullptr;
        // Answers that the given form is canonical, with no target device.
        return DATA_S_SAMEFORMATETC;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (direction == DATADIR_SET) return E_NOTIMPL;
        if (direction != DATADIR_GET) return E_INVALIDARG;
        if (owner_ == nullptr) return E_UNEXPECTED;
        // The enumerator receives its own copy of the formats, so later AddFormatEtc calls do not
        // change an enumeration in progress; an allocation failure becomes E_OUTOFMEMORY.
        try {
            *out = new TEnumFormatEtc(owner_->formats_, 0);
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA** out) override {
        if (out != nullptr) *out = nullptr;
        return OLE_E_ADVISENOTSUPPORTED;
    }

    // IDropSource
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escapePressed, DWORD keyState) override {
        if (escapePressed) return DRAGDROP_S_CANCEL;
        // While either button is down the drag goes on. After release, the last recorded effect
        // decides, copy before move before link, and no effect cancels.
        if (keyState & (MK_LBUTTON | MK_RBUTTON)) return S_OK;
        if (owner_ == nullptr) return DRAGDROP_S_CANCEL;
        return Guarded(DRAGDROP_S_CANCEL, [&]() -> HRESULT {
            DWORD last = owner_->lastEffect_;
            bool continueDrop = true;
            TDragType type = dtCopy;
            if (last & DROPEFFECT_COPY)
                type = dtCopy;
            else if (last & DROPEFFECT_MOVE)
                type = dtMove;
            else if (last & DROPEFFECT_LINK)
                type = dtLink;
            else
                continueDrop = false;
            // OnDrop is called only for a drag type in Dragtypes, and it may clear continueDrop to
            // cancel the drop.
            if (continueDrop && (owner_->Dragtypes & DragTypeSet(type)) && owner_->OnDrop)
                owner_->OnDrop(owner_, type, continueDrop);
            return continueDrop ? DRAGDROP_S_DROP : DRAGDROP_S_CANCEL;
        });
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override {
        if (owner_ == nullptr) return DRAGDROP_S_USEDEFAULTCURSORS;
        return Guarded(DRAGDROP_S_USEDEFAULTCURSORS, [&]() -> HRESULT {
            // The stored effect is the one QueryContinueDrag reads when the button is released.
            owner_->lastEffect_ = effect;
            bool useDefault = true;
            if (owner_->OnFeedback) owner_->OnFeedback(owner_, effect, useDefault);
            return useDefault ? DRAGDROP_S_USEDEFAULTCURSORS : S_OK;
        });
    }

private:
    TDropSource* owner_;
};

TDropSource::TDropSource(TComponent* owner) : TInterfacedComponent(owner) {
    DragDrop::Start();
    // TCom starts with a reference count of 1.
    com_ = new TCom(this);
    SetFace(com_);
}

TDropSource::~TDropSource() { ReleaseFace(); }

void TDropSource::AddFormatEtc(CLIPFORMAT format, DVTARGETDEVICE* targetDevice, DWORD aspect, LONG index,
                               DWORD mediumMask) {
    // Formats past MaxFormats are silently ignored.
    if (static_cast<int>(formats_.size()) >= MaxFormats) return;
    formats_.push_back(FORMATETC{format, targetDevice, aspect, index, mediumMask});
}

IDataObject* TDropSource::DataObject() { return com_; }
IDropSource* TDropSource::DropSource() { return com_; }

TDragResult TDropSource::Execute() {
    // Only the effects matching Dragtypes are offered to the target; the result comes from the
    // returned HRESULT and the effect the target chose.
    DWORD allowed = DragDrop::EffectsOf(Dragtypes);
    DWORD effect = 0;
    // The modal loop may outlive nothing of ours: hold the object for its length.
    com_->AddRef();
    TCom* com = com_;
    HRESULT hr = DoDragDrop(static_cast<IDataObject*>(com), static_cast<IDropSource*>(com), allowed, &effect);
    com->Release();
    return DragDrop::ResultOf(hr, effect, allowed);
}
