// A random walk of the user's operations on a folder of a container, checked at every step
// against a model of what the folder must hold, and again after the file is opened anew.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "CompoundTestKit.h"

using namespace Compound;

namespace {

// One model entry: the name as it was last spelled, whether it is a folder, and the bytes it must
// hold (empty for folders).
struct Held {
    std::string name;
    bool folder;
    std::vector<uint8_t> bytes;
};

// The model is keyed by the container's own name key, so pairs like "a" and "A" collide in the
// model exactly where they would in the folder.
std::string Key(const std::string& n) { return CompoundNameKey(n); }

}  // namespace

TEST(CompoundWalk, MakeRenameDeleteAndRewriteKeepWhatTheModelHolds) {
    CompoundKit kit;
    std::map<std::string, Held> model;
    // A fixed seed makes the 400-step walk repeat exactly, so a failing step can be reproduced.
    std::mt19937 rng(7);
    const char* names[] = {"a", "A", "b.jpg", "B.JPG", "long name with spaces.txt", "x", "y", "z.png", "c", "d"};
    auto pick = [&](size_t n) { return size_t(rng() % n); };
    // An ASSERT here leaves only this lambda, which is why the loop checks HasFailure after each
    // call.
    auto check = [&](const std::string& step) {
        auto children = kit.root->Children();
        ASSERT_EQ(children.size(), model.size()) << step;
        for (auto& r : children) {
            auto it = model.find(Key(r->entry.name));
            ASSERT_NE(it, model.end()) << step << ": " << r->entry.name;
            EXPECT_EQ(it->second.name, r->entry.name) << step;
            EXPECT_EQ(it->second.folder, r->entry.IsFolder()) << step;
            if (!r->entry.IsFolder()) {
                EXPECT_EQ(CompoundKit::ReadAll(*kit.root, r), it->second.bytes) << step << " " << r->entry.name;
            }
        }
    };
    // When the chosen operation's condition fails (empty model, missing or folder target), the
    // step does nothing but is still checked.
    for (int step = 0; step < 400; ++step) {
        std::string label = "step " + std::to_string(step);
        int op = int(pick(5));
        std::string name = names[pick(std::size(names))];
        auto existing = model.find(Key(name));
        if (op == 0) {  // make a file or folder
            bool folder = pick(2) == 0;
            if (existing != model.end()) {
                // A name whose key is already taken must be refused, and the model stays as it
                // was.
                EXPECT_THROW(folder ? kit.root->MakeFolder(name) : kit.root->MakeFile(name), ECompoundError) << label;
            } else if (folder) {
                kit.root->MakeFolder(name);
                model[Key(name)] = {name, true, {}};
            } else {
                // pick(3000) can yield 0, and PutFile then writes nothing, so empty files are
                // covered too.
                auto bytes = Pattern(pick(3000), uint32_t(step));
                kit.PutFile(*kit.root, name, bytes);
                model[Key(name)] = {name, false, bytes};
            }
        } else if (op == 1 && !model.empty()) {  // rename
            auto it = model.begin();
            std::advance(it, pick(model.size()));
            auto r = kit.root->Find(it->second.name);
            ASSERT_TRUE(r) << label;
            // This also covers renaming an item to its own key, such as "b.jpg" to "B.JPG", which
            // the test expects to be refused.
            if (model.count(Key(name))) {
                EXPECT_THROW(kit.root->Rename(r, name), ECompoundError) << label;
            } else {
                kit.root->Rename(r, name);
                // Copy the entry before erasing, since erase invalidates `it`.
                Held h = it->second;
                h.name = name;
                model.erase(it);
                model[Key(name)] = h;
            }
        } else if (op == 2 && !model.empty()) {  // delete
            auto it = model.begin();
            std::advance(it, pick(model.size()));
            kit.root->Delete(kit.root->Find(it->second.name));
            model.erase(it);
        } else if (op == 3 && existing != model.end() && !existing->second.folder) {  // rewrite
            auto bytes = Pattern(pick(2500), uint32_t(step * 3));
            auto s = kit.root->OpenStream(kit.root->Find(name), TCompoundMode::Rewrite);
            if (!bytes.empty()) s->Write(bytes.data(), int32_t(bytes.size()));
            existing->second.bytes = bytes;
        } else if (op == 4) {
            // Reopening mid-walk checks that every change so far reached the bytes, not just the
            // objects in memory.
            kit.Reopen();
            label += " (reopened)";
        }
        check(label);
        // Stop at the first failure, since a model that has drifted would make every later step
        // fail too.
        if (::testing::Test::HasFailure()) return;
    }
    kit.Reopen();
    check("end");
    auto v = VerifyCompound(*kit.store);
    EXPECT_TRUE(v.Sound());
    EXPECT_EQ(v.lostSectors, 0u);
}
