/*
 * Tests item handles against a test database with two users, Anna and Ben, whose working folders
 * lie under root. The cases cover local specs, check-out states, check-in versions, gets,
 * differences, labels and handle lifetime. Each fixture alias names a group. Tests drive handles
 * through their typed methods, then inspect files with ReadNative and IsWritable, or reopen the
 * store to read history and labels. EXPECT_VB_ERROR checks the raised error code, and the label
 * cases show that 0 stands for a call that succeeds.
 */
#include "platform/sourcesafe/VSSItem.h"

#include "platform/sourcesafe/Errors.h"
#include "platform/sourcesafe/Flags.h"
#include "platform/sourcesafe/LocalFiles.h"
#include "platform/sourcesafe/TestDatabase.h"
#include "platform/win/TestReaders.h"

#include <functional>

namespace sourcesafe::test {
namespace {

// Used by the get tests as a single value. They show only that it fetches sub-projects and that it
// lacks the replace flag, since a writable copy is still refused with it.
constexpr long kBuilderGetFlags = 0x4022000; // recursive, keep, get: what the build manager passes

using WorkingFolders = TestDatabase;

// Each user resolves the same item to their own folder. The root has no working folder, so its
// spec is empty.
TEST_F(WorkingFolders, LocalSpecFollowsEachUsersWorkingFolder) {
    auto anna = Anna();
    auto ben = Ben();
    EXPECT_EQ(anna->VSSItem("$/App")->LocalSpec(), Win(root / "anna" / "App"));
    EXPECT_EQ(anna->VSSItem("$/App/Form1.frm")->LocalSpec(), Win(AnnaFile("Form1.frm")));
    EXPECT_EQ(anna->VSSItem("$/App/Lib/Util.bas")->LocalSpec(), Win(AnnaFile("Lib/Util.bas")));
    EXPECT_EQ(ben->VSSItem("$/App/Form1.frm")->LocalSpec(), Win(BenFile("Form1.frm")));
    EXPECT_EQ(anna->VSSItem("$/")->LocalSpec(), "");

    // A sub-project's own working folder wins over the inherited one.
    Store store(root / "vss" / "srcsafe.db");
    // A second store opened on the same file gives Lib its own folder, stored with a trailing
    // backslash. The expected result has no doubled separator, and Ben's path is unaffected.
    store.SetWorkingFolder(store.FindUser("Anna")->id, store.Find("$/App/Lib")->id,
                           Win(root / "elsewhere") + "\\");
    EXPECT_EQ(anna->VSSItem("$/App/Lib/Util.bas")->LocalSpec(), Win(root / "elsewhere" / "Util.bas"));
    EXPECT_EQ(ben->VSSItem("$/App/Lib/Util.bas")->LocalSpec(), Win(BenFile("Lib/Util.bas")));
}

// Cleo has no working folder. Every call that derives a path fails with NoWorkingFolder, while
// IsCheckedOut needs no path.
TEST_F(WorkingFolders, OperationsWithoutAWorkingFolderFail) {
    Store store(root / "vss" / "srcsafe.db");
    store.AddUser("Cleo", "c");
    auto cleo = Login("Cleo", "c");
    auto item = cleo->VSSItem("$/App/Form1.frm");
    EXPECT_EQ(item->LocalSpec(), "");
    EXPECT_VB_ERROR(err::NoWorkingFolder, item->Checkout("x"));
    EXPECT_VB_ERROR(err::NoWorkingFolder, item->Get());
    EXPECT_VB_ERROR(err::NoWorkingFolder, item->IsDifferent());
    EXPECT_EQ(item->IsCheckedOut(), 0);
    // An explicit local path needs no working folder.
    item->Get(Win(root / "cleo" / "Form1.frm"));
    EXPECT_EQ(ReadNative(root / "cleo" / "Form1.frm"), "form v1\r\n");
}

using CheckOut = TestDatabase;

// The same file seen through two sessions: 2 for the user holding the check-out, 1 for the other.
TEST_F(CheckOut, StatesSeenByBothUsers) {
    auto anna = Anna();
    auto ben = Ben();
    auto annasForm = anna->VSSItem("$/App/Form1.frm");
    auto bensForm = ben->VSSItem("$/App/Form1.frm");
    EXPECT_EQ(annasForm->IsCheckedOut(), 0);

    annasForm->Checkout("editing");
    EXPECT_EQ(annasForm->IsCheckedOut(), 2);
    EXPECT_EQ(bensForm->IsCheckedOut(), 1);
    EXPECT_TRUE(IsWritable(AnnaFile("Form1.frm")));
    EXPECT_EQ(ReadNative(AnnaFile("Form1.frm")), "form v1\r\n");

    // Refusals come before anything is written, which is why Ben's copy never exists.
    EXPECT_VB_ERROR(err::AlreadyCheckedOut, annasForm->Checkout("again"));
    EXPECT_VB_ERROR(err::CheckedOutByOther, bensForm->CheckOut("mine"));
    EXPECT_VB_ERROR(err::CheckedOutByOther, bensForm->Checkin("mine"));
    EXPECT_VB_ERROR(err::CheckedOutByOther, bensForm->UndoCheckout());
    EXPECT_FALSE(std::filesystem::exists(BenFile("Form1.frm")));

    annasForm->UndoCheckout();
    EXPECT_EQ(bensForm->IsCheckedOut(), 0);
    bensForm->Checkout("now mine");
    EXPECT_EQ(annasForm->IsCheckedOut(), 1);
    EXPECT_EQ(bensForm->IsCheckedOut(), 2);
}

// A project cannot be checked out and always reports 0. Check-in and undo of a file nobody holds
// fail with NotCheckedOut.
TEST_F(CheckOut, ProjectsAndUnknownCheckoutsAreRefused) {
    auto anna = Anna();
    auto form = anna->VSSItem("$/App/Form1.frm");
    EXPECT_VB_ERROR(err::WrongItemType, anna->VSSItem("$/App")->Checkout("x"));
    EXPECT_EQ(anna->VSSItem("$/App")->IsCheckedOut(), 0);
    EXPECT_VB_ERROR(err::NotCheckedOut, form->Checkin("x"));
    EXPECT_VB_ERROR(err::NotCheckedOut, form->UndoCheckout());
}

// Scratch edits are discarded by the undo, and no version is created.
TEST_F(CheckOut, UndoRestoresTheStoredVersionReadOnly) {
    auto anna = Anna();
    auto form = anna->VSSItem("$/App/Form1.frm");
    form->Checkout("x");
    WriteNative(AnnaFile("Form1.frm"), "scratch");
    form->UndoCheckout();
    EXPECT_EQ(ReadNative(AnnaFile("Form1.frm")), "form v1\r\n");
    EXPECT_FALSE(IsWritable(AnnaFile("Form1.frm")));
    EXPECT_EQ(form->IsCheckedOut(), 0);
    EXPECT_EQ(form->VersionNumber(), 1);
}

// The first check-out fails and leaves both the edits and the check-out state untouched. With
// replace, the stored version overwrites the edits and the copy ends up writable.
TEST_F(CheckOut, AWritableLocalCopyIsReplacedOnlyWhenAsked) {
    auto anna = Anna();
    auto form = anna->VSSItem("$/App/Form1.frm");
    WriteNative(AnnaFile("Form1.frm"), "local edits");

    EXPECT_VB_ERROR(err::WritableCopy, form->Checkout("x"));
    EXPECT_EQ(ReadNative(AnnaFile("Form1.frm")), "local edits");
    EXPECT_EQ(form->IsCheckedOut(), 0);

    form->CheckOut("x", "", VSSFLAG_REPREPLACE);
    EXPECT_EQ(form->IsCheckedOut(), 2);
    EXPECT_EQ(ReadNative(AnnaFile("Form1.frm")), "form v1\r\n");
    EXPECT_TRUE(IsWritable(AnnaFile("Form1.frm")));
}

// Anna's get leaves a read-only v1 copy. After Ben's check-in makes v2, her check-out overwrites
// that read-only copy without needing replace.
TEST_F(CheckOut, AReadOnlyLocalCopyIsRefreshedAndMadeWritable) {
    auto anna = Anna();
    auto ben = Ben();
    anna->VSSItem("$/App/Form1.frm")->Get();
    auto bensForm = ben->VSSItem("$/App/Form1.frm");
    bensForm->Checkout("x");
    WriteNative(BenFile("Form1.frm"), "form v2\r\n");
    bensForm->Checkin("v2");

    auto form = anna->VSSItem("$/App/Form1.frm");
    ASSERT_FALSE(IsWritable(AnnaFile("Form1.frm")));
    form->Checkout("x");
    EXPECT_EQ(ReadNative(AnnaFile("Form1.frm")), "form v2\r\n");
    EXPECT_TRUE(IsWritable(AnnaFile("Form1.frm")));
}

// A copy checked out to another path is checked in from that path, becomes read-only there, and
// nothing appears in Anna's working folder.
TEST_F(CheckOut, ToAnExplicitLocalPath) {
    auto anna = Anna();
    auto form = anna->VSSItem("$/App/Form1.frm");
    const auto other = root / "scratch" / "F.frm";
    form->Checkout("x", Win(other));
    EXPECT_TRUE(IsWritable(other));
    WriteNative(other, "form v2\r\n");
    form->Checkin("v2"); // back from where it was checked out to
    EXPECT_EQ(form->VersionNumber(), 2);
    EXPECT_FALSE(IsWritable(other));
    EXPECT_FALSE(std::filesystem::exists(AnnaFile("Form1.frm")));
}

using Versions = TestDatabase;

// History lists the newest version first: Anna's check-in, then the seeded version by Admin. The
// unchanged check-in in between adds no third entry.
TEST_F(Versions, CheckinStoresChangesAsNewVersions) {
    auto anna = Anna();
    auto ben = Ben();
    auto form = anna->VSSItem("$/App/Form1.frm");
    EXPECT_EQ(form->VersionNumber(), 1);

    form->Checkout("x");
    WriteNative(AnnaFile("Form1.frm"), "form v2\r\n");
    form->Checkin("second");
    EXPECT_EQ(form->VersionNumber(), 2);
    EXPECT_EQ(form->IsCheckedOut(), 0);
    EXPECT_FALSE(IsWritable(AnnaFile("Form1.frm")));

    // An unchanged check-in makes no version.
    form->Checkout("x");
    form->Checkin("nothing");
    EXPECT_EQ(form->VersionNumber(), 2);

    ben->VSSItem("$/App/Form1.frm")->Get();
    EXPECT_EQ(ReadNative(BenFile("Form1.frm")), "form v2\r\n");

    Store store(root / "vss" / "srcsafe.db");
    const Id id = store.Find("$/App/Form1.frm")->id;
    EXPECT_EQ(store.Content(id, 1), "form v1\r\n");
    EXPECT_EQ(store.Content(id, 2), "form v2\r\n");
    const auto history = store.History(id);
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].user, "Anna");
    EXPECT_EQ(history[0].comment, "second");
    EXPECT_EQ(history[1].user, "Admin");
}

// The version is stored, but the check-out stays Anna's and her copy stays writable.
TEST_F(Versions, KeepFlagChecksInAndKeepsTheCheckout) {
    auto anna = Anna();
    auto form = anna->VSSItem("$/App/Form1.frm");
    form->Checkout("x");
    WriteNative(AnnaFile("Form1.frm"), "form v2\r\n");
    form->Checkin("kept", "", VSSFLAG_KEEPYES);
    EXPECT_EQ(form->VersionNumber(), 2);
    EXPECT_EQ(form->IsCheckedOut(), 2);
    EXPECT_TRUE(IsWritable(AnnaFile("Form1.frm")));
}

// The failed read happens inside the check-in, so neither the check-out nor the version count
// changes.
TEST_F(Versions, CheckinOfAVanishedLocalCopyFailsAndKeepsTheCheckout) {
    auto anna = Anna();
    auto form = anna->VSSItem("$/App/Form1.frm");
    form->Checkout("x");
    std::filesystem::remove(AnnaFile("Form1.frm"));
    EXPECT_VB_ERROR(err::LocalFile, form->Checkin("x"));
    EXPECT_EQ(form->IsCheckedOut(), 2);
    EXPECT_EQ(form->VersionNumber(), 1);
}

TEST_F(Versions, BinaryContentSurvivesExactly) {
    auto anna = Anna();
    auto form = anna->VSSItem("$/App/Form1.frm");
    form->Checkout("x");
    // Seven bytes, including a NUL, CR LF and two high bytes. The explicit length keeps the NUL
    // from ending the string.
    const std::string bytes("a\0b\r\n\xff\x80", 7);
    WriteNative(AnnaFile("Form1.frm"), bytes);
    form->Checkin("binary");
    std::filesystem::remove(AnnaFile("Form1.frm"));
    form->Get();
    EXPECT_EQ(ReadNative(AnnaFile("Form1.frm")), bytes);
    EXPECT_FALSE(form->IsDifferent());
}

using GetLatest = TestDatabase;

// With flags 0, only the direct files of $/App arrive, read-only. Lib's file appears only with the
// builder flags.
TEST_F(GetLatest, FetchesAProjectReadOnlyRecursivelyOnlyWhenAsked) {
    auto anna = Anna();
    auto app = anna->VSSItem("$/App");
    app->Get(app->LocalSpec(), 0);
    EXPECT_EQ(ReadNative(AnnaFile("Form1.frm")), "form v1\r\n");
    EXPECT_FALSE(IsWritable(AnnaFile("Module1.bas")));
    EXPECT_FALSE(std::filesystem::exists(AnnaFile("Lib/Util.bas")));

    app->Get(app->LocalSpec(), kBuilderGetFlags);
    EXPECT_EQ(ReadNative(AnnaFile("Lib/Util.bas")), "util v1\r\n");
    EXPECT_FALSE(IsWritable(AnnaFile("Lib/Util.bas")));
}

// An explicit folder receives the tree, with sub-projects as sub-folders, and Anna's working
// folder stays untouched.
TEST_F(GetLatest, ToAnExplicitFolder) {
    auto anna = Anna();
    anna->VSSItem("$/App")->Get(Win(root / "export"), kBuilderGetFlags);
    EXPECT_EQ(ReadNative(root / "export" / "Lib" / "Util.bas"), "util v1\r\n");
    EXPECT_FALSE(std::filesystem::exists(AnnaFile("Form1.frm")));
}

TEST_F(GetLatest, LeavesTheUsersCheckedOutCopyAlone) {
    auto anna = Anna();
    auto ben = Ben();
    auto form = anna->VSSItem("$/App/Form1.frm");
    form->Checkout("x");
    WriteNative(AnnaFile("Form1.frm"), "work in progress");

    // Ben stores a newer version meanwhile? He cannot: the file is Anna's. Another file changes.
    auto module = ben->VSSItem("$/App/Module1.bas");
    module->Checkout("x");
    WriteNative(BenFile("Module1.bas"), "module v2\r\n");
    module->Checkin("v2");

    auto app = anna->VSSItem("$/App");
    // The get succeeds: Ben's new module version is fetched and Anna's checked-out form is
    // skipped, even though it differs.
    EXPECT_VB_ERROR(0, app->Get(app->LocalSpec(), kBuilderGetFlags));
    EXPECT_EQ(ReadNative(AnnaFile("Form1.frm")), "work in progress");
    EXPECT_TRUE(IsWritable(AnnaFile("Form1.frm")));
    EXPECT_EQ(ReadNative(AnnaFile("Module1.bas")), "module v2\r\n");
    // A direct get of the checked-out file skips it too.
    EXPECT_VB_ERROR(0, form->Get());
    EXPECT_EQ(ReadNative(AnnaFile("Form1.frm")), "work in progress");
}

// The edited writable form is kept and reported as WritableCopy, yet the rest of the tree, down
// through Lib, still arrives.
TEST_F(GetLatest, AWritableCopyIsKeptAndReportedAfterTheRest) {
    auto anna = Anna();
    WriteNative(AnnaFile("Form1.frm"), "not checked out but edited");
    auto app = anna->VSSItem("$/App");
    EXPECT_VB_ERROR(err::WritableCopy, app->Get(app->LocalSpec(), kBuilderGetFlags));
    EXPECT_EQ(ReadNative(AnnaFile("Form1.frm")), "not checked out but edited");
    EXPECT_EQ(ReadNative(AnnaFile("Module1.bas")), "module v1\r\n");
    EXPECT_EQ(ReadNative(AnnaFile("Lib/Util.bas")), "util v1\r\n");

    // With replace added, the same get overwrites the form read-only.
    app->Get(app->LocalSpec(), kBuilderGetFlags | VSSFLAG_REPREPLACE);
    EXPECT_EQ(ReadNative(AnnaFile("Form1.frm")), "form v1\r\n");
    EXPECT_FALSE(IsWritable(AnnaFile("Form1.frm")));
}

// A writable copy equal to the stored version is not an error; it only becomes read-only.
TEST_F(GetLatest, AWritableCopyEqualToTheStoredVersionIsMadeReadOnly) {
    auto anna = Anna();
    WriteNative(AnnaFile("Form1.frm"), "form v1\r\n");
    auto form = anna->VSSItem("$/App/Form1.frm");
    form->Get();
    EXPECT_FALSE(IsWritable(AnnaFile("Form1.frm")));
}

using Differences = TestDatabase;

// A missing copy differs. An explicit path compares that file instead, so an identical copy
// elsewhere reports no difference.
TEST_F(Differences, ComparesTheLocalCopyWithTheLatestVersion) {
    auto anna = Anna();
    auto form = anna->VSSItem("$/App/Form1.frm");
    EXPECT_TRUE(form->IsDifferent()); // no local copy yet
    form->Get();
    EXPECT_FALSE(form->IsDifferent());
    form->Checkout("x");
    WriteNative(AnnaFile("Form1.frm"), "form v1\r\nchanged\r\n");
    EXPECT_TRUE(form->IsDifferent());
    EXPECT_TRUE(form->IsDifferent(Win(AnnaFile("Form1.frm"))));
    WriteNative(root / "copy.frm", "form v1\r\n");
    EXPECT_FALSE(form->IsDifferent(Win(root / "copy.frm")));
}

// After a full get, the project matches. Editing Util.bas in Lib makes $/App differ, because the
// comparison walks sub-projects.
TEST_F(Differences, AProjectDiffersWhenAnyFileBelowDiffers) {
    auto anna = Anna();
    auto app = anna->VSSItem("$/App");
    app->Get(app->LocalSpec(), kBuilderGetFlags);
    EXPECT_FALSE(app->IsDifferent());
    auto util = anna->VSSItem("$/App/Lib/Util.bas");
    util->Checkout("x");
    WriteNative(AnnaFile("Lib/Util.bas"), "util v2\r\n");
    EXPECT_TRUE(app->IsDifferent());
    // The direct files of $/App are all the same: what the build manager's scan looks at.
    const auto children = app->Items();
    for (const auto& child : *children) {
        // Type 1 is a file, so only the direct files of $/App are compared here, and they are all
        // unchanged.
        if (child->Type() == 1) {
            EXPECT_FALSE(child->IsDifferent()) << child->Name();
        }
    }
}

using Labels = TestDatabase;

// Labelling $/App reaches the project, its file, Lib and Util.bas, but not the root above it.
TEST_F(Labels, AProjectLabelReachesEverythingBelow) {
    auto anna = Anna();
    anna->VSSItem("$/App")->Label("Release 1", "first release");
    Store store(root / "vss" / "srcsafe.db");
    for (const char* spec : {"$/App", "$/App/Form1.frm", "$/App/Lib", "$/App/Lib/Util.bas"}) {
        const auto labels = store.Labels(store.Find(spec)->id);
        ASSERT_EQ(labels.size(), 1u) << spec;
        EXPECT_EQ(labels[0].label, "Release 1");
        EXPECT_EQ(labels[0].comment, "first release");
        EXPECT_EQ(labels[0].user, "Anna");
    }
    EXPECT_TRUE(store.Labels(store.Find("$/")->id).empty());
}

TEST_F(Labels, LabelTextRules) {
    auto anna = Anna();
    auto form = anna->VSSItem("$/App/Form1.frm");
    struct Case {
        std::string label;
        long error;
    };
    // Boundary cases: 31 characters pass and 32 fail. An empty label, a leading blank and a tab
    // all fail.
    const Case cases[] = {
        {"R1", 0},
        {std::string(31, 'x'), 0},
        {std::string(32, 'x'), err::InvalidLabel},
        {"", err::InvalidLabel},
        {" R1", err::InvalidLabel},
        {"R\t1", err::InvalidLabel},
    };
    for (const Case& c : cases)
        EXPECT_VB_ERROR(c.error, form->Label(c.label, "c")) << c.label;
}

// The second label differs from the first only in case. The store keeps one label, now on version
// 2 with the new comment.
TEST_F(Labels, RelabellingMovesTheLabelToTheLatestVersion) {
    auto anna = Anna();
    auto form = anna->VSSItem("$/App/Form1.frm");
    form->Label("R1", "one");
    form->Checkout("x");
    WriteNative(AnnaFile("Form1.frm"), "form v2\r\n");
    form->Checkin("v2");
    form->Label("r1", "again");
    Store store(root / "vss" / "srcsafe.db");
    const auto labels = store.Labels(store.Find("$/App/Form1.frm")->id);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].version, 2);
    EXPECT_EQ(labels[0].comment, "again");
}

using Handles = TestDatabase;

// A check-in made through Ben's separate session is seen by Anna's existing handle, because each
// call rereads the database.
TEST_F(Handles, ItemsReadTheDatabaseAtEveryCall) {
    auto anna = Anna();
    auto form = anna->VSSItem("$/App/Form1.frm");
    {
        auto ben = Ben();
        auto bensForm = ben->VSSItem("$/App/Form1.frm");
        bensForm->Checkout("x");
        WriteNative(BenFile("Form1.frm"), "form v2\r\n");
        bensForm->Checkin("v2");
    }
    EXPECT_EQ(form->VersionNumber(), 2);
    // An item outlives the database object that handed it out.
    anna.reset();
    EXPECT_EQ(form->Name(), "Form1.frm");
}

// A raw SQL update renames Lib to "..". The get fails with a database error, and nothing lands in
// the folder above Anna's App folder.
TEST_F(Handles, ATamperedNameNeverLeavesTheWorkingFolder) {
    {
        sql::Connection raw(root / "vss" / "srcsafe.db", sql::Connection::Mode::ReadWrite);
        raw.Execute("UPDATE items SET name = '..' WHERE name = 'Lib'");
    }
    auto anna = Anna();
    auto app = anna->VSSItem("$/App");
    EXPECT_VB_ERROR(err::Database, app->Get(app->LocalSpec(), 0x4022000));
    EXPECT_FALSE(std::filesystem::exists(root / "anna" / "Util.bas"));
}

// Check-in, get and compare read the local copy only when it is a regular file within the bound: a
// pipe, a device and a larger file are refused by name at once (each run in a child process, so that
// a reader that waits or reads on fails here instead of hanging).
TEST_F(CheckOut, ALocalCopyThatIsNoBoundedRegularFileIsRefusedByName) {
    using win::testing::FileKind;
    const auto local = root / "scratch" / "F.frm";
    std::filesystem::create_directories(local.parent_path());
    struct Action {
        const char* name;
        std::function<void(VSSItem&)> run;
    };
    const Action actions[] = {
        {"check-in", [&](VSSItem& form) { form.Checkin("x", Win(local)); }},
        {"get", [&](VSSItem& form) { form.Get(Win(local), VSSFLAG_REPREPLACE); }},
        {"compare", [&](VSSItem& form) { form.IsDifferent(Win(local)); }},
    };
    for (const Action& action : actions) {
        // Each of the three actions meets each of the three file kinds.
        for (const FileKind kind : {FileKind::Fifo, FileKind::EndlessDevice, FileKind::SparseOverBound}) {
            SCOPED_TRACE(std::string(action.name) + " of " + win::testing::NameOf(kind));
            // Runs in a child process and returns its output; the expected message is searched for
            // in that answer.
            const std::string answer = win::testing::InChild([&] {
                auto anna = Anna();
                auto form = anna->VSSItem("$/App/Form1.frm");
                if (form->IsCheckedOut() == 0) // the children share the database: the first checks out
                    form->Checkout("x");
                win::testing::MakeFile(kind, local, "local edits", kMaxLocalFileSize);
                action.run(*form);
                return std::string("done");
            });
            // Only the over-bound sparse file gets the size message; the pipe and the endless
            // device get the not-regular message.
            const std::string why =
                kind == FileKind::SparseOverBound ? "it is larger than 64 MiB" : "it is not a regular file";
            EXPECT_NE(answer.find("Cannot read " + Win(local) + ": " + why), std::string::npos) << answer;
        }
    }
}

} // namespace
} // namespace sourcesafe::test
