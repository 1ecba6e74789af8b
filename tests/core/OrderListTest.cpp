/*
 * Moves blocks of entries around in a linked list and, in step, in a plain vector that serves as
 * the reference. Each scenario supplies a function that picks the next move from the step number,
 * the model's current size and a random generator. The model applies the move to both sides, then
 * walks the list in both directions and compares neighbours. The generator has a constant seed, so
 * a failing move number can be reached again by running the same case.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "core/OrderList.h"

namespace {

using KS::OrderList;

// One move: the model's entries at these positions, taken out, go back in
// as one block after the entry then at position "after" of what is left (-1: at the front).
struct Move {
    // Indexes into the order before anything is taken out; the block keeps the sequence given
    // here.
    std::vector<size_t> positions;
    // Counts in the shortened order, so it may run from -1 to the number of entries left minus
    // one.
    int64_t after;
    bool packHigh;
};

// The list and a plain vector moved alike; the list must walk both ways as
// the vector reads and compare every neighbouring pair in order.
class OrderListModel {
public:
    explicit OrderListModel(int32_t count) : mOrder(size_t(count))
    {
        for (int32_t i = 0; i < count; ++i) {
            mOrder[size_t(i)] = i;
        }
        mList.Reset(count);
    }

    // With the order 0 1 2 3 4, positions {3, 4} and after 0, the block is {3, 4}, what is left is
    // 0 1 2, the neighbours are 0 and 1, and the result is 0 3 4 1 2.
    void Apply(const Move& move)
    {
        // Positions become entries before the first erase, because each erase shifts the positions
        // behind it.
        std::vector<int32_t> block;
        for (size_t position : move.positions) {
            block.push_back(mOrder[position]);
        }
        for (int32_t entry : block) {
            mOrder.erase(std::find(mOrder.begin(), mOrder.end(), entry));
            mList.Unlink(entry);
        }
        const int32_t previous = move.after < 0 ? OrderList::kNone : mOrder[size_t(move.after)];
        // For -1 this is 0, so the next entry is the first one left; when it equals the size there
        // is no next entry and the block goes to the back.
        const size_t at = size_t(move.after + 1);
        const int32_t next = at < mOrder.size() ? mOrder[at] : OrderList::kNone;
        mOrder.insert(mOrder.begin() + std::ptrdiff_t(at), block.begin(), block.end());
        mList.LinkBlock(block, previous, next, move.packHigh);
    }

    size_t Size() const { return mOrder.size(); }

    ::testing::AssertionResult Agrees() const
    {
        std::vector<int32_t> forward;
        for (int32_t entry = mList.GetFirst(); entry != OrderList::kNone; entry = mList.GetNext(entry)) {
            // A cycle in the links would never reach kNone, so the walk gives up once it has
            // collected one entry too many.
            if (forward.size() > mOrder.size()) {
                return ::testing::AssertionFailure() << "the walk forward does not end";
            }
            forward.push_back(entry);
        }
        std::vector<int32_t> backward;
        for (int32_t entry = mList.GetLast(); entry != OrderList::kNone; entry = mList.GetPrevious(entry)) {
            if (backward.size() > mOrder.size()) {
                return ::testing::AssertionFailure() << "the walk backward does not end";
            }
            // Inserting at the front turns the backward walk round, so it can be compared with the
            // order directly.
            backward.insert(backward.begin(), entry);
        }
        if (forward != mOrder || backward != mOrder) {
            return ::testing::AssertionFailure() << "the links differ from the order";
        }
        for (size_t i = 1; i < mOrder.size(); ++i) {
            // Asking both ways round catches a comparison that answers true for equal labels.
            if (!mList.Before(mOrder[i - 1], mOrder[i]) || mList.Before(mOrder[i], mOrder[i - 1])) {
                return ::testing::AssertionFailure() << "entries " << mOrder[i - 1] << " and " << mOrder[i]
                                                     << " at " << i - 1 << " compare out of order";
            }
        }
        return ::testing::AssertionSuccess();
    }

private:
    std::vector<int32_t> mOrder;
    OrderList mList;
};

TEST(OrderListTest, BlocksMovedAgainAndAgainKeepTheOrderAndItsLabels)
{
    constexpr int32_t kCount = 400;
    constexpr int kMoves = 3000;
    struct Case {
        const char* name;
        // The move number step of the run, on a model of kCount entries.
        Move (*next)(int step, const OrderListModel& model, std::mt19937& random);
    };
    const Case cases[] = {
        // Each block lands against the one before on the side that one was
        // packed to, so it finds no free label and the labels around are renumbered.
        {"under the last block, packed low",
         [](int, const OrderListModel& model, std::mt19937&) {
             return Move{{model.Size() - 2, model.Size() - 1}, 0, false};
         }},
        {"over the last block, packed high",
         [](int step, const OrderListModel& model, std::mt19937&) {
             // The target advances by the block's length: step 0 puts a block at 1 and 2, step 1
             // goes after position 2, its last entry. At step 198 the value 396 wraps to 0.
             return Move{{model.Size() - 2, model.Size() - 1}, int64_t(step * 2) % (kCount - 4), true};
         }},
        {"at the front, packed low",
         [](int, const OrderListModel& model, std::mt19937&) {
             return Move{{model.Size() - 1}, -1, false};
         }},
        {"at the back, packed high",
         [](int, const OrderListModel& model, std::mt19937&) {
             // Three entries leave 397 of 400, so position 396 is the last one left.
             return Move{{0, 1, 2}, int64_t(model.Size()) - 4, true};
         }},
        {"anywhere",
         [](int, const OrderListModel& model, std::mt19937& random) {
             std::vector<size_t> positions;
             const size_t size = 1 + random() % 5;
             // Positions drawn twice are thrown away, as an entry can be unlinked only once per
             // move.
             while (positions.size() < size) {
                 const size_t position = random() % model.Size();
                 if (std::find(positions.begin(), positions.end(), position) == positions.end()) {
                     positions.push_back(position);
                 }
             }
             std::sort(positions.begin(), positions.end());
             // The range covers both ends: with 5 of 400 taken out, the value runs from -1 to 394,
             // the last of the 395 left.
             const int64_t after = int64_t(random() % (model.Size() - size + 1)) - 1;
             return Move{positions, after, random() % 2 == 0};
         }},
    };
    for (const Case& c : cases) {
        OrderListModel model(kCount);
        std::mt19937 random(7);
        ASSERT_TRUE(model.Agrees()) << c.name;
        for (int step = 0; step < kMoves; ++step) {
            model.Apply(c.next(step, model, random));
            ASSERT_TRUE(model.Agrees()) << c.name << ", move " << step;
        }
    }
}

TEST(OrderListTest, AnEmptyListAndOneEntry)
{
    OrderList empty;
    empty.Reset(0);
    EXPECT_EQ(empty.GetFirst(), OrderList::kNone);
    EXPECT_EQ(empty.GetLast(), OrderList::kNone);

    OrderListModel one(1);
    // Unlinking the only entry empties the list, so the block is linked with kNone on both sides.
    one.Apply(Move{{0}, -1, false});
    EXPECT_TRUE(one.Agrees());
    one.Apply(Move{{0}, -1, true});
    EXPECT_TRUE(one.Agrees());
}

} // namespace
