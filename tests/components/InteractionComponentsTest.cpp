/*
 * Tests that clickable, draggable, button and focusable components come back from an archive with
 * the state they were written with, and that edits made in their inspector cells reach them. A
 * component goes through Serialize, which returns an entry index, and a second component of the
 * same type reads that entry with Deserialize. Inspector checks take cells from GetInfo, change
 * them and hand them to UpdateInfo. Other entries are built by hand with Add, to cover payloads
 * and children that Serialize would not leave out. The first four tests cover plain fields and the
 * last two cover action sequences.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "components/ButtonComponent.h"
#include "components/ClickableComponent.h"
#include "components/DraggableComponent.h"
#include "components/FocusableComponent.h"
#include "components/InteractionScene.h"
#include "actions/ActionSequence.h"
#include "core/Archive.h"
#include "core/TypeMap.h"
#include "core/FieldInstance.h"
#include "core/StructDescription.h"

namespace {

using KS::Archive;
using KS::FieldInstance;
using KS::GameObject;
using KS::Handle;

// GoogleTest builds a new fixture for each test, so no test sees another's scene or objects.
class InteractionComponentsTest : public ::testing::Test {
protected:
    Handle<Archive> NewArchive() const { return mScene.Make<Archive>(); }
    // The component written alone and read into a new one of its type.
    template <typename T>
    Handle<T> RoundTrip(const Handle<T>& component) const
    {
        Handle<Archive> archive = NewArchive();
        // A parent of -1 puts the entry at the top of the archive. The returned index is what
        // Deserialize needs to find it again.
        const int32_t entry = component->Serialize(archive, -1, false);
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_GE(entry, 0);
        Handle<T> copy = mScene.Make<T>();
        copy->Deserialize(archive, entry);
        return copy;
    }
    template <typename T>
    static FieldInstance& Cell(FieldInstance* cells, const Handle<T>& component, uint32_t id)
    {
        // Cells run parallel to the described fields, so a field's index in the description is
        // also its index in the cell array.
        const int32_t index = KS::GetFieldIndex(component->Describe(), id);
        EXPECT_GE(index, 0);
        // An unknown id has already failed the test above; falling back to cell 0 avoids reading
        // before the array while the test goes on.
        return cells[index < 0 ? 0 : index];
    }
    static uint64_t Payload64(const Archive& archive, int32_t entry, int32_t tag)
    {
        uint64_t value = 0;
        const int32_t child = archive.FindChildIDByType(tag, entry);
        // A missing child or one of another length gives 0. The callers expect nonzero values, so
        // either case fails their comparison.
        if (child >= 0 && archive.GetLength(child) == sizeof(value)) {
            std::memcpy(&value, archive.Get(child), sizeof(value));
        }
        return value;
    }

    // Outlives the handles local to a test body, since the fixture is destroyed after the body
    // returns.
    InteractionScene mScene;
};

TEST_F(InteractionComponentsTest, AClickableKeepsItsTriggerInTheEntryPayload)
{
    Handle<KS::ClickableComponent> clickable = mScene.Make<KS::ClickableComponent>();
    EXPECT_EQ(clickable->GetTrigger(), KS::ClickableComponent::kClick);
    // Differs from the starting trigger checked above, so a copy that merely kept its default
    // would fail.
    clickable->SetTrigger(KS::ClickableComponent::kHoverOff);
    Handle<Archive> archive = NewArchive();
    const int32_t entry = clickable->Serialize(archive, -1, false);
    ASSERT_EQ(archive->GetLength(entry), 4u);
    EXPECT_EQ(RoundTrip(clickable)->GetTrigger(), KS::ClickableComponent::kHoverOff);

    // An entry without a payload keeps the trigger the component had.
    Handle<Archive> bare = NewArchive();
    const int32_t empty = bare->Add('CLIK', -1, nullptr, 0, true);
    Handle<KS::ClickableComponent> fresh = mScene.Make<KS::ClickableComponent>();
    fresh->Deserialize(bare, empty);
    EXPECT_EQ(fresh->GetTrigger(), KS::ClickableComponent::kClick);

    // The inspector edits the trigger through its option list.
    FieldInstance* cells = clickable->GetInfo(false);
    // A reference into the cell array: writing through it changes what UpdateInfo reads below.
    FieldInstance& type = Cell(cells, clickable, 'CLTP');
    EXPECT_EQ(type.value.intValue, KS::ClickableComponent::kHoverOff);
    type.value.intValue = KS::ClickableComponent::kDrag;
    clickable->UpdateInfo(cells);
    EXPECT_EQ(clickable->GetTrigger(), KS::ClickableComponent::kDrag);
    const KS::FieldInfo& info = clickable->Describe()->fields[KS::GetFieldIndex(clickable->Describe(), 'CLTP')];
    // Fatal on purpose: with fewer than seven options, reading options[6] would run past the list.
    ASSERT_EQ(info.optionCount, 7);
    EXPECT_STREQ(info.options[1], "Double Click");
    EXPECT_STREQ(info.options[6], "Drag");
}

TEST_F(InteractionComponentsTest, ADraggableKeepsItsRegionAndOlderFilesHaveNone)
{
    Handle<GameObject> region = mScene.AddBox({0, 0}, 10);
    Handle<KS::DraggableComponent> draggable = mScene.Make<KS::DraggableComponent>();
    EXPECT_EQ(draggable->GetKeepWithinRegion()->GetValue(), 0u);
    draggable->GetKeepWithinRegion()->SetValue(region->GetIdentifier());
    EXPECT_EQ(RoundTrip(draggable)->GetKeepWithinRegion()->GetValue(), region->GetIdentifier());

    Handle<Archive> old = NewArchive();
    const uint8_t zero = 0;
    // A one-byte payload and no children, so the entry holds nothing about a region.
    const int32_t entry = old->Add('DRAG', -1, &zero, 1, true);
    Handle<KS::DraggableComponent> fromOld = mScene.Make<KS::DraggableComponent>();
    fromOld->Deserialize(old, entry);
    EXPECT_EQ(fromOld->GetKeepWithinRegion()->GetValue(), 0u);

    // The inspector shows the region as the object's unique id, with the special-reference picker.
    FieldInstance* cells = draggable->GetInfo(false);
    FieldInstance& cell = Cell(cells, draggable, 'DRCR');
    // Two numberings meet here: the component stores the object's identifier, while the cell
    // carries the unique id of its handle.
    EXPECT_EQ(cell.value.objectID, int64_t(region.GetUniqueID()));
    EXPECT_EQ(cell.pickerKind, 3u);
    // A special reference travels in the cell as its bitwise complement, which turns a
    // non-negative value negative: 1 would become -2. UpdateInfo has to undo this, as the next
    // check shows.
    cell.value.objectID = ~int64_t(KS::GameObjectReference::kParentObject);
    draggable->UpdateInfo(cells);
    EXPECT_EQ(draggable->GetKeepWithinRegion()->GetValue(), uint64_t(KS::GameObjectReference::kParentObject));
}

TEST_F(InteractionComponentsTest, AButtonKeepsItsThreeLooks)
{
    using KS::ButtonComponent;
    Handle<ButtonComponent> button = mScene.Make<ButtonComponent>();
    // Distinct, so swapped looks show up, and wider than 32 bits, so a truncated write would too.
    const uint64_t values[] = {0x1111111111ull, 0x2222222222ull, 0x3333333333ull};
    for (int32_t look = 0; look < ButtonComponent::kLookCount; ++look) {
        button->GetLook(ButtonComponent::Look(look))->SetValue(values[look]);
    }
    Handle<Archive> archive = NewArchive();
    const int32_t entry = button->Serialize(archive, -1, false);
    EXPECT_EQ(Payload64(*archive, entry, 'IDLE'), values[0]);
    EXPECT_EQ(Payload64(*archive, entry, 'HOVR'), values[1]);
    EXPECT_EQ(Payload64(*archive, entry, 'DOWN'), values[2]);
    Handle<ButtonComponent> copy = RoundTrip(button);
    for (int32_t look = 0; look < ButtonComponent::kLookCount; ++look) {
        EXPECT_EQ(copy->GetLook(ButtonComponent::Look(look))->GetValue(), values[look]);
    }

    // Missing looks read as none, over whatever the component held.
    Handle<Archive> partial = NewArchive();
    const int32_t only = partial->Add('BUTT', -1, nullptr, 0, true);
    // Uses values[0], not the values[1] that copy already holds for hover, so the check fails if
    // the stored look is not read.
    partial->Add('HOVR', only, &values[0], sizeof(uint64_t), true);
    copy->Deserialize(partial, only);
    EXPECT_EQ(copy->GetLook(ButtonComponent::kIdle)->GetValue(), 0u);
    EXPECT_EQ(copy->GetLook(ButtonComponent::kHover)->GetValue(), values[0]);
    EXPECT_EQ(copy->GetLook(ButtonComponent::kDown)->GetValue(), 0u);
}

TEST_F(InteractionComponentsTest, AFocusableKeepsItsNeighboursAndShowsThemAsObjects)
{
    using KS::FocusableComponent;
    Handle<GameObject> object = mScene.AddBox({0, 0}, 10);
    Handle<FocusableComponent> focusable = mScene.Make<FocusableComponent>();
    for (int32_t n = 0; n < FocusableComponent::kNeighbourCount; ++n) {
        // Neighbour n holds 1000 + n, which ties archive tags to enum positions: 'RFOC' must hold
        // neighbour 5 and 'UFOC' neighbour 2.
        focusable->SetNeighbour(FocusableComponent::Neighbour(n), 1000 + uint64_t(n));
    }
    Handle<FocusableComponent> copy = RoundTrip(focusable);
    for (int32_t n = 0; n < FocusableComponent::kNeighbourCount; ++n) {
        EXPECT_EQ(copy->GetNeighbour(FocusableComponent::Neighbour(n)), 1000 + uint64_t(n));
    }
    Handle<Archive> archive = NewArchive();
    const int32_t entry = focusable->Serialize(archive, -1, false);
    EXPECT_EQ(Payload64(*archive, entry, 'RFOC'), 1005u);
    EXPECT_EQ(Payload64(*archive, entry, 'UFOC'), 1002u);

    focusable->SetNeighbour(FocusableComponent::kNext, object->GetIdentifier());
    FieldInstance* cells = focusable->GetInfo(false);
    EXPECT_EQ(Cell(cells, focusable, 'NFOC').value.objectID, int64_t(object.GetUniqueID()));
    EXPECT_EQ(Cell(cells, focusable, 'PFOC').value.objectID, -1) << "an identifier no object has";
    EXPECT_EQ(Cell(cells, focusable, 'LFOC').pickerKind, 2u);
    Cell(cells, focusable, 'PFOC').value.objectID = int64_t(object.GetUniqueID());
    Cell(cells, focusable, 'NFOC').value.objectID = int64_t(focusable.GetUniqueID());  // not a game object
    Cell(cells, focusable, 'DFOC').value.objectID = -1;
    // Cells are turned back into identifiers here. The object's unique id becomes its identifier,
    // while the id of something that is not a game object and -1 both become 0. Next and down held
    // nonzero values before, so their zeros prove an overwrite.
    focusable->UpdateInfo(cells);
    EXPECT_EQ(focusable->GetNeighbour(FocusableComponent::kPrevious), object->GetIdentifier());
    EXPECT_EQ(focusable->GetNeighbour(FocusableComponent::kNext), 0u);
    EXPECT_EQ(focusable->GetNeighbour(FocusableComponent::kDown), 0u);
}

} // namespace

namespace {

// The sequences of each component, in the order its archive holds them.
std::vector<Handle<KS::ActionSequence>> SequencesOf(const Handle<KS::GameComponent>& component)
{
    // The casts are unchecked and the default branch assumes a focusable, so pass one of the four
    // types handled here.
    switch (component->GetTypeIdentifier()) {
    case KS::ClickableComponent::kTypeIdentifier: {
        auto* c = static_cast<KS::ClickableComponent*>(component.Get());
        return {c->GetActions(), c->GetDragStartActions(), c->GetDragEndActions()};
    }
    case KS::DraggableComponent::kTypeIdentifier: {
        auto* d = static_cast<KS::DraggableComponent*>(component.Get());
        return {d->GetStartActions(), d->GetEndActions()};
    }
    case KS::ButtonComponent::kTypeIdentifier:
        return {static_cast<KS::ButtonComponent*>(component.Get())->GetAction()};
    default: {
        auto* f = static_cast<KS::FocusableComponent*>(component.Get());
        return {f->GetAcquiredActions(), f->GetLostActions()};
    }
    }
}

TEST_F(InteractionComponentsTest, EverySequenceIsStoredUnderItsMarkerAndReadBack)
{
    struct Case {
        int32_t type;
        std::vector<int32_t> markers;  // the entry's children holding a sequence, in order; 0 directly under it
        std::vector<size_t> cells;     // the sequence each ACTION_OBJECT cell names, in field order
    };
    // Markers and cells both index the list from SequencesOf, so the three orders must agree. For
    // 'CLIK', cells {0, 1, 0, 2} means four action fields naming three sequences, the first of
    // them twice.
    const Case cases[] = {
        {'CLIK', {0, 'DRGS', 'DRGE'}, {0, 1, 0, 2}},  // "Dragging Action" is the main sequence again
        {'DRAG', {'DRAI', 'DRAI'}, {0, 1}},
        {'BUTT', {'ACTN'}, {0}},
        {'FOCS', {'FACQ', 'FLST'}, {0, 1}},
    };
    for (const Case& c : cases) {
        // Shifts the type's four characters out from the high byte down, so a failure is labelled
        // with the tag, such as CLIK.
        SCOPED_TRACE(std::string(1, char(c.type >> 24)) + char(c.type >> 16) + char(c.type >> 8) + char(c.type));
        Handle<KS::GameComponent> component(static_cast<KS::GameComponent*>(KS::TypeMap::CreateByType(c.type, mScene.Pool())));
        const std::vector<Handle<KS::ActionSequence>> sequences = SequencesOf(component);
        ASSERT_EQ(sequences.size(), c.markers.size());
        for (size_t i = 0; i < sequences.size(); ++i) {
            ASSERT_TRUE(sequences[i].Valid());
            // Sequence i gets i + 1 actions, so the counts 1, 2, 3 reveal sequences read back in
            // the wrong order.
            for (size_t n = 0; n <= i; ++n) {
                sequences[i]->AddAction(ActionTest::CountingAction::kType);
            }
        }
        Handle<Archive> archive = NewArchive();
        const int32_t entry = component->Serialize(archive, -1, false);
        for (size_t i = 0; i < c.markers.size(); ++i) {
            const int32_t holder = c.markers[i] == 0 ? entry : archive->FindChildIDByType(c.markers[i], entry);
            ASSERT_GE(holder, 0);
            // A repeated marker means one holder with two sequences. For 'DRAG' both rounds find
            // the same 'DRAI' child, and the second looks at its child 1 instead of child 0.
            const bool second = i > 0 && c.markers[i] == c.markers[i - 1];
            EXPECT_EQ(archive->GetChildType(holder, second ? 1 : 0), 'ATSQ');
        }
        Handle<KS::GameComponent> copy(static_cast<KS::GameComponent*>(KS::TypeMap::CreateByType(c.type, mScene.Pool())));
        copy->Deserialize(archive, entry);
        const std::vector<Handle<KS::ActionSequence>> read = SequencesOf(copy);
        for (size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ(read[i]->GetActionCount(), int32_t(i + 1)) << "sequence " << i;
        }
        // The inspector's action cells name the component's own sequences.
        FieldInstance* cells = copy->GetInfo(false);
        std::vector<uint64_t> named;
        for (int32_t f = 0; f < copy->Describe()->fieldCount; ++f) {
            if (copy->Describe()->fields[f].type == KS::FieldType::kActionObject) {
                named.push_back(cells[f].value.id);
            }
        }
        std::vector<uint64_t> expected;
        for (size_t index : c.cells) {
            // Taken from the sequences of the copy, because the cells came from the copy as well.
            expected.push_back(read[index].GetUniqueID());
        }
        EXPECT_EQ(named, expected);
    }
}

TEST_F(InteractionComponentsTest, AnOlderDraggableKeepsItsSequencesRightUnderItsEntry)
{
    Handle<KS::ActionSequence> start = mScene.Make<KS::ActionSequence>();
    Handle<KS::ActionSequence> end = mScene.Make<KS::ActionSequence>();
    // Two actions here against none in start, so the counts tell the two apart after reading.
    end->AddAction(ActionTest::CountingAction::kType);
    end->AddAction(ActionTest::CountingAction::kType);
    Handle<Archive> old = NewArchive();
    const uint8_t zero = 0;
    const int32_t entry = old->Add('DRAG', -1, &zero, 1, true);
    // Written straight under the entry with no 'DRAI' holder, so order alone marks which is which:
    // start first, then end.
    start->Serialize(old, entry, false);
    end->Serialize(old, entry, false);
    Handle<KS::DraggableComponent> draggable = mScene.Make<KS::DraggableComponent>();
    draggable->Deserialize(old, entry);
    EXPECT_EQ(draggable->GetStartActions()->GetActionCount(), 0);
    EXPECT_EQ(draggable->GetEndActions()->GetActionCount(), 2);
}

} // namespace
