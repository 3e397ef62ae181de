/*
 * Fills the forest through a cached pointer to the last list written, and answers queries by
 * copying pairs into new lists the caller owns. std::map nodes do not move when other keys are
 * added, so the cached pointer stays valid across later inserts.
 */
#include "ppd/ConstraintForest.h"

ItemConstraintList& ItemConstraintList::operator+=(const ItemConstraintList& other) {
    // Copy first: `other` may be this list.
    const std::vector<Pair> pairs = other.mPairs;
    mPairs.insert(mPairs.end(), pairs.begin(), pairs.end());
    return *this;
}

ItemConstraintList ItemConstraintList::operator+(const ItemConstraintList& other) const {
    ItemConstraintList sum(*this);
    sum += other;
    return sum;
}

ItemConstraintList& KeyConstraintTree::ListFor(int32_t option) {
    // Options mostly come in ascending order (a saved forest always does): try the end first.
    return mLists.try_emplace(mLists.end(), option, option)->second;
}

ItemConstraintList* KeyConstraintTree::GetItemConstraintList(int32_t option) const {
    // Starts from an empty list tagged with the asked option; for -1 the lists are appended in
    // ascending option index.
    auto* result = new ItemConstraintList(option);
    for (const auto& [listOption, list] : mLists)
        if (option == -1 || listOption == option)
            *result += list;
    return result;
}

ItemConstraintList& ConstraintForest::ListOf(int32_t key1, int32_t option1) {
    // Searches the maps only when the key or option differs from the last call; try_emplace at the
    // end hint leaves an existing tree untouched.
    if (mLastList == nullptr || key1 != mLastKey || option1 != mLastOption) {
        mLastList = &mTrees.try_emplace(mTrees.end(), key1, key1)->second.ListFor(option1);
        mLastKey = key1;
        mLastOption = option1;
    }
    return *mLastList;
}

void ConstraintForest::insert(int32_t key1, int32_t option1, int32_t key2, int32_t option2) {
    ListOf(key1, option1).Append(key2, option2);
    ++mPairCount;
}

void ConstraintForest::insert(int32_t key1, int32_t option1, const ItemConstraintList::Pair* pairs,
                              size_t count) {
    // An empty batch neither creates a list nor moves the cache.
    if (count == 0)
        return;
    ListOf(key1, option1).Append(pairs, count);
    mPairCount += count;
}

ItemConstraintList* ConstraintForest::GetConstraintList(int32_t key, int32_t option) const {
    auto found = mTrees.find(key);
    if (found == mTrees.end())
        return nullptr;
    return found->second.GetItemConstraintList(option);
}
