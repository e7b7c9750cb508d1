// What the drag-and-drop units share inside: the object count and the format enumerator.
#pragma once

#include <windows.h>
#include <ole2.h>

#include <atomic>
#include <string>
#include <vector>

namespace DragDrop {
void CountObject(long delta);
std::string HResultText(HRESULT hr);
}  // namespace DragDrop

// The reference count every COM object of this unit keeps, and its place in the count of live
// objects. The object frees itself at the release that brings the count to zero.
template <class Self>
class TCountedCom {
public:
    TCountedCom(const TCountedCom&) = delete;
    TCountedCom& operator=(const TCountedCom&) = delete;

protected:
    TCountedCom() { DragDrop::CountObject(1); }
    ~TCountedCom() { DragDrop::CountObject(-1); }
    ULONG AddReference() { return ++refs_; }
    ULONG ReleaseReference() {
        ULONG left = --refs_;
        if (left == 0) delete static_cast<Self*>(this);
        return left;
    }

private:
    std::atomic<ULONG> refs_{1};
};

class TEnumFormatEtc final : public IEnumFORMATETC, public TCountedCom<TEnumFormatEtc> {
public:
    TEnumFormatEtc(std::vector<FORMATETC> formats, size_t position);
    ~TEnumFormatEtc() = default;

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
