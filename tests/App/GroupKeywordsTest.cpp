// Group keyword assignment: the shared state of the selected images' keywords, and OK giving the
// chosen set to all of them while a keyword left grayed keeps each image's own bit.
#include <gtest/gtest.h>

#include <windows.h>

#include "App/dlgGroupKeywords.h"
#include "Engine/Keywords.h"
#include "FileSys/RefCount.h"
#include "support/TestSupport.h"

namespace {

using namespace GroupKeywords;

TKeywordSet SetOf(std::initializer_list<int> keys) {
    TKeywordSet s{};
    for (int k : keys) PutKeyword(s, k, true);
    return s;
}

class FakeMeta : public TRefCountedImpl<IKVMeta> {
public:
    explicit FakeMeta(TKeywordSet k) : keywords(k) {}
    void AddChangeListener(TKVMetaListener) override {}
    void RemoveChangeListener(TKVMetaListener) override {}
    TRef<IKVMeta> Rekey(TStream&) override { return TRef<IKVMeta>(this); }
    void SetInfo(const TKeywordSet& k, const std::string& d, const std::string& c, const std::string& n) override {
        if (fails) throw Exception("Cannot write cache file \"X.VZC\". Access is denied.");
        keywords = k;
        description = d;
        collection = c;
        collectionName = n;
        ++writes;
    }
    TKeywordSet GetKeywords() override { return keywords; }
    std::string GetDescription() override { return description; }
    std::string GetCollection() override { return collection; }
    std::string GetCollectionName() override { return collectionName; }
    TKeywordSet keywords;
    std::string description = "beach", collection = "7", collectionName = "Summer";
    int writes = 0;
    bool fails = false;
};

TEST(GroupKeywordsRules, CombineMarksSharedSomeAndNone) {
    TStates s = Combine({SetOf({1, 5, 200}), SetOf({1, 7, 200}), SetOf({1, 5, 255})});
    EXPECT_EQ(s[1], TState::Checked);
    EXPECT_EQ(s[5], TState::Grayed);
    EXPECT_EQ(s[7], TState::Grayed);
    EXPECT_EQ(s[200], TState::Grayed);
    EXPECT_EQ(s[255], TState::Grayed);
    EXPECT_EQ(s[0], TState::Unchecked);
    EXPECT_EQ(Combine({})[1], TState::Unchecked);
    EXPECT_EQ(Combine({SetOf({9})})[9], TState::Checked);
}

TEST(GroupKeywordsRules, ApplySetsCheckedClearsUncheckedAndKeepsGrayedPerItem) {
    TStates s;
    s.fill(TState::Unchecked);
    s[2] = TState::Checked;
    s[5] = TState::Grayed;
    EXPECT_EQ(Apply(SetOf({5, 9}), s), SetOf({2, 5}));
    EXPECT_EQ(Apply(SetOf({9}), s), SetOf({2}));
}

// A keyword left grayed (some of the images have it) stays as each image had it: counting it as
// not chosen would take from every image keywords the user never touched.
TEST(GroupKeywordsDialog, OkLeavesGrayedKeywordsAsEachImageHadThemKeepsTheDescriptionClearsTheCollection) {
    TRef<FakeMeta> a(new FakeMeta(SetOf({1, 5}))), b(new FakeMeta(SetOf({1, 7})));
    TfrmGroupKeywordAssign dialog(nullptr, {TRef<IKVMeta>(a.Get()), TRef<IKVMeta>(b.Get()), nullptr});
    dialog.Show();
    EXPECT_TRUE(dialog.cklstKeywords->Checked(1));
    EXPECT_TRUE(dialog.cklstKeywords->Grayed(5));
    EXPECT_TRUE(dialog.cklstKeywords->Grayed(7));
    EXPECT_FALSE(dialog.cklstKeywords->Checked(9));
    EXPECT_NE(dialog.lblMissing->GetText().find("1 of the selected files"), std::string::npos);
    SaveWindowShot(dialog.Handle(), "group_keywords");
    EXPECT_EQ(CutOffControls(dialog.Handle()), std::vector<std::string>{});
    dialog.cklstKeywords->Toggle(7);  // grayed becomes checked
    dialog.cklstKeywords->Toggle(1);  // checked becomes unchecked
    dialog.cklstKeywords->Toggle(9);
    dialog.btnOk->Click();
    EXPECT_EQ(a->keywords, SetOf({5, 7, 9}));
    EXPECT_EQ(b->keywords, SetOf({7, 9}));
    EXPECT_EQ(a->description, "beach");
    EXPECT_EQ(a->collection, "");  // the collection texts are cleared
    EXPECT_EQ(a->collectionName, "");
    EXPECT_EQ(a->writes, 1);
}

// A record that can not be written (its cache file read-only or held by another program) keeps
// none of the others from getting the keywords; the dialog says so and stays open with what the
// user chose, so that OK can be pressed again.
TEST(GroupKeywordsDialog, ARecordThatCanNotBeWrittenIsToldAndTheOthersStillGetTheKeywords) {
    TRef<FakeMeta> a(new FakeMeta(SetOf({1}))), b(new FakeMeta(SetOf({1}))), c(new FakeMeta(SetOf({1})));
    b->fails = true;
    TfrmGroupKeywordAssign dialog(nullptr, {TRef<IKVMeta>(a.Get()), TRef<IKVMeta>(b.Get()), TRef<IKVMeta>(c.Get())});
    dialog.Show();
    Boxes().shown.clear();
    const int reports = ErrorReportsAnswered();
    dialog.cklstKeywords->Toggle(4);
    dialog.btnOk->Click();
    EXPECT_EQ(a->keywords, SetOf({1, 4}));
    EXPECT_EQ(b->keywords, SetOf({1}));
    EXPECT_EQ(c->keywords, SetOf({1, 4})) << "the record after the failing one";
    EXPECT_EQ(dialog.ModalResult(), mrNone) << "the dialog stays open";
    EXPECT_TRUE(dialog.cklstKeywords->Checked(4));
    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_EQ(Boxes().shown[0].text,
              "The keywords of 1 of the selected files could not be saved.\r\r"
              "Cannot write cache file \"X.VZC\". Access is denied.");
    EXPECT_EQ(ErrorReportsAnswered(), reports);
    EXPECT_TRUE(BarrierExceptions().empty());
    // Written again, it takes them; the others stay as they are.
    b->fails = false;
    dialog.btnOk->Click();
    EXPECT_EQ(b->keywords, SetOf({1, 4}));
    EXPECT_EQ(a->keywords, SetOf({1, 4}));
    EXPECT_EQ(dialog.ModalResult(), mrOk);
    EXPECT_EQ(Boxes().shown.size(), 1u);
}

}  // namespace
