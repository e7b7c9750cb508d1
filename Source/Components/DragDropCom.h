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

class TEnumFormatEtc final : public IEnumFORMATETC {
public:
    TEnumFormatEtc(std::vector<FORMATETC> formats, size_t position);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE Next(ULONG count, FORMATETC* out, ULONG* fetched) override;
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override;
    HRESULT STDMETHODCALLTYPE Reset() override;
    HRESULT STDMETHODCALLTYPE Clone(IEnumFORMATETC** out) override;

private:
    ~TEnumFormatEtc();
    std::atomic<ULONG> refs_{1};
    std::vector<FORMATETC> formats_;
    size_t position_;
};
