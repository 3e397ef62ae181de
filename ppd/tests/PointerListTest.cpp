/*
 * Tests for PointerList, a list of untyped pointers that never owns or touches what they point at.
 * A fixture fills the list with three heap ints, so each test starts from the contents 0, 10, 20
 * in that order. The tests cover empty-list behaviour, front and back access, iteration up to the
 * End() sentinel, inserting and erasing through iterators, and copy and assignment. Dereferencing
 * End() yields nullptr, which the loops and checks rely on.
 */
#include "ppd/PointerList.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Copies the list's pointers in iteration order; the const_cast lets them compare equal to the
// std::vector<void*> the tests build.
std::vector<void*> Contents(const PointerList& list) {
    std::vector<void*> out;
    for (ConstPointerListItr it = list.Begin(); it != list.End(); ++it)
        out.push_back(const_cast<void*>(*it));
    return out;
}

class PointerListTest : public ::testing::Test {
protected:
    // The unique_ptrs own the ints and the list holds only raw pointers, so the values outlive
    // every erase and every copy's destruction.
    void SetUp() override {
        for (int i = 0; i < 3; ++i) {
            values[i] = std::make_unique<int>(i * 10);
            list.PushBack(values[i].get());
        }
    }
    std::unique_ptr<int> values[3];
    PointerList list;
};

TEST_F(PointerListTest, EmptyList) {
    PointerList empty;
    EXPECT_TRUE(empty.Empty());
    EXPECT_EQ(empty.Size(), 0u);
    EXPECT_TRUE(empty.Begin() == empty.End());
    // Front() and Back() answer nullptr on an empty list rather than failing.
    EXPECT_EQ(empty.Front(), nullptr);
    EXPECT_EQ(empty.Back(), nullptr);
    EXPECT_EQ(*empty.End(), nullptr);
    // Popping an empty list must be a harmless no-op; the size stays 0.
    empty.PopFront();
    empty.PopBack();
    EXPECT_EQ(empty.Size(), 0u);
}

TEST_F(PointerListTest, OrderAndEnds) {
    int front = -1;
    list.PushFront(&front);
    EXPECT_EQ(Contents(list),
              (std::vector<void*>{&front, values[0].get(), values[1].get(), values[2].get()}));
    EXPECT_EQ(list.Front(), &front);
    EXPECT_EQ(list.Back(), values[2].get());

    // Walking yields null exactly at End(); stepping back from End() reaches the last node.
    PointerListItr it = list.Begin();
    for (uint32_t i = 0; i < list.Size(); ++i)
        EXPECT_NE(*it++, nullptr);
    EXPECT_TRUE(it == list.End());
    EXPECT_EQ(*it, nullptr);
    --it;
    EXPECT_EQ(*it, values[2].get());

    // InsertBefore at the last node gives front, v0, v1, front, v2; after PopFront and PopBack
    // that leaves v0, v1, front, as checked below.
    PointerListItr inserted = list.InsertBefore(it, &front);
    EXPECT_EQ(*inserted, &front);
    EXPECT_EQ(list.Size(), 5u);

    list.PopFront();
    list.PopBack();
    EXPECT_EQ(Contents(list), (std::vector<void*>{values[0].get(), values[1].get(), &front}));
}

TEST_F(PointerListTest, EraseWhileIteratingVisitsEachNodeOnce) {
    std::vector<void*> visited;
    PointerListItr it = list.Begin();
    while (it != list.End()) {
        visited.push_back(*it);
        PointerListItr current = it;
        // Erase returns the iterator to the next node, so the loop advances without touching the
        // erased one; it also clears the iterator it was given.
        it = list.Erase(current);
        EXPECT_EQ(current.Node(), nullptr); // the erased iterator is cleared
    }
    EXPECT_EQ(visited, (std::vector<void*>{values[0].get(), values[1].get(), values[2].get()}));
    EXPECT_EQ(list.Size(), 0u);
    EXPECT_EQ(list.Front(), nullptr);
    // values[1] was created as 1 * 10 in SetUp.
    EXPECT_EQ(*values[1], 10); // the data is never touched
}

TEST_F(PointerListTest, EraseEdgeCases) {
    PointerListItr none;
    // Erasing a default-constructed iterator changes nothing and returns Begin().
    PointerListItr result = list.Erase(none);
    EXPECT_TRUE(result == list.Begin());
    EXPECT_EQ(list.Size(), 3u);

    PointerListItr end = list.End(); // a sentinel is never erased
    result = list.Erase(end);
    EXPECT_TRUE(result == list.End());
    EXPECT_EQ(list.Size(), 3u);

    // InsertBefore with an empty iterator inserts nothing and returns an iterator with a null
    // node.
    EXPECT_EQ(list.InsertBefore(PointerListItr(), values[0].get()).Node(), nullptr);
    EXPECT_EQ(list.Size(), 3u);

    PointerListItr second = list.Begin();
    ++second;
    // The range is half-open, so erasing from the second node to End() keeps only the first.
    result = list.Erase(second, list.End());
    EXPECT_TRUE(result == list.End());
    EXPECT_EQ(Contents(list), (std::vector<void*>{values[0].get()}));

    list.MakeEmpty();
    EXPECT_TRUE(list.Empty());
    EXPECT_TRUE(list.Begin() == list.End());
}

TEST_F(PointerListTest, CopiesHoldTheSamePointers) {
    {
        PointerList copy(list);
        EXPECT_EQ(copy.Size(), 3u);
        EXPECT_EQ(Contents(copy), Contents(list));
        // Popping the copy leaves the original at 3, so the copy has its own nodes holding the
        // same pointers.
        copy.PopFront(); // independent nodes
        EXPECT_EQ(list.Size(), 3u);
    }
    // The copy's destruction left the pointed-to objects alone.
    EXPECT_EQ(*values[0], 0);
    EXPECT_EQ(*values[2], 20);

    PointerList assigned;
    int other = 7;
    assigned.PushBack(&other);
    // Assignment replaces the old single entry with the fixture's three pointers.
    assigned = list;
    EXPECT_EQ(Contents(assigned), Contents(list));
    // Self-assignment must keep the three entries rather than clear them.
    assigned = assigned;
    EXPECT_EQ(assigned.Size(), 3u);
}

} // namespace
