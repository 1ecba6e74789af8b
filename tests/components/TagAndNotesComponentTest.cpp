/*
 * Covers the two components that hold text: a tag, which is compared with other tags, and notes,
 * which are only kept. A tag keeps its trimmed text for display and matches by a lower-case form,
 * so Comparable prepares each looked-up string before TagsMatch sees it. The remaining tests
 * follow the text through inspector edits, through archive entries with and without export, and
 * into the scene, where tagged objects can be found.
 */
#include <gtest/gtest.h>

#include <string>

#include "components/NotesComponent.h"
#include "components/TagComponent.h"
#include "core/Archive.h"
#include "core/FieldInstance.h"
#include "core/StringObject.h"
#include "scene/SceneTestSupport.h"
#include "support/TestRootBuilder.h"

namespace {

using KS::Archive;
using KS::Handle;
using KS::NotesComponent;
using KS::StringObject;
using KS::TagComponent;

// TagsMatch on a string expects text already in comparable form, so the test converts it first, as
// a caller would. The conversion changes the string behind the handle that is passed in.
Handle<StringObject> Comparable(const char* text, int32_t pool)
{
    Handle<StringObject> string = StringObject::CreateFromCString(text, pool);
    TagComponent::MakeTagComparable(string);
    return string;
}

TEST(TagAndNotesComponentTest, TagsMatchTheirTrimmedLowerCaseForm)
{
    TestRootBuilder root;
    Handle<TagComponent> tag = root.Make<TagComponent>();
    EXPECT_FALSE(tag->TagsMatch(Comparable("", root.Pool())));  // never set: matches nothing, not even ""

    tag->SetTag("  Enemy ");
    // Trimming changes the stored text, but its capitals stay; lower-casing affects matching only.
    EXPECT_STREQ(tag->GetTag()->CString(), "Enemy");
    struct Case {
        const char* looked;
        bool matches;
    };
    // Tabs are trimmed like spaces, and the whole text has to match: "enemies" shares a beginning
    // with "enemy" but fails.
    const Case cases[] = {{"enemy", true}, {"ENEMY", true}, {" Enemy\t", true}, {"enemies", false}, {"", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(tag->TagsMatch(Comparable(c.looked, root.Pool())), c.matches) << c.looked;
    }
    // Lower-casing touches ASCII letters only.
    Handle<TagComponent> accented = root.Make<TagComponent>();
    accented->SetTag("\xC3\x89lan");  // "Élan"
    // LAN becomes lan while the two bytes of the accented capital stay as they are, so both sides
    // agree. The small accented letter below has a different second byte and does not match.
    EXPECT_TRUE(accented->TagsMatch(Comparable("\xC3\x89LAN", root.Pool())));
    EXPECT_FALSE(accented->TagsMatch(Comparable("\xC3\xA9lan", root.Pool())));

    Handle<TagComponent> other = root.Make<TagComponent>();
    // Two components can be compared directly, without Comparable. One that has no tag matches
    // nothing, here or in the last check below.
    EXPECT_FALSE(other->TagsMatch(tag));
    other->SetTag("ENEMY");
    EXPECT_TRUE(other->TagsMatch(tag));
    EXPECT_FALSE(root.Make<TagComponent>()->TagsMatch(tag));
}

TEST(TagAndNotesComponentTest, ClearingTheFieldKeepsThePreviousText)
{
    TestRootBuilder root;
    Handle<TagComponent> tag = root.Make<TagComponent>();
    Handle<NotesComponent> notes = root.Make<NotesComponent>();
    tag->SetTag("Door");
    notes->UpdateNotes("Opens at dawn");
    // The casts give both pointers the common base type that the list needs. The handles above
    // keep the components alive during the loop.
    for (KS::GameComponent* component : {static_cast<KS::GameComponent*>(tag.Get()), static_cast<KS::GameComponent*>(notes.Get())}) {
        KS::FieldInstance* cells = component->GetInfo(false);
        ASSERT_NE(cells, nullptr);
        // An empty cell is taken as no change rather than as a request to clear the text.
        cells[0].value.text = "";
        component->UpdateInfo(cells);
    }
    EXPECT_STREQ(tag->GetTag()->CString(), "Door");
    EXPECT_STREQ(notes->GetNotes()->CString(), "Opens at dawn");

    KS::FieldInstance* cells = tag->GetInfo(false);
    // A text that isn't empty replaces the old one and is trimmed just as in SetTag.
    cells[0].value.text = " Window";
    tag->UpdateInfo(cells);
    EXPECT_STREQ(tag->GetTag()->CString(), "Window");
    EXPECT_EQ(tag->GetInfo(false)[0].id, uint32_t('TAGS'));
    EXPECT_EQ(notes->GetInfo(false)[0].id, uint32_t('NOTE'));
}

// Returns the child's bytes by its stored length, so a NUL in the archive stays part of the string
// and can be compared. A missing child gives a word that none of the expected texts equal.
std::string TextChild(const Archive& archive, int32_t entry, int32_t tag)
{
    const int32_t child = archive.FindChildIDByType(tag, entry);
    return child >= 0 ? std::string(static_cast<const char*>(archive.Get(child)), archive.GetLength(child)) : "missing";
}

// Entries: the type with a one-byte 0 and the text with its NUL; an export
// drops notes entirely and keeps tags.
TEST(TagAndNotesComponentTest, EntriesHoldTheTextWithItsNulAndExportsDropNotes)
{
    TestRootBuilder root;
    Handle<TagComponent> tag = root.Make<TagComponent>();
    tag->SetTag("Enemy");
    Handle<NotesComponent> notes = root.Make<NotesComponent>();
    notes->UpdateNotes("a\nb");
    for (bool exportFlag : {false, true}) {
        Handle<Archive> archive = root.Make<Archive>();
        const int32_t tagEntry = tag->Serialize(archive, -1, exportFlag);
        const int32_t notesEntry = notes->Serialize(archive, -1, exportFlag);
        ASSERT_GE(tagEntry, 0);
        EXPECT_EQ(archive->GetLength(tagEntry), 1u);
        EXPECT_EQ(*static_cast<const uint8_t*>(archive->Get(tagEntry)), 0);
        // Five letters and the NUL make six bytes. The stored text keeps its capital; the
        // lower-case form is not what gets written.
        EXPECT_EQ(TextChild(*archive, tagEntry, 'TGST'), std::string("Enemy", 6));
        if (exportFlag) {
            EXPECT_EQ(notesEntry, -1);
            // The tag's entry and its text child are the only two, so the notes added nothing, not
            // even an empty entry.
            EXPECT_EQ(archive->GetEntryCount(), 2);
            // The notes entry is -1 here, so there is nothing to read back.
            continue;
        }
        EXPECT_EQ(TextChild(*archive, notesEntry, 'NTID'), std::string("a\nb", 4));

        Handle<TagComponent> tagBack = root.Make<TagComponent>();
        tagBack->Deserialize(archive, tagEntry);
        // The archive held "Enemy", so a match with "enemy" shows that loading builds the
        // comparable form again.
        EXPECT_TRUE(tagBack->TagsMatch(Comparable("enemy", root.Pool())));
        Handle<NotesComponent> notesBack = root.Make<NotesComponent>();
        notesBack->Deserialize(archive, notesEntry);
        EXPECT_STREQ(notesBack->GetNotes()->CString(), "a\nb");
    }
    // Without text children nothing is set.
    Handle<Archive> bare = root.Make<Archive>();
    const int32_t bareTag = bare->AddMarker('TAGS', -1);
    Handle<TagComponent> untagged = root.Make<TagComponent>();
    untagged->Deserialize(bare, bareTag);
    // No text is different from an empty text: the handle itself is null.
    EXPECT_FALSE(untagged->GetTag().Valid());
    Handle<Archive> written = root.Make<Archive>();
    untagged->Serialize(written, -1, false);
    // One entry, the type alone. An unset tag writes no text child, so it is still unset when
    // loaded again.
    EXPECT_EQ(written->GetEntryCount(), 1);
}

// Sensing finds tagged objects through the scene's tag processor, which lists them.
TEST(TagAndNotesComponentTest, TheTagProcessorListsTheTaggedObjectsOfAScene)
{
    SceneTest::SceneTestRoot root(KS::AppRoot::kModePlayer);
    Handle<KS::Scene> scene = root.MakeCurrentScene();
    ASSERT_TRUE(scene.Valid());
    Handle<KS::GameObject> tagged = root.AddObject(*scene);
    // The tag is added when the object is already in the scene, so the scene must notice
    // components that arrive later. The second object has no tag and must not be found.
    tagged->AddComponent<TagComponent>()->SetTag("Enemy");
    root.AddObject(*scene);
    std::vector<Handle<KS::GameObject>> found;
    scene->FindObjectsByComponent<TagComponent>(found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].Equal(tagged));
    // Processors are looked up by the component's type tag. The one tagged object must have led to
    // exactly one processor.
    const KS::Scene::ProcessorList* processors = scene->GetProcessorsForType('TAGS');
    ASSERT_NE(processors, nullptr);
    ASSERT_EQ(processors->size(), 1u);
    EXPECT_STREQ(processors->front()->GetName(), "TagProcessor");
}

} // namespace
