/*
 * Checks FindFirstClickable with a table of candidate lists and exclusive mouse receivers. The
 * fixture builds objects from letters naming their components, and the table refers to those
 * objects by index. Candidates are tried in list order, and a hit needs a mouse component and,
 * when receivers are listed, a place among them.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "scene/SceneRoot.h"
#include "components/ButtonComponent.h"
#include "components/ClickableComponent.h"
#include "components/DraggableComponent.h"
#include "components/RenderImageComponent.h"
#include "input/InputManager.h"
#include "components/ClickableSearch.h"

namespace {

using KS::GameObject;
using KS::Handle;

class ClickableSearchTest : public ::testing::Test {
protected:
    // An object with one component per kind: 'i' image, 'c' clickable, 'd' draggable, 'b' button.
    Handle<GameObject> ObjectWith(const std::string& kinds)
    {
        Handle<GameObject> object = mRoot.MakeObject();
        // Letters add up, so "id" gives one object both an image and a draggable; other letters
        // are ignored.
        for (char kind : kinds) {
            if (kind == 'i') {
                object->AddComponent<KS::RenderImageComponent>();
            } else if (kind == 'c') {
                object->AddComponent<KS::ClickableComponent>();
            } else if (kind == 'd') {
                object->AddComponent<KS::DraggableComponent>();
            } else if (kind == 'b') {
                object->AddComponent<KS::ButtonComponent>();
            }
        }
        return object;
    }

    SceneRoot mRoot;
};

TEST_F(ClickableSearchTest, TakesTheFirstAllowedObjectThatReactsToTheMouse)
{
    Handle<KS::InputManager> input = mRoot.Make<KS::InputManager>();
    // Index 0 has only an image, 1 to 3 react to the mouse, and 4 is an invalid handle.
    const std::vector<Handle<GameObject>> objects = {ObjectWith("i"), ObjectWith("c"), ObjectWith("id"),
                                                     ObjectWith("b"), Handle<GameObject>()};
    struct Case {
        std::vector<size_t> candidates;  // indices into objects
        std::vector<size_t> exclusive;   // exclusive mouse receivers
        int expected;                    // index into objects, -1 for none
    };
    // In the second case the search passes 4 and 0 and stops at 3, although 1 has the lower index:
    // list order decides.
    const Case cases[] = {
        {{0, 1, 2}, {}, 1},
        {{4, 0, 3, 1}, {}, 3},      // an invalid handle and an object without a mouse component are skipped
        {{1, 2, 3}, {2}, 2},        // the clickable is not among the exclusive receivers
        {{1, 3}, {0, 2}, -1},
        {{0, 4}, {}, -1},
        {{}, {}, -1},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // The input manager is shared by the cases, so receivers left from the previous one would
        // change the result.
        input->ClearAllExclusiveReceivers();
        for (size_t index : c.exclusive) {
            input->AddExclusiveMouseReceiver(objects[index]->GetIdentifier());
        }
        std::vector<Handle<GameObject>> candidates;
        for (size_t index : c.candidates) {
            candidates.push_back(objects[index]);
        }
        Handle<GameObject> found = KS::FindFirstClickable(candidates, input);
        // Checked first, since -1 turned into a size_t would index far outside objects.
        if (c.expected < 0) {
            EXPECT_FALSE(found.Valid()) << "case " << i;
        } else {
            EXPECT_TRUE(found.Equal(objects[size_t(c.expected)])) << "case " << i;
        }
    }
}

} // namespace
