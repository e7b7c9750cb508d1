#include "Components/DragDrop.h"
#include "Components/DragDropCom.h"
#include "Components/DropFilesBlock.h"
#include "Platform/Barrier.h"
#include "Platform/SysUtils.h"

// The face a target shows to the system; once its component has gone it refuses every drag.
class TDropTarget::TCom final : public IDropTarget, public TCountedCom<TDropTarget::TCom> {
public:
    explicit TCom(TDropTarget* owner) : owner_(owner) {}
    void Forget() { owner_ = nullptr; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (riid != IID_IUnknown && riid != IID_IDropTarget) return E_NOINTERFACE;
        *out = static_cast<IDropTarget*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return AddReference(); }
    ULONG STDMETHODCALLTYPE Release() override { return ReleaseReference(); }

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) override {
        if (effect == nullptr) return E_INVALIDARG;
        return Call(effect, [&] { return owner_->Enter(data, keyState, pt, effect); });
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keyState, POINTL pt, DWORD* effect) override {
        if (effect == nullptr) return E_INVALIDARG;
        return Call(effect, [&] { return owner_->Over(keyState, pt, effect); });
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override {
        if (owner_ == nullptr) return S_OK;
        return Guarded(S_OK, [&] { return owner_->Leave(); });
    }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) override {
        if (effect == nullptr) return E_INVALIDARG;
        return Call(effect, [&] { return owner_->Dropped(data, keyState, pt, effect); });
    }

private:
    template <class F>
    HRESULT Call(DWORD* effect, F&& f) {
        if (owner_ == nullptr) {
            *effect = DROPEFFECT_NONE;
            return E_UNEXPECTED;
        }
        HRESULT hr = Guarded(E_UNEXPECTED, std::forward<F>(f));
        if (hr == E_UNEXPECTED) *effect = DROPEFFECT_NONE;
        return hr;
    }

    TDropTarget* owner_;
};

TDropTarget::TDropTarget(TComponent* owner) : TComponent(owner) {
    DragDrop::Start();
    com_ = new TCom(this);
}

TDropTarget::~TDropTarget() {
    Unregister();
    ReleaseData();
    com_->Forget();
    CoDisconnectObject(com_, 0);
    com_->Release();
}

IDropTarget* TDropTarget::DropTarget() { return com_; }

void TDropTarget::Register(TWinControl* control) {
    if (control == nullptr || control == control_) return;
    Unregister();
    control_ = control;
    control_->FreeNotification(this);
    registered_ = true;
    // The registration follows the control's window: revoked while the window still exists
    // when it goes, made again when the control makes a new one. A hook left behind by an
    // earlier registration only passes messages on.
    hook_ = std::make_shared<TDropTarget*>(this);
    TWndMethod previous = control->WindowProc();
    std::shared_ptr<TDropTarget*> hook = hook_;
    control->SetWindowProc([previous, hook](TMessage& m) {
        if (m.Msg == WM_DESTROY && *hook) (*hook)->SystemRevoke();
        if (previous) previous(m);
        if (m.Msg == WM_CREATE && *hook) (*hook)->SystemRegister();
    });
    SystemRegister();
}

void TDropTarget::SystemRegister() {
    if (control_ == nullptr || systemRegistered_) return;
    HWND wnd = control_->Handle();
    HRESULT hr = RegisterDragDrop(wnd, com_);
    if (hr == S_OK) {
        systemRegistered_ = true;
        registeredWindow_ = wnd;
        CoLockObjectExternal(com_, TRUE, FALSE);
    } else if (hr != DRAGDROP_E_ALREADYREGISTERED) {
        // Another target on the same window is expected and quiet; anything else is noted.
        DragDrop::Log("Failed to Register " + control_->Name() + ": " + DragDrop::HResultText(hr));
    }
}

void TDropTarget::SystemRevoke() {
    if (!systemRegistered_) return;
    systemRegistered_ = false;
    HRESULT hr = RevokeDragDrop(registeredWindow_);
    if (hr != S_OK && hr != DRAGDROP_E_NOTREGISTERED)
        DragDrop::Log("Failed to Unregister " + (control_ ? control_->Name() : std::string()) + ": " +
                      DragDrop::HResultText(hr));
    CoLockObjectExternal(com_, FALSE, TRUE);
    registeredWindow_ = nullptr;
}

void TDropTarget::Unregister() {
    registered_ = false;
    if (control_ == nullptr) return;
    SystemRevoke();
    if (hook_) *hook_ = nullptr;
    hook_.reset();
    control_->RemoveFreeNotification(this);
    control_ = nullptr;
}

void TDropTarget::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == TOperation::opRemove && component == control_) Unregister();
}

DWORD TDropTarget::GetValidDropEffect(DWORD keyState) {
    DWORD effect = DROPEFFECT_NONE;
    bool shift = keyState & MK_SHIFT, control = keyState & MK_CONTROL;
    if (shift && control && (Dragtypes & DragTypeSet(dtLink)))
        effect = DROPEFFECT_LINK;
    else if (shift && !control && (Dragtypes & DragTypeSet(dtMove)))
        effect = DROPEFFECT_MOVE;
    else if (Dragtypes & DragTypeSet(dtCopy))
        effect = DROPEFFECT_COPY;
    else if (Dragtypes & DragTypeSet(dtMove))
        effect = DROPEFFECT_MOVE;
    else if (Dragtypes & DragTypeSet(dtLink))
        effect = DROPEFFECT_LINK;
    if (OnGetDropEffect) OnGetDropEffect(this, keyState, effect);
    return effect;
}

void TDropTarget::ReleaseData() {
    if (data_ != nullptr) {
        IDataObject* d = data_;
        data_ = nullptr;
        d->Release();
    }
}

HRESULT TDropTarget::Enter(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) {
    ClearData();
    ReleaseData();
    data_ = data;
    if (data_ != nullptr) data_->AddRef();
    *effect = GetValidDropEffect(keyState);
    if (data_ == nullptr || !HasValidFormats()) {
        ReleaseData();
        *effect = DROPEFFECT_NONE;
        return E_FAIL;
    }
    if (GetDataOnEnter && !DoGetData()) *effect = DROPEFFECT_NONE;
    if (OnEnter) OnEnter(this, POINT{pt.x, pt.y});
    return S_OK;
}

HRESULT TDropTarget::Over(DWORD keyState, POINTL pt, DWORD* effect) {
    *effect = data_ != nullptr ? GetValidDropEffect(keyState) : DROPEFFECT_NONE;
    if (OnDragOver) OnDragOver(this, POINT{pt.x, pt.y});
    return S_OK;
}

HRESULT TDropTarget::Leave() {
    ClearData();
    ReleaseData();
    if (OnLeave) OnLeave(this);
    return S_OK;
}

HRESULT TDropTarget::Dropped(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) {
    if (data_ == nullptr && data != nullptr) {
        data_ = data;
        data_->AddRef();
    }
    // Whatever the handler does, the kept data goes at the end.
    struct TCleanup {
        TDropTarget* t;
        ~TCleanup() {
            t->ClearData();
            t->ReleaseData();
        }
    } cleanup{this};
    *effect = GetValidDropEffect(keyState);
    if (data_ == nullptr || !HasValidFormats()) {
        *effect = DROPEFFECT_NONE;
        return S_OK;
    }
    if (!GetDataOnEnter && !DoGetData()) *effect = DROPEFFECT_NONE;
    if (OnDrop) {
        POINT point{pt.x, pt.y};
        if (*effect == DROPEFFECT_COPY)
            OnDrop(this, dtCopy, point);
        else if (*effect == DROPEFFECT_MOVE)
            OnDrop(this, dtMove, point);
        else if (*effect == DROPEFFECT_LINK)
            OnDrop(this, dtLink, point);
    }
    return S_OK;
}

TDropFileTarget::TDropFileTarget(TComponent* owner) : TDropTarget(owner) {}

bool TDropFileTarget::HasValidFormats() {
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    return DragData() != nullptr && DragData()->QueryGetData(&format) == S_OK;
}

void TDropFileTarget::ClearData() { files_.Clear(); }

bool TDropFileTarget::DoGetData() {
    files_.Clear();
    if (DragData() == nullptr) return false;
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (FAILED(DragData()->GetData(&format, &medium))) return false;
    struct TRelease {
        STGMEDIUM* m;
        ~TRelease() { ReleaseStgMedium(m); }
    } release{&medium};
    if (medium.tymed != TYMED_HGLOBAL || medium.hGlobal == nullptr) return false;
    // The block is read only within its own size, whatever its header claims.
    size_t size = GlobalSize(medium.hGlobal);
    const void* p = GlobalLock(medium.hGlobal);
    if (p == nullptr) return false;
    auto names = DropFilesBlock::Parse(static_cast<const uint8_t*>(p), size);
    GlobalUnlock(medium.hGlobal);
    if (!names) {
        DragDrop::Log("a dropped file list was malformed and is ignored");
        return false;
    }
    if (names->wide)
        for (const std::u16string& n : names->wideNames)
            files_.Add(WideToUtf8(std::wstring_view(reinterpret_cast<const wchar_t*>(n.data()), n.size())));
    else
        for (const std::string& n : names->narrow) files_.Add(AnsiToUtf8(n));
    return files_.Count() > 0;
}
