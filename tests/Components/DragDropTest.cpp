// OLE drag and drop of file lists at the COM level: the data object's blocks byte by byte, the
// shell's ID-list array resolved back to paths by the shell, the target reading well-formed and
// malformed blocks from a stand-in for another program, registration on real windows, and the
// lifetime of the COM objects beyond their components.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Components/DragDrop.h"
#include "Components/DropFilesBlock.h"
#include "Platform/ExtCtrls.h"
#include "Platform/Forms.h"
#include "Platform/SysUtils.h"
#include "support/TestSupport.h"

namespace {

// Copies the whole global block as GlobalSize reports it, which can be larger than the size that
// was asked for, so callers check for at least the bytes they expect rather than an exact size.
std::vector<uint8_t> BlockBytes(HGLOBAL block) {
    size_t size = GlobalSize(block);
    auto* p = static_cast<const uint8_t*>(GlobalLock(block));
    std::vector<uint8_t> bytes(p, p + size);
    GlobalUnlock(block);
    return bytes;
}

// Reads four bytes at any offset in the machine's byte order; going through memcpy means the
// offset need not be aligned.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// Asks for the content aspect of every item (lindex -1) in a global memory block only, with no
// target device.
FORMATETC Request(CLIPFORMAT format) { return FORMATETC{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }

// Stands in for another program's data object: serves one CF_HDROP block as given.
class TForeignData final : public IDataObject {
public:
    // With hasDrop false, QueryGetData refuses every format, so GetData serves nothing and a
    // target sees a data object that offers no file list.
    explicit TForeignData(std::vector<uint8_t> bytes, bool hasDrop = true) : bytes_(std::move(bytes)), hasDrop_(hasDrop) {}
    // Starts at 1 for the test's own hold and is public, so a test can check that a target gave
    // back every reference it took: after a drop it must be 1 again.
    ULONG refs = 1;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        *out = nullptr;
        if (riid != IID_IUnknown && riid != IID_IDataObject) return E_NOINTERFACE;
        *out = this;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    // Only counts down and never deletes, because each instance lives on the test's stack.
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    // Each call hands out a fresh moveable copy of the bytes; the caller owns it and frees it with
    // ReleaseStgMedium, and the value-initialised medium leaves no release object.
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* f, STGMEDIUM* m) override {
        if (QueryGetData(f) != S_OK) return DV_E_FORMATETC;
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes_.size());
        std::memcpy(GlobalLock(h), bytes_.data(), bytes_.size());
        GlobalUnlock(h);
        *m = STGMEDIUM{};
        m->tymed = TYMED_HGLOBAL;
        m->hGlobal = h;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* f) override {
        // Accepts a request whose tymed includes the global-memory bit among others, but only for
        // CF_HDROP.
        return hasDrop_ && f->cfFormat == CF_HDROP && (f->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

private:
    std::vector<uint8_t> bytes_;
    bool hasDrop_;
};

// Builds the 20-byte DROPFILES header: the first DWORD is the offset of the name list, the point
// and non-client fields stay zero, and the low byte of the last field is the wide flag.
std::vector<uint8_t> Header(uint32_t offset, bool wide) {
    std::vector<uint8_t> b(20, 0);
    std::memcpy(b.data(), &offset, 4);
    b[16] = wide ? 1 : 0;
    return b;
}

// Lays names out as little-endian UTF-16, each with its own terminator, then one more empty
// terminator; for {u"C:\\b.jpg"} that is 20 + 9 * 2 + 2 = 40 bytes.
std::vector<uint8_t> WideBlock(const std::vector<std::u16string>& names) {
    std::vector<uint8_t> b = Header(20, true);
    for (const std::u16string& n : names)
        for (char16_t c : n + u'\0') {
            b.push_back(static_cast<uint8_t>(c));
            b.push_back(static_cast<uint8_t>(c >> 8));
        }
    b.push_back(0);
    b.push_back(0);
    return b;
}

// Gives each test a fresh folder with an empty "sub" folder inside, and removes the whole tree
// again when the test ends.
struct TempFiles {
    // One folder per test: the tests run side by side in separate processes.
    std::string folder = TempFolder() + "glimmora_dragdrop_" +
                         testing::UnitTest::GetInstance()->current_test_info()->name() + "\\";
    TempFiles() {
        // Clears anything left by an earlier run before the folders are made, so only the files a
        // test makes are in them.
        RemoveTree(folder);
        CreateDirectoryW(Utf8ToWide(folder).c_str(), nullptr);
        CreateDirectoryW(Utf8ToWide(folder + "sub").c_str(), nullptr);
    }
    ~TempFiles() { RemoveTree(folder); }
    // Creates an empty file, replacing any file of that name, and returns its full UTF-8 path; a
    // name may include "sub\\". The handle is closed at once because the file only has to exist.
    std::string Make(const std::string& name) {
        std::string path = folder + name;
        HANDLE h = CreateFileW(Utf8ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        CloseHandle(h);
        return path;
    }
};

}  // namespace

TEST(DropFileSource, ServesCfHdropAndTheDropEffectByteForByte) {
    TDropFileSource source(nullptr);
    IDataObject* data = source.DataObject();
    FORMATETC hdrop = Request(CF_HDROP);
    STGMEDIUM medium{};
    // With an empty list the data object refuses the request outright rather than serving a block
    // with no names.
    EXPECT_EQ(data->GetData(&hdrop, &medium), E_UNEXPECTED);  // no names yet

    source.Files().Add("C:\\a1.jpg");  // 9 characters
    source.Files().Add("C:\\Pics\\b.png");
    ASSERT_EQ(data->GetData(&hdrop, &medium), S_OK);
    EXPECT_EQ(medium.tymed, static_cast<DWORD>(TYMED_HGLOBAL));
    std::vector<uint8_t> bytes = BlockBytes(medium.hGlobal);
    ReleaseStgMedium(&medium);
    // The 21 is the 20-byte header plus the list's final terminator. The first name takes 9
    // characters plus a terminator at 20..29, the second takes 13 plus one at 30..43, and the last
    // zero is at 44, giving 45 bytes.
    size_t total = 21 + 10 + 14;
    ASSERT_GE(bytes.size(), total);
    EXPECT_EQ(U32(bytes, 0), 20u);
    // The drop point's x is zero, and the zero at 16 is the wide flag, so the names are ANSI.
    EXPECT_EQ(U32(bytes, 4), 0u);
    EXPECT_EQ(U32(bytes, 16), 0u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 20)), "C:\\a1.jpg");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 30)), "C:\\Pics\\b.png");
    // Byte 43 ends the second name and byte 44 ends the list: a double zero closes it.
    EXPECT_EQ(bytes[total - 2], 0);
    EXPECT_EQ(bytes[total - 1], 0);

    // The last effect the drag reported, and refusals of what is not offered.
    EXPECT_EQ(source.DropSource()->GiveFeedback(DROPEFFECT_MOVE), DRAGDROP_S_USEDEFAULTCURSORS);
    // This format carries the one DWORD that GiveFeedback recorded just above, here
    // DROPEFFECT_MOVE.
    FORMATETC effect = Request(DragDrop::PreferredDropEffectFormat());
    ASSERT_EQ(data->GetData(&effect, &medium), S_OK);
    EXPECT_EQ(U32(BlockBytes(medium.hGlobal), 0), static_cast<uint32_t>(DROPEFFECT_MOVE));
    ReleaseStgMedium(&medium);
    FORMATETC text = Request(CF_TEXT);
    EXPECT_EQ(data->GetData(&text, &medium), DV_E_FORMATETC);
    FORMATETC stream = hdrop;
    stream.tymed = TYMED_ISTREAM;
    // A stream medium for CF_HDROP is refused by GetData with DV_E_FORMATETC, while QueryGetData
    // answers the same request with E_FAIL.
    EXPECT_EQ(data->GetData(&stream, &medium), DV_E_FORMATETC);
    EXPECT_EQ(data->QueryGetData(&stream), E_FAIL);
    EXPECT_EQ(data->QueryGetData(&hdrop), S_OK);
}

TEST(DropFileSource, IdListArrayIsTheFirstNamesFolderAndItsChildren) {
    TempFiles temp;
    const std::vector<std::string> names = {temp.Make("one.jpg"), temp.Make("Фото 写真.png")};
    TDropFileSource source(nullptr);
    for (const std::string& n : names) source.Files().Add(n);
    FORMATETC request = Request(DragDrop::ShellIdListFormat());
    STGMEDIUM medium{};
    ASSERT_EQ(source.DataObject()->GetData(&request, &medium), S_OK);
    std::vector<uint8_t> cida = BlockBytes(medium.hGlobal);
    ReleaseStgMedium(&medium);
    ASSERT_EQ(U32(cida, 0), names.size());
    // The header is the item count plus one offset for the folder and one for each item, (2 + 2) *
    // 4 = 16 bytes here, and the folder's ID list starts right after it.
    EXPECT_EQ(U32(cida, 4), (names.size() + 2) * 4);  // the folder follows the header
    // Turns a slot's stored offset into a pointer inside the copied bytes; slot 0 is the folder
    // and slots from 1 on are the items.
    auto list = [&](size_t slot) { return reinterpret_cast<LPCITEMIDLIST>(cida.data() + U32(cida, 4 + 4 * slot)); };
    wchar_t path[MAX_PATH] = {};
    ASSERT_TRUE(SHGetPathFromIDListW(list(0), path));
    // The shell gives the folder without a trailing backslash, while temp.folder ends with one.
    EXPECT_EQ(IncludeTrailingBackslash(WideToUtf8(path)), temp.folder);
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(ILGetNext(ILGetNext(list(i + 1))), nullptr) << "one item below the folder: " << names[i];
        // Joining the folder's list with an item's relative list must lead back to the exact path,
        // including the Cyrillic and CJK name, so the IDs carry the Unicode name. Only the joined
        // copy is freed; the slots point into the vector.
        LPITEMIDLIST full = ILCombine(list(0), list(i + 1));
        ASSERT_TRUE(SHGetPathFromIDListW(full, path)) << names[i];
        ILFree(full);
        EXPECT_EQ(WideToUtf8(path), names[i]);
    }
}

TEST(DropFileSource, NamesFromSeveralFoldersGetNoIdListArrayButTheirFileList) {
    TempFiles temp;
    // sub\two.gif has a namesake in the first name's folder, which must not stand in for it.
    temp.Make("two.gif");
    TDropFileSource source(nullptr);
    source.Files().Add(temp.Make("one.jpg"));
    source.Files().Add(temp.Make("sub\\two.gif"));
    FORMATETC request = Request(DragDrop::ShellIdListFormat());
    STGMEDIUM medium{};
    EXPECT_EQ(source.DataObject()->GetData(&request, &medium), E_FAIL);
    // On refusal the medium is left empty, with nothing for the caller to release.
    EXPECT_EQ(medium.hGlobal, nullptr);
    FORMATETC hdrop = Request(CF_HDROP);
    ASSERT_EQ(source.DataObject()->GetData(&hdrop, &medium), S_OK);
    std::vector<uint8_t> bytes = BlockBytes(medium.hGlobal);
    ReleaseStgMedium(&medium);
    // The second name starts after the header, the first name and that name's terminator.
    const std::string second(reinterpret_cast<const char*>(bytes.data() + 20 + source.Files()[0].size() + 1));
    EXPECT_EQ(second, temp.folder + "sub\\two.gif");
}

TEST(DropFileSource, NamesOutsideTheCodePageGoByShortNameOrAreRefused) {
    TempFiles temp;
    std::string name = temp.Make("Фото 写真 long name.jpg");
    TDropFileSource source(nullptr);
    source.Files().Add(name);
    FORMATETC hdrop = Request(CF_HDROP);
    STGMEDIUM medium{};
    HRESULT hr = source.DataObject()->GetData(&hdrop, &medium);
    // Which branch runs depends on whether the volume keeps 8.3 short names for this file.
    if (hr == S_OK) {
        std::vector<uint8_t> bytes = BlockBytes(medium.hGlobal);
        ReleaseStgMedium(&medium);
        std::string shortName(reinterpret_cast<const char*>(bytes.data() + 20));
        EXPECT_NE(shortName.find('~'), std::string::npos) << shortName;
        // The short name must lead to the file through the ANSI API, so a program that reads
        // CF_HDROP as ANSI can open it.
        EXPECT_NE(GetFileAttributesA(shortName.c_str()), INVALID_FILE_ATTRIBUTES) << shortName;
    } else {
        EXPECT_EQ(hr, DV_E_FORMATETC);  // never a name with "?" in it
    }
}

TEST(DropSource, FormatTableEnumeratorsAndLifetime) {
    long before = DragDrop::LiveObjects();
    auto* source = new TDropFileSource(nullptr);
    source->Files().Add("C:\\x.jpg");
    // The arguments are aspect 1 (DVASPECT_CONTENT), lindex -1 and tymed 1 (TYMED_HGLOBAL), with
    // formats in the range of registered clipboard formats; 25 of them are more than the table
    // holds.
    for (int i = 0; i < 25; ++i) source->AddFormatEtc(static_cast<CLIPFORMAT>(0xC100 + i), nullptr, 1, -1, 1);
    EXPECT_EQ(source->FormatCount(), TDropSource::MaxFormats);

    IDataObject* data = source->DataObject();
    // Only the component's own reference exists until another holder adds one.
    EXPECT_EQ(source->RefCount(), 1u);  // the component's own reference
    data->AddRef();  // as another program would
    EXPECT_EQ(source->RefCount(), 2u);
    void* other = nullptr;
    EXPECT_EQ(data->QueryInterface(IID_IDropTarget, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    IEnumFORMATETC* e = nullptr;
    EXPECT_EQ(data->EnumFormatEtc(DATADIR_SET, &e), E_NOTIMPL);
    // Seven is neither the get nor the set direction, so the call fails and the out pointer stays
    // null.
    EXPECT_EQ(data->EnumFormatEtc(7, &e), E_INVALIDARG);
    EXPECT_EQ(e, nullptr);
    ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, &e), S_OK);
    FORMATETC got[25];
    ULONG n = 0;
    EXPECT_EQ(e->Next(1, got, &n), S_OK);
    EXPECT_EQ(got[0].cfFormat, CF_HDROP);
    IEnumFORMATETC* clone = nullptr;
    // The clone starts where e is now, after the one entry that was already read.
    ASSERT_EQ(e->Clone(&clone), S_OK);
    // Skipping past the end reports S_FALSE.
    EXPECT_EQ(e->Skip(100), S_FALSE);
    e->Release();

    // The component goes; the clone keeps its own table and the data object fails politely.
    delete source;
    EXPECT_EQ(clone->Next(25, got, &n), S_FALSE);
    // 19 remaining plus the one read before cloning makes a table of 20 entries, which is why
    // Skip(20) from the start succeeds.
    EXPECT_EQ(n, 19u);
    EXPECT_EQ(got[0].cfFormat, DragDrop::ShellIdListFormat());
    EXPECT_EQ(clone->Reset(), S_OK);
    EXPECT_EQ(clone->Skip(20), S_OK);
    clone->Release();
    FORMATETC hdrop = Request(CF_HDROP);
    STGMEDIUM medium{};
    EXPECT_EQ(data->GetData(&hdrop, &medium), E_UNEXPECTED);
    EXPECT_EQ(data->QueryGetData(&hdrop), E_FAIL);
    // The enumerators have been released, so the one extra live object is the data object.
    EXPECT_EQ(DragDrop::LiveObjects(), before + 1);
    // Releasing the reference taken above brings the count to zero, which ends the data object.
    EXPECT_EQ(data->Release(), 0u);
    EXPECT_EQ(DragDrop::LiveObjects(), before);
}

TEST(DropSource, QueryContinueDragFollowsKeysAndTheLastEffect) {
    TDropFileSource source(nullptr);
    IDropSource* s = source.DropSource();
    std::vector<TDragType> drops;
    source.OnDrop = [&](TObject*, TDragType t, bool& go) {
        drops.push_back(t);
        // Refuses the first copy it is offered and accepts every one after that.
        go = t != dtCopy || drops.size() > 1;
    };
    // Escape cancels even while the left button is held.
    EXPECT_EQ(s->QueryContinueDrag(TRUE, MK_LBUTTON), DRAGDROP_S_CANCEL);
    // A button is still down, so the drag goes on and the handler is not asked.
    EXPECT_EQ(s->QueryContinueDrag(FALSE, MK_RBUTTON), S_OK);
    EXPECT_EQ(s->QueryContinueDrag(FALSE, 0), DRAGDROP_S_CANCEL);  // no effect reported yet
    s->GiveFeedback(DROPEFFECT_COPY | DROPEFFECT_MOVE);
    EXPECT_EQ(s->QueryContinueDrag(FALSE, 0), DRAGDROP_S_CANCEL);  // the handler said no
    EXPECT_EQ(s->QueryContinueDrag(FALSE, 0), DRAGDROP_S_DROP);
    s->GiveFeedback(DROPEFFECT_MOVE);  // move is not among the drag types: no handler call
    EXPECT_EQ(s->QueryContinueDrag(FALSE, 0), DRAGDROP_S_DROP);
    EXPECT_EQ(drops, (std::vector<TDragType>{dtCopy, dtCopy}));
    // With useDefault cleared, GiveFeedback answers S_OK and no longer asks for the default
    // cursors.
    source.OnFeedback = [](TObject*, DWORD, bool& useDefault) { useDefault = false; };
    EXPECT_EQ(s->GiveFeedback(DROPEFFECT_COPY), S_OK);

    // When the target allows both copy and move, copy wins; with move alone the result is a move.
    EXPECT_EQ(DragDrop::ResultOf(DRAGDROP_S_DROP, DROPEFFECT_COPY | DROPEFFECT_MOVE, 3), TDragResult::drCopy);
    EXPECT_EQ(DragDrop::ResultOf(DRAGDROP_S_DROP, DROPEFFECT_MOVE, 3), TDragResult::drMove);
    // A link effect where only copy (1) is allowed counts as a cancel.
    EXPECT_EQ(DragDrop::ResultOf(DRAGDROP_S_DROP, DROPEFFECT_LINK, 1), TDragResult::drCancel);
    EXPECT_EQ(DragDrop::ResultOf(DRAGDROP_S_CANCEL, 1, 1), TDragResult::drCancel);
    EXPECT_EQ(DragDrop::ResultOf(E_OUTOFMEMORY, 1, 1), TDragResult::drOutMemory);
    EXPECT_EQ(DragDrop::ResultOf(E_FAIL, 1, 1), TDragResult::drUnknown);
}

TEST(DropFileTarget, ReadsForeignBlocksAndRefusesMalformedOnes) {
    TDropFileTarget target(nullptr);
    target.Dragtypes = DragTypeSet(dtCopy);
    IDropTarget* t = target.DropTarget();
    std::vector<std::vector<std::string>> dropped;
    target.OnDrop = [&](TObject*, TDragType type, POINT) {
        EXPECT_EQ(type, dtCopy);
        std::vector<std::string> names;
        for (int i = 0; i < target.Files().Count(); ++i) names.push_back(target.Files()[i]);
        dropped.push_back(names);
    };
    POINTL pt{5, 5};
    DWORD effect = 0;

    TForeignData wide(WideBlock({u"C:\\Фото\\a.jpg", u"C:\\b.jpg"}));
    // Shift would ask for a move, but only copy is among the drag types, so copy is what is
    // offered.
    ASSERT_EQ(t->DragEnter(&wide, MK_LBUTTON | MK_SHIFT, pt, &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));  // Shift with copy only allowed
    EXPECT_EQ(t->Drop(&wide, MK_LBUTTON, pt, &effect), S_OK);
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0], (std::vector<std::string>{"C:\\Фото\\a.jpg", "C:\\b.jpg"}));
    // The list is filled only while OnDrop runs and is empty again afterwards.
    EXPECT_EQ(target.Files().Count(), 0);
    EXPECT_EQ(wide.refs, 1u);  // the target let go of it

    std::vector<uint8_t> distant = WideBlock({u"C:\\a.jpg"});
    // The offset field becomes 0x4014 = 16404, while the block is only 20 + 9 * 2 + 2 = 40 bytes,
    // so the names would lie far outside it.
    distant[1] = 0x40;  // names "at" 16404 in a block of a few dozen bytes
    TForeignData malformed(distant);
    int left = 0;
    target.OnLeave = [&](TObject*) { ++left; };
    ASSERT_EQ(t->DragEnter(&malformed, MK_LBUTTON, pt, &effect), S_OK);
    EXPECT_EQ(t->Drop(&malformed, MK_LBUTTON, pt, &effect), S_OK);
    // The drop is refused with no effect and OnDrop is not called; OnLeave runs instead.
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
    EXPECT_EQ(dropped.size(), 1u);
    EXPECT_EQ(left, 1);  // the drag is over for the handlers too, as after a leave

    TForeignData noFiles({}, false);
    // Without CF_HDROP the enter fails with no effect and no reference is kept on the data object.
    EXPECT_EQ(t->DragEnter(&noFiles, MK_LBUTTON, pt, &effect), E_FAIL);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
    EXPECT_EQ(noFiles.refs, 1u);
    // After a refused enter, DragOver and DragLeave still answer S_OK and offer nothing.
    EXPECT_EQ(t->DragOver(MK_LBUTTON, pt, &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
    EXPECT_EQ(t->DragLeave(), S_OK);
}

TEST(DropTarget, DropEffectFromKeysAndDragTypes) {
    TDropFileTarget target(nullptr);
    struct Case {
        TDragTypes types;
        DWORD keys;
        DWORD effect;
    };
    // For example, Control asks for a copy, but with only move and link allowed it falls to move.
    // With no drag types at all, no effect is allowed.
    const Case cases[] = {
        {DragTypeSet(dtCopy), MK_SHIFT, DROPEFFECT_COPY},
        {DragTypeSet(dtCopy), MK_CONTROL, DROPEFFECT_COPY},
        {AllDragTypes, MK_SHIFT | MK_CONTROL, DROPEFFECT_LINK},
        {AllDragTypes, MK_SHIFT, DROPEFFECT_MOVE},
        {AllDragTypes, 0, DROPEFFECT_COPY},
        {DragTypeSet(dtMove) | DragTypeSet(dtLink), MK_CONTROL, DROPEFFECT_MOVE},
        {DragTypeSet(dtLink), 0, DROPEFFECT_LINK},
        {0, MK_SHIFT, DROPEFFECT_NONE},
    };
    for (const Case& c : cases) {
        target.Dragtypes = c.types;
        EXPECT_EQ(target.GetValidDropEffect(c.keys), c.effect) << c.types << " " << c.keys;
    }
    // The handler's answer replaces the effect worked out from the keys and the drag types.
    target.OnGetDropEffect = [](TObject*, DWORD, DWORD& effect) { effect = DROPEFFECT_LINK; };
    EXPECT_EQ(target.GetValidDropEffect(0), static_cast<DWORD>(DROPEFFECT_LINK));
}

TEST(DropTarget, RegistrationOnRealWindows) {
    std::vector<std::string> log;
    // Collects the component's log lines; registration trouble would show up here, and the test
    // expects none.
    DragDrop::TLogSink old = DragDrop::SetLogSink([&](const std::string& line) { log.push_back(line); });
    auto form = std::make_unique<TForm>(nullptr);
    auto* panel = new TPanel(form.get());
    panel->SetName("pnlDrop");
    panel->SetParent(form.get());
    long before = DragDrop::LiveObjects();
    {
        TDropFileTarget first(nullptr), second(nullptr);
        first.Register(panel);
        // Registering twice on the same control must not register the window twice.
        first.Register(panel);  // the same control again: nothing happens
        // The system refuses a second target on a window that already has one, yet the component
        // still counts as registered and logs nothing.
        second.Register(panel);  // the window has a target: accepted quietly
        EXPECT_TRUE(first.Registered());
        EXPECT_TRUE(second.Registered());
        EXPECT_TRUE(log.empty());
        // The second lets go without taking the first's registration with it.
        second.Unregister();
        // The window still holds the first target's registration after the second lets go.
        EXPECT_EQ(RegisterDragDrop(panel->Handle(), second.DropTarget()), DRAGDROP_E_ALREADYREGISTERED);
        first.Unregister();
        // Registering directly and revoking at once proves the window is free after both targets
        // let go, and leaves it unregistered.
        EXPECT_EQ(RegisterDragDrop(panel->Handle(), second.DropTarget()), S_OK);
        EXPECT_EQ(RevokeDragDrop(panel->Handle()), S_OK);

        // A control that goes takes its registration with it.
        auto* other = new TPanel(form.get());
        other->SetParent(form.get());
        first.Register(other);
        // Deleting the control must clear the registration that the target holds for it.
        delete other;
        EXPECT_FALSE(first.Registered());
        EXPECT_EQ(first.RegisteredControl(), nullptr);
    }
    // Both targets are gone at the end of the block, and with them every COM object they made.
    EXPECT_EQ(DragDrop::LiveObjects(), before);
    // The log line is only streamed when the check fails, which is when the log has a line.
    EXPECT_TRUE(log.empty()) << log.front();
    DragDrop::SetLogSink(old);
}

// The system's registration calls with an answer it gives only in trouble: -1, all bits set.
struct TSystemAnswers {
    static inline HRESULT registerAnswer = S_OK;
    static inline HRESULT revokeAnswer = S_OK;
    static HRESULT WINAPI Register(HWND wnd, IDropTarget* target) {
        HRESULT hr = RegisterDragDrop(wnd, target);
        // For a forced answer, a real registration that succeeded is revoked again before that
        // answer is returned, so the window is left unregistered just as a real refusal would
        // leave it. With -1, for example, RegisterDragDrop gives S_OK, the window is revoked, and
        // -1 is returned.
        return registerAnswer == S_OK ? hr : (hr == S_OK ? (RevokeDragDrop(wnd), registerAnswer) : hr);
    }
    static HRESULT WINAPI Revoke(HWND wnd) {
        HRESULT hr = RevokeDragDrop(wnd);
        // The real revoke always happens first; only the result is replaced.
        return revokeAnswer == S_OK ? hr : revokeAnswer;
    }
};

TEST(DropTarget, OnlyTheAnswerMinusOneRaisesWithTheControlsName) {
    std::vector<std::string> log;
    DragDrop::TLogSink oldSink = DragDrop::SetLogSink([&](const std::string& line) { log.push_back(line); });
    DragDrop::TSystemCalls old = DragDrop::SetSystemCalls({&TSystemAnswers::Register, &TSystemAnswers::Revoke});
    auto form = std::make_unique<TForm>(nullptr);
    auto* panel = new TPanel(form.get());
    panel->SetName("pnlDrop");
    panel->SetParent(form.get());
    // Returns the message of the Exception raised by f, or a marker when nothing was raised.
    auto messageOf = [&](const std::function<void()>& f) {
        try {
            f();
        } catch (const Exception& e) {
            return e.Message();
        }
        return std::string("(nothing raised)");
    };
    {
        TDropFileTarget target(nullptr);
        TSystemAnswers::registerAnswer = static_cast<HRESULT>(-1);
        EXPECT_EQ(messageOf([&] { target.Register(panel); }), "Failed to Register pnlDrop");
        EXPECT_FALSE(target.Registered());
        // Any other refusal is taken: the target counts as registered.
        TSystemAnswers::registerAnswer = E_OUTOFMEMORY;
        // Clears the target's state after the failed attempt so that the next Register starts from
        // scratch.
        target.Unregister();
        EXPECT_EQ(messageOf([&] { target.Register(panel); }), "(nothing raised)");
        EXPECT_TRUE(target.Registered());
        target.Unregister();
        TSystemAnswers::registerAnswer = S_OK;
        target.Register(panel);
        ASSERT_TRUE(target.Registered());
        TSystemAnswers::revokeAnswer = static_cast<HRESULT>(-1);
        // A revoke answer of -1 raises with the control's name, but the target still drops its
        // control.
        EXPECT_EQ(messageOf([&] { target.Unregister(); }), "Failed to Unregister pnlDrop");
        // Everything was let go all the same.
        EXPECT_FALSE(target.Registered());
        EXPECT_EQ(target.RegisteredControl(), nullptr);
        TSystemAnswers::revokeAnswer = S_OK;
    }
    DragDrop::SetSystemCalls(old);
    DragDrop::SetLogSink(oldSink);
}

TEST(DropTarget, RegisteringAgainAndAgainKeepsOneWrapperPerRegistration) {
    auto form = std::make_unique<TForm>(nullptr);
    auto* tree = new TPanel(form.get());
    auto* list = new TPanel(form.get());
    auto* parking = new TPanel(form.get());
    for (TPanel* p : {tree, list, parking}) p->SetParent(form.get());
    // The type of the callable behind the procedure tells whether a wrapper is installed, without
    // calling it.
    const auto& treeProc = tree->WindowProc().target_type();
    // Count the messages the panels' own procedures see: each one exactly once.
    int seen = 0;
    TWndMethod own = parking->WindowProc();
    // The counter is installed before any target wraps the panel, so any wrappers are layered on
    // top of it.
    parking->SetWindowProc([&seen, own](TMessage& m) {
        if (m.Msg == WM_USER + 77) ++seen;
        own(m);
    });
    const auto& countedProc = parking->WindowProc().target_type();
    {
        TDropFileTarget forTree(nullptr), forList(nullptr);
        // As the main window does around each of its own drags: both park on one control, then go back.
        for (int i = 0; i < 200; ++i) {
            forTree.Register(tree);
            forList.Register(list);
            forTree.Register(parking);
            forList.Register(parking);
        }
        SendMessageW(parking->Handle(), WM_USER + 77, 0, 0);
        // A single send must reach the panel's own procedure exactly once, however often the
        // targets were moved.
        EXPECT_EQ(seen, 1);
        forTree.Register(tree);
        EXPECT_TRUE(forTree.Registered());
        EXPECT_EQ(forTree.RegisteredControl(), tree);
        // Its window made again, the panel is a drop target again.
        tree->RecreateWnd();
        EXPECT_EQ(RegisterDragDrop(tree->Handle(), forList.DropTarget()), DRAGDROP_E_ALREADYREGISTERED);
        // forTree has moved off the parking panel, so forList is the last target there and takes
        // its wrapper with it.
        forList.Unregister();
        // The last target that went took its wrapper with it: the parking panel's procedure is the
        // one it had.
        EXPECT_EQ(parking->WindowProc().target_type(), countedProc);
        forTree.Unregister();
        // Unregistering the tree's target brings back the tree's own procedure.
        EXPECT_EQ(tree->WindowProc().target_type(), treeProc);
    }
}

TEST(DropSource, ExecuteRunsTheSystemsDragLoop) {
    // No mouse button is down: the loop asks once and the drag ends without a drop.
    TDropFileSource source(nullptr);
    source.Files().Add("C:\\x.jpg");
    int asked = 0;
    source.OnDrop = [&](TObject*, TDragType, bool&) { ++asked; };
    // The system's loop asks QueryContinueDrag, finds no button down and no effect reported, and
    // ends the drag as a cancel.
    EXPECT_EQ(source.Execute(), TDragResult::drCancel);
    EXPECT_EQ(asked, 0);  // nothing was offered an effect, so nothing was dropped
}
