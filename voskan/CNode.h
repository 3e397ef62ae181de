// A node of the intrusive doubly linked list CDLList. A node belongs to at most one list at a
// time; the list links and unlinks it.
#pragma once

class CDLList;
class CLog;

class CNode {
public:
    CNode() = default;
    CNode(const CNode&) = delete;
    CNode& operator=(const CNode&) = delete;
    virtual ~CNode();

    // Logs this node's address and links through trace_log; the log argument is not used.
    virtual void Dump(CLog* log);

    CNode* GetPrev() const { return mPrev; }
    CNode* GetNext() const { return mNext; }
    // The list holding this node, null while it is in none.
    CDLList* GetList() const { return mList; }

private:
    friend class CDLList;

    CNode* mPrev = nullptr;
    CNode* mNext = nullptr;
    CDLList* mList = nullptr;
};
