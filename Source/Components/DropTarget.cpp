#include "Components/DragDrop.h"
#include "Components/DragDropCom.h"
#include "Components/DropFilesBlock.h"
#include "Platform/Barrier.h"
#include "Platform/SysUtils.h"

// The face a target shows to the system; once its component has gone it refuses every drag.
class TDropTarget::TCom final : public IDropTarget, public TComponentFace {
public:
    explicit TCom(TDropTarget* owner) : owner_(owner) {}
    IUnknown* Unknown() override { return static_cast<IDropTarget*>(this); }
    void Forget() override { owner_ = nullptr; }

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

namespace {
// The system's answer that Register and Unregister raise for (all bits set).
constexpr HRESULT kSystemFailure = static_cast<HRESULT>(-1);
}  // namespace

// What a target's wrapper of the control's window procedure shares with the target: the target
// while its registration lasts, and the procedure the wrapper hands every message on to.
struct TDropTarget::THookState {
    TDropTarget* target = nullptr;
    TWndMethod previous;
};

// The registration follows the control's window: revoked while the window still exists when it
// goes, made again when the control makes a new one.
struct TDropTarget::THook {
    std::shared_ptr<THookState> state;
    void operator()(TMessage& m) const {
        // The wrapper may be taken out of the chain while a message runs through it.
        const std::shared_ptr<THookState> s = state;
        if (m.Msg == WM_DESTROY && s->target && s->target->SystemRevoke() == kSystemFailure)
            DragDrop::Log("Failed to Unregister " + s->target->control_->Name());
        const TWndMethod previous = s->previous;
        if (previous) previous(m);
        if (m.Msg == WM_CREATE && s->target && s->target->SystemRegister() == kSystemFailure)
            DragDrop::Log("Failed to Register " + s->target->control_->Name());
    }
};

TDropTarget::TDropTarget(TComponent* owner) : TInterfacedComponent(owner) {
    DragDrop::Start();
    com_ = new TCom(this);
    SetFace(com_);
}

TDropTarget::~TDropTarget() {
    const std::string failed = Detach();
    if (!failed.empty()) DragDrop::Log("Failed to Unregister " + failed);
    ReleaseData();
    ReleaseFace();
}

IDropTarget* TDropTarget::DropTarget() { return com_; }

void TDropTarget::Register(TWinControl* control) {
    if (control == nullptr || control == control_) return;
    Unregister();
    control_ = control;
    control_->FreeNotification(this);
    Hook();
    if (SystemRegister() == kSystemFailure) throw Exception("Failed to Register " + control->Name());
    registered_ = true;
}

void TDropTarget::Hook() {
    hook_ = std::make_shared<THookState>();
    hook_->target = this;
    hook_->previous = control_->WindowProc();
    control_->SetWindowProc(THook{hook_});
}

// Takes this registration's wrapper out of the control's chain, so that registering again and
// again never stacks wrappers. Wrappers of other drop targets above it are stepped through; below
// a wrapper of someone else it stays in place, passing messages on.
void TDropTarget::Unhook() {
    if (!hook_) return;
    const std::shared_ptr<THookState> mine = std::move(hook_);
    mine->target = nullptr;
    // A control that is being freed takes its procedures with it.
    if (control_ == nullptr || control_->Destroying()) return;
    const TWndMethod outermost = control_->WindowProc();
    const THook* hook = outermost.target<THook>();
    if (hook != nullptr && hook->state == mine) {
        control_->SetWindowProc(mine->previous);
        return;
    }
    while (hook != nullptr) {
        THookState& above = *hook->state;
        const THook* next = above.previous.target<THook>();
        if (next != nullptr && next->state == mine) {
            above.previous = mine->previous;
            return;
        }
        hook = next;
    }
}

HRESULT TDropTarget::SystemRegister() {
    if (control_ == nullptr || systemRegistered_) return S_OK;
    HWND wnd = control_->Handle();
    HRESULT hr = DragDrop::RegisterWindow(wnd, com_);
    if (hr == S_OK) {
        systemRegistered_ = true;
        registeredWindow_ = wnd;
        CoLockObjectExternal(com_, TRUE, FALSE);
    } else if (hr != DRAGDROP_E_ALREADYREGISTERED && hr != kSystemFailure) {
        // Another target on the same window is expected and quiet; anything else is noted.
        DragDrop::Log("Failed to Register " + control_->Name() + ": " + DragDrop::HResultText(hr));
    }
    return hr;
}

HRESULT TDropTarget::SystemRevoke() {
    if (!systemRegistered_) return S_OK;
    systemRegistered_ = false;
    HRESULT hr = DragDrop::RevokeWindow(registeredWindow_);
    if (hr != S_OK && hr != DRAGDROP_E_NOTREGISTERED && hr != kSystemFailure)
        DragDrop::Log("Failed to Unregister " + (control_ ? control_->Name() : std::string()) + ": " +
                      DragDrop::HResultText(hr));
    CoLockObjectExternal(com_, FALSE, TRUE);
    registeredWindow_ = nullptr;
    return hr;
}

std::string TDropTarget::Detach() {
    registered_ = false;
    if (control_ == nullptr) return std::string();
    const bool failed = SystemRevoke() == kSystemFailure;
    const std::string name = control_->Name();
    Unhook();
    control_->RemoveFreeNotification(this);
    control_ = nullptr;
    return failed ? name : std::string();
}

void TDropTarget::Unregister() {
    const std::string failed = Detach();
    if (!failed.empty()) throw Exception("Failed to Unregister " + failed);
}

void TDropTarget::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == TOperation::opRemove && component == control_) {
        const std::string failed = Detach();
        if (!failed.empty()) DragDrop::Log("Failed to Unregister " + failed);
    }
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
    if (DropData(data, keyState, pt, effect)) return S_OK;
    // Nothing was dropped (no names could be read): for the handlers the drag ends as when it
    // leaves, so that what they set up at the enter is undone.
    if (OnLeave) OnLeave(this);
    return S_OK;
}

bool TDropTarget::DropData(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) {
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
        return false;
    }
    if (!GetDataOnEnter && !DoGetData()) *effect = DROPEFFECT_NONE;
    TDragType type;
    if (*effect == DROPEFFECT_COPY)
        type = dtCopy;
    else if (*effect == DROPEFFECT_MOVE)
        type = dtMove;
    else if (*effect == DROPEFFECT_LINK)
        type = dtLink;
    else
        return false;
    if (OnDrop) OnDrop(this, type, POINT{pt.x, pt.y});
    return true;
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
