// The UI constraint store of a model. A constraint line "key1 option1 key2 option2" says that
// choosing option1 of key1 rules out (or, in the requires forest, needs) option2 of key2. Keys
// and options are indices into the model's CStringSoup; an empty option (any option) is the
// index of the empty string.
//
// ConstraintForest: key1 -> KeyConstraintTree; KeyConstraintTree: option1 -> ItemConstraintList;
// ItemConstraintList: the (key2, option2) pairs in the order the lines were read.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class PPDXControl;

// One answer of a constraint query: the constrained control (null when its keyword names no
// control of the model) and its option: the 1-based item number of a popup, 1 (True) or 0
// (False) for a boolean, 0xFFFF for any option or none.
struct SharedConstraintRec {
    PPDXControl* control;
    uint16_t option;
};

enum : uint16_t { kAnyConstraintOption = 0xFFFF };

class ItemConstraintList {
public:
    typedef std::pair<int32_t, int32_t> Pair; // (key index, option index)

    explicit ItemConstraintList(int32_t option = -1) : mOption(option) {}
    ItemConstraintList(const ItemConstraintList&) = default;
    ItemConstraintList& operator=(const ItemConstraintList&) = default;
    virtual ~ItemConstraintList() = default;

    // Appends the other list's pairs.
    ItemConstraintList& operator+=(const ItemConstraintList& other);
    ItemConstraintList operator+(const ItemConstraintList& other) const;

    void Append(int32_t key, int32_t option) { mPairs.emplace_back(key, option); }
    void Append(const Pair* pairs, size_t count) {
        mPairs.insert(mPairs.end(), pairs, pairs + count);
    }
    int32_t Option() const { return mOption; }
    size_t size() const { return mPairs.size(); }
    const Pair& operator[](size_t n) const { return mPairs[n]; }

private:
    int32_t mOption;
    std::vector<Pair> mPairs;
};

class KeyConstraintTree {
public:
    explicit KeyConstraintTree(int32_t key) : mKey(key) {}
    virtual ~KeyConstraintTree() = default;
    KeyConstraintTree(const KeyConstraintTree&) = delete;
    KeyConstraintTree& operator=(const KeyConstraintTree&) = delete;

    int32_t Key() const { return mKey; }
    // The list of `option`, made when missing.
    ItemConstraintList& ListFor(int32_t option);
    // A new list (deleted by the caller): the pairs of `option`, or of every option in option
    // index order when `option` is -1.
    ItemConstraintList* GetItemConstraintList(int32_t option) const;

    const std::map<int32_t, ItemConstraintList>& Lists() const { return mLists; }

private:
    int32_t mKey;
    std::map<int32_t, ItemConstraintList> mLists;
};

class ConstraintForest {
public:
    ConstraintForest() = default;
    virtual ~ConstraintForest() = default;
    ConstraintForest(const ConstraintForest&) = delete;
    ConstraintForest& operator=(const ConstraintForest&) = delete;

    void insert(int32_t key1, int32_t option1, int32_t key2, int32_t option2);
    // Appends `count` pairs (key2, option2) to the lines of key1 and option1 at once.
    void insert(int32_t key1, int32_t option1, const ItemConstraintList::Pair* pairs, size_t count);
    // Null when no line has key1 `key`; otherwise a new list (deleted by the caller) as
    // KeyConstraintTree::GetItemConstraintList gives it.
    ItemConstraintList* GetConstraintList(int32_t key, int32_t option) const;

    // Number of stored pairs.
    size_t PairCount() const { return mPairCount; }

    // Every stored entry, by key, then option index, then line order.
    template <typename Visit> void ForEach(Visit visit) const {
        for (const auto& [key, tree] : mTrees)
            for (const auto& [option, list] : tree.Lists())
                for (size_t n = 0; n < list.size(); ++n)
                    visit(key, option, list[n].first, list[n].second);
    }

private:
    ItemConstraintList& ListOf(int32_t key1, int32_t option1);

    std::map<int32_t, KeyConstraintTree> mTrees;
    size_t mPairCount = 0;
    // The list the last insert went to: lines of one key and option mostly come together.
    int32_t mLastKey = 0;
    int32_t mLastOption = 0;
    ItemConstraintList* mLastList = nullptr;
};
