/*
 * Draws the list and project panes over prepared data and compares each with a golden image, once
 * in each theme. A test first builds its lists, variables or folder listing, then puts the pane in
 * mPane, which owns it, and draws a few frames before reading the target. Data has to be in place
 * before Draw, and the target is resized before the pane is made.
 */
#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <memory>
#include <string>
#include <vector>

#include "api/ListCommands.h"
#include "api/VariableCommands.h"
#include "panes/ListEditorPane.h"
#include "panes/ListsPane.h"
#include "panes/ProjectPane.h"
#include "platform/FileDescription.h"
#include "platform/FolderDescription.h"
#include "shell/StaticWindowPane.h"
#include "ui/PaneGoldenFixture.h"

namespace {

constexpr int kProject = 1;

// The Lists, list editor and Project panes drawn by the UI renderer, each
// alone in a window filling the target, in the light theme or the dark one.
class ListsProjectGoldenTest : public PaneGoldenFixture {
protected:
    ListsProjectGoldenTest() : PaneGoldenFixture("Start.sne", 300, 420) {}

    // An empty folder entry after the present ones.
    static void AddEmptyFolder(const char* path)
    {
        // The name pointers collected below belong to this record block, so it is released only
        // after ReorderListDatabase has read them.
        const ::ListNames names = GetListNamesAndEmptyFolders(kProject, 0);
        std::vector<uint64_t> ids;
        std::vector<const char*> old;
        for (int i = 0; i < names.count; ++i) {
            ids.push_back(names.records[i].id);
            old.push_back(names.records[i].name);
        }
        std::vector<uint64_t> newIds = ids;
        std::vector<const char*> added = old;
        // An id of 0 stands for an entry that is no list, only a folder path. With four lists
        // present, the call gets four old entries and five new ones.
        newIds.push_back(0);
        added.push_back(path);
        ReorderListDatabase(kProject, 0, ids.data(), old.data(), int(ids.size()), newIds.data(), added.data(),
                            int(newIds.size()));
        ReleaseListNames(names);
    }
};

TEST_P(ListsProjectGoldenTest, ListsWithFoldersAnEmptyFolderAndALinkedList)
{
    ResizeTarget(mWidth, 640);
    // A fatal assertion inside ResizeTarget leaves only that function, so the test has to stop
    // itself.
    ASSERT_FALSE(HasFatalFailure());
    for (const char* name : {"Items", "weapons/Sword", "weapons/Bow"}) {
        const uint64_t list = CreateNewList(name, kProject, 0);
        ListInsertRow(-1, list, kProject, 0, 1.0);
    }
    ListImportAsset("Talk.txt", "Talk.txt", kProject, 0, true, false);
    // Called after the lists exist, because it passes on the entries it finds and adds the folder
    // at the end.
    AddEmptyFolder("empty");
    auto* lists = new KS::ListsPane("Lists", KS::kListsPane);
    mPane.reset(lists);
    // Opened so that the Sword and Bow lists inside are drawn too.
    lists->SetFolderOpen(kProject, "weapons", true);
    Draw(4);
    ExpectMatchesGolden(ReadTarget(), Golden("lists-pane").c_str());
}

TEST_P(ListsProjectGoldenTest, AListEditorWithNumberTextAndVariableCells)
{
    ResizeTarget(420, mHeight);
    ASSERT_FALSE(HasFatalFailure());
    const uint64_t variable = CreateNewVariable("Score", kProject);
    const uint64_t list = CreateNewList("Items", kProject, 0);
    for (int r = 0; r < 3; ++r)
        ListInsertRow(-1, list, kProject, 0, double(r + 1));
    SetListColumnName(0, "Count", list, kProject, 0);
    SetListEntryString(0, 1, "Sword", list, kProject, 0);
    ::VariableRecord linked{};
    // Only the id is filled in; the other fields stay zero.
    linked.id = variable;
    SetListEntryVariable(1, 1, list, kProject, 0, linked);
    mPane = std::make_unique<KS::ListEditorPane>(list, kProject, 0);
    Draw(4);
    ExpectMatchesGolden(ReadTarget(), Golden("list-editor").c_str());
}

TEST_P(ListsProjectGoldenTest, TheProjectPaneWithAnOpenFolderAndAShortenedName)
{
    // The listing is filled by hand, so the picture does not depend on the files in the sample
    // folder.
    KS::FolderDescription& listing = Editor().GetProjectListing();
    listing.Reset();
    listing.fullPath = "/project/";
    const auto add = [](KS::FolderDescription& folder, const std::string& name) {
        auto file = std::make_unique<KS::FileDescription>();
        file->name = name;
        // Takes what follows the last dot: "Crate.png" gives "png". Without a dot, rfind returns
        // npos, adding 1 wraps to 0, and the whole name would become the extension.
        file->extension = name.substr(name.rfind('.') + 1);
        // Plain joining, so a folder's relativePath must end in a slash: "Images/" and "Crate.png"
        // make "Images/Crate.png".
        file->relativePath = folder.relativePath + name;
        file->fullPath = "/project/" + file->relativePath;
        file->parent = &folder;
        folder.children.push_back(std::move(file));
    };
    auto images = std::make_unique<KS::FolderDescription>();
    images->name = "Images";
    images->relativePath = "Images/";
    images->fullPath = "/project/Images/";
    images->parent = &listing;
    add(*images, "Crate.png");
    add(*images, "Floor.png");
    // Moving the pointer leaves the folder object where it is, so the parent pointers its files
    // already hold stay valid.
    listing.children.push_back(std::move(images));
    for (const char* name : {"A scene whose name is far too long for the pane.sne", "Start.sne", "Talk.txt"})
        add(listing, name);
    auto* project = new KS::ProjectPane("Project", KS::kProjectPane);
    mPane.reset(project);
    // Selects by the path relative to the project, as add built it.
    project->SelectFile("Images/Floor.png");
    Draw(4);
    ExpectMatchesGolden(ReadTarget(), Golden("project-pane").c_str());
    // Drops the made-up entries from the editor's listing once the picture is taken.
    listing.Reset();
}

INSTANTIATE_TEST_SUITE_P(Themes, ListsProjectGoldenTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Dark" : "Light"; });

} // namespace
