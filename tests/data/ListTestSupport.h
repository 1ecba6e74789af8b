#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/AssetTestSupport.h"
#include "project/Project.h"
#include "core/Handle.h"
#include "core/ObjectTracker.h"
#include "core/TempFolder.h"
#include "data/ListDatabase.h"
#include "core/StringObject.h"
#include "data/TextAsset.h"

// Shared by the list tests: an observer that records what it is told and a
// fixture that builds lists from texts and renders them back.
namespace ListTest {

using KS::Handle;
using KS::ListDatabase;
using KS::StringObject;
using Item = KS::ListDatabase::ListItem;
using Row = KS::ListDatabase::Row;

// Every notification as one line: "created 7", "row changed 7 2".
class RecordingObserver : public ListDatabase::ChangeObserver {
public:
    void OnListCreated(uint64_t id) override { Note("created", id); }
    void OnListRemoved(uint64_t id) override { Note("removed", id); }
    void OnListRenamed(uint64_t id) override { Note("renamed", id); }
    void OnAllListsRemoved() override { mEvents.push_back("all removed"); }
    void OnRowChanged(uint64_t id, int32_t row) override { Note("row changed", id, row); }
    void OnRowInserted(uint64_t id, int32_t row) override { Note("row inserted", id, row); }
    void OnRowRemoved(uint64_t id, int32_t row) override { Note("row removed", id, row); }
    void OnReordered(uint64_t id) override { Note("reordered", id); }
    void OnCleared(uint64_t id) override { Note("cleared", id); }
    void OnReplacedAll(uint64_t id) override { Note("replaced", id); }
    void OnColumnNameChanged(uint64_t id, int32_t column) override { Note("column name", id, column); }

    std::vector<std::string> Take()
    {
        std::vector<std::string> events;
        events.swap(mEvents);
        return events;
    }

private:
    void Note(const char* what, uint64_t id, int32_t index = -1)
    {
        std::string line = std::string(what) + " " + std::to_string(id);
        if (index >= 0) {
            line += " " + std::to_string(index);
        }
        mEvents.push_back(line);
    }

    std::vector<std::string> mEvents;
};

using Events = std::vector<std::string>;

// A database in the given pool, observed, with helpers that fill and read its lists.
class ListFixture : public ::testing::Test {
protected:
    explicit ListFixture(int32_t pool)
        : ListFixture(Handle<ListDatabase>(KS::ObjectTracker::GetInstance()->CreateObject<ListDatabase>(pool)))
    {
    }
    explicit ListFixture(const Handle<ListDatabase>& database) : mPool(database->GetPool()), mDatabase(database)
    {
        mDatabase->AddChangeObserver(&mObserver);
    }
    ~ListFixture() override { mDatabase->RemoveChangeObserver(&mObserver); }

    static int32_t NewPool() { return KS::ObjectTracker::GetInstance()->CreatePool(); }

    Item Text(const char* text) const { return Item::Text(text, mPool); }

    // A list with the given id and one row per entry: a number for a text that
    // reads as one, else a text cell; "" gives a row without cells.
    uint64_t MakeList(uint64_t id, const std::vector<std::vector<std::string>>& rows)
    {
        mDatabase->CreateListWithID(id);
        std::vector<Row> built;
        for (const std::vector<std::string>& cells : rows) {
            Row row;
            for (const std::string& cell : cells) {
                if (cell.empty()) {
                    continue;
                }
                char* end = nullptr;
                double number = std::strtod(cell.c_str(), &end);
                row.push_back(*end == '\0' ? Item::Number(number) : Text(cell.c_str()));
            }
            built.push_back(row);
        }
        mDatabase->SetRows(id, built);
        mObserver.Take();
        return id;
    }

    // Rows as "a,3" texts: numbers as %g, a number bound to a variable as
    // "=" and the variable's name, an asset cell as "@" and its path.
    std::vector<std::string> Render(uint64_t id, const char* separator = ",") const
    {
        std::vector<std::string> rendered;
        const std::vector<Row>* rows = mDatabase->GetRows(id);
        for (size_t row = 0; rows != nullptr && row < rows->size(); ++row) {
            std::string line;
            for (size_t cell = 0; cell < (*rows)[row].size(); ++cell) {
                line += cell > 0 ? separator : "";
                line += RenderCell((*rows)[row][cell]);
            }
            rendered.push_back(line);
        }
        return rendered;
    }

    std::string RenderCell(const Item& item) const
    {
        std::string text = item.text.Valid() ? item.text->CString() : "<null>";
        if (item.kind == Item::kText) {
            return text;
        }
        if (item.kind == Item::kAsset) {
            return "@" + text;
        }
        if (!item.value.IsConstant()) {
            const char* name = item.value.GetName(mPool);
            return std::string("=") + (name != nullptr ? name : "<unknown>");
        }
        char number[32];
        std::snprintf(number, sizeof(number), "%g", item.value.Get(mPool));
        return number;
    }

    int32_t mPool;
    Handle<ListDatabase> mDatabase;
    RecordingObserver mObserver;
};

// A project folder and a root over it, with an event manager, an asset
// database, a project and an inline job manager. Fixtures that need the root
// built before their database inherit this first.
struct ProjectFolder {
    TempFolder mFolder;
    AssetTest::LogCapture mLog;
    AssetTest::TestRoot mRoot{mFolder.Path() + "/", false};

    // A text asset holding exactly these bytes, not registered anywhere.
    Handle<KS::TextAsset> TextOf(const std::string& bytes) const
    {
        Handle<KS::TextAsset> asset(KS::ObjectTracker::GetInstance()->CreateObject<KS::TextAsset>(mRoot.Pool()));
        asset->SetText(StringObject::CreateFromStdString(bytes, mRoot.Pool()));
        return asset;
    }
    // Into the project folder, making the folders on the way.
    void WriteFile(const std::string& name, const std::string& bytes) const
    {
        std::filesystem::create_directories(std::filesystem::path(mFolder / name).parent_path());
        EXPECT_TRUE(AssetTest::WriteFile(mFolder / name, bytes));
    }
    // The file written into the project folder and loaded as a text asset.
    Handle<KS::TextAsset> FileOf(const std::string& name, const std::string& bytes) const
    {
        WriteFile(name, bytes);
        return mRoot.Database()->LoadAsset<KS::TextAsset>(name.c_str(), true);
    }
    // The file rewritten, as an editor saving it would, and its change delivered.
    void ChangeFile(const std::string& name, const std::string& bytes) const
    {
        WriteFile(name, bytes);
        mRoot.Database()->RefreshAsset(name.c_str());
        mRoot.Frame();
    }
};

// The project's own lists (source tag 1), so list references find them.
class ProjectListFixture : protected ProjectFolder, public ListFixture {
protected:
    ProjectListFixture() : ListFixture(mRoot.GetProject()->mLists) {}
};

} // namespace ListTest
