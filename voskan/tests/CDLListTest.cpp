// The intrusive list that keeps the connection manager's endpoints.
#include <vector>

#include <gtest/gtest.h>

#include "voskan/CDLList.h"

namespace {

// A node that records its own deletion.
struct Node : CNode {
    explicit Node(int* deleted = nullptr) : deleted(deleted) {}
    ~Node() override {
        if (deleted)
            ++*deleted;
    }
    int* deleted;
};

// The nodes from head to tail, checked against the backward links and the count.
std::vector<CNode*> Walk(const CDLList& list) {
    std::vector<CNode*> forward;
    for (CNode* n = list.GetHead(); n; n = n->GetNext())
        forward.push_back(n);
    std::vector<CNode*> backward;
    for (CNode* n = list.GetTail(); n; n = n->GetPrev())
        backward.insert(backward.begin(), n);
    EXPECT_EQ(forward, backward);
    EXPECT_EQ(static_cast<size_t>(list.GetCount()), forward.size());
    return forward;
}

TEST(CDLList, RemovingTheOnlyNodeEmptiesTheList) {
    CDLList list;
    Node a;
    list.Append(&a);
    list.Remove(&a);
    EXPECT_EQ(list.GetHead(), nullptr);
    EXPECT_EQ(list.GetTail(), nullptr);
    EXPECT_EQ(list.GetCurNode(), nullptr);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(a.GetList(), nullptr);
}

TEST(CDLList, AddInsertsAfterTheCurrentNodeAndMakesItCurrent) {
    CDLList list;
    Node a, b, c, d, e;
    list.Append(&a);
    list.Append(&b);
    list.Append(&c);
    EXPECT_EQ(list.GetCurNode(), &a);
    list.Add(&d);
    EXPECT_EQ(Walk(list), (std::vector<CNode*>{&a, &d, &b, &c}));
    EXPECT_EQ(list.GetCurNode(), &d);
    list.SetCurNode(&c);
    list.Add(&e); // after the tail: appended
    EXPECT_EQ(Walk(list), (std::vector<CNode*>{&a, &d, &b, &c, &e}));
    EXPECT_EQ(list.GetTail(), &e);
}

TEST(CDLList, InsertAtAndIndexes) {
    CDLList list;
    Node a, b, c, d, outsider;
    list.InsertAt(&b, 1); // empty list: appended
    list.InsertAt(&a, 1); // new head
    list.InsertAt(&d, 9); // no ninth node: appended
    list.InsertAt(&c, 3);
    EXPECT_EQ(Walk(list), (std::vector<CNode*>{&a, &b, &c, &d}));
    EXPECT_EQ(list.GetNode(0), nullptr);
    EXPECT_EQ(list.GetNode(3), &c);
    EXPECT_EQ(list.GetNode(5), nullptr);
    EXPECT_EQ(list.GetNodeIdx(&d), 4);
    EXPECT_EQ(list.GetNodeIdx(&outsider), 0);
    EXPECT_EQ(list.GetNodeIdx(nullptr), 0);
}

TEST(CDLList, RemovingTheCurrentNodeMovesCurrentToItsNeighbour) {
    CDLList list;
    Node a, b, c;
    list.Append(&a);
    list.Append(&b);
    list.Append(&c);
    list.SetCurNode(&b);
    list.Remove(&b);
    EXPECT_EQ(list.GetCurNode(), &a);
    list.Remove(&a);
    EXPECT_EQ(list.GetCurNode(), &c);
    EXPECT_EQ(list.GetHead(), &c);
    EXPECT_EQ(Walk(list), (std::vector<CNode*>{&c}));
    list.Remove(&c);
}

TEST(CDLList, NodesOfOtherListsAreLeftAlone) {
    CDLList mine, theirs;
    Node a, b, stray;
    mine.Append(&a);
    theirs.Append(&b);

    mine.Remove(&b);     // not a member: nothing changes in either list
    mine.Remove(&stray); // in no list
    mine.Append(&b);     // already in a list
    mine.SetCurNode(&b);
    CNode* p = &b;
    mine.Delete(&p);
    EXPECT_EQ(p, &b);

    EXPECT_EQ(Walk(mine), (std::vector<CNode*>{&a}));
    EXPECT_EQ(Walk(theirs), (std::vector<CNode*>{&b}));
    EXPECT_EQ(mine.GetCurNode(), &a);
    mine.Remove(&a);
    theirs.Remove(&b);
}

TEST(CDLList, OwnsItsNodes) {
    int deleted = 0;
    {
        CDLList list;
        CNode* first = new Node(&deleted);
        list.Append(first);
        list.Append(new Node(&deleted));
        list.Append(new Node(&deleted));
        list.Delete(&first);
        EXPECT_EQ(first, nullptr);
        EXPECT_EQ(deleted, 1);
        EXPECT_EQ(list.GetCount(), 2);

        // A node deleted directly leaves the list instead of dangling in it.
        CNode* last = list.GetTail();
        delete last;
        EXPECT_EQ(deleted, 2);
        EXPECT_EQ(Walk(list).size(), 1u);
    }
    EXPECT_EQ(deleted, 3); // the rest went with the list
}

} // namespace
