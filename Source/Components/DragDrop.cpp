#include "Components/DragDrop.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "Components/DragDropCom.h"

#include "Platform/SysUtils.h"

namespace DragDrop {

std::string HResultText(HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
    return text;
}

namespace {

std::atomic<long> liveObjects{0};
CLIPFORMAT shellIdList = 0;
CLIPFORMAT preferredDropEffect = 0;
TSystemCalls systemCalls;

// OLE as the unit initialised it: uninitialised once when the program ends, on the thread that
// initialised it (the user-interface thread), as often as it was initialised there.
struct TOleSession {
    DWORD thread = 0;
    bool initialised = false;
    ~TOleSession() {
        if (initialised && GetCurrentThreadId() == thread) OleUninitialize();
    }
};
TOleSession oleSession;

TLogSink& Sink() {
    static TLogSink sink;
    return sink;
}

}  // namespace

void Start() {
    static thread_local bool started = false;
    if (!started) {
        started = true;
        HRESULT hr = OleInitialize(nullptr);
        // S_FALSE: already initialised on this thread, which is what we need; it counts too.
        if (FAILED(hr)) {
            Log("OLE could not be initialised for drag and drop: " + HResultText(hr));
        } else if (!oleSession.initialised) {
            oleSession.initialised = true;
            oleSession.thread = GetCurrentThreadId();
        } else {
            OleUninitialize();  // another thread: only the first one's session is kept
        }
    }
    if (shellIdList == 0) shellIdList = static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"Shell IDList Array"));
    if (preferredDropEffect == 0)
        preferredDropEffect = static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"Preferred DropEffect"));
}

CLIPFORMAT ShellIdListFormat() {
    Start();
    return shellIdList;
}

CLIPFORMAT PreferredDropEffectFormat() {
    Start();
    return preferredDropEffect;
}

TLogSink SetLogSink(TLogSink sink) {
    TLogSink old = std::move(Sink());
    Sink() = std::move(sink);
    return old;
}

void Log(const std::string& line) {
    try {
        if (Sink()) {
            Sink()(line);
            return;
        }
    } catch (...) {
    }
    OutputDebugStringW(Utf8ToWide("Drag and drop: " + line + "\n").c_str());
}

TSystemCalls SetSystemCalls(const TSystemCalls& calls) {
    TSystemCalls old = systemCalls;
    systemCalls = calls;
    return old;
}

HRESULT RegisterWindow(HWND wnd, IDropTarget* target) { return systemCalls.registerDragDrop(wnd, target); }
HRESULT RevokeWindow(HWND wnd) { return systemCalls.revokeDragDrop(wnd); }

long LiveObjects() { return liveObjects.load(); }
void CountObject(long delta) { liveObjects += delta; }

DWORD EffectsOf(TDragTypes types) {
    DWORD effects = 0;
    if (types & DragTypeSet(dtCopy)) effects |= DROPEFFECT_COPY;
    if (types & DragTypeSet(dtMove)) effects |= DROPEFFECT_MOVE;
    if (types & DragTypeSet(dtLink)) effects |= DROPEFFECT_LINK;
    return effects;
}

TDragResult ResultOf(HRESULT hr, DWORD effect, DWORD allowed) {
    if (hr == E_OUTOFMEMORY) return TDragResult::drOutMemory;
    if (hr == DRAGDROP_S_CANCEL) return TDragResult::drCancel;
    if (hr != DRAGDROP_S_DROP) return TDragResult::drUnknown;
    if ((effect & allowed) == 0) return TDragResult::drCancel;
    if (effect & DROPEFFECT_COPY) return TDragResult::drCopy;
    if (effect & DROPEFFECT_MOVE) return TDragResult::drMove;
    return TDragResult::drLink;
}

}  // namespace DragDrop

TInterfacedComponent::~TInterfacedComponent() { ReleaseFace(); }

ULONG TInterfacedComponent::RefCount() const { return face_ ? face_->References() : 0; }

void TInterfacedComponent::ReleaseFace() {
    if (face_ == nullptr) return;
    TComponentFace* face = face_;
    face_ = nullptr;
    // Other holders (the system, another program) keep a dead but harmless object.
    face->Forget();
    CoDisconnectObject(face->Unknown(), 0);
    face->ReleaseReference();
}

// The format enumerator works on its own copy of the table, so it stays valid whatever becomes
// of the source, and each clone copies it again.
TEnumFormatEtc::TEnumFormatEtc(std::vector<FORMATETC> formats, size_t position)
    : formats_(std::move(formats)), position_(position) {}

HRESULT STDMETHODCALLTYPE TEnumFormatEtc::QueryInterface(REFIID riid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (riid == IID_IUnknown || riid == IID_IEnumFORMATETC) {
        *out = static_cast<IEnumFORMATETC*>(this);
        AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

HRESULT STDMETHODCALLTYPE TEnumFormatEtc::Next(ULONG count, FORMATETC* out, ULONG* fetched) {
    if (out == nullptr && count > 0) return E_POINTER;
    // Several at once only with a place for the number copied, as the interface demands.
    if (fetched == nullptr && count > 1) return E_INVALIDARG;
    ULONG copied = 0;
    while (copied < count && position_ < formats_.size()) {
        FORMATETC f = formats_[position_++];
        // The caller frees a target device it receives, so it gets its own copy.
        if (f.ptd != nullptr) {
            auto* device = static_cast<DVTARGETDEVICE*>(CoTaskMemAlloc(f.ptd->tdSize));
            if (device != nullptr) std::memcpy(device, f.ptd, f.ptd->tdSize);
            f.ptd = device;
        }
        out[copied++] = f;
    }
    if (fetched != nullptr) *fetched = copied;
    return copied == count ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE TEnumFormatEtc::Skip(ULONG count) {
    if (count > formats_.size() - position_) {
        position_ = formats_.size();
        return S_FALSE;
    }
    position_ += count;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE TEnumFormatEtc::Reset() {
    position_ = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE TEnumFormatEtc::Clone(IEnumFORMATETC** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    try {
        *out = new TEnumFormatEtc(formats_, position_);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}
