// The folder tree and the file list together over the real disk file system and a mounted
// container: selecting a folder in the tree shows its items in the list, and both follow changes.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Engine/DirTreeView.h"
#include "FileSys/CFileSystem.h"
#include "FileSys/CompoundFormat.h"
#include "FileSys/FileSystem.h"
#include "FileSys/NSFileSystem.h"
#include "Engine/KVListView.h"
#include "Platform/Forms.h"
#include "support/TestSupport.h"

namespace {


// CREATE_ALWAYS replaces any file left by an earlier run, so each test starts from the same bytes.
void PutFile(const std::string& path, const std::string& bytes) {
    HANDLE h = CreateFileW(Utf8ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(h);
}

// Members are set up in declaration order: OLE first, then folder and container paths made unique
// by the process id, so two processes running the suite do not share them.
struct BrowseTest : testing::Test {
    HRESULT ole = OleInitialize(nullptr);
    std::string tag = std::to_string(GetCurrentProcessId());
    std::string dir = TempFolder() + "glimmora browse " + tag;
    std::string box = TempFolder() + "glimmora browse " + tag + ".vkd";
    TFileSystem* chain = AcquireFileSystem();
    TNSFileSystem* disk = nullptr;
    TRef<TCFileSystem> container;
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    TDirTreeView* tree = nullptr;
    TKVListView* list = nullptr;

    void SetUp() override {
        CreateDirectoryW(Utf8ToWide(dir).c_str(), nullptr);
        CreateDirectoryW(Utf8ToWide(dir + "\\pics").c_str(), nullptr);
        CreateDirectoryW(Utf8ToWide(dir + "\\pics\\sub").c_str(), nullptr);
        PutFile(dir + "\\pics\\one.jpg", "jpeg");
        PutFile(dir + "\\pics\\two.bmp", "BM");
        // Any container left by an earlier run is deleted. A new one is created holding
        // Trips\beach.jpg and closed, and then opened again for the tests; TearDown unmounts it if
        // the chain still has it.
        DeleteFileW(Utf8ToWide(box).c_str());
        {
            auto fs = TCFileSystem::Create(box, "pw", Compound::kBrowserFileId, false, false);
            auto trips = fs->GetRoot()->CreateFolder("Trips");
            trips->CreateFile("beach.jpg")->WriteBuffer("sand", 4);
            fs->Close();
        }
        disk = AcquireNSFileSystem();
        container = TCFileSystem::Create(box, "pw", Compound::kBrowserFileId, true, true);

        form->SetClientSize(600, 400);
        tree = new TDirTreeView(form.get());
        tree->SetParent(form.get());
        tree->SetBounds(0, 0, 200, 400);
        list = new TKVListView(form.get());
        list->SetParent(form.get());
        list->SetBounds(200, 0, 400, 400);
        list->SetTypeFilter(0xFFFF);
        // Selecting a tree node points the list at that node's folder, and a null node empties the
        // list.
        tree->OnChange = [this](TObject*, TTreeNode* node) {
            list->SetFolder(node ? static_cast<TKVTreeNode*>(node)->Folder() : nullptr);
        };
        form->Show();
        tree->Loaded();
    }
    void TearDown() override {
        // The handler is cleared and the list detached before the form and its controls are
        // destroyed, so no selection change can call into a list being torn down. The file systems
        // are released only after the controls that use them are gone.
        tree->OnChange = nullptr;
        list->SetFolder(nullptr);
        form.reset();
        if (chain->IsMounted(container.Get())) chain->Unmount(container.Get());
        container = nullptr;
        ReleaseNSFileSystem();
        ReleaseFileSystem();
        DeleteFileW(Utf8ToWide(box).c_str());
        // three.png is in the list because the test writes it.
        for (auto f : {"\\pics\\one.jpg", "\\pics\\two.bmp", "\\pics\\three.png"}) DeleteFileW(Utf8ToWide(dir + f).c_str());
        RemoveDirectoryW(Utf8ToWide(dir + "\\pics\\sub").c_str());
        RemoveDirectoryW(Utf8ToWide(dir + "\\pics").c_str());
        RemoveDirectoryW(Utf8ToWide(dir).c_str());
        if (SUCCEEDED(ole)) OleUninitialize();
    }
    // The names are sorted so the checks do not depend on the order the list shows them in.
    std::vector<std::string> Shown() {
        std::vector<std::string> r;
        for (auto* i : list->ItemList()) r.push_back(i->FSItem()->GetFileName());
        std::sort(r.begin(), r.end());
        return r;
    }
};

TEST_F(BrowseTest, TheTreeSelectsDiskAndContainerFoldersAndTheListFollows) {
    std::vector<int32_t> ids;
    for (TTreeNode* n = tree->Items().GetFirstNode(); n; n = n->GetNextSibling())
        ids.push_back(static_cast<TKVTreeNode*>(n)->Folder()->GetFileSystemId());
    // Roots follow file-system id: the disk (0) comes first, then the opened container.
    EXPECT_EQ(ids, (std::vector<int32_t>{0, container->GetId()}));

    tree->SetPath(dir + "\\pics");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"one.jpg", "sub", "two.bmp"}));
    PutFile(dir + "\\pics\\three.png", "png");
    // A file written straight to disk appears only after the folder rereads its files. Items made
    // through the container's folder further down appear without any refresh.
    list->Folder()->RefreshFiles();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"one.jpg", "sub", "three.png", "two.bmp"}));

    // Every style shows the same items; the thumbnail style is the icon layout with cells of
    // the thumbnail box.
    struct Style {
        TKVViewStyle style;
        DWORD bits;
    } styles[] = {{TKVViewStyle::vsIcon, LVS_ICON}, {TKVViewStyle::vsSmallIcon, LVS_SMALLICON}, {TKVViewStyle::vsList, LVS_LIST},
                  {TKVViewStyle::vsReport, LVS_REPORT}, {TKVViewStyle::vsThumbnail, LVS_ICON}};
    for (const auto& st : styles) {
        list->SetKVViewStyle(st.style);
        UpdateWindow(list->Handle());
        EXPECT_EQ(GetWindowLongW(list->Handle(), GWL_STYLE) & LVS_TYPEMASK, static_cast<LONG>(st.bits));
        EXPECT_EQ(list->Items().Count(), 4);
        EXPECT_EQ(list->GetTopIndex(), 0);
    }
    // The loop ends on the thumbnail style, whose normal image list is the list's thumbnail
    // images; switching back to icon style restores the system's large icons.
    EXPECT_EQ(reinterpret_cast<HIMAGELIST>(SendMessageW(list->Handle(), LVM_GETIMAGELIST, LVSIL_NORMAL, 0)), list->ThumbnailImages());
    list->SetKVViewStyle(TKVViewStyle::vsIcon);
    EXPECT_EQ(reinterpret_cast<HIMAGELIST>(SendMessageW(list->Handle(), LVM_GETIMAGELIST, LVSIL_NORMAL, 0)), SystemLargeImages());

    // A path inside the container is the container file's path, then a '?', then the folder path
    // inside it.
    tree->SetPath(box + "?\\Trips");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"beach.jpg"}));
    list->Folder()->CreateFile("new.jpg")->WriteBuffer("x", 1);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"beach.jpg", "new.jpg"}));
    list->Folder()->CreateFolder("2020");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"2020", "beach.jpg", "new.jpg"}));
    // The folder just created also appears as a child node of the selected Trips node.
    auto* trips = static_cast<TKVTreeNode*>(tree->Selected());
    ASSERT_NE(trips, nullptr);
    ASSERT_NE(trips->GetFirstChild(), nullptr);
    EXPECT_EQ(static_cast<TKVTreeNode*>(trips->GetFirstChild())->Folder()->GetFileName(), "2020");

    tree->SetPath(dir);
    // Unmounting the container removes its root node, which leaves only the disk's.
    chain->Unmount(container.Get());
    ids.clear();
    for (TTreeNode* n = tree->Items().GetFirstNode(); n; n = n->GetNextSibling())
        ids.push_back(static_cast<TKVTreeNode*>(n)->Folder()->GetFileSystemId());
    EXPECT_EQ(ids, (std::vector<int32_t>{0}));
}

}  // namespace
