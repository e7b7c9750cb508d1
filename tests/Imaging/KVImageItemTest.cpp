// The image object over file-system items and container paths of the mount chain.
#include <gtest/gtest.h>

#include "FileSys/CFileSystem.h"
#include "FileSys/FileSystem.h"
#include "FileSys/CompoundFormat.h"
#include "support/MemFileSystem.h"
#include "Imaging/KVImage.h"
#include "Imaging/TestImages.h"
#include "support/TestSupport.h"

namespace {

// The container's path in the mount chain; Item and the save targets append inner paths to it
// after a backslash.
constexpr const char* kBox = "C:\\x\\Pictures.vkd?";

std::string Str(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// Each test gets the shared file-system chain with an in-memory container mounted on it; the
// destructor unmounts it before releasing the chain, the reverse of the setup order.
struct KVImageItems : testing::Test {
    TFileSystem* chain = AcquireFileSystem();
    TRef<TMemFileSystem> box{new TMemFileSystem(kBox, 7)};

    KVImageItems() {
        StartImaging();
        // A three-page TIFF, a progressive JPEG under .jfif, PNG bytes under a .jpg name, an empty
        // file, and copy.png holding "old" as a save target.
        box->AddNode("Trip\\three.tif", false, Str(Fixture("pages3.tif")));
        box->AddNode("Trip\\photo.jfif", false, Str(Fixture("progressive.jpg")));
        box->AddNode("Trip\\fake.jpg", false, Str(Fixture("rgb24.png")));
        box->AddNode("Trip\\empty.png", false, "");
        box->AddNode("Trip\\copy.png", false, "old");  // the in-memory file system opens existing files only
        chain->Mount(box.Get());
    }
    ~KVImageItems() override {
        chain->Unmount(box.Get());
        ReleaseFileSystem();
    }
    TRef<IFSItem> Item(const std::string& inner) { return chain->GetItem(std::string(kBox) + "\\" + inner); }
};

TEST_F(KVImageItems, LoadsFromAnItemWithItsPath) {
    TRef<IFSItem> item = Item("Trip\\three.tif");
    ASSERT_TRUE(item);
    TKVImage img;
    img.LoadFromItem(item.Get());
    // The file name becomes the item's full path within the chain, not the inner path.
    EXPECT_EQ(img.FileName(), item->GetFullPath());
    EXPECT_EQ(img.Width(), 16);
    EXPECT_EQ(img.PageCount(), 3);
    TKVImage jpeg;
    jpeg.LoadFromItem(Item("Trip\\photo.jfif").Get());
    EXPECT_EQ(jpeg.Width(), 40);
}

TEST_F(KVImageItems, ItemsWithoutAnImageFailAsAFailedOpen) {
    // A PNG under a .jpg name and an empty file both raise the plain "Failed open", the message a
    // mislabelled file on disk gives.
    for (const char* name : {"Trip\\fake.jpg", "Trip\\empty.png"}) {
        TKVImage img;
        try {
            img.LoadFromItem(Item(name).Get());
            ADD_FAILURE() << name << " loaded";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Failed open") << name;
        }
    }
}

TEST_F(KVImageItems, SavesIntoAContainerThroughTheMountChain) {
    TKVImage img;
    img.LoadFromItem(Item("Trip\\three.tif").Get());
    img.SaveToFile(std::string(kBox) + "\\Trip\\copy.png");
    std::string saved = box->ReadNode("Trip\\copy.png");
    ASSERT_GT(saved.size(), 8u);
    // Bytes 1 to 3 of a PNG signature are the letters PNG.
    EXPECT_EQ(saved.substr(1, 3), "PNG");
    try {
        // A container that is not mounted can not be reached through the chain, so the save is
        // refused.
        img.SaveToFile("C:\\x\\NotMounted.vkd?\\a.png");
        ADD_FAILURE() << "saved into a container nobody mounted";
    } catch (const EImageError& e) {
        EXPECT_EQ(e.Message(), "Can not save image.");
    }
}

// A save over a picture in a container whose writes fail part-way (the container's disk is full)
// fails, and the picture that was there keeps its bytes and its name; nothing half-written is
// left beside it. A save that goes through replaces it, and a new name is created.
TEST_F(KVImageItems, AFailedSaveIntoAContainerKeepsTheFileItReplaces) {
    TKVImage img;
    img.LoadFromItem(Item("Trip\\three.tif").Get());
    const std::string target = std::string(kBox) + "\\Trip\\copy.png";
    // Limits the writes the container accepts, so the save fails part-way through.
    box->writeBudget = 20;
    try {
        img.SaveToFile(target);
        ADD_FAILURE() << "a save whose writes failed succeeded";
    } catch (const EImageError& e) {
        EXPECT_EQ(e.Message(), "Can not save image.");
    }
    // Set back to -1 before the checks, so the reads and the later saves go through.
    box->writeBudget = -1;
    EXPECT_EQ(box->ReadNode("Trip\\copy.png"), "old");
    std::vector<std::string> names;
    for (const auto& child : box->NodeAt("Trip")->children) names.push_back(child->name);
    // The five names are the fixture's files; a sixth would be something the failed save left.
    EXPECT_EQ(names.size(), 5u) << "left beside it: " << testing::PrintToString(names);

    img.SaveToFile(target);
    EXPECT_EQ(box->ReadNode("Trip\\copy.png").substr(1, 3), "PNG");
    img.SaveToFile(std::string(kBox) + "\\Trip\\new.png");
    EXPECT_EQ(box->ReadNode("Trip\\new.png").substr(1, 3), "PNG");
    // The new name is the only entry added.
    EXPECT_EQ(box->NodeAt("Trip")->children.size(), 6u);
}

// The same over a real stealth drive: the picture's bytes are replaced, one file keeps its name,
// and the drive holds nothing else.
TEST(KVImageStealthDrive, SavingOverAPictureLeavesOneWholeFile) {
    StartImaging();
    // The process id keeps the name apart from other processes; the delete clears any file a run
    // left at that name.
    const std::string path = TempFolder() + "Glimmora save over." + std::to_string(GetCurrentProcessId()) + ".vkd";
    DeleteFileW(Utf8ToWide(path).c_str());
    TFileSystem* chain = AcquireFileSystem();
    {
        TRef<TCFileSystem> fs = TCFileSystem::Create(path, "pw", Compound::kBrowserFileId, false, false);
        // Puts nine bytes at the target so the save replaces an existing file.
        fs->GetRoot()->CreateFolder("Trip")->CreateFile("pic.png")->WriteBuffer("old bytes", 9);
        ASSERT_TRUE(chain->Mount(fs.Get()));
        TKVImage img;
        img.LoadFromMemory(Fixture("rgb24.png").data(), Fixture("rgb24.png").size(), "rgb24.png");
        const std::string target = fs->GetName() + "\\Trip\\pic.png";
        img.SaveToFile(target);
        TKVImage back;
        // Reloads through the chain to show the saved bytes decode as a whole picture.
        back.LoadFromItem(chain->GetItem(target).Get());
        EXPECT_EQ(back.Width(), img.Width());
        TRef<IFSItem> trip = chain->GetItem(fs->GetName() + "\\Trip");
        // Refreshed so that the listing shows what the save left.
        trip->RefreshFiles();
        ASSERT_EQ(trip->GetFiles().Count(), 1);
        EXPECT_EQ(trip->GetFiles().Snapshot()[0].item->GetFileName(), "pic.png");
        // Unmounted inside the block while fs is still held; the reference drops at the brace,
        // before the chain is released and the file deleted.
        chain->Unmount(fs.Get());
    }
    ReleaseFileSystem();
    DeleteFileW(Utf8ToWide(path).c_str());
}

}  // namespace
